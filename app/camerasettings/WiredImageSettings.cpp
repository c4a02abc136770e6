/*
 * Turns a loosely typed settings map into the bounded five-value image, and that image back into a
 * map. Both directions use the same keys, so an image already normalised survives the round trip
 * unchanged.
 */
#include "camerasettings/WiredImageSettings.h"

#include "camerasettings/ImageSettings.h"

#include <algorithm>

namespace mavo::app {

QVariantMap WiredImageSettings::toMap() const
{
    return QVariantMap{{QStringLiteral("flip"), flip},
                       {QStringLiteral("mirror"), mirror},
                       {QStringLiteral("focus"), focus},
                       {QStringLiteral("shading"), shading},
                       {QStringLiteral("sense"), sense}};
}

WiredImageSettings normalizeWiredImageSettings(const QVariantMap& values)
{
    const auto onOff = [&values](const char* key) { return values.value(QLatin1String(key)).toInt() > 0 ? 1 : 0; };
    WiredImageSettings image;
    image.flip = onOff("flip");
    image.mirror = onOff("mirror");
    image.focus = onOff("focus");
    // Bounds both levels: a sense of 12 becomes 10 and -3 becomes 0, while text that is no number
    // converts to 0.
    image.shading = std::clamp(values.value(QStringLiteral("shading")).toInt(), 0, kShadingMax);
    image.sense = std::clamp(values.value(QStringLiteral("sense")).toInt(), 0, kSenseMax);
    return image;
}

} // namespace mavo::app

/*
 * Helpers that read GStreamer caps and device properties and answer unusable input with a null
 * pointer, 0 or an empty string, so callers need to test just the result. They share no state.
 */
#include "SourceCaps.h"

#include <QtGlobal>

#include <cstring>

namespace mavo::video {

GstCaps* parseSourceCaps(const QString& text)
{
    // g_autoptr releases the caps on each early return.
    g_autoptr(GstCaps) caps = gst_caps_from_string(text.toUtf8().constData());
    if (!caps)
        return nullptr;
    // Empty caps are refused, while ANY caps pass, since they have no structures for the loop to
    // check.
    bool valid = !gst_caps_is_empty(caps);
    // A bare word parses as a structure name, but a source only ever
    // produces "type/subtype" media.
    for (guint i = 0; valid && !gst_caps_is_any(caps) && i < gst_caps_get_size(caps); ++i) {
        const gchar* name = gst_structure_get_name(gst_caps_get_structure(caps, i));
        valid = name && std::strchr(name, '/') != nullptr;
    }
    if (!valid)
        return nullptr;
    // Ownership goes to the caller, who must unref the caps.
    return g_steal_pointer(&caps);
}

int fpsFromFraction(const GValue* value)
{
    if (!value || !GST_VALUE_HOLDS_FRACTION(value))
        return 0;
    const int num = gst_value_get_fraction_numerator(value);
    const int den = gst_value_get_fraction_denominator(value);
    // Also catches 0/1, which GStreamer uses for a variable frame rate.
    if (num <= 0 || den <= 0)
        return 0;
    // Rounds to nearest in integers: 30000/1001 gives 61001/2002 = 30, and 15/2 gives 8. The
    // 64-bit type keeps the doubling from overflowing.
    const qint64 rounded = (2 * qint64(num) + den) / (2 * qint64(den));
    // A slow but valid rate such as 1/5 rounds to 0, which would read as unknown, so it becomes 1.
    return int(qMax<qint64>(1, rounded));
}

QString structureString(const GstStructure* structure, const char* field)
{
    if (!structure)
        return QString();
    // Null when the field is absent or does not hold a string.
    const gchar* value = gst_structure_get_string(structure, field);
    return value ? QString::fromUtf8(value) : QString();
}

QString v4l2DevicePath(const GstStructure* properties)
{
    const QString apiPath = structureString(properties, "api.v4l2.path");
    if (apiPath.startsWith(QLatin1String("/dev/")))
        return apiPath;
    for (const char* field : {"device.path", "object.path"}) {
        const QString value = structureString(properties, field);
        // Cuts the five-character prefix, so "v4l2:/dev/video0" gives "/dev/video0".
        if (value.startsWith(QLatin1String("v4l2:")))
            return value.mid(5);
        if (value.startsWith(QLatin1String("/dev/")))
            return value;
    }
    return QString();
}

} // namespace mavo::video

/*
 * Decides by name alone, apart from the registered flag, whether a video source is offered as a
 * camera. The tests run from the strongest claim to the weakest: registration, maker words,
 * capture card brands, and last the webcam phrases. An earlier hit therefore overrides a webcam
 * phrase, and a name that matches nothing is kept.
 */
#include "registry/DeviceNameClassification.h"

#include <QStringList>

namespace mavo::app {
namespace {

// Finds a word anywhere inside the name, not just at word boundaries. Both sides must be
// lower-case, so new list entries have to be written that way.
bool containsAny(const QString& lower, const QStringList& words)
{
    for (const QString& word : words) {
        if (lower.contains(word))
            return true;
    }
    return false;
}

} // namespace

bool isMakerCameraName(const QString& deviceName)
{
    static const QStringList tokens = {
        QStringLiteral("rl9"),    QStringLiteral("rka310"), QStringLiteral("rka510"), QStringLiteral("nolt_camera"),
        QStringLiteral("quorbe"), QStringLiteral("mavo"),   QStringLiteral("av.io"),  QStringLiteral("avio"),
        QStringLiteral("epiphan"), QStringLiteral("uvc camera"),
    };
    return containsAny(deviceName.toLower(), tokens);
}

bool isCandidateCaptureDevice(const QString& deviceName, bool registered)
{
    static const QStringList captureBrands = {QStringLiteral("magewell"), QStringLiteral("elgato"),
                                              QStringLiteral("blackmagic"), QStringLiteral("decklink")};
    static const QStringList webcamPhrases = {
        QStringLiteral("integrated camera"), QStringLiteral("integrated webcam"), QStringLiteral("webcam"),
        QStringLiteral("web cam"),           QStringLiteral("hd webcam"),         QStringLiteral("hd camera"),
        QStringLiteral("hd user facing"),    QStringLiteral("user facing"),       QStringLiteral("front camera"),
        QStringLiteral("rear camera"),       QStringLiteral("built-in"),          QStringLiteral("facetime"),
        QStringLiteral("usb2.0 camera"),     QStringLiteral("usb camera"),        QStringLiteral("usb video device"),
        QStringLiteral("ov"),                QStringLiteral("chicony"),           QStringLiteral("sunplus"),
        QStringLiteral("sonix"),             QStringLiteral("realtek"),           QStringLiteral("microdia"),
        QStringLiteral("quanta"),            QStringLiteral("azurewave"),         QStringLiteral("bison"),
        QStringLiteral("logitech"),          QStringLiteral("lifecam"),           QStringLiteral("easycamera"),
        QStringLiteral("surface camera"),    QStringLiteral("windows hello"),
    };
    if (registered || isMakerCameraName(deviceName))
        return true;
    const QString lower = deviceName.toLower();
    // Has to precede the webcam phrases: "Elgato Webcam" contains "webcam" but is kept because of
    // its brand.
    if (containsAny(lower, captureBrands))
        return true;
    // Unknown names are let through, and so is an empty one, as it contains no phrase. "Integrated
    // Camera" is left out unless registered.
    return !containsAny(lower, webcamPhrases);
}

} // namespace mavo::app

/*
 * Builds the keys and ids under which cameras are registered, and cleans or checks the values that
 * go into them: serial numbers, models and network names. A wireless key is composed of the
 * canonical network name and the serial number, and the preview id is in turn a hash of that key.
 * The functions keep no state, and those returning text mostly answer unusable input with an empty
 * string, which callers must test for.
 */
#include "registry/CameraIdentifiers.h"

#include "settings/CameraAddress.h"
#include "settings/RtspAddressNormalization.h"
#include "registry/CameraNaming.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace mavo::app {

QString defaultWirelessRtspUrl()
{
    return defaultCameraRtspUrl();
}

QString legacyDefaultWirelessStableKey()
{
    return QStringLiteral("wireless:") + defaultWirelessRtspUrl();
}

QUrl wirelessSystemInfoUrl()
{
    return cameraHttpUrl(QStringLiteral("/httpapi/system"));
}

QString newRegisteredCameraId()
{
    // The first 8 characters end just before the UUID's first dash. Uniqueness rests on chance
    // alone; no existing registration is consulted.
    return QStringLiteral("reg_") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
}

QString newPhysicalUnitId()
{
    return QStringLiteral("unit:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString nowIsoUtc()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

QString wirelessStableKeyFor(const QString& ssid, const QString& serialNumber)
{
    // The name is made canonical first, so "Garage01" and "NOLT_Garage01" with serial 123 both
    // give "wireless:ssid:NOLT_Garage01#sn:123".
    const QString canonical = canonicalWirelessSsid(ssid);
    const QString serial = serialNumber.trimmed();
    if (canonical.isEmpty() || serial.isEmpty())
        return {};
    return QLatin1String(kWirelessSsidKeyPrefix) + canonical + QLatin1String(kWirelessSerialKeyMarker) + serial;
}

QString ssidFromWirelessStableKey(const QString& stableKey)
{
    const QLatin1String prefix(kWirelessSsidKeyPrefix);
    if (!stableKey.startsWith(prefix))
        return {};
    QString rest = stableKey.mid(prefix.size());
    // A key without the serial marker is accepted too; everything after the prefix is then the
    // name.
    const int marker = rest.indexOf(QLatin1String(kWirelessSerialKeyMarker));
    if (marker >= 0)
        rest.truncate(marker);
    return rest.trimmed();
}

QString wirelessPreviewCameraId(const QString& stableKey)
{
    // The same key gives the same id, so changing a camera's stable key also changes its preview
    // id.
    const QByteArray digest = QCryptographicHash::hash(stableKey.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("cam_wireless_") + QString::fromLatin1(digest.left(12));
}

QString normalizeCameraModel(const QString& model)
{
    const QString upper = model.trimmed().toUpper();
    if (upper == QLatin1String("RKA310") || upper == QLatin1String("RKA510") || upper == QLatin1String("RL9+"))
        return upper;
    // The name without the plus is an accepted alias: " rl9 " becomes "RL9+". An unknown model
    // gives an empty string.
    if (upper == QLatin1String("RL9"))
        return QStringLiteral("RL9+");
    return {};
}

QStringList cameraModelsFor(const QString& connectionType)
{
    if (connectionType == QLatin1String("wired"))
        return {QStringLiteral("RKA310"), QStringLiteral("RKA510"), QStringLiteral("RL9+")};
    // The RKA310 is a wired-only model.
    if (connectionType == QLatin1String("wireless"))
        return {QStringLiteral("RKA510"), QStringLiteral("RL9+")};
    return {};
}

QString normalizeRtspUrl(const QString& url)
{
    return normalizeRtspAddress(url);
}

QString normalizeSerialNumber(const QString& serial)
{
    return serial.trimmed();
}

bool isDigitsOnly(const QString& text)
{
    // Just ASCII digits pass, not those of other scripts. Empty text returns true, so callers
    // check for emptiness themselves.
    for (const QChar c : text) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    }
    return true;
}

bool containsWhitespace(const QString& text)
{
    for (const QChar c : text) {
        if (c.isSpace())
            return true;
    }
    return false;
}

SerialNumberProblem serialNumberProblem(const QString& serial)
{
    const QString s = serial.trimmed();
    if (s.isEmpty())
        return SerialNumberProblem::Empty;
    // Tested before the digit rule, which a space would also break; "12 34" is thus reported as
    // Whitespace and not as NotDigits.
    if (containsWhitespace(s))
        return SerialNumberProblem::Whitespace;
    if (!isDigitsOnly(s))
        return SerialNumberProblem::NotDigits;
    if (s.size() > kMaxSerialNumberLength)
        return SerialNumberProblem::TooLong;
    return SerialNumberProblem::None;
}

QString modelFromSystemJson(const QByteArray& body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return {};
    return doc.object().value(QLatin1String("model")).toString().trimmed();
}

QString ssidFromCameraJson(const QByteArray& body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return {};
    const QJsonObject object = doc.object();
    // The spellings are tried in this order. A member that is empty or not a string does not end
    // the search; the next spelling still gets its turn.
    for (const char* member : {"ssid", "SSID", "wifiSsid", "WifiSsid"}) {
        const QJsonValue value = object.value(QLatin1String(member));
        if (value.isUndefined())
            continue;
        QString text = value.toString().trimmed();
        // Decoding turns "NOLT%5FGarage01" into "NOLT_Garage01"; text without a percent sign is
        // left as it is.
        if (!text.isEmpty() && text.contains(QLatin1Char('%')))
            text = QUrl::fromPercentEncoding(text.toUtf8()).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return {};
}

} // namespace mavo::app

/*
 * Holds the rules that tie a wireless camera to its SSID and decide when that SSID becomes its
 * display name. The functions work on records, readings and reply bytes passed in and return a
 * value, leaving requests, registry changes and logging to the caller. For a fetch, one rule picks
 * the registration, another builds the URL and a third sorts the reply. SSIDs pass through
 * canonicalWirelessSsid, and an empty result from it is treated as no usable camera network.
 */
#include "manager/wireless/WirelessNamingRules.h"

#include "manager/ManagerText.h"
#include "registry/CameraIdentifiers.h"
#include "registry/CameraNaming.h"
#include "settings/CameraAddress.h"

namespace mavo::app {
namespace {

const QString kTypeKey = QStringLiteral("type");
const QString kRegisteredIdKey = QStringLiteral("registeredCameraId");
const QString kDisplayNameKey = QStringLiteral("displayName");
const QString kNameUserEditedKey = QStringLiteral("nameUserEdited");

bool isWireless(const QVariantMap& record)
{
    return record.value(kTypeKey).toString() == QLatin1String("wireless");
}

QString firstWirelessRegistrationIn(const QVariantList& records)
{
    for (const QVariant& value : records) {
        const QVariantMap record = value.toMap();
        if (!isWireless(record))
            continue;
        const QString id = record.value(kRegisteredIdKey).toString();
        if (!id.isEmpty())
            return id;
        // The search ends at the first wireless record even if it has no id. A wired record, a
        // wireless one without id and then wireless "b" give an empty result, not "b".
        break;
    }
    return {};
}

} // namespace

QString expectedWirelessSsidOf(const QVariantMap& record, const QString& registeredCameraId,
                               const WirelessSettingsReading& settings)
{
    if (registeredCameraId.isEmpty() || record.isEmpty())
        return {};
    // The sources are tried in order: stable key, display name, settings reading. A later one
    // counts only if those before it give no canonical SSID.
    const QString fromKey =
        canonicalWirelessSsid(ssidFromWirelessStableKey(record.value(QStringLiteral("stableKey")).toString()));
    if (!fromKey.isEmpty())
        return fromKey;
    const QString fromName = canonicalWirelessSsid(record.value(kDisplayNameKey).toString());
    if (!fromName.isEmpty())
        return fromName;
    // The settings service may be bound to another camera, whose SSID would be wrong here, so the
    // reading counts only if the ids match.
    if (settings.wifiSsidKnown && settings.boundRegisteredCameraId == registeredCameraId)
        return canonicalWirelessSsid(settings.wifiSsid);
    return {};
}

bool wirelessDisplayNameNeedsSsidOf(const QVariantMap& record)
{
    return !record.isEmpty() && isWireless(record) && !record.value(kNameUserEditedKey).toBool()
        && !isWirelessSsidDisplayName(record.value(kDisplayNameKey).toString());
}

// Cameras on screen come first; the registry is searched only if they yield no id.
QString wirelessRegistrationForSsidRequest(const QVariantList& activeCameras, const QVariantList& registryCameras)
{
    const QString active = firstWirelessRegistrationIn(activeCameras);
    return active.isEmpty() ? firstWirelessRegistrationIn(registryCameras) : active;
}

QUrl wirelessSsidRequestUrl(const QString& rtspUrl)
{
    QUrl url = cameraHttpUrl(QString::fromLatin1(kWirelessSsidEndpointPath));
    const QUrl stream(rtspUrl.trimmed());
    // Only the host is taken from the stream address, as its scheme, port and path belong to RTSP
    // and not to the HTTP request. If the address is empty or has no host, the default host stays.
    if (stream.isValid() && !stream.host().isEmpty())
        url.setHost(stream.host());
    return url;
}

WirelessSsidFetchOutcome classifyWirelessSsidFetch(bool networkError, int httpStatus, const QByteArray& body)
{
    WirelessSsidFetchOutcome outcome;
    // A status of 0 is let through, so without a network error the body decides; 404, for example,
    // ends here with the outcome as initialised.
    if (networkError || (httpStatus != 0 && httpStatus != 200))
        return outcome;
    outcome.raw = ssidFromCameraJson(body);
    if (outcome.raw.isEmpty()) {
        outcome.result = WirelessSsidFetchResult::Empty;
        return outcome;
    }
    outcome.canonical = canonicalWirelessSsid(outcome.raw);
    // The raw SSID stays in the outcome in both cases, so the caller can still log what the camera
    // sent.
    outcome.result =
        outcome.canonical.isEmpty() ? WirelessSsidFetchResult::NotUsable : WirelessSsidFetchResult::Apply;
    return outcome;
}

WirelessNameSyncStep planWirelessNameSync(const QVariantMap& firstWirelessRecord)
{
    // Tested first, so a name the user edited is kept even if it looks like an SSID.
    if (firstWirelessRecord.value(kNameUserEditedKey).toBool())
        return WirelessNameSyncStep::MarkDone;
    if (isWirelessSsidDisplayName(firstWirelessRecord.value(kDisplayNameKey).toString()))
        return WirelessNameSyncStep::MarkDoneAndRefresh;
    return WirelessNameSyncStep::RequestSsid;
}

QString changedSsidFromNetworkSettings(const WirelessSettingsReading& settings, const QString& expectedSsid)
{
    if (!settings.wifiSsidKnown || settings.boundCameraType != QLatin1String("wireless")
        || settings.boundRegisteredCameraId.isEmpty())
        return {};
    const QString canonical = canonicalWirelessSsid(settings.wifiSsid);
    // The comparison is exact, so expectedSsid should be in canonical form too. If both are "X"
    // the result is empty, meaning no change; if expectedSsid is empty, "X" is returned as new.
    return canonical.isEmpty() || canonical == expectedSsid ? QString() : canonical;
}

// This builder and the four after it only return text, so the caller chooses the log category and
// level.
QString wirelessSsidFetchFailedLogLine(const QString& registeredCameraId, const QString& errorText, int httpStatus)
{
    return logPieces({QStringLiteral("wireless SSID fetch failed"), QStringLiteral("registeredCameraId="),
                      registeredCameraId, QStringLiteral("error="), errorText, QStringLiteral("httpStatus="),
                      QString::number(httpStatus)});
}

QString wirelessSsidFetchEmptyLogLine(const QString& registeredCameraId)
{
    return logPieces({QStringLiteral("wireless SSID fetch returned empty"), QStringLiteral("registeredCameraId="),
                      registeredCameraId});
}

QString wirelessSsidNotUsedLogLine(const QString& registeredCameraId, const QString& rawSsid)
{
    return logPieces({QStringLiteral("wireless SSID not used as display name"),
                      QStringLiteral("registeredCameraId="), registeredCameraId, QStringLiteral("ssid="), rawSsid});
}

QString wirelessSsidCanonicalizedLogLine(const QString& registeredCameraId, const QString& rawSsid,
                                         const QString& canonicalSsid)
{
    return logPieces({QStringLiteral("wireless SSID canonicalized"), QStringLiteral("registeredCameraId="),
                      registeredCameraId, QStringLiteral("raw="), rawSsid, QStringLiteral("ssid="), canonicalSsid});
}

QString wirelessIdentityFromSsidLogLine(const QString& registeredCameraId, const QString& canonicalSsid,
                                        const QString& stableKey)
{
    return logPieces({QStringLiteral("wireless identity from SSID"), QStringLiteral("registeredCameraId="),
                      registeredCameraId, QStringLiteral("name="), canonicalSsid, QStringLiteral("stableKey="),
                      stableKey});
}

} // namespace mavo::app

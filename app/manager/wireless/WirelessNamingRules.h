#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

// Keeping a registered wireless camera's identity and name in line with the
// network name (SSID) it really has: which SSID the PC must be on to reach
// it, when the camera is asked for its SSID and where, what a reply gives,
// and the log lines of each step. The registry owns what an SSID may be; the
// functions here only decide.
namespace mavo::app {

// The preview id of a wireless camera activated without a registration.
inline constexpr char kFixedWirelessCameraId[] = "cam_wireless";
inline constexpr char kWirelessSsidEndpointPath[] = "/httpapi/wifi";
// A reply this late is given up; the name is only asked again at the next
// chance, so a slow camera delays its name and nothing else.
inline constexpr int kWirelessSsidFetchTimeoutMs = 3000;

// What the camera settings service knows of the camera it is bound to.
struct WirelessSettingsReading
{
    bool wifiSsidKnown = false;
    QString wifiSsid;
    QString boundCameraType;
    QString boundRegisteredCameraId;
};

// The canonical SSID inside the record's stable key, else its display name
// canonicalised, else the settings service's SSID when the service is bound
// to exactly this registration; "" for an empty record or id.
QString expectedWirelessSsidOf(const QVariantMap& record, const QString& registeredCameraId,
                               const WirelessSettingsReading& settings);
// A wireless record whose name was not chosen by the user and is not an SSID yet.
bool wirelessDisplayNameNeedsSsidOf(const QVariantMap& record);

// The registration an SSID request without an id is for: the first wireless
// active entry's registration, else the first wireless registration.
QString wirelessRegistrationForSsidRequest(const QVariantList& activeCameras, const QVariantList& registryCameras);
// The SSID endpoint at the camera's fixed address, or at the host of the
// record's RTSP address when that is a valid URL with a host.
QUrl wirelessSsidRequestUrl(const QString& rtspUrl);

enum class WirelessSsidFetchResult {
    Failed,    // network or HTTP error: retried at the next trigger
    Empty,     // no SSID in the reply: retried at the next trigger
    NotUsable, // not a camera SSID: the name sync is done
    Apply,     // applyWirelessSsidIdentity with `canonical`
};
struct WirelessSsidFetchOutcome
{
    WirelessSsidFetchResult result = WirelessSsidFetchResult::Failed;
    QString raw;       // the SSID as received
    QString canonical; // with Apply
};
// `httpStatus` 0 means the reply carried none.
WirelessSsidFetchOutcome classifyWirelessSsidFetch(bool networkError, int httpStatus, const QByteArray& body);

enum class WirelessNameSyncStep {
    MarkDone,           // the name is the user's: nothing to fetch
    MarkDoneAndRefresh, // the name is an SSID already: refresh the tile's name
    RequestSsid,        // ask the camera (requestWirelessSsid with an empty id)
};
// For the first wireless registration (syncWirelessNameFromSsid).
WirelessNameSyncStep planWirelessNameSync(const QVariantMap& firstWirelessRecord);

// The SSID the settings service read back from the bound wireless camera,
// canonical, when it differs from the one expected; "" when nothing changes.
QString changedSsidFromNetworkSettings(const WirelessSettingsReading& settings, const QString& expectedSsid);

QString wirelessSsidFetchFailedLogLine(const QString& registeredCameraId, const QString& errorText,
                                       int httpStatus);
QString wirelessSsidFetchEmptyLogLine(const QString& registeredCameraId);
QString wirelessSsidNotUsedLogLine(const QString& registeredCameraId, const QString& rawSsid);
QString wirelessSsidCanonicalizedLogLine(const QString& registeredCameraId, const QString& rawSsid,
                                         const QString& canonicalSsid);
QString wirelessIdentityFromSsidLogLine(const QString& registeredCameraId, const QString& canonicalSsid,
                                        const QString& stableKey);

} // namespace mavo::app

// The registered wireless camera's identity and name follow the network name
// (SSID) the camera really has: asked over HTTP, read back by the settings
// service or taken from the PC's current network. The registry decides what
// an SSID may be and re-keys or renames; this decides when.
#include "manager/CameraManager.h"

#include "camerasettings/CameraSettingsService.h"
#include "manager/WirelessNamingRules.h"
#include "network/WifiConnectService.h"
#include "registry/CameraRegistry.h"
#include "settings/CameraHttpRequest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace mavo::app {

namespace {

// Takes a snapshot of the settings service for the naming rules. A null service gives a
// default-built reading, so callers need no check of their own.
WirelessSettingsReading readingOf(const CameraSettingsService* service)
{
    WirelessSettingsReading reading;
    if (!service)
        return reading;
    reading.wifiSsidKnown = service->wifiSsidKnown();
    reading.wifiSsid = service->wifiSsid();
    reading.boundCameraType = service->cameraType();
    reading.boundRegisteredCameraId = service->registeredCameraId();
    return reading;
}

const QString kWireless = QStringLiteral("wireless");

} // namespace

// An empty result means the name is unknown. wirelessSystemLinkOk() then settles for a network
// that isCameraSsid() accepts, while startWirelessWifiConnect() refuses to join.
QString CameraManager::expectedWirelessSsid(const QString& registeredCameraId) const
{
    if (!m_registry || registeredCameraId.isEmpty())
        return {};
    return expectedWirelessSsidOf(m_registry->cameraById(registeredCameraId), registeredCameraId,
                                  readingOf(m_cameraSettings));
}

bool CameraManager::wirelessDisplayNameNeedsSsid(const QString& registeredCameraId) const
{
    return m_registry && !registeredCameraId.isEmpty()
        && wirelessDisplayNameNeedsSsidOf(m_registry->cameraById(registeredCameraId));
}

// The members are reset and the connection is cut before abort(), because abort() emits finished()
// at once and a cancelled request must not reach onWirelessSsidFetchFinished().
void CameraManager::cancelWirelessSsidFetch()
{
    QNetworkReply* reply = m_pendingSsidReply;
    m_pendingSsidReply = nullptr;
    m_pendingSsidRegId.clear();
    if (!reply)
        return;
    disconnect(reply, nullptr, this, nullptr);
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
}

// Keeps one SSID request in flight: the earlier one is cancelled first, even when the checks that
// follow start no new one. An empty id leaves the choice to wirelessRegistrationForSsidRequest().
void CameraManager::requestWirelessSsid(const QString& registeredCameraId)
{
    cancelWirelessSsidFetch();
    if (!m_networkAccess || !m_registry)
        return;
    QString id = registeredCameraId;
    if (id.isEmpty())
        id = wirelessRegistrationForSsidRequest(m_activeCameras, m_registry->cameras());
    if (id.isEmpty())
        return;
    const QVariantMap record = m_registry->cameraById(id);
    // A name the user has edited must not be replaced, so no request goes out and the sync is
    // marked done.
    if (record.value(QStringLiteral("nameUserEdited")).toBool()) {
        m_wirelessNameSyncDone = true;
        return;
    }
    m_pendingSsidRegId = id;
    const QUrl url = wirelessSsidRequestUrl(record.value(QStringLiteral("rtspUrl")).toString());
    // The camera's one request form: its User-Agent, the time-out, and
    // redirects only within the camera's own origin.
    QNetworkReply* reply = m_networkAccess->get(cameraHttpRequest(url, kWirelessSsidFetchTimeoutMs));
    m_pendingSsidReply = reply;
    connect(reply, &QNetworkReply::finished, this, &CameraManager::onWirelessSsidFetchFinished);
}

void CameraManager::onWirelessSsidFetchFinished()
{
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply)
        return;
    // A reply that is no longer the pending one is only disposed of; resetting the members here
    // would lose track of the newer request.
    if (reply != m_pendingSsidReply) {
        reply->deleteLater();
        return;
    }
    const QString id = m_pendingSsidRegId;
    m_pendingSsidReply = nullptr;
    m_pendingSsidRegId.clear();
    const bool networkError = reply->error() != QNetworkReply::NoError;
    const QString errorText = reply->errorString();
    // Without an HTTP response the attribute is missing and this becomes 0.
    const int httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    reply->deleteLater();

    const WirelessSsidFetchOutcome outcome = classifyWirelessSsidFetch(networkError, httpStatus, body);
    // Failed and Empty leave m_wirelessNameSyncDone as it is, so a later
    // syncWirelessNameFromSsid() can ask again. NotUsable sets it, which stops that method from
    // asking. Apply leaves the flag to applyWirelessSsidIdentity().
    switch (outcome.result) {
    case WirelessSsidFetchResult::Failed:
        qCWarning(lcCameraManager).noquote()
            << wirelessSsidFetchFailedLogLine(id, networkError ? errorText : QString(), httpStatus);
        return;
    case WirelessSsidFetchResult::Empty:
        qCWarning(lcCameraManager).noquote() << wirelessSsidFetchEmptyLogLine(id);
        return;
    case WirelessSsidFetchResult::NotUsable:
        m_wirelessNameSyncDone = true;
        qCInfo(lcCameraManager).noquote() << wirelessSsidNotUsedLogLine(id, outcome.raw);
        return;
    case WirelessSsidFetchResult::Apply:
        qCInfo(lcCameraManager).noquote() << wirelessSsidCanonicalizedLogLine(id, outcome.raw, outcome.canonical);
        applyWirelessSsidIdentity(id, outcome.canonical);
        return;
    }
}

// Gives a registration the identity or name that follows from an SSID, then brings its tile in
// line. Nothing changes when the registry finds no canonical form for the SSID.
void CameraManager::applyWirelessSsidIdentity(const QString& registeredCameraId, const QString& ssid)
{
    if (!m_registry || registeredCameraId.isEmpty())
        return;
    const QString canonical = m_registry->canonicalWirelessSsid(ssid);
    if (canonical.isEmpty())
        return;
    // Read before the update, since re-keying can change the preview id and the old one is needed
    // to find the tile.
    const QString oldPreviewId = m_registry->previewCameraId(registeredCameraId);
    // The plain rename is tried only when the identity update returns false. If both return false,
    // m_wirelessNameSyncDone and the tile's name stay as they were.
    if (!m_registry->updateWirelessSsidIdentity(registeredCameraId, ssid)
        && !m_registry->setAutoDisplayName(registeredCameraId, canonical))
        return;
    m_wirelessNameSyncDone = true;
    const QString newPreviewId = m_registry->previewCameraId(registeredCameraId);
    // A tile still under the old id cannot just be renamed, so the slots are synced again: with a
    // tile "p1" and a new id "p2", syncSlotPreviews() runs, while an unchanged "p1" gets the new
    // name in place.
    if (!oldPreviewId.isEmpty() && oldPreviewId != newPreviewId && activeIndexOf(oldPreviewId) >= 0)
        syncSlotPreviews();
    else
        setCameraName(newPreviewId.isEmpty() ? oldPreviewId : newPreviewId, canonical);
    qCInfo(lcCameraManager).noquote() << wirelessIdentityFromSsidLogLine(
        registeredCameraId, canonical,
        m_registry->cameraById(registeredCameraId).value(QStringLiteral("stableKey")).toString());
}

void CameraManager::syncWirelessNameFromSsid()
{
    if (!m_registry || !m_networkAccess || m_wirelessNameSyncDone || m_pendingSsidReply
        || m_registry->wirelessCount() < 1)
        return;
    for (const QVariant& v : m_registry->cameras()) {
        const QVariantMap record = v.toMap();
        if (record.value(QStringLiteral("type")).toString() != kWireless)
            continue;
        // The breaks leave the switch and the return below it ends the loop, so one call plans for
        // the first wireless record and no other. With two wireless cameras registered, the second
        // is not planned for here.
        switch (planWirelessNameSync(record)) {
        case WirelessNameSyncStep::MarkDone:
            m_wirelessNameSyncDone = true;
            break;
        case WirelessNameSyncStep::MarkDoneAndRefresh:
            m_wirelessNameSyncDone = true;
            refreshWirelessCameraName(record.value(QStringLiteral("registeredCameraId")).toString());
            break;
        case WirelessNameSyncStep::RequestSsid:
            requestWirelessSsid({});
            break;
        }
        return;
    }
}

void CameraManager::refreshWirelessCameraName(const QString& registeredCameraId)
{
    if (!m_registry || registeredCameraId.isEmpty())
        return;
    const QString name = m_registry->displayNameForUiOf(registeredCameraId);
    setCameraName(m_registry->previewCameraId(registeredCameraId), name);
}

void CameraManager::onRegistryCameraUpdated(const QString& registeredCameraId)
{
    if (!m_registry || registeredCameraId.isEmpty())
        return;
    const QVariantMap record = m_registry->cameraById(registeredCameraId);
    if (record.value(QStringLiteral("type")).toString() != kWireless)
        return;
    refreshWirelessCameraName(registeredCameraId);
    // A display name that already is a wireless SSID leaves nothing to fetch.
    if (m_registry->isWirelessSsidDisplayName(record.value(QStringLiteral("displayName")).toString()))
        m_wirelessNameSyncDone = true;
}

void CameraManager::onNetworkSettingsChanged()
{
    const WirelessSettingsReading reading = readingOf(m_cameraSettings);
    // The reading is weighed against the name now expected for the bound camera; an empty result
    // means there is nothing to apply.
    const QString changed =
        changedSsidFromNetworkSettings(reading, expectedWirelessSsid(reading.boundRegisteredCameraId));
    if (!changed.isEmpty())
        applyWirelessSsidIdentity(reading.boundRegisteredCameraId, changed);
}

// Covers all registered wireless cameras, not just those in slots, and hands the registry one
// batch. Without a Wi-Fi service each is reported online, because wirelessSystemLinkOk() then
// returns true.
void CameraManager::syncRegistryWirelessOnline()
{
    if (!m_registry)
        return;
    QHash<QString, bool> states;
    for (const QVariant& v : m_registry->cameras()) {
        const QVariantMap record = v.toMap();
        const QString id = record.value(QStringLiteral("registeredCameraId")).toString();
        if (record.value(QStringLiteral("type")).toString() == kWireless && !id.isEmpty())
            states.insert(id, wirelessSystemLinkOk(id));
    }
    m_registry->applyWirelessOnlineStates(states);
}

// Names a new registration from the network the PC is on, with no HTTP request. It does nothing
// when the camera's name needs no SSID or the current network has no canonical wireless SSID.
void CameraManager::onWirelessCameraRegistered(const QString& registeredCameraId)
{
    if (m_wifiConnect && wirelessDisplayNameNeedsSsid(registeredCameraId) && m_registry
        && !m_registry->canonicalWirelessSsid(m_wifiConnect->connectedSsid()).isEmpty())
        applyWirelessSsidIdentity(registeredCameraId, m_wifiConnect->connectedSsid());
}

} // namespace mavo::app

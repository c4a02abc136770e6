/*
 * Names wireless cameras after their Wi-Fi network (SSID). The SSID comes from the network the PC
 * is on, from changed camera settings, or from an HTTP request to the camera, and
 * applyWirelessSsidIdentity() writes it to the registry and the shown row. At most one request is
 * tracked at a time, by its reply and registration id. m_wirelessNameSyncDone keeps
 * syncWirelessNameFromSsid() from asking again once the name is settled, and unregistering a
 * camera resets it.
 */
#include "manager/wireless/WirelessCameraNaming.h"
#include "manager/ManagerLog.h"

#include "camerasettings/CameraSettingsService.h"
#include "manager/core/ManagerServices.h"
#include "manager/core/ShownCameras.h"
#include "manager/wireless/WirelessLink.h"
#include "manager/wireless/WirelessNamingRules.h"
#include "manager/wireless/WirelessTileKeys.h"
#include "network/WifiConnectService.h"
#include "registry/CameraRegistry.h"
#include "settings/CameraHttpRequest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace mavo::app {

namespace {

using namespace wirelesstile;

} // namespace

WirelessCameraNaming::WirelessCameraNaming(const ManagerServices& services, ShownCameras& shown,
                                           const WirelessLink& link, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_shown(shown)
    , m_link(link)
{
}

WirelessCameraNaming::~WirelessCameraNaming()
{
    // The reply can outlive this object, so it is detached and aborted here.
    cancelWirelessSsidFetch();
}

bool WirelessCameraNaming::wirelessDisplayNameNeedsSsid(const QString& registeredCameraId) const
{
    // Without a registry or an id the answer is false, so callers start no fetch on it.
    CameraRegistry* registry = m_services.registry.data();
    return registry && !registeredCameraId.isEmpty()
        && wirelessDisplayNameNeedsSsidOf(registry->cameraById(registeredCameraId));
}

void WirelessCameraNaming::followStreamingCamera(const QString& registeredCameraId)
{
    WifiConnectService* wifi = m_services.wifiConnect.data();
    // A streaming camera with no expected network yet is on the camera
    // network the PC is on.
    if (wifi && m_link.expectedSsid(registeredCameraId).isEmpty()) {
        // This runs before the name is checked below, so an SSID stored here can already make the
        // request unnecessary.
        const QString connected = wifi->connectedSsid().trimmed();
        if (WifiConnectService::isCameraSsid(connected))
            applyWirelessSsidIdentity(registeredCameraId, connected);
    }
    // With no registration to go by, the general sync picks a wireless camera itself; with no
    // registry it returns at once.
    if (!m_services.registry.data() || registeredCameraId.isEmpty()) {
        syncWirelessNameFromSsid();
    } else if (wirelessDisplayNameNeedsSsid(registeredCameraId)) {
        cancelWirelessSsidFetch();
        // If the fetch then fails, the cleared flag lets a later sync ask again.
        m_wirelessNameSyncDone = false;
        requestWirelessSsid(registeredCameraId);
    } else {
        refreshWirelessCameraName(registeredCameraId);
        m_wirelessNameSyncDone = true;
    }
}

void WirelessCameraNaming::cancelWirelessSsidFetch()
{
    // The members are cleared before the reply is touched, so the object already counts as having
    // no fetch while the abort runs.
    QNetworkReply* reply = m_pendingSsidReply;
    m_pendingSsidReply = nullptr;
    m_pendingSsidRegId.clear();
    if (!reply)
        return;
    // Must precede abort(), which emits finished() and would otherwise enter
    // onWirelessSsidFetchFinished() in the middle of the cancel.
    disconnect(reply, nullptr, this, nullptr);
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
}

void WirelessCameraNaming::requestWirelessSsid(const QString& registeredCameraId)
{
    // Ends an earlier fetch even when the checks below start no new one.
    cancelWirelessSsidFetch();
    CameraRegistry* registry = m_services.registry.data();
    QNetworkAccessManager* network = m_services.networkAccess;
    if (!network || !registry)
        return;
    QString id = registeredCameraId;
    // An empty id leaves the choice of camera to the shown rows and the registry's records.
    if (id.isEmpty())
        id = wirelessRegistrationForSsidRequest(m_shown.toVariantList(), registry->cameras());
    if (id.isEmpty())
        return;
    const QVariantMap record = registry->cameraById(id);
    // A name the user typed is never replaced by a fetched one, so the sync counts as done without
    // a request.
    if (record.value(QStringLiteral("nameUserEdited")).toBool()) {
        m_wirelessNameSyncDone = true;
        return;
    }
    // Kept beside the reply because the finished handler needs to know which registration the
    // answer belongs to.
    m_pendingSsidRegId = id;
    const QUrl url = wirelessSsidRequestUrl(record.value(QStringLiteral("rtspUrl")).toString());
    // The camera's one request form: its User-Agent, the time-out, and
    // redirects only within the camera's own origin.
    QNetworkReply* reply = sendCameraHttpRequest(*network, url, kWirelessSsidFetchTimeoutMs);
    m_pendingSsidReply = reply;
    connect(reply, &QNetworkReply::finished, this, &WirelessCameraNaming::onWirelessSsidFetchFinished);
}

void WirelessCameraNaming::onWirelessSsidFetchFinished()
{
    // sender() is set only while a signal is being delivered, so a direct call of this method
    // returns here.
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply)
        return;
    // A reply that is no longer the tracked one is discarded, so its result can't be applied to
    // the registration of a newer request.
    if (reply != m_pendingSsidReply) {
        reply->deleteLater();
        return;
    }
    // The id is copied and the pending state cleared before the result is handled, so that a fetch
    // started in consequence is not wiped afterwards.
    const QString id = m_pendingSsidRegId;
    m_pendingSsidReply = nullptr;
    m_pendingSsidRegId.clear();
    const bool networkError = reply->error() != QNetworkReply::NoError;
    const QString errorText = reply->errorString();
    // Zero when no HTTP response arrived, as after a refused connection.
    const int httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    reply->deleteLater();

    const WirelessSsidFetchOutcome outcome = classifyWirelessSsidFetch(networkError, httpStatus, body);
    // Failed and Empty leave the done flag alone, so a later sync may ask again. NotUsable sets
    // it, because the camera did answer and asking again is not wanted.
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

void WirelessCameraNaming::applyWirelessSsidIdentity(const QString& registeredCameraId, const QString& ssid)
{
    CameraRegistry* registry = m_services.registry.data();
    if (!registry || registeredCameraId.isEmpty())
        return;
    // An SSID without a canonical form ends here, before the registry or the shown row is changed.
    const QString canonical = registry->canonicalWirelessSsid(ssid);
    if (canonical.isEmpty())
        return;
    // Read before the update, which can change the preview id; the comparison below needs both
    // values.
    const QString oldPreviewId = registry->previewCameraId(registeredCameraId);
    // The plain display name is tried only when the identity update returns false. If both return
    // false, nothing is marked done and no row is renamed.
    if (!registry->updateWirelessSsidIdentity(registeredCameraId, ssid)
        && !registry->setAutoDisplayName(registeredCameraId, canonical))
        return;
    m_wirelessNameSyncDone = true;
    const QString newPreviewId = registry->previewCameraId(registeredCameraId);
    // A row still shown under the old id can't be renamed under the new one, so the slots are
    // asked to sync instead. If the id stayed the same, or no such row is shown, setting the name
    // is enough.
    if (!oldPreviewId.isEmpty() && oldPreviewId != newPreviewId && m_shown.contains(oldPreviewId))
        Q_EMIT slotSyncDue();
    else
        m_shown.setName(newPreviewId.isEmpty() ? oldPreviewId : newPreviewId, canonical);
    qCInfo(lcCameraManager).noquote() << wirelessIdentityFromSsidLogLine(
        registeredCameraId, canonical,
        m_services.registry.data()->cameraById(registeredCameraId).value(QStringLiteral("stableKey")).toString());
}

void WirelessCameraNaming::syncWirelessNameFromSsid()
{
    CameraRegistry* registry = m_services.registry.data();
    // A settled name, a running fetch or a registry without wireless cameras each stop the sync,
    // so repeated calls don't restart a request.
    if (!registry || !m_services.networkAccess || m_wirelessNameSyncDone || m_pendingSsidReply
        || registry->wirelessCount() < 1)
        return;
    for (const QVariant& v : registry->cameras()) {
        const QVariantMap record = v.toMap();
        if (record.value(kType).toString() != kWireless)
            continue;
        // Each break leaves only the switch; the return after it ends the loop, so just the first
        // wireless record is planned.
        switch (planWirelessNameSync(record)) {
        case WirelessNameSyncStep::MarkDone:
            m_wirelessNameSyncDone = true;
            break;
        case WirelessNameSyncStep::MarkDoneAndRefresh:
            m_wirelessNameSyncDone = true;
            refreshWirelessCameraName(record.value(QStringLiteral("registeredCameraId")).toString());
            break;
        case WirelessNameSyncStep::RequestSsid:
            // The empty id makes requestWirelessSsid() choose the registration itself.
            requestWirelessSsid({});
            break;
        }
        return;
    }
}

void WirelessCameraNaming::refreshWirelessCameraName(const QString& registeredCameraId)
{
    CameraRegistry* registry = m_services.registry.data();
    if (!registry || registeredCameraId.isEmpty())
        return;
    const QString name = registry->displayNameForUiOf(registeredCameraId);
    // Shown rows are addressed by preview id, not by registration id, hence the lookup.
    m_shown.setName(registry->previewCameraId(registeredCameraId), name);
}

void WirelessCameraNaming::onRegistryCameraUpdated(const QString& registeredCameraId)
{
    CameraRegistry* registry = m_services.registry.data();
    if (!registry || registeredCameraId.isEmpty())
        return;
    const QVariantMap record = registry->cameraById(registeredCameraId);
    if (record.value(kType).toString() != kWireless)
        return;
    refreshWirelessCameraName(registeredCameraId);
    // A display name that already is an SSID leaves nothing to fetch, so the sync is closed.
    if (registry->isWirelessSsidDisplayName(record.value(QStringLiteral("displayName")).toString()))
        m_wirelessNameSyncDone = true;
}

void WirelessCameraNaming::onCameraUnregistered()
{
    // The fetch is dropped whichever camera it was for, and the cleared flag lets the sync look at
    // the remaining cameras afresh.
    cancelWirelessSsidFetch();
    m_wirelessNameSyncDone = false;
}

void WirelessCameraNaming::onNetworkSettingsChanged()
{
    const WirelessSettingsReading reading = wirelessSettingsReadingOf(m_services.cameraSettings.data());
    // The settings' SSID is compared with the one expected for the bound camera; an empty result
    // means there is nothing to apply.
    const QString changed =
        changedSsidFromNetworkSettings(reading, m_link.expectedSsid(reading.boundRegisteredCameraId));
    if (!changed.isEmpty())
        applyWirelessSsidIdentity(reading.boundRegisteredCameraId, changed);
}

void WirelessCameraNaming::onWirelessCameraRegistered(const QString& registeredCameraId)
{
    WifiConnectService* wifi = m_services.wifiConnect.data();
    CameraRegistry* registry = m_services.registry.data();
    // When the PC is already on a network the registry accepts as a camera's, the new camera takes
    // that name at once, without an HTTP request. A camera whose name needs no SSID is left as it
    // is.
    if (wifi && wirelessDisplayNameNeedsSsid(registeredCameraId) && registry
        && !registry->canonicalWirelessSsid(wifi->connectedSsid()).isEmpty())
        applyWirelessSsidIdentity(registeredCameraId, wifi->connectedSsid());
}

} // namespace mavo::app

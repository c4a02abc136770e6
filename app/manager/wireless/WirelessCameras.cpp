/*
 * Takes a wireless camera's preview from a request to a running RTSP player and keeps its tile in
 * line with each stage. One start usually enters `activateWirelessCamera` twice: the first pass
 * clears the link and gate checks and queues a readiness probe, and the probe's ready signal comes
 * back through `activateReadyPreview` for the pass that starts the player. Tiles, players and
 * readiness waits are separate states joined by the preview id, so they can exist without each
 * other, and the order in which they are ended and rebuilt matters. Link loss and player errors
 * end in a "connecting" or an "error" tile, depending on whether a probe, a pending connect or a
 * grace still holds the camera.
 */
#include "manager/wireless/WirelessCameras.h"
#include "FlagText.h"
#include "manager/ManagerLog.h"
#include "manager/core/CameraPreviews.h"
#include "manager/core/FirstConnectGraces.h"
#include "manager/core/ShownCameras.h"
#include "manager/core/StatusLine.h"
#include "manager/core/TransientStatusTexts.h"

#include "manager/ManagerText.h"
#include "manager/wireless/WirelessNamingRules.h"
#include "manager/wireless/WirelessRtspRules.h"
#include "manager/wireless/WirelessCameraNaming.h"
#include "manager/core/ManagerServices.h"
#include "manager/discovery/DeviceDiscovery.h"
#include "manager/discovery/DeviceRecords.h"
#include "manager/inputmodes/InputModeController.h"
#include "manager/wireless/WirelessLinkWatch.h"
#include "manager/wireless/WirelessRtspReadiness.h"
#include "manager/wireless/WirelessTileKeys.h"
#include "manager/wireless/WirelessWifiAction.h"
#include "network/WifiConnectService.h"
#include "registry/CameraIdentifiers.h"
#include "registry/CameraNaming.h"
#include "registry/CameraRegistry.h"
#include "registry/DeviceIdentity.h"
#include "settings/CameraAddress.h"
#include "settings/ShownCameraLimit.h"

#include "CameraPreviewPlayer.h"

using mavo::base::boolText;

namespace mavo::app {

namespace {

// The RTSP player's start limit: a camera that answered DESCRIBE but sends
// no frame by then fails with the player's timeout, so its tile turns to
// "error" (tried again by the link watch) instead of staying "connecting".
constexpr int kRtspStartTimeoutMs = 8000;

using namespace wirelesstile;

} // namespace

// The parts are built in member declaration order, and each takes the ones before it: the link is
// used by all of them, the Wi-Fi action needs the readiness queue, and the link watch needs both.
// Reordering the members in the header would hand out uninitialised pointers. The parts are
// children of this object, so Qt deletes them with it.
WirelessCameras::WirelessCameras(const ManagerServices& services, CameraPreviews& previews,
                                 const SlotSyncState& sync, DeviceDiscovery& discovery, InputModeController& modes,
                                 StatusLine& status, FirstConnectGraces& graces, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_discovery(discovery)
    , m_modes(modes)
    , m_previews(previews)
    , m_shown(previews.shown())
    , m_status(status)
    , m_graces(graces)
    , m_link(services)
    , m_readiness(new WirelessRtspReadiness(services, m_link, this))
    , m_naming(new WirelessCameraNaming(services, m_shown, m_link, this))
    , m_wifiAction(new WirelessWifiAction(services, m_previews, status, graces, m_link, m_readiness, this))
    , m_linkWatch(new WirelessLinkWatch(services, m_shown, m_previews, sync, graces, m_link, m_readiness,
                                        m_wifiAction, this))
{
    // Runs last, since it connects signals between parts that must all exist by now.
    connectParts();
}

// The parts hold no pointer to this class; they report by signal, and the tile methods here
// answer. Several signals share one slot, so a lost link is handled the same way whether the
// readiness queue, the Wi-Fi action or the link watch noticed it.
void WirelessCameras::connectParts()
{
    connect(m_readiness, &WirelessRtspReadiness::connectingTileDue, this,
            &WirelessCameras::ensureWirelessConnectingTile);
    connect(m_readiness, &WirelessRtspReadiness::linkLost, this, &WirelessCameras::dropWirelessConnectingOnLinkDown);
    connect(m_readiness, &WirelessRtspReadiness::previewReady, this, &WirelessCameras::activateReadyPreview);
    // A failed wait ends the association reconnect it came from.
    connect(m_readiness, &WirelessRtspReadiness::waitFailed, this, [this](const QString& registeredCameraId) {
        // The reconnect is ended even for a preview without a registration; only the tile below
        // needs an id, as placeholder tiles are looked up through the registry.
        m_linkWatch->endReconnect();
        if (!registeredCameraId.isEmpty())
            ensureWirelessErrorTile(registeredCameraId);
    });

    connect(m_wifiAction, &WirelessWifiAction::connectingTileDue, this, &WirelessCameras::ensureWirelessConnectingTile);
    connect(m_wifiAction, &WirelessWifiAction::errorTileDue, this, &WirelessCameras::ensureWirelessErrorTile);
    connect(m_wifiAction, &WirelessWifiAction::linkLost, this, &WirelessCameras::dropWirelessConnectingOnLinkDown);
    connect(m_wifiAction, &WirelessWifiAction::linkWatchDue, m_linkWatch,
            &WirelessLinkWatch::updateWirelessReconnectTimer);
    connect(m_wifiAction, &WirelessWifiAction::associationReconnectDue, m_linkWatch,
            [this] { m_linkWatch->requestWirelessAssociationReconnect(true); });

    connect(m_linkWatch, &WirelessLinkWatch::linkLost, this, &WirelessCameras::dropWirelessConnectingOnLinkDown);
    connect(m_linkWatch, &WirelessLinkWatch::deviceRefreshDue, &m_discovery, &DeviceDiscovery::scheduleRefresh);

    // An applied listing renames a wireless camera whose network name changed.
    connect(&m_discovery, &DeviceDiscovery::wirelessNamingDue, m_naming,
            &WirelessCameraNaming::syncWirelessNameFromSsid);
    // Whether the link watch runs follows the previews shown; an ended one
    // may have been the last wireless preview.
    connect(&m_previews, &CameraPreviews::ended, this, &WirelessCameras::updateWirelessReconnectTimer);
}

WirelessCameras::~WirelessCameras() = default;

void WirelessCameras::setWirelessTimings(int rtspCapMs, int linkWatchMs)
{
    // Zero and negative values are raised to 1 ms, so (0, -5) sets both the cap and the interval
    // to 1.
    m_readiness->setRtspCapMs(qMax(1, rtspCapMs));
    m_linkWatch->setInterval(qMax(1, linkWatchMs));
}

void WirelessCameras::shutdown()
{
    // Stops the sources of later work only; running players and shown tiles are left as they are.
    m_linkWatch->stop();
    m_readiness->stopProbe();
    m_naming->cancelWirelessSsidFetch();
}

// ---- what QML asks ----

bool WirelessCameras::wirelessActive() const
{
    for (const ShownCamera& camera : m_shown.all()) {
        // A placeholder tile has no player and does not count, so a camera that is still waiting
        // for its probe is not active yet.
        if (camera.isWireless() && m_previews.hasPlayer(camera.id))
            return true;
    }
    return false;
}

bool WirelessCameras::wirelessConnectFailed() const
{
    // Judged by the tile's status alone, so an error placeholder without a player counts too.
    for (const ShownCamera& camera : m_shown.all()) {
        if (camera.isWireless() && camera.status == kError)
            return true;
    }
    return false;
}

QString WirelessCameras::expectedWirelessSsid(const QString& registeredCameraId) const
{
    return m_link.expectedSsid(registeredCameraId);
}

// ---- activation ----

void WirelessCameras::connectWirelessCamera()
{
    CameraRegistry* registry = m_services.registry.data();
    // Takes the first wireless record in the registry's order and stops there; further wireless
    // cameras are not started by this call.
    if (registry && registry->wirelessCount() > 0) {
        for (const QVariant& v : registry->cameras()) {
            const QVariantMap record = v.toMap();
            if (record.value(kType).toString() != kWireless)
                continue;
            activateWirelessCamera(record.value(QStringLiteral("registeredCameraId")).toString(),
                                   record.value(QStringLiteral("displayName")).toString(),
                     record.value(QStringLiteral("rtspUrl")).toString());
            return;
        }
    }
    // With no wireless registration the empty id leads to the fixed preview id, and the empty URL
    // to the default RTSP address.
    activateWirelessCamera({}, {}, {});
}

QString WirelessCameras::previewIdFor(const QString& registeredCameraId) const
{
    CameraRegistry* registry = m_services.registry.data();
    // An unregistered camera, or a missing registry, shares one fixed preview id, so there can be
    // only one such preview at a time.
    return (registry && !registeredCameraId.isEmpty()) ? registry->previewCameraId(registeredCameraId)
                                                       : QString::fromLatin1(kFixedWirelessCameraId);
}

// Safe to repeat for the same camera: each stage either holds the request and returns, or lets it
// through to the next. The order is link, readiness wait, gate, existing entry, camera limit,
// probe, player.
void WirelessCameras::activateWirelessCamera(const QString& registeredCameraId, const QString& displayName,
                                             const QString& rtspUrl)
{
    const QString previewId = previewIdFor(registeredCameraId);
    const QString ssid = m_link.expectedSsid(registeredCameraId);
    // The order of the two checks matters, because the gate check also marks a reconnect as
    // pending and may schedule a flush. It must not do so for a camera whose link is already down.
    if (heldByLinkOrReadiness(previewId, registeredCameraId, ssid) || heldAtGate(previewId, registeredCameraId, ssid))
        return;

    clearWirelessGrace(registeredCameraId);
    // Replacing the camera's placeholder tile with its player's tile keeps
    // the camera selected (the deactivation in between hands the selection on).
    bool keepSelected = false;
    // False means there is nothing more to do in this call: either a player is already on its way,
    // or an errored one was ended and will return through the reconnect.
    if (!replaceExistingEntry(previewId, registeredCameraId, ssid, &keepSelected))
        return;

    m_naming->forgetNameSync();
    // A user's reconnect has just put its own text in the status line, and that text has to
    // survive this activation. Any other start clears what was left there.
    if (m_reconnectingPreviewId.isEmpty() || m_reconnectingPreviewId != previewId)
        m_status.clearTransient();

    // Checked after the camera's own placeholder was ended, so a camera that already had a place
    // is not refused by its own tile when the list is full.
    if (m_shown.size() >= kMaxShownCameras) {
        m_status.show(QT_TRANSLATE_NOOP("mavo::app::CameraManager", "최대 %1대까지 표시할 수 있습니다"),
                                       {QString::number(kMaxShownCameras)});
        return;
    }

    // A URL of nothing but spaces counts as missing.
    QString url = rtspUrl.trimmed();
    if (url.isEmpty())
        url = defaultCameraRtspUrl();

    // The first pass normally ends here. The URL travels with the probe and is handed back when
    // the camera is ready, so the second pass plays the address that was probed.
    if (!m_readiness->isReady(previewId)) {
        m_readiness->enqueueWirelessRtspProbe(previewId, registeredCameraId, url, false);
        return;
    }
    // The ready mark is good for one start. It is used up before the player starts because a
    // failed start queues a new probe for the same preview, and that new wait must not be touched
    // afterwards.
    m_readiness->consumeReady(previewId);
    startPlayer(previewId, registeredCameraId, ssid, playerNameFor(registeredCameraId, displayName), url, keepSelected);
}

bool WirelessCameras::heldByLinkOrReadiness(const QString& previewId, const QString& registeredCameraId, const QString& ssid)
{
    // Without a registration there is no link to judge, so the check is skipped and the preview
    // goes on to the readiness wait.
    if (!registeredCameraId.isEmpty() && !m_link.linkOk(registeredCameraId)) {
        // A preview that was waiting or ready must have had its link before, which gives the
        // previous link state for the log. It is worked out before the call because the call
        // cancels the wait.
        dropWirelessConnectingOnLinkDown(registeredCameraId, previewId, m_readiness->isWaiting(previewId) || m_readiness->isReady(previewId));
        return true;
    }
    // A preview can be waiting and ready at once; the ready mark wins and lets the activation
    // pass, otherwise the second pass would be held by its own wait.
    if (!previewId.isEmpty() && m_readiness->isWaiting(previewId) && !m_readiness->isReady(previewId)) {
        if (!registeredCameraId.isEmpty())
            ensureWirelessConnectingTile(registeredCameraId);
        qCInfo(lcCameraManager).noquote() << logPieces({QStringLiteral("wireless-preview-skip reason=rtsp-not-ready"),
                                                        QStringLiteral("previewId="), previewId, QStringLiteral("regId="), registeredCameraId,
                                                        QStringLiteral("ssid="), ssid});
        return true;
    }
    return false;
}

bool WirelessCameras::heldAtGate(const QString& previewId, const QString& registeredCameraId, const QString& ssid)
{
    // The reason depends on the gate as well as on whether this preview is being retried and is
    // ready, so the same gate state can hold one preview and let another through.
    const QString reason = wirelessActivationHoldReason(m_linkWatch->gateReason(), m_linkWatch->isRetrying(previewId),
                                                        m_readiness->isReady(previewId));
    if (reason.isEmpty())
        return false;
    const qint64 elapsed = m_linkWatch->associationElapsedMs();
    const int settleLeft = settleLeftMs(elapsed);
    qCInfo(lcCameraManager).noquote()
        << wirelessPreviewHeldLogLine(reason, previewId, registeredCameraId, ssid, settleLeft, elapsed, m_previews.hasPlayer(previewId));
    m_linkWatch->markReconnectPending();
    // The settle time is the one hold with a known end, so the reconnect is timed for it. For
    // other reasons the pending mark set above is what remains of the request.
    if (reason == QLatin1String("settle-left"))
        m_linkWatch->scheduleWirelessAssociationFlush(settleLeft);
    if (!registeredCameraId.isEmpty())
        ensureWirelessConnectingTile(registeredCameraId);
    return true;
}

// Clears the way for a new player under the same preview id. No tile and no player: go on. A
// player without an error tile: leave it alone. An error tile with a player: end it and return
// later. A tile without a player: end it and go on.
bool WirelessCameras::replaceExistingEntry(const QString& previewId, const QString& registeredCameraId, const QString& ssid, bool* keepSelected)
{
    const bool hadPlayer = m_previews.hasPlayer(previewId);
    const int idx = m_shown.indexOf(previewId);
    if (!hadPlayer && idx < 0)
        return true;
    // A missing tile gives index -1 and counts as no error, so a player without a tile is treated
    // as being in flight.
    const bool inError = idx >= 0 && m_shown.at(idx).status == kError;
    // Repeated requests for a connecting or streaming preview stop here; going on would tear down
    // a working player.
    if (!inError && hadPlayer) {
        qCInfo(lcCameraManager).noquote()
            << logPieces({QStringLiteral("wireless-preview-skip reason=player-in-flight"), QStringLiteral("previewId="),
                          previewId, QStringLiteral("regId="), registeredCameraId, QStringLiteral("ssid="), ssid});
        return false;
    }
    // An error tile without a player is logged as a restart after an error but still takes the
    // placeholder path. For example, a tile at index 2 with status "error" and no player skips the
    // restart, is ended, and the method returns true.
    qCInfo(lcCameraManager).noquote() << logPieces(
        {QStringLiteral("wireless-preview-teardown"),
         inError ? QStringLiteral("reason=restart-after-error") : QStringLiteral("reason=replace-placeholder"),
         QStringLiteral("previewId="), previewId, QStringLiteral("regId="), registeredCameraId, QStringLiteral("ssid="), ssid,
         QStringLiteral("hadPlayer="), boolText(hadPlayer)});
    if (hadPlayer) {
        restartErroredPlayer(previewId, registeredCameraId, ssid);
        return false;
    }
    // A placeholder: the deactivation forgets the readiness state, which the
    // player start still needs.
    const WirelessRtspReadiness::Wait wait = m_readiness->waitOf(previewId);
    *keepSelected = m_shown.selected() == previewId;
    // Both values above are read before this call, because ending the preview changes the
    // selection and drops the wait.
    m_previews.end(previewId);
    m_readiness->restoreWait(previewId, wait);
    return true;
}

void WirelessCameras::restartErroredPlayer(const QString& previewId, const QString& registeredCameraId, const QString& ssid)
{
    // An erroring player goes; the preview returns through the association
    // reconnect and the readiness wait.
    qCInfo(lcCameraManager).noquote()
        << logPieces({QStringLiteral("wireless-preview-skip reason=teardown"), QStringLiteral("previewId="), previewId,
                      QStringLiteral("regId="), registeredCameraId, QStringLiteral("ssid="), ssid});
    // The flag closes the gate while the player is ended, so an activation set off by the teardown
    // itself is held. It has to be lowered before the flush is scheduled, or the reconnect would
    // meet a closed gate.
    m_linkWatch->setTeardownInProgress(true);
    m_previews.end(previewId);
    m_linkWatch->setTeardownInProgress(false);
    m_linkWatch->scheduleWirelessAssociationFlush(0);
    // Ending the preview took its tile away; this puts one back so the camera stays visible while
    // it waits for its next start.
    if (!registeredCameraId.isEmpty())
        ensureWirelessConnectingTile(registeredCameraId);
}

// A name the user edited is kept as it is. Any other name is accepted only if it has the form of a
// network name, so an outdated or generic label falls back to the default. A blank name gives the
// default in both cases.
QString WirelessCameras::playerNameFor(const QString& registeredCameraId, const QString& displayName) const
{
    CameraRegistry* registry = m_services.registry.data();
    const QString trimmedName = displayName.trimmed();
    if (registry && !registeredCameraId.isEmpty() && registry->cameraById(registeredCameraId).value(QStringLiteral("nameUserEdited")).toBool())
        return trimmedName.isEmpty() ? CameraRegistry::defaultWirelessName() : trimmedName;
    return (registry ? registry->isWirelessSsidDisplayName(trimmedName) : isWirelessSsidDisplayName(trimmedName))
        ? trimmedName
        : CameraRegistry::defaultWirelessName();
}

void WirelessCameras::startPlayer(const QString& previewId, const QString& registeredCameraId, const QString& ssid, const QString& name,
                                  const QString& url, bool keepSelected)
{
    mavo::video::CameraPreviewPlayer* player = m_previews.start(previewId);
    // The tile is added before the player starts, so the player's reports find an entry to update.
    // Without a registration the link counts as up, since no expected network can contradict it.
    appendWirelessTile(previewId, name, kConnecting, registeredCameraId,
                       registeredCameraId.isEmpty() || m_link.linkOk(registeredCameraId));
    // Takes the selection when nobody has it, or gives it back to a camera whose placeholder had
    // it before; otherwise the user's selection is left alone.
    if (m_shown.selected().isEmpty() || keepSelected)
        m_shown.select(previewId);

    if (player->startRtsp(url, kRtspStartTimeoutMs)) {
        qCInfo(lcCameraManager).noquote()
            << logPieces({QStringLiteral("wireless-preview-start reason=activate-wireless"),
                          QStringLiteral("previewId="), previewId, QStringLiteral("regId="), registeredCameraId, QStringLiteral("ssid="), ssid});
        m_modes.applyPreviewOutputToPlayer(previewId);
        // Success here means only that the start was accepted. The reconnect stays open, and its
        // text visible, until the first frame or an error arrives.
        if (!m_reconnectingPreviewId.isEmpty() && m_reconnectingPreviewId == previewId)
            m_status.show(kReconnectingCameraText);
        m_shown.notifyChanged();
        return;
    }

    qCWarning(lcCameraManager).noquote()
        << logPieces({QStringLiteral("wireless-preview-skip reason=startRtsp-false"), QStringLiteral("previewId="), previewId,
                      QStringLiteral("regId="), registeredCameraId, QStringLiteral("ssid="), ssid});
    // A refused start ends the user's reconnect at once, so the user can ask again while the new
    // probe runs.
    if (!m_reconnectingPreviewId.isEmpty() && m_reconnectingPreviewId == previewId) {
        m_reconnectingPreviewId.clear();
        m_status.clearTransient();
    }
    // The player is released before the probe is queued, so the next ready report does not find it
    // and skip the start as already in flight.
    m_previews.releaseUnstarted(previewId);
    m_readiness->enqueueWirelessRtspProbe(previewId, registeredCameraId, url, false);
    m_shown.notifyChanged();
    updateWirelessReconnectTimer();
}

// ---- tiles ----

void WirelessCameras::appendWirelessTile(const QString& previewId, const QString& name, const QString& status,
                                         const QString& registeredCameraId, bool linkOk)
{
    // Does not check the camera limit or look for an existing tile; callers must have done both.
    ShownCamera camera = ShownCamera::of(previewId, name, kWireless, status, registeredCameraId);
    if (CameraRegistry* registry = m_services.registry.data()) {
        const QString model = normalizeCameraModel(
            registry->cameraById(registeredCameraId).value(QStringLiteral("cameraModel")).toString());
        // An unknown model leaves the field as the new tile has it, instead of overwriting it with
        // an empty text.
        if (!model.isEmpty())
            camera.cameraModel = model;
    }
    camera.expectedSsid = m_link.expectedSsid(registeredCameraId);
    camera.wifiLinkOk = linkOk;
    m_shown.append(camera);
}

// Updates the camera's tile in place or adds one, and never touches a player. It does not call the
// error variant, which may fall back to this one, so the two cannot loop.
void WirelessCameras::ensureWirelessConnectingTile(const QString& registeredCameraId)
{
    CameraRegistry* registry = m_services.registry.data();
    if (!registry || registeredCameraId.isEmpty())
        return;
    const QString previewId = registry->previewCameraId(registeredCameraId);
    if (previewId.isEmpty())
        return;
    const QString name = registry->displayNameForUiOf(registeredCameraId);
    const QString ssid = m_link.expectedSsid(registeredCameraId);
    const bool linkOk = m_link.linkOk(registeredCameraId);
    const auto logTileConnecting = [&](const QString& prevStatus) {
        qCInfo(lcCameraManager).noquote()
            << logPieces({QStringLiteral("wireless-tile-connecting"), QStringLiteral("regId="), registeredCameraId,
                          QStringLiteral("previewId="), previewId, QStringLiteral("ssid="), ssid, QStringLiteral("hadPlayer="),
                          boolText(m_previews.hasPlayer(previewId)), QStringLiteral("prevStatus="), prevStatus});
    };
    const int idx = m_shown.indexOf(previewId);
    if (idx >= 0) {
        ShownCamera camera = m_shown.at(idx);
        const QString prevStatus = camera.status;
        camera.status = kConnecting;
        if (!name.isEmpty())
            camera.name = name;
        // An unset network name is compared as an empty one, so a tile without a name is not
        // rewritten when the expected name is empty too.
        if (camera.expectedSsid.value_or(QString()) != ssid)
            camera.expectedSsid = ssid;
        camera.wifiLinkOk = linkOk;
        // Many paths call this repeatedly for the same camera; replacing and logging only on a
        // real difference keeps the list from reporting changes that are none.
        if (camera != m_shown.at(idx)) {
            m_shown.replace(idx, camera);
            logTileConnecting(prevStatus);
        }
        updateWirelessReconnectTimer();
        return;
    }
    // With the list full the camera gets no placeholder, and the caller is not told.
    if (m_shown.size() >= kMaxShownCameras)
        return;
    appendWirelessTile(previewId, name, kConnecting, registeredCameraId, linkOk);
    logTileConnecting(QString());
    updateWirelessReconnectTimer();
}

void WirelessCameras::ensureWirelessErrorTile(const QString& registeredCameraId)
{
    CameraRegistry* registry = m_services.registry.data();
    if (!registry || registeredCameraId.isEmpty())
        return;
    // A connect the user is waiting for has not failed yet, so the error is shown as "connecting"
    // and the grace is left untouched.
    if (registeredCameraId == m_wifiAction->pendingRegId()) {
        ensureWirelessConnectingTile(registeredCameraId);
        return;
    }
    // From here on the failure counts, so the grace ends before the tile is judged; a later link
    // loss is then no longer covered by it.
    clearWirelessGrace(registeredCameraId);
    const QString previewId = registry->previewCameraId(registeredCameraId);
    if (previewId.isEmpty())
        return;
    // A probe still running may yet succeed. Callers that want the error shown must cancel the
    // wait first, as the link-down path does.
    if (m_readiness->isWaiting(previewId)) {
        ensureWirelessConnectingTile(registeredCameraId);
        return;
    }
    // An error tile keeps no player, so the next activation takes the placeholder path and can
    // start straight away. The tile's index is looked up only after this, as the list may have
    // changed.
    if (m_previews.hasPlayer(previewId))
        m_previews.retire(previewId);
    const QString name = m_services.registry.data()->displayNameForUiOf(registeredCameraId);
    const QString ssid = m_link.expectedSsid(registeredCameraId);
    const bool linkOk = m_link.linkOk(registeredCameraId);
    const int idx = m_shown.indexOf(previewId);
    if (idx >= 0) {
        ShownCamera camera = m_shown.at(idx);
        camera.status = kError;
        if (!name.isEmpty())
            camera.name = name;
        camera.expectedSsid = ssid;
        camera.wifiLinkOk = linkOk;
        m_shown.replace(idx, camera);
        updateWirelessReconnectTimer();
        return;
    }
    if (m_shown.size() >= kMaxShownCameras)
        return;
    appendWirelessTile(previewId, name, kError, registeredCameraId, linkOk);
    updateWirelessReconnectTimer();
}

void WirelessCameras::dropWirelessConnectingOnLinkDown(const QString& registeredCameraId, const QString& previewId,
                                                       bool prevLinkOk)
{
    // Read before the cancel below, which would make it false in the log.
    const bool hadProbeWait = !previewId.isEmpty() && m_readiness->isWaiting(previewId);
    // The cancel must come before the error tile is asked for: with the wait still in place
    // `ensureWirelessErrorTile` would show "connecting" instead.
    m_readiness->cancelWirelessRtspProbe(previewId);
    // The wait is gone in this case too; only the tile keeps saying "connecting" while the connect
    // or the grace lasts.
    if (registeredCameraId == m_wifiAction->pendingRegId() || wirelessGraceActive(registeredCameraId)) {
        if (!registeredCameraId.isEmpty())
            ensureWirelessConnectingTile(registeredCameraId);
        return;
    }
    qCInfo(lcCameraManager).noquote() << logPieces(
        {QStringLiteral("wireless-link-down-drop-connecting"), QStringLiteral("regId="), registeredCameraId,
         QStringLiteral("previewId="), previewId, QStringLiteral("ssid="), m_link.expectedSsid(registeredCameraId),
         QStringLiteral("hadProbeWait="), boolText(hadProbeWait), QStringLiteral("prevLinkOk="), boolText(prevLinkOk)});
    if (!registeredCameraId.isEmpty())
        ensureWirelessErrorTile(registeredCameraId);
}

// ---- first-connect grace of a wireless camera ----

bool WirelessCameras::wirelessGraceActive(const QString& registeredCameraId) const
{
    // A connect this started counts as inside the grace until its
    // reachability result.
    if (!registeredCameraId.isEmpty() && registeredCameraId == m_wifiAction->pendingRegId())
        return true;
    return m_graces.isActive(registeredCameraId);
}

void WirelessCameras::clearWirelessGrace(const QString& registeredCameraId)
{
    // The epoch moves only when a grace was really removed, so clearing a camera without one has
    // no effect on others.
    if (!registeredCameraId.isEmpty() && m_graces.clear(registeredCameraId))
        m_graces.bumpDeferEpoch();
}

// ---- the wireless player ----

void WirelessCameras::onWirelessPlayerError(const QString& cameraId, const QString& registeredCameraId,
                                            const QString& message)
{
    // The readiness queue gets the first say, since a camera that is not serving yet is a reason
    // to probe again and not a failure. This path leaves a user's reconnect open, so its success
    // is still announced when frames arrive.
    if (m_readiness->tryReturnToRtspProbe(cameraId, registeredCameraId, message) || m_readiness->isWaiting(cameraId)) {
        // The tile may have gone with the player; a registered camera gets a new one, an existing
        // tile is only set back to "connecting".
        if (m_shown.indexOf(cameraId) < 0) {
            if (!registeredCameraId.isEmpty())
                ensureWirelessConnectingTile(registeredCameraId);
        } else {
            m_previews.showConnecting(cameraId);
        }
        m_shown.notifyChanged();
        return;
    }
    if (m_reconnectingPreviewId == cameraId)
        m_reconnectingPreviewId.clear();
    m_status.clearTransient();
    // The player and its tile go first, then the tile for the new state is built. Without a
    // registration nothing replaces it and the camera disappears from the list.
    m_previews.end(cameraId);
    if (!registeredCameraId.isEmpty()) {
        if (wirelessGraceActive(registeredCameraId))
            ensureWirelessConnectingTile(registeredCameraId);
        else
            ensureWirelessErrorTile(registeredCameraId);
    }
}

void WirelessCameras::onWirelessPreviewStreaming(const QString& cameraId, const QString& registeredCameraId)
{
    qCInfo(lcCameraManager, "wireless-preview-streaming cameraId=%s regId=%s", qUtf8Printable(cameraId),
           qUtf8Printable(registeredCameraId));
    // Frames are the proof that the start worked, so the retry mark and any probe left for this
    // preview are dropped before they can restart it.
    m_linkWatch->forgetRetry(cameraId);
    m_readiness->cancelWirelessRtspProbe(cameraId);
    // Only a reconnect the user asked for is confirmed in the status line; an automatic start just
    // clears it. The empty check keeps an empty id from matching when no reconnect is open.
    if (m_reconnectingPreviewId == cameraId && !cameraId.isEmpty()) {
        m_status.show(kConnectedText);
        m_reconnectingPreviewId.clear();
    } else {
        m_status.clearTransient();
    }
    m_naming->followStreamingCamera(registeredCameraId);
}

void WirelessCameras::forgetWirelessPreview(const QString& cameraId)
{
    // Also reached for cameras that are not wireless, which must not cancel anything here. The
    // readiness state is asked as well because a wireless preview can be waiting without a tile.
    if (m_shown.typeOf(cameraId) != kWireless && !m_readiness->isWaiting(cameraId)
        && !m_readiness->isReady(cameraId))
        return;
    m_readiness->cancelWirelessRtspProbe(cameraId);
    // There is one name request for all cameras, so it is cancelled whichever camera it was made
    // for.
    m_naming->cancelWirelessSsidFetch();
}

// ---- the readiness queue's report ----

void WirelessCameras::activateReadyPreview(const QString& registeredCameraId, const QString& rtspUrl)
{
    if (registeredCameraId.isEmpty()) {
        activateWirelessCamera({}, {}, rtspUrl);
        return;
    }
    CameraRegistry* registry = m_services.registry.data();
    // The name is read now and not when the probe was queued, so a rename during the wait reaches
    // the new tile.
    activateWirelessCamera(registeredCameraId, registry ? registry->displayNameForUiOf(registeredCameraId) : QString(),
                           rtspUrl);
}

// ---- the link ----

bool WirelessCameras::wirelessSystemLinkOk(const QString& registeredCameraId) const
{
    return m_link.linkOk(registeredCameraId);
}

bool WirelessCameras::registeredCameraLinkOk(const QString& registeredCameraId) const
{
    const QString id = registeredCameraId.trimmed();
    CameraRegistry* registry = m_services.registry.data();
    if (id.isEmpty() || !registry)
        return false;
    // An id the registry does not know gives an empty record and counts as having no link.
    const QVariantMap record = registry->cameraById(id);
    if (record.isEmpty())
        return false;
    if (record.value(kType).toString() == kWireless)
        return m_link.linkOk(id);
    // A suppressed camera is not started again, so its slot shows an error
    // however present its device is; a registration that is not bound to a
    // listed device (offline, unbound, keyed by caps) has no link either.
    return !m_graces.isSuppressed(id) && !m_discovery.records().wiredDeviceIdFor(id).isEmpty();
}

bool WirelessCameras::wirelessWifiConnectPending(const QString& registeredCameraId) const
{
    // Pending covers two stretches: the Wi-Fi connect itself, then the wait for the camera's RTSP
    // server. It ends when the camera is ready, before the first frame is shown.
    if (!registeredCameraId.isEmpty() && registeredCameraId == m_wifiAction->pendingRegId())
        return true;
    CameraRegistry* registry = m_services.registry.data();
    if (!registry || registeredCameraId.isEmpty())
        return false;
    const QString previewId = registry->previewCameraId(registeredCameraId);
    return !previewId.isEmpty() && m_readiness->isWaiting(previewId) && !m_readiness->isReady(previewId);
}

// ---- the link watch ----

void WirelessCameras::updateWirelessReconnectTimer()
{
    m_linkWatch->updateWirelessReconnectTimer();
}

void WirelessCameras::flushWirelessAssociationReconnect()
{
    m_linkWatch->flushWirelessAssociationReconnect();
}

// ---- the Wi-Fi service's reports ----

void WirelessCameras::setWifiConnectService(WifiConnectService* service)
{
    // Removes every connection from the old service to this object, lambdas included, since they
    // were made with this object as context. Setting the same service twice therefore does not
    // double its reports, and null simply detaches.
    if (m_wifiService)
        disconnect(m_wifiService, nullptr, this, nullptr);
    m_wifiService = service;
    if (!service)
        return;
    // A status answer that changes the network and the reachability tells
    // each change and then that it is complete; the link is judged once, on
    // the complete answer, and not on the half of it the first change shows.
    const auto refreshOnChange = [this, service] {
        if (!service->applyingStatusAnswer())
            m_linkWatch->refreshWirelessLinkState();
    };
    connect(service, &WifiConnectService::connectedSsidChanged, this, refreshOnChange);
    connect(service, &WifiConnectService::cameraReachableChanged, this, refreshOnChange);
    connect(service, &WifiConnectService::osConnectFinished, this,
            [this](bool ok) { m_wifiAction->onWifiOsConnectFinished(ok); });
    connect(service, &WifiConnectService::cameraReachabilityFinished, this,
            [this](bool reachable) { m_wifiAction->onCameraReachabilityFinished(reachable); });
    // An answer that changes both the network and the reachability sends two change signals, which
    // are skipped, and then this one: three signals, one refresh.
    connect(service, &WifiConnectService::connectionStatusRefreshed, this,
            [this] { m_linkWatch->refreshWirelessLinkState(); });
    connect(service, &WifiConnectService::wifiRadioEnableFinished, this,
            [this](bool ok) { m_wifiAction->onWifiRadioEnableFinished(ok); });
}

// ---- a user's reconnect ----

void WirelessCameras::reconnectWirelessCamera(const QString& cameraId)
{
    const int idx = m_shown.indexOf(cameraId);
    if (idx < 0)
        return;
    const ShownCamera& camera = m_shown.at(idx);
    if (!camera.isWireless())
        return;
    // A second request for the preview already being reconnected is dropped, so repeated clicks do
    // not restart the attempt.
    if (!m_reconnectingPreviewId.isEmpty() && m_reconnectingPreviewId == cameraId)
        return;
    // Copied, because `camera` refers to an entry of the list and ending the preview below can
    // remove that entry.
    const QString registeredCameraId = camera.registeredCameraId;
    // Set before the activation, which reads it to decide whether the status text stays.
    m_reconnectingPreviewId = cameraId;
    m_status.show(kReconnectingCameraText);
    // Ended here whatever its state, so the activation finds no player in flight and does not skip
    // the restart.
    m_previews.end(cameraId);
    CameraRegistry* registry = m_services.registry.data();
    if (!registry || registeredCameraId.isEmpty())
        activateWirelessCamera({}, {}, {});
    else
        activateWirelessCamera(registeredCameraId, registry->displayNameForUiOf(registeredCameraId),
                               registry->cameraById(registeredCameraId).value(QStringLiteral("rtspUrl")).toString());
    // The activation can return early at several points without updating the link watch, so it is
    // brought up to date here for all of them.
    updateWirelessReconnectTimer();
}

} // namespace mavo::app

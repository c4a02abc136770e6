// A wired start hands the switch to PLAYING to a pool worker inside the
// player; the next start waits for that player's playTransitionFinished, so
// at most one such switch started here is in flight. A player that must go
// while its worker still runs is parked and deleted only on its own result.
#include "manager/core/ManagerServices.h"
#include "FlagText.h"
#include "manager/slotpreviews/SlotPreviews.h"
#include "manager/core/CameraPreviews.h"
#include "manager/core/FirstConnectGraces.h"
#include "manager/core/ShownCameras.h"
#include "manager/core/SlotSyncState.h"
#include "manager/core/StatusLine.h"
#include "manager/ManagerLog.h"
#include "manager/discovery/DeviceDiscovery.h"
#include "manager/discovery/DeviceRecords.h"
#include "manager/inputmodes/InputModeController.h"
#include "manager/reconnect/WiredReconnect.h"
#include "manager/recording/CameraOutputProfiles.h"

#include "manager/slotpreviews/PreviewStartRetries.h"

#include "manager/slotpreviews/PreviewFailureRules.h"
#include "manager/wireless/WirelessCameraNaming.h"
#include "manager/wireless/WirelessCameras.h"
#include "manager/wireless/WirelessRtspRules.h"

#include "registry/CameraIdentifiers.h"
#include "registry/CameraRegistry.h"
#include "registry/DeviceIdentity.h"
#include "registry/SlotLayoutController.h"
#include "settings/ShownCameraLimit.h"

#include "CameraPreviewPlayer.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QTimer>

using mavo::base::boolText;

namespace mavo::app {

namespace {
// A wired preview still "connecting" this long after its activation is
// waited for, not yet pruned or shown as an error.
constexpr qint64 kWiredActivationWindowMs = 40000;
// The prune after the window reads the wall clock, the timer runs on the
// monotonic one; this much later the window has surely run out by the wall
// clock too.
constexpr int kPruneCheckSlackMs = 50;

// A start recorded in `times` lies less than the activation window back.
bool startedWithinWindow(const QHash<QString, qint64>& times, const QString& cameraId, qint64 nowMs)
{
    // A missing entry reads as 0 and counts as not started. The limit is exclusive: 39999 ms after
    // the start is inside the window, 40000 ms is outside.
    const qint64 started = times.value(cameraId, 0);
    return started > 0 && nowMs - started < kWiredActivationWindowMs;
}

ShownCamera wiredConnectingCamera(const QString& id, const QString& name, const QString& registeredCameraId)
{
    return ShownCamera::of(id, name, QStringLiteral("wired"), QStringLiteral("connecting"), registeredCameraId);
}
} // namespace

SlotPreviews::SlotPreviews(const ManagerServices& services, CameraPreviews& previews, SlotSyncState& sync,
                           StatusLine& status, FirstConnectGraces& graces, DeviceDiscovery& discovery,
                           const WiredReconnect& reconnect, WirelessCameras& wireless, InputModeController& modes,
                           CameraOutputProfiles& profiles, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_previews(previews)
    , m_shown(previews.shown())
    , m_sync(sync)
    , m_status(status)
    , m_graces(graces)
    , m_discovery(discovery)
    , m_reconnect(reconnect)
    , m_wireless(wireless)
    , m_modes(modes)
    , m_profiles(profiles)
    , m_retries(new PreviewStartRetries(services, m_previews, discovery, this))
{
    // The connections name no type, so within one thread each slot runs inside the emitting call.
    // Work that has to wait until the current step is over posts itself with Qt::QueuedConnection
    // instead.
    connect(&m_previews, &CameraPreviews::ending, this, &SlotPreviews::onPreviewEnding);
    connect(&m_previews, &CameraPreviews::restarted, this, &SlotPreviews::onPreviewRestarted);
    connect(&discovery, &DeviceDiscovery::retriesOfGoneDevicesDue, this, &SlotPreviews::pruneRetriesOfGoneDevices);
    connect(&discovery, &DeviceDiscovery::slotSyncDue, this, &SlotPreviews::syncOrMarkPending);
    connect(&discovery, &DeviceDiscovery::unchangedListingApplied, this,
            &SlotPreviews::syncIfAWiredSlotLacksItsPreview);
    connect(&reconnect, &WiredReconnect::slotSyncDue, this, &SlotPreviews::syncIfLaidOut);
    connect(wireless.naming(), &WirelessCameraNaming::slotSyncDue, this, &SlotPreviews::syncSlotPreviews);
    connect(&modes, &InputModeController::restartFailed, this, &SlotPreviews::retryOrFailRestart);
    connect(&m_previews, &CameraPreviews::streaming, this, &SlotPreviews::onPreviewStreaming);
    connect(&m_previews, &CameraPreviews::errorOccurred, this, &SlotPreviews::onPlayerError);
    connect(&m_previews, &CameraPreviews::playTransitionFinished, this, &SlotPreviews::onPlayTransitionFinished);
    // Goes to the posting function, not to checkTransitions itself, because states also change in
    // the middle of a sync step.
    connect(&m_previews, &CameraPreviews::stateChanged, this, &SlotPreviews::scheduleTransitionCheck);
    // A due retry starts the camera directly, past the synchroniser's queue, but still through all
    // the checks of activateWiredCamera.
    connect(m_retries, &PreviewStartRetries::startDue, this, &SlotPreviews::activateWiredCamera);
    connect(&m_graces, &FirstConnectGraces::armed, this, &SlotPreviews::onGraceArmed);
    connect(&m_graces, &FirstConnectGraces::pruneDue, this, &SlotPreviews::pruneFirstConnectGrace);
}

// ---- what the steps ask ----

bool SlotPreviews::playWorkersLive() const
{
    return m_previews.anyInTransition();
}

bool SlotPreviews::wiredPlayPending() const
{
    return m_sync.wiredPlayPending();
}

bool SlotPreviews::sweepHeldBack(const QString& cameraId) const
{
    // A tile may wait behind the synchroniser's start or another camera's
    // transition; a camera's own start or restart is judged by its window.
    return m_sync.waitingForPlay() || m_previews.anyInTransitionBut(cameraId);
}

bool SlotPreviews::isOfferedForWiredReconnect(const QString& registeredCameraId) const
{
    // Such a registration waits for the user to pair it with a device; the
    // synchroniser leaves it alone meanwhile.
    const QString id = registeredCameraId.trimmed();
    if (id.isEmpty())
        return false;
    // One candidate can list several registrations, and a hit in any of the candidates is enough.
    for (const QVariant& candidate : m_reconnect.candidates()) {
        if (candidate.toMap().value(QStringLiteral("eligibleRegisteredIds")).toStringList().contains(id))
            return true;
    }
    return false;
}

// ---- the synchroniser ----

void SlotPreviews::syncOrMarkPending()
{
    // While a sync runs, the request is only noted; finishSlotPreviewSync then runs one more sync,
    // however many requests came in.
    if (!m_sync.inProgress())
        syncSlotPreviews();
    else
        m_sync.setPending(true);
}

void SlotPreviews::syncIfLaidOut()
{
    if (m_services.layout.data())
        syncSlotPreviews();
}

void SlotPreviews::syncIfAWiredSlotLacksItsPreview()
{
    // slotNeedsPreviewResync uses the registry without a check of its own, so it has to be ruled
    // out as null here.
    if (m_services.layout.isNull() || !m_services.registry.data())
        return;
    for (const QVariant& slot : m_services.layout->layoutSlots()) {
        const QString regId = slot.toMap().value(QStringLiteral("registeredCameraId")).toString();
        // The first slot that lacks its preview is enough, because a sync goes through all slots
        // anyway.
        if (!regId.isEmpty() && slotNeedsPreviewResync(regId)) {
            qCInfo(lcCameraManager, "wired-reconnect force-sync reason=assigned-device-without-preview");
            syncOrMarkPending();
            return;
        }
    }
}

bool SlotPreviews::slotNeedsPreviewResync(const QString& registeredCameraId) const
{
    const QVariantMap camera = m_services.registry.data()->cameraById(registeredCameraId);
    if (camera.isEmpty() || camera.value(QStringLiteral("type")).toString() == QLatin1String("wireless"))
        return false;
    // A suppressed camera waits for the user; one offered for pairing
    // waits for the claim; a pending retry starts it on its own.
    if ((m_graces.isSuppressed(registeredCameraId) && !wiredPlayPending())
        || isOfferedForWiredReconnect(registeredCameraId))
        return false;
    // Without a device there is nothing to start, and a pending retry will start the camera by
    // itself.
    const QString deviceId = m_discovery.records().wiredDeviceIdFor(registeredCameraId);
    if (deviceId.isEmpty() || m_retries->isPending(deviceId))
        return false;
    const int index = m_shown.indexOf(deviceId);
    if (index < 0)
        return true;
    const QString status = m_shown.at(index).status;
    const bool hasPlayer = m_previews.hasPlayer(deviceId);
    // A tile that is "connecting" without a player is not settled, and queueWantedPreviews would
    // queue it. An "error" tile counts as settled while no wired play is pending, so listings that
    // change nothing do not start a failed camera over and over.
    const bool settled = (hasPlayer && (status == QLatin1String("streaming") || status == QLatin1String("connecting")))
                         || (status == QLatin1String("error") && !wiredPlayPending());
    return !settled;
}

void SlotPreviews::syncSlotPreviews()
{
    if (!m_services.layout.data())
        return;
    // Reached when a step of the running sync, or anything between two of its drains, asks for a
    // sync. Starting over here would clear the queue that is still being worked off.
    if (m_sync.inProgress()) {
        syncNested();
        return;
    }

    // The steps build on each other. Stopping comes before queueing because it may add a
    // "connecting" tile for a camera that moved to another preview id, and queueWantedPreviews
    // then finds that tile without a player and queues its start. The queue is complete before the
    // first start, so each drain only has to take the front item.
    beginSync();
    const WantedPreviews wanted = collectWantedPreviews();
    if (stopUnwantedPreviews(wanted))
        m_status.show(QT_TRANSLATE_NOOP("mavo::app::CameraManager",
                                             "슬롯 이동: 진행 중이던 녹화를 종료했습니다"));
    queueWantedPreviews(wanted);
    logQueue();
    selectWantedPreview(wanted);

    if (m_slotPreviewQueue.isEmpty()) {
        // The sync stays open although nothing is queued. When the last transition ends,
        // checkTransitions drains the empty queue, and that finishes the sync.
        if (playWorkersLive()) {
            qCInfo(lcCameraManager, "slot-preview-sync-drain-blocked reason=play-worker-live remaining=0");
            return;
        }
        finishSlotPreviewSync();
        return;
    }
    drainSlotPreviewQueue();
}

void SlotPreviews::syncNested()
{
    // The finish step runs a fresh sync. Only a waited-for camera that left
    // its slot is dealt with now, so that the wait ends.
    m_sync.setPending(true);
    if (!m_sync.waitingForPlay() || m_expectedPreviewId.isEmpty())
        return;
    // The tile tells which registration the awaited preview belongs to. If that registration is
    // still in a slot, the wait goes on and the noted sync deals with the rest.
    const QString regId = m_shown.registrationOf(m_expectedPreviewId);
    const bool wanted = !regId.isEmpty() && slotRegisteredIds().contains(regId);
    if (wanted)
        return;
    qCInfo(lcCameraManager).noquote()
        << QStringLiteral("slot-preview-sync-queued-deactivate reason=unassigned previewId=%1 regId=%2 "
                          "playPending=%3 nested=true")
               .arg(m_expectedPreviewId, regId, boolText(wiredPlayPending()));
    // The wired cameras now in the slots cannot start before the wait ends. Their grace lets them
    // stand as "connecting" meanwhile.
    armGraceOfWiredSlotsWithoutPlayer();
    const QString previewId = m_expectedPreviewId;
    // Ending is posted so that it does not run inside the step that asked for this sync. The id is
    // copied because onPreviewEnding clears m_expectedPreviewId through releaseSlotPreviewWait.
    QMetaObject::invokeMethod(this, [this, previewId] { m_previews.end(previewId); }, Qt::QueuedConnection);
}

void SlotPreviews::armGraceOfWiredSlotsWithoutPlayer()
{
    CameraRegistry* registry = m_services.registry.data();
    if (!registry)
        return;
    for (const QString& slotRegId : slotRegisteredIds()) {
        const QVariantMap record = registry->cameraById(slotRegId);
        // An unknown registration gives an empty record, whose type is not "wired", so it is
        // passed over here as well.
        if (record.value(QStringLiteral("type")).toString() != QLatin1String("wired"))
            continue;
        const QString deviceId = m_discovery.records().wiredDeviceIdFor(slotRegId);
        // The player may run under the device's id or under the registry's preview id, so both are
        // asked before the camera counts as having none.
        const bool hasPlayer = (!deviceId.isEmpty() && m_previews.hasPlayer(deviceId))
                               || m_previews.hasPlayer(registry->previewCameraId(slotRegId));
        if (!hasPlayer && !isOfferedForWiredReconnect(slotRegId))
            m_graces.arm(slotRegId);
    }
}

void SlotPreviews::beginSync()
{
    // Set before any step, because ending a preview emits signals that can ask for a sync again.
    // Such a request then lands in syncNested and leaves the new queue alone. The generation ties
    // together the log lines of one sync.
    m_sync.setInProgress(true);
    ++m_slotSyncGeneration;
    m_slotPreviewQueue.clear();
    qCInfo(lcCameraManager).noquote() << QStringLiteral("slot-preview-sync-start generation=%1").arg(m_slotSyncGeneration);
}

void SlotPreviews::WantedPreviews::want(const QString& previewId, const QString& registeredCameraId)
{
    // The order of first mention is kept, while the registration is that of the last mention.
    // After want(a, r1), want(b, r2) and want(a, r3) the ids are a, b and a belongs to r3, so
    // previewOf(r1) is empty.
    if (!previewIds.contains(previewId))
        previewIds.append(previewId);
    regOfPreview.insert(previewId, registeredCameraId);
}

QString SlotPreviews::WantedPreviews::previewOf(const QString& registeredCameraId) const
{
    for (const QString& previewId : previewIds) {
        if (regOfPreview.value(previewId) == registeredCameraId)
            return previewId;
    }
    return QString();
}

SlotPreviews::WantedPreviews SlotPreviews::collectWantedPreviews()
{
    WantedPreviews wanted;
    // The order of the slots becomes the order in which the cameras are queued and started.
    for (const QVariant& slot : m_services.layout.data()->layoutSlots()) {
        const QString regId = slot.toMap().value(QStringLiteral("registeredCameraId")).toString();
        if (regId.isEmpty() || !m_services.registry.data())
            continue;
        wantSlotCamera(wanted, regId);
    }
    return wanted;
}

void SlotPreviews::wantSlotCamera(WantedPreviews& wanted, const QString& regId)
{
    CameraRegistry* registry = m_services.registry.data();
    const QVariantMap record = registry->cameraById(regId);
    if (record.isEmpty())
        return;
    // queueWantedPreviews reads type and stream address from this copy, so the steps of one sync
    // judge the registration by the same record.
    wanted.records.insert(regId, record);
    if (record.value(QStringLiteral("type")).toString() == QLatin1String("wireless")) {
        // A wireless camera is wanted whether or not any device is listed, under the id the
        // registry gives it.
        wanted.want(registry->previewCameraId(regId), regId);
        return;
    }
    // Leaving without want() also means that stopUnwantedPreviews ends a preview this camera may
    // still have, unless another slot wants the same preview id.
    if (isOfferedForWiredReconnect(regId))
        return;
    const QString deviceId = m_discovery.records().wiredDeviceIdFor(regId);
    if (!deviceId.isEmpty() && m_discovery.deviceObject(deviceId)) {
        // A suppressed camera stays out of the sync. Only while a wired play is pending is the
        // suppression lifted and the camera wanted again.
        if (m_graces.isSuppressed(regId)) {
            if (!wiredPlayPending())
                return;
            m_graces.clearSuppression(regId);
        }
        wanted.want(deviceId, regId);
    } else if (m_graces.isActive(regId)) {
        // The device is not listed yet, but the grace still runs. The tile is created and wanted
        // so that stopUnwantedPreviews leaves it standing; it is not queued, since
        // queueWantedPreviews asks for a listed device.
        ensureWiredConnectingEntry(regId);
        const QString previewId = registry->previewCameraId(regId);
        if (!previewId.isEmpty())
            wanted.want(previewId, regId);
    }
}

bool SlotPreviews::stopUnwantedPreviews(const WantedPreviews& wanted)
{
    bool recordingStopped = false;
    // A copy of the ids, because ending a preview changes the shown cameras during the loop.
    const QStringList activeIds = m_shown.ids();
    for (const QString& activeId : activeIds) {
        if (wanted.previewIds.contains(activeId))
            continue;
        // Has to run before the preview ends, while its tile can still tell which registration it
        // showed.
        keepTileOfMovedPreview(activeId, wanted);
        auto* player = m_previews.player(activeId);
        // Asked before the preview ends; the answer is only for the notice syncSlotPreviews shows.
        if (player && player->recordingActive())
            recordingStopped = true;
        // With a play worker still busy, the end is posted to the event loop instead of running
        // inside this sync. The pending flag makes the finish step sync once more, when the slots
        // are compared with the state after that end.
        if (player && (player->playPending() || player->playWorkerRunning())) {
            m_sync.setPending(true);
            qCInfo(lcCameraManager).noquote()
                << QStringLiteral("slot-preview-sync-queued-deactivate reason=play-worker-live previewId=%1 "
                                  "playPending=%2 nested=%3")
                       .arg(activeId, boolText(wiredPlayPending()), boolText(m_sync.inProgress()));
            QMetaObject::invokeMethod(this, [this, activeId] { m_previews.end(activeId); }, Qt::QueuedConnection);
        } else {
            m_previews.end(activeId);
        }
    }
    return recordingStopped;
}

void SlotPreviews::keepTileOfMovedPreview(const QString& activeId, const WantedPreviews& wanted)
{
    // The registration is wanted under another preview id: its tile stays
    // while that preview comes up.
    const QString regId = m_shown.registrationOf(activeId);
    if (regId.isEmpty())
        return;
    const QString moved = wanted.previewOf(regId);
    // The new tile is added while the old one still stands, so for a moment both take up room.
    // With kMaxShownCameras tiles shown nothing is added here, and the camera gets its tile in
    // placeWiredEntry when it is started.
    if (!moved.isEmpty() && moved != activeId && m_shown.indexOf(moved) < 0
        && m_shown.size() < kMaxShownCameras) {
        CameraRegistry* registry = m_services.registry.data();
        m_shown.append(wiredConnectingCamera(moved, registry ? registry->displayNameForUiOf(regId) : QString(), regId));
    }
}

void SlotPreviews::queueWantedPreviews(const WantedPreviews& wanted)
{
    CameraRegistry* registry = m_services.registry.data();
    for (const QString& previewId : wanted.previewIds) {
        const QString regId = wanted.regOfPreview.value(previewId);
        const QVariantMap record = wanted.records.value(regId);
        const bool wireless = record.value(QStringLiteral("type")).toString() == QLatin1String("wireless");
        const QString name = registry ? registry->displayNameForUiOf(regId) : QString();
        const auto listed = [this, &previewId] { return m_discovery.deviceObject(previewId) != nullptr; };
        bool enqueue = false;
        const int index = m_shown.indexOf(previewId);
        if (index < 0) {
            // Without a tile, a wireless camera is queued at once, a wired one only if its device
            // is listed.
            enqueue = wireless || listed();
        } else {
            // An existing tile takes over a changed name. An empty name never overwrites the one
            // shown.
            if (!regId.isEmpty() && wanted.records.contains(regId) && !name.isEmpty())
                m_shown.setName(previewId, name);
            if (!wireless) {
                const QString status = m_shown.at(index).status;
                // This picks up tiles made by keepTileOfMovedPreview or ensureWiredConnectingEntry
                // that wait for a first player. A tile in "error" is not queued again by a sync,
                // and neither is a wireless camera that already has a tile.
                enqueue = status == QLatin1String("connecting") && !m_previews.hasPlayer(previewId)
                          && listed();
            }
        }
        if (enqueue)
            m_slotPreviewQueue.append(
                {previewId, regId, name, record.value(QStringLiteral("rtspUrl")).toString(), wireless});
    }
}

void SlotPreviews::logQueue() const
{
    QStringList order;
    for (const SlotPreviewQueueItem& item : m_slotPreviewQueue)
        order.append(item.previewId + QLatin1Char(':') + item.registeredCameraId);
    qCInfo(lcCameraManager).noquote()
        << QStringLiteral("slot-preview-sync-queue generation=%1 count=%2 order=%3")
               .arg(m_slotSyncGeneration)
               .arg(m_slotPreviewQueue.size())
               .arg(order.isEmpty() ? QStringLiteral("-") : order.join(QLatin1Char(',')));
}

void SlotPreviews::selectWantedPreview(const WantedPreviews& wanted)
{
    // A selection whose tile still exists is left alone. Otherwise the preview of the selected
    // slot is taken, and if that slot is empty or its camera is not wanted, the first wanted
    // preview. The layout needs no check, since syncSlotPreviews returns early without one.
    const QString selected = m_shown.selected();
    if ((!selected.isEmpty() && m_shown.indexOf(selected) >= 0) || wanted.previewIds.isEmpty())
        return;
    SlotLayoutController* layout = m_services.layout.data();
    const QString selectedReg = layout->registeredCameraIdInSlot(layout->selectedSlotId());
    QString candidate = selectedReg.isEmpty() ? QString() : wanted.previewOf(selectedReg);
    if (candidate.isEmpty())
        candidate = wanted.previewIds.constFirst();
    if (!candidate.isEmpty())
        m_shown.select(candidate);
}

void SlotPreviews::postDrainSlotPreviewQueue()
{
    // Posting lets the caller finish its own step first and keeps one drain from running inside
    // another.
    QMetaObject::invokeMethod(this, &SlotPreviews::drainSlotPreviewQueue, Qt::QueuedConnection);
}

void SlotPreviews::drainSlotPreviewQueue()
{
    // A drain posted before the sync finished finds nothing to do.
    if (!m_sync.inProgress() || m_sync.waitingForPlay())
        return;
    if (m_slotPreviewQueue.isEmpty()) {
        finishSlotPreviewSync();
        return;
    }
    // A copy, because the item is used after removeFirst has taken it out of the queue.
    const SlotPreviewQueueItem front = m_slotPreviewQueue.constFirst();
    // Only wired starts wait for running play workers; a wireless item at the front goes ahead.
    // The blocked item stays at the front, and checkTransitions drains again once no transition is
    // left.
    if (!front.wireless && playWorkersLive()) {
        qCInfo(lcCameraManager).noquote()
            << QStringLiteral("slot-preview-sync-drain-blocked reason=play-worker-live previewId=%1 remaining=%2")
                   .arg(front.previewId)
                   .arg(m_slotPreviewQueue.size());
        return;
    }
    m_slotPreviewQueue.removeFirst();
    // Has to be read before the start, since drainWired recognises a new player by comparing with
    // it.
    const bool hadPlayer = m_previews.hasPlayer(front.previewId);
    const int remaining = int(m_slotPreviewQueue.size());
    qCInfo(lcCameraManager).noquote()
        << QStringLiteral("slot-preview-sync-drain generation=%1 previewId=%2 regId=%3 remaining=%4 wireless=%5 "
                          "hadPlayer=%6")
               .arg(QString::number(m_slotSyncGeneration), front.previewId, front.registeredCameraId,
                    QString::number(remaining), boolText(front.wireless), boolText(hadPlayer));

    // A wired start that created a player waits for its play result.
    if (!front.wireless && drainWired(front, remaining, hadPlayer))
        return;
    if (front.wireless)
        m_wireless.activateWirelessCamera(front.registeredCameraId, front.displayName, front.rtspUrl);

    // Each call handles one item. The next one gets its own turn of the event loop, so other
    // events are handled between two starts.
    if (!m_slotPreviewQueue.isEmpty())
        postDrainSlotPreviewQueue();
    else
        finishSlotPreviewSync();
}

bool SlotPreviews::drainWired(const SlotPreviewQueueItem& front, int remaining, bool hadPlayer)
{
    activateWiredCamera(front.previewId, front.registeredCameraId, front.displayName);
    // The activation may have been skipped, or its start may have failed and dropped the player.
    // Then there is no play result to wait for, and the caller moves on to the next item.
    const bool playerCreated = !hadPlayer && m_previews.hasPlayer(front.previewId);
    if (playerCreated) {
        // A state change during the activation has only posted its check, so that check runs with
        // the wait already set and can end it if the start is over by then.
        m_sync.setWaitingForPlay(true);
        m_expectedPreviewId = front.previewId;
        m_graces.bumpDeferEpoch();
    }
    // "slot-preview-sync-wait" when its play result is awaited.
    qCInfo(lcCameraManager).noquote()
        << QStringLiteral("slot-preview-sync-%1 generation=%2 previewId=%3 regId=%4 remaining=%5 playerCreated=%6")
               .arg(playerCreated ? QStringLiteral("wait") : QStringLiteral("drain"),
                    QString::number(m_slotSyncGeneration), front.previewId, front.registeredCameraId,
                    QString::number(remaining), boolText(playerCreated));
    return playerCreated;
}

void SlotPreviews::finishSlotPreviewSync()
{
    qCInfo(lcCameraManager).noquote() << QStringLiteral("slot-preview-sync-finish generation=%1 pendingSlotSync=%2")
                                             .arg(QString::number(m_slotSyncGeneration), boolText(m_sync.pending()));
    m_slotPreviewQueue.clear();
    m_sync.setWaitingForPlay(false);
    m_expectedPreviewId.clear();
    // Must be off before the follow-up sync, which would otherwise take the nested branch and only
    // note itself again.
    m_sync.setInProgress(false);
    m_wireless.updateWirelessReconnectTimer();
    if (m_sync.pending()) {
        // Cleared before the call, not after it, so that a request arriving during the follow-up
        // sync is kept for the next finish.
        m_sync.setPending(false);
        syncSlotPreviews();
    }
    m_wireless.flushWirelessAssociationReconnect();
    m_discovery.flushDeferredRefresh();
}

void SlotPreviews::onPlayTransitionFinished(QString cameraId, bool ok)
{
    // Told for the log only: what waits reads the cameras' states, which
    // the result has changed already (checkTransitions).
    if (m_sync.waitingForPlay() && cameraId == m_expectedPreviewId) {
        qCInfo(lcCameraManager).noquote()
            << QStringLiteral("slot-preview-sync-play-transition generation=%1 previewId=%2 ok=%3 remaining=%4")
                   .arg(QString::number(m_slotSyncGeneration), cameraId, boolText(ok),
                        QString::number(m_slotPreviewQueue.size()));
    } else {
        qCInfo(lcCameraManager).noquote()
            << QStringLiteral("slot-preview-sync-play-ignored generation=%1 previewId=%2 ok=%3 waiting=%4 "
                              "expectedPreviewId=%5")
                   .arg(QString::number(m_slotSyncGeneration), cameraId, boolText(ok), boolText(m_sync.waitingForPlay()),
                        m_expectedPreviewId);
    }
    if (playWorkersLive())
        qCInfo(lcCameraManager).noquote()
            << QStringLiteral("slot-preview-sync-drain-blocked reason=play-worker-live cameraId=%1 remaining=%2")
                   .arg(cameraId)
                   .arg(m_slotPreviewQueue.size());
    // A result comes from the event loop, outside the steps of a sync: the
    // states it changed are read at once.
    checkTransitions();
}

void SlotPreviews::scheduleTransitionCheck()
{
    // A camera's state changes inside the steps of a sync (a stop, a start);
    // the sync reads it once those steps are done.
    if (m_transitionCheckPosted)
        return;
    m_transitionCheckPosted = true;
    QMetaObject::invokeMethod(this, &SlotPreviews::checkTransitions, Qt::QueuedConnection);
}

void SlotPreviews::checkTransitions()
{
    // Cleared first, so that a state change caused by the steps below can post a new check.
    m_transitionCheckPosted = false;
    // The awaited start has ended, whichever way: its result, an error, a
    // stop that dropped the result, the camera's end.
    if (m_sync.waitingForPlay() && !m_previews.startRunning(m_expectedPreviewId)) {
        qCInfo(lcCameraManager).noquote()
            << QStringLiteral("slot-preview-sync-wait-end generation=%1 previewId=%2 state=%3 remaining=%4")
                   .arg(QString::number(m_slotSyncGeneration), m_expectedPreviewId,
                        ShownCameraPreview::stateName(m_previews.state(m_expectedPreviewId)),
                        QString::number(m_slotPreviewQueue.size()));
        m_sync.setWaitingForPlay(false);
        m_expectedPreviewId.clear();
    }
    // The end of the wait alone is not enough: any other camera in transition also holds the queue
    // back. With an empty queue the drain finishes the sync.
    if (m_sync.inProgress() && !m_sync.waitingForPlay() && !playWorkersLive())
        drainSlotPreviewQueue();
    // Asked anew, because the drain above may just have started the next wired camera; the prune
    // then stays deferred. The flag is cleared before the sweep, since the sweep sets it again if
    // a tile is still held back.
    if (m_pruneDeferred && !m_sync.waitingForPlay() && !m_previews.anyInTransition()) {
        m_pruneDeferred = false;
        pruneFirstConnectGrace();
    }
    m_discovery.flushDeferredRefresh();
}

void SlotPreviews::releaseSlotPreviewWait(const QString& cameraId)
{
    // Called while a preview is being ended or torn down, so the next start is only posted. For
    // any other camera than the awaited one the wait goes on.
    if (m_sync.waitingForPlay() && cameraId == m_expectedPreviewId) {
        m_sync.setWaitingForPlay(false);
        m_expectedPreviewId.clear();
        postDrainSlotPreviewQueue();
    }
    m_discovery.flushDeferredRefresh();
}

// ---- wired activation ----

void SlotPreviews::activateWiredCamera(const QString& previewId, const QString& registeredCameraId,
                                       const QString& displayName)
{
    qCInfo(lcCameraManager).noquote()
        << QStringLiteral("wired-activate-begin cameraId=%1 regId=%2").arg(previewId, registeredCameraId);
    if (m_previews.stopInProgress())
        qCInfo(lcCameraManager).noquote()
            << QStringLiteral("wired-activate-begin cameraId=%1 regId=%2 reason=nested-after-stop")
                   .arg(previewId, registeredCameraId);
    // Null means that the start is refused or has to wait; the reason was logged and any tile or
    // message was dealt with there.
    GstDevice* device = wiredActivationDevice(previewId, registeredCameraId);
    if (!device)
        return;

    QVariantMap deviceRecord;
    const QString name = wiredActivationName(previewId, displayName, &deviceRecord);
    // Only a camera without a tile can hit the limit. One that already stands as "connecting" has
    // its place and starts even when all places are taken.
    if (m_shown.indexOf(previewId) < 0 && m_shown.size() >= kMaxShownCameras) {
        qCInfo(lcCameraManager).noquote()
            << QStringLiteral("wired-activate-skip cameraId=%1 regId=%2 reason=max-active")
                   .arg(previewId, registeredCameraId);
        m_status.show(QT_TRANSLATE_NOOP("mavo::app::CameraManager", "최대 %1대까지 표시할 수 있습니다"),
                      {QString::number(kMaxShownCameras)});
        return;
    }

    // This puts the tile in place before the device fields are copied into it and before
    // startDevice, so that whatever the start reports finds the camera among the shown ones.
    Player* player = createWiredPlayer(previewId, registeredCameraId, name);
    copyDeviceFields(previewId, registeredCameraId, deviceRecord);
    if (m_shown.selected().isEmpty())
        m_shown.select(previewId);

    // Empty caps mean that no stored mode is used, and finishWiredStart then leaves out the
    // stored-mode step.
    const QString caps = m_modes.sourceCapsForCamera(previewId, registeredCameraId);
    if (player->startDevice(device, caps))
        finishWiredStart(previewId, registeredCameraId, name, caps);
    else
        failWiredStart(previewId, registeredCameraId, player);
}

GstDevice* SlotPreviews::wiredActivationDevice(const QString& id, const QString& reg)
{
    // The retry's timer will start this camera. Its pending mark is gone by the time startDue
    // arrives, so the retry itself passes this check.
    if (m_retries->isPending(id)) {
        qCInfo(lcCameraManager).noquote()
            << QStringLiteral("wired-activate-skip cameraId=%1 regId=%2 reason=retry-pending").arg(id, reg);
        return nullptr;
    }
    if (m_previews.hasPlayer(id)) {
        qCInfo(lcCameraManager).noquote()
            << QStringLiteral("wired-activate-skip cameraId=%1 regId=%2 reason=already-has-player").arg(id, reg);
        return nullptr;
    }
    GstDevice* device = m_discovery.deviceObject(id);
    if (device)
        return device;
    // Without a registration, as from toggleCamera, a missing device is reported at once. For a
    // registration that is still expected to come up, the tile stays at "connecting" and no
    // message is shown.
    if (reg.isEmpty() || !shouldDeferFirstConnectError(reg)) {
        qCInfo(lcCameraManager).noquote()
            << QStringLiteral("wired-activate-skip cameraId=%1 regId=%2 reason=device-missing").arg(id, reg);
        m_status.show(QT_TRANSLATE_NOOP("mavo::app::CameraManager", "장치를 찾을 수 없습니다"));
    } else {
        qCInfo(lcCameraManager).noquote()
            << QStringLiteral("wired-activate-skip cameraId=%1 regId=%2 reason=device-missing-grace").arg(id, reg);
        ensureWiredConnectingEntry(reg);
    }
    return nullptr;
}

QString SlotPreviews::wiredActivationName(const QString& id, const QString& displayName,
                                          QVariantMap* deviceRecord) const
{
    // The name falls back in steps: the given display name, then the name of the listed device,
    // then the id. The record is filled in even when a display name is given, because
    // copyDeviceFields needs it; for an unlisted device it stays as it was.
    QString name = id;
    for (const QVariant& value : m_discovery.devices()) {
        const QVariantMap record = value.toMap();
        if (record.value(QStringLiteral("id")).toString() == id) {
            *deviceRecord = record;
            name = record.value(QStringLiteral("name")).toString();
            break;
        }
    }
    if (!displayName.isEmpty())
        name = displayName;
    return name;
}

SlotPreviews::Player* SlotPreviews::createWiredPlayer(const QString& id, const QString& reg, const QString& name)
{
    auto* player = m_previews.start(id);
    // From here on the window protects the tile from the prune. The entry goes when the preview
    // streams or ends.
    m_activationStartedMs.insert(id, QDateTime::currentMSecsSinceEpoch());
    // The sweep is due 40050 ms after the start. A coarse timer may be off by up to 5 percent,
    // here about 2 s; firing that early, it would find the tile still inside its window and pass
    // it over.
    QTimer::singleShot(kWiredActivationWindowMs + kPruneCheckSlackMs, Qt::PreciseTimer, this,
                       &SlotPreviews::pruneFirstConnectGrace);
    placeWiredEntry(id, reg, name);
    return player;
}

void SlotPreviews::placeWiredEntry(const QString& id, const QString& reg, const QString& name)
{
    // A tile that already stands, such as one made while the device was awaited, is reused in
    // place. It keeps its registration if the start brings none.
    const int index = m_shown.indexOf(id);
    if (index < 0) {
        m_shown.append(wiredConnectingCamera(id, name, reg));
        return;
    }
    ShownCamera camera = m_shown.at(index);
    camera.status = QStringLiteral("connecting");
    camera.name = name;
    if (!reg.isEmpty())
        camera.registeredCameraId = reg;
    m_shown.replace(index, camera);
}

void SlotPreviews::copyDeviceFields(const QString& id, const QString& reg, const QVariantMap& deviceRecord)
{
    // The index is used unchecked: the tile must exist, which createWiredPlayer has just seen to.
    const int index = m_shown.indexOf(id);
    ShownCamera camera = m_shown.at(index);
    using namespace shownkey;
    // A field the device record lacks keeps its value in the tile, so an empty record changes
    // nothing here.
    const auto copy = [&deviceRecord](const QString& key, QVariant& field) {
        if (deviceRecord.contains(key))
            field = deviceRecord.value(key);
    };
    copy(kDeviceApi, camera.deviceApi);
    copy(kDevicePath, camera.devicePath);
    copy(kUsbVid, camera.usbVid);
    copy(kUsbPid, camera.usbPid);
    copy(kCameraModel, camera.cameraModel);
    copy(kModelConfidence, camera.modelConfidence);
    copy(kModelSource, camera.modelSource);
    copy(kStableKey, camera.stableKey);
    // A model the user chose for the registration stands over the guess.
    CameraRegistry* registry = m_services.registry.data();
    if (registry && !reg.isEmpty()) {
        const QString model =
            normalizeCameraModel(registry->cameraById(reg).value(QStringLiteral("cameraModel")).toString());
        // An empty result means that the registration names no usable model, and the device's
        // guess stays.
        if (!model.isEmpty()) {
            camera.cameraModel = model;
            camera.modelConfidence = QStringLiteral("user-selected");
            camera.modelSource = QStringLiteral("user");
        }
    }
    m_shown.replace(index, camera);
}

void SlotPreviews::finishWiredStart(const QString& id, const QString& reg, const QString& name, const QString& caps)
{
    if (!caps.isEmpty())
        m_modes.onStartedInStoredMode(id, reg);
    m_modes.applyPreviewOutputToPlayer(id);
    m_status.show(QT_TRANSLATE_NOOP("mavo::app::CameraManager", "%1 연결 중"), {name});
    m_shown.notifyChanged();
    Q_EMIT formatsChanged();
    Q_EMIT outputStatusChanged(id);
    qCInfo(lcCameraManager).noquote() << QStringLiteral("wired-activate-result ok=true cameraId=%1 regId=%2").arg(id, reg);
}

void SlotPreviews::failWiredStart(const QString& id, const QString& reg, Player* player)
{
    // Read before the player is handed to discardUnstarted; nothing after that call touches the
    // player.
    const QString err = player->lastError();
    m_modes.clearAppliedFormat(id);
    m_previews.discardUnstarted(id, player);
    // True covers a new retry as well as one already waiting. In both cases the user gets no
    // failure message, and the tile shows "connecting" until the timer fires.
    if (m_retries->schedule(id, err)) {
        qCWarning(lcCameraManager).noquote()
            << QStringLiteral("wired-activate-result ok=false cameraId=%1 regId=%2 reason=start-failed-retry").arg(id, reg);
        if (m_shown.indexOf(id) < 0 && !reg.isEmpty())
            ensureWiredConnectingEntry(reg);
        else
            m_previews.showConnecting(id);
        m_shown.notifyChanged();
        return;
    }
    if (m_shown.contains(id))
        m_shown.remove(id);
    else
        m_shown.notifyChanged();
    // The tile was taken off first, so shouldDeferFirstConnectError cannot count that very tile as
    // a start still inside its window. An active grace, a queued item or a pending retry can still
    // defer the message, and then a "connecting" tile is put back.
    if (reg.isEmpty() || !shouldDeferFirstConnectError(reg)) {
        const ManagerStatusText status = previewStartFailedStatus(err);
        m_status.show(status.source, status.arguments);
        qCWarning(lcCameraManager).noquote()
            << QStringLiteral("wired-activate-result ok=false cameraId=%1 regId=%2 reason=start-failed").arg(id, reg);
        qCWarning(lcCameraManager).noquote()
            << logPieces({QStringLiteral("preview-start-failed cameraId="), id, QStringLiteral("reason="),
                          previewErrorClass(err), QStringLiteral("message="), err});
    } else {
        qCWarning(lcCameraManager).noquote()
            << QStringLiteral("wired-activate-result ok=false cameraId=%1 regId=%2 reason=start-failed-grace").arg(id, reg);
        ensureWiredConnectingEntry(reg);
    }
}

void SlotPreviews::ensureWiredConnectingEntry(const QString& registeredCameraId)
{
    CameraRegistry* registry = m_services.registry.data();
    if (!registry || registeredCameraId.isEmpty())
        return;
    const QString previewId = registry->previewCameraId(registeredCameraId);
    // With a player the tile already follows that player's state and must not be set back to
    // "connecting".
    if (previewId.isEmpty() || m_previews.hasPlayer(previewId))
        return;
    const QString name = registry->displayNameForUiOf(registeredCameraId);
    int index = m_shown.indexOf(previewId);
    // Searching by registration as well finds a tile that stands under an older preview id. It is
    // given the current id below, so the camera does not end up with two tiles.
    if (index < 0)
        index = m_shown.indexOfRegistration(registeredCameraId);
    if (index < 0) {
        // With all places taken the camera gets no tile and no message appears; a later call can
        // add it.
        if (m_shown.size() < kMaxShownCameras)
            m_shown.append(wiredConnectingCamera(previewId, name, registeredCameraId));
        return;
    }
    ShownCamera camera = m_shown.at(index);
    camera.id = previewId;
    camera.status = QStringLiteral("connecting");
    if (!name.isEmpty())
        camera.name = name;
    m_shown.replace(index, camera);
}

void SlotPreviews::toggleCamera(const QString& cameraId)
{
    // A tile without a player also counts as on, so toggling a camera that is only "connecting"
    // takes it away.
    if (m_shown.indexOf(cameraId) >= 0 || m_previews.hasPlayer(cameraId)) {
        m_previews.end(cameraId);
        return;
    }
    // With no registration and no name, the tile is named after the device and a failure is shown
    // at once, since there is no registration to defer it for.
    activateWiredCamera(cameraId, QString(), QString());
}

// ---- deactivation and teardown ----

void SlotPreviews::onPreviewEnding(const QString& cameraId)
{
    // This only posts the next drain, which therefore runs after the ending is over and the state
    // below is cleared.
    releaseSlotPreviewWait(cameraId);
    // Without this, a later start would be refused as "retry-pending" and its backoff would
    // continue from the old count.
    m_retries->forget(cameraId);
    m_activationStartedMs.remove(cameraId);
    m_restartStartedMs.remove(cameraId);
    m_wireless.forgetWirelessPreview(cameraId);
}

void SlotPreviews::onPreviewRestarted(const QString& cameraId)
{
    // A restart in another mode is a start of its own: the camera is on its
    // way again, not a tile that waits in vain, until the activation window
    // after the restart has passed. Its activation time, gone once it first
    // streamed, stays as it is: it tells how long the activation took.
    m_restartStartedMs.insert(cameraId, QDateTime::currentMSecsSinceEpoch());
}

// ---- streaming and failures ----

qint64 SlotPreviews::activationElapsedMs(const QString& cameraId) const
{
    // The qualified name is needed: the member of the same name hides the free function. A camera
    // without a recorded start passes 0 and gets -1.
    return mavo::app::activationElapsedMs(QDateTime::currentMSecsSinceEpoch(), m_activationStartedMs.value(cameraId, 0));
}

void SlotPreviews::onPreviewStreaming(QString cameraId)
{
    const QString reg = m_shown.registrationOf(cameraId);
    // Logged before the activation time is removed below, or the elapsed time would read -1.
    if (m_shown.typeOf(cameraId) == QLatin1String("wired"))
        qCInfo(lcCameraManager).noquote() << wiredPreviewStreamingLogLine(cameraId, reg, activationElapsedMs(cameraId));
    m_previews.showStreaming(cameraId);
    m_activationStartedMs.remove(cameraId);
    m_restartStartedMs.remove(cameraId);
    m_discovery.flushDeferredRefresh();
    if (m_retries->clearOnStreaming(cameraId))
        qCInfo(lcCameraManager).noquote() << previewRecoveredLogLine(cameraId);
    // The grace has served its purpose once the camera streams, so a failure after this is no
    // longer covered by it.
    if (!reg.isEmpty() && m_graces.clear(reg)) {
        qCInfo(lcCameraManager).noquote() << firstConnectGraceClearLogLine(reg);
        m_graces.bumpDeferEpoch();
    }
    m_profiles.flushPendingResets();
    if (m_shown.typeOf(cameraId) == QLatin1String("wireless"))
        m_wireless.onWirelessPreviewStreaming(cameraId, reg);
    m_modes.checkInputModeOnStreaming(cameraId);
    Q_EMIT outputStatusChanged(cameraId);
}

void SlotPreviews::onPlayerError(const QString& cameraId, const QString& message)
{
    // Registration and type are read before the teardown, because they come from the tile and the
    // steps below may change or remove it.
    const QString reg = m_shown.registrationOf(cameraId);
    const bool wireless = m_shown.typeOf(cameraId) == QLatin1String("wireless");
    // "class=" of a wireless camera's error is the wireless class.
    const QString errorClass =
        wireless ? wirelessErrorClass(message, translatedPlayerTimeoutText()) : previewErrorClass(message);
    qCWarning(lcCameraManager).noquote()
        << playerErrorTeardownBeginLogLine(cameraId, reg, activationElapsedMs(cameraId), errorClass, message);
    // The failed player is retired before the wait is released and before a retry is scheduled, so
    // that neither meets a camera that still has its old player.
    m_previews.retireErrored(cameraId);
    releaseSlotPreviewWait(cameraId);
    qCWarning(lcCameraManager).noquote() << playerErrorTeardownEndLogLine(cameraId);

    // Wireless cameras have their own handling; the retries below are for wired ones alone.
    if (wireless) {
        m_wireless.onWirelessPlayerError(cameraId, reg, message);
        return;
    }
    if (m_retries->schedule(cameraId, message)) {
        if (m_shown.indexOf(cameraId) < 0) {
            // Without a registration there is no tile to put back, but the retry still runs.
            if (!reg.isEmpty())
                ensureWiredConnectingEntry(reg);
        } else {
            m_previews.showConnecting(cameraId);
        }
        m_shown.notifyChanged();
        return;
    }
    // The name is looked up while the tile is still there; the preview ends right after.
    const ManagerStatusText status = playerErrorStatus(m_shown.displayNameOf(cameraId), message);
    m_status.show(status.source, status.arguments);
    m_previews.end(cameraId);
    // Ending the preview does not end the grace period, so a camera still inside it goes back to
    // "connecting".
    if (!reg.isEmpty() && m_graces.isActive(reg))
        ensureWiredConnectingEntry(reg);
}

// ---- preview start retries ----

void SlotPreviews::retryOrFailRestart(const QString& cameraId, const QString& message)
{
    if (m_retries->schedule(cameraId, message)) {
        m_previews.showConnecting(cameraId);
    } else {
        // Unlike a failed first start, which takes the tile away, a failed restart leaves the tile
        // standing in the error state.
        m_previews.showError(cameraId);
        const ManagerStatusText status = previewStartFailedStatus(message);
        m_status.show(status.source, status.arguments);
    }
}

void SlotPreviews::pruneRetriesOfGoneDevices()
{
    m_retries->pruneGoneDevices();
}

// ---- first-connect graces ----
// A camera just put into a slot shows "connecting" rather than an error for
// a short while, wired tiles that stay "connecting" with no preview on its
// way are pruned, and a pruned wired camera is not started again on its own
// until its grace is armed again (it is assigned again or claimed) or its
// device goes.

void SlotPreviews::onGraceArmed(const QString& registeredCameraId, bool wireless)
{
    CameraRegistry* registry = m_services.registry.data();
    // Only wired cameras get their waiting tile here.
    if (wireless || !registry)
        return;
    const QString previewId = registry->previewCameraId(registeredCameraId);
    if (!previewId.isEmpty() && !m_previews.hasPlayer(previewId))
        ensureWiredConnectingEntry(registeredCameraId);
}

QSet<QString> SlotPreviews::slotRegisteredIds() const
{
    // A registration that stands in several slots appears once, and the order of the slots is
    // lost. Where the order matters, as in collectWantedPreviews, the slots themselves are read.
    QSet<QString> ids;
    SlotLayoutController* layout = m_services.layout.data();
    if (!layout)
        return ids;
    for (const QVariant& slot : layout->layoutSlots()) {
        const QString id = slot.toMap().value(QStringLiteral("registeredCameraId")).toString().trimmed();
        if (!id.isEmpty())
            ids.insert(id);
    }
    return ids;
}

void SlotPreviews::adoptLayout()
{
    // The set recorded last makes every camera of the adopted layout a known one.
    // armFirstConnectForNewSlotCameras then arms only those that are added later.
    m_graces.setSlotCameras({});
    armFirstConnectGraceForSlotCameras();
    m_graces.setSlotCameras(slotRegisteredIds());
}

void SlotPreviews::armFirstConnectForNewSlotCameras()
{
    CameraRegistry* registry = m_services.registry.data();
    if (!m_services.layout.data() || !registry)
        return;
    const QSet<QString> current = slotRegisteredIds();
    for (const QString& id : current) {
        // With a known set {a} and slots {a, b}, only b is looked at, and it is armed if it is
        // wireless. The known set is replaced afterwards, so a camera that leaves and comes back
        // counts as new.
        if (m_graces.wasInSlot(id))
            continue;
        if (registry->cameraById(id).value(QStringLiteral("type")).toString() == QLatin1String("wireless"))
            m_graces.arm(id);
    }
    m_graces.setSlotCameras(current);
}

void SlotPreviews::armFirstConnectGraceForSlotCameras()
{
    CameraRegistry* registry = m_services.registry.data();
    if (!m_services.layout.data() || !registry)
        return;
    for (const QString& id : slotRegisteredIds()) {
        if (registry->cameraById(id).value(QStringLiteral("type")).toString() == QLatin1String("wireless"))
            m_graces.arm(id);
    }
}

bool SlotPreviews::shouldDeferFirstConnectError(const QString& registeredCameraId) const
{
    // An active grace decides alone, for wireless cameras too. Without one, only a wired
    // registration can be deferred, and only while something is still bringing it up: a queued
    // start, a pending retry, or a "connecting" tile inside its activation window.
    if (m_graces.isActive(registeredCameraId))
        return !isOfferedForWiredReconnect(registeredCameraId);
    CameraRegistry* registry = m_services.registry.data();
    if (!registry || registeredCameraId.isEmpty())
        return false;
    const QVariantMap record = registry->cameraById(registeredCameraId);
    if (record.isEmpty() || record.value(QStringLiteral("type")).toString() == QLatin1String("wireless"))
        return false;
    // These two wait for the user and no start is on its way, so a failure is told at once.
    if (isOfferedForWiredReconnect(registeredCameraId) || m_graces.isSuppressed(registeredCameraId))
        return false;
    for (const SlotPreviewQueueItem& item : m_slotPreviewQueue) {
        if (item.registeredCameraId == registeredCameraId)
            return true;
    }
    const QString deviceId = m_discovery.records().wiredDeviceIdFor(registeredCameraId);
    if (!deviceId.isEmpty() && m_retries->isPending(deviceId))
        return true;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (const ShownCamera& camera : m_shown.all()) {
        if (camera.registeredCameraId != registeredCameraId)
            continue;
        const QString& id = camera.id;
        if (m_retries->isPending(id))
            return true;
        if (camera.status == QLatin1String("connecting") && startedWithinWindow(m_activationStartedMs, id, now))
            return true;
    }
    return false;
}

void SlotPreviews::pruneFirstConnectGrace()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Graces are expired first, so a tile whose grace has just run out is judged in this same
    // sweep and not spared by it.
    bool changed = m_graces.expire(now);
    pruneConnectingWiredTiles(now, changed);
    if (changed)
        m_graces.bumpDeferEpoch();
}

void SlotPreviews::pruneConnectingWiredTiles(qint64 now, bool& changed)
{
    // Runs backwards, so that removing a tile does not shift the ones still to be visited. Ending
    // a preview can take more than one tile away, hence the second check of the index.
    for (int i = m_shown.size() - 1; i >= 0; --i) {
        if (i >= m_shown.size())
            continue;
        // A copy, because the tile may be gone by the time its id and registration are used below.
        const ShownCamera camera = m_shown.at(i);
        if (camera.status != QLatin1String("connecting") || camera.isWireless())
            continue;
        const QString id = camera.id;
        const QString regId = camera.registeredCameraId;
        if (m_graces.isActive(regId))
            continue;
        const bool suppressed = !regId.isEmpty() && m_graces.isSuppressed(regId);
        // A tile that waits behind another camera's start is not to blame for the delay. One
        // offered for pairing is waiting for the user, not for that start, so it gets no such
        // respite.
        if (sweepHeldBack(id) && !isOfferedForWiredReconnect(regId)) {
            // Swept again once no camera it waits for is in a transition.
            m_pruneDeferred = true;
            qCInfo(lcCameraManager) << "wired-connecting-prune skipped reason=play-pending"
                                    << "previewId=" << id.toUtf8().constData() << "regId=" << regId.toUtf8().constData()
                                    << "playPending=true"
                                    << "suppress=" << boolText(suppressed).toUtf8().constData();
            continue;
        }
        if (m_previews.hasPlayer(id) && m_discovery.deviceObject(id)) {
            // A restart counts from its own time. If a camera that streamed long ago is restarted
            // at 60 s, its activation time is gone, but the restart time spares it until 100 s.
            if (startedWithinWindow(m_activationStartedMs, id, now) || startedWithinWindow(m_restartStartedMs, id, now)
                || m_retries->isPending(id))
                continue;
        }
        qCInfo(lcCameraManager) << "wired-connecting-prune previewId=" << id.toUtf8().constData()
                                << "regId=" << regId.toUtf8().constData()
                                << "playPending=" << boolText(wiredPlayPending()).toUtf8().constData()
                                << "suppress=" << boolText(suppressed).toUtf8().constData();
        // Looked up before the preview ends, so that the suppression can be tied to the device the
        // camera had.
        const QString deviceId = m_discovery.records().wiredDeviceIdFor(regId);
        m_previews.end(id);
        changed = true;
        // Without the suppression the next sync would find the device listed and start the same
        // camera again. Both ids are needed, so a tile without a registration is only removed.
        if (!deviceId.isEmpty() && !regId.isEmpty() && !m_retries->isPending(deviceId))
            m_graces.suppress(regId, deviceId);
    }
}

} // namespace mavo::app

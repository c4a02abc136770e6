// Input-mode changes of a wired camera and its preview output limits.
//
// A mode change replaces the camera's player by one started with the new
// caps; what really streams then decides: a negotiated size or rate other
// than the request, a clock that went backwards, no frame or too low a rate
// within the check window restart the camera in its previous mode. The rate
// is measured from the player's source frames, which reach the GUI thread as
// queued signals, so the meters and the check timers live on the GUI thread
// only.
#include "manager/CameraManager.h"
#include "manager/discovery/DeviceDiscovery.h"

#include "settings/LocalSettingsStore.h"

#include "manager/CaptureFormats.h"
#include "manager/InputModeRules.h"
#include "manager/PreviewFailureRules.h"
#include "manager/PreviewOutputRules.h"

#include "CameraPreviewPlayer.h"

#include <QTimer>

namespace mavo::app {

// ---- input-mode change ----

void CameraManager::applyFormat(const QString& cameraId, int width, int height, int fps, const QString& pixelFormat)
{
    // Everything the rules need is gathered here first, and no manager state changes until
    // planInputModeRequest has answered. A camera without a player counts as not recording.
    InputModeRequest request;
    request.cameraId = cameraId;
    request.cameraType = cameraTypeOf(cameraId);
    auto* player = m_players.value(cameraId);
    request.recordingActive = player && player->recordingActive();
    GstDevice* device = m_discovery->deviceObject(cameraId);
    request.hasDevice = device != nullptr;
    // Formats are looked up only for a listed device that is not recording. Otherwise both stay
    // empty and the plan has to decide from the two flags alone.
    if (request.hasDevice && !request.recordingActive) {
        request.currentFormat = currentFormat(cameraId);
        request.supportedFormats = supportedFormats(cameraId);
    }
    request.width = width;
    request.height = height;
    request.fps = fps;
    request.pixelFormat = pixelFormat;

    // Ignore ends silently and Refuse only sets a status text, so in both cases the running player
    // and all remembered modes stay as they were.
    const InputModeRequestPlan plan = planInputModeRequest(request);
    if (plan.action == InputModeRequestAction::Ignore)
        return;
    if (plan.action == InputModeRequestAction::Refuse) {
        setTranslatableStatus(plan.refusal.source, plan.refusal.arguments);
        return;
    }

    // The mode in use is remembered as the one to return to, and this must happen before the
    // restart replaces it. An empty current format is skipped, so it cannot overwrite an earlier
    // entry.
    if (!request.currentFormat.isEmpty())
        m_previousFormats.insert(cameraId, request.currentFormat);
    // Once the new player streams, checkInputModeOnStreaming compares it with this entry, so it is
    // set before the player starts.
    m_requestedFormats.insert(cameraId, plan.match);
    restartWiredPreview(cameraId, device, plan.caps, plan.match, false);
    // restartWiredPreview returns nothing; a start that failed shows by the player missing from
    // m_players. The pending entry is made only now because the restart clears it.
    if (m_players.contains(cameraId)) {
        m_pendingFormats.insert(cameraId, plan.match);
        Q_EMIT outputStatusChanged(cameraId);
        const ManagerStatusText status = inputModeApplyingStatus(plan.match);
        setTranslatableStatus(status.source, status.arguments);
        return;
    }
    const InputModeFallback fallback = inputModeStartFailedFallback();
    fallBackToPreviousInputMode(cameraId, fallback.status.source, fallback.status.arguments, fallback.errorCode);
}

// Replaces the camera's player by a new one started with sourceCaps. The check state of the old
// mode is cleared first, then the old player is retired and the new one created and started. The
// fallback flag is kept in m_fallbackRestarts until the stream runs, so that the streaming check
// can tell a return to an old mode from a new request. Callers learn the outcome from m_players.
void CameraManager::restartWiredPreview(const QString& cameraId, GstDevice* device, const QString& sourceCaps,
                                        const QVariantMap& format, bool fallback)
{
    // A check left over from the old mode would otherwise run out during the new stream and judge
    // it too early.
    cancelFpsVerificationTimer(cameraId);
    m_pendingFormats.remove(cameraId);
    // The error code goes as well, so a caller that wants it to outlive the restart has to insert
    // it again afterwards.
    m_formatErrorCodes.remove(cameraId);
    if (fallback)
        m_fallbackRestarts.insert(cameraId);
    else
        m_fallbackRestarts.remove(cameraId);

    // An old player whose worker still switches to PLAYING is parked until
    // its own result, so that its pipeline is never lost.
    if (auto* old = m_players.take(cameraId))
        retirePlayer(cameraId, old);
    if (m_players.contains(cameraId)) {
        // Stopping ran a nested event loop in which the camera was started
        // again; that start stands.
        return;
    }

    if (activeIndexOf(cameraId) >= 0)
        setCameraStatus(cameraId, QStringLiteral("connecting"));

    // The player is entered in m_players before startDevice, so that a handler which looks it up
    // by id, as checkInputModeOnStreaming does, finds it however early the first signal comes.
    auto* player = new mavo::video::CameraPreviewPlayer(m_imageProvider, cameraId, this);
    wirePlayerSignals(player);
    m_players.insert(cameraId, player);
    if (player->startDevice(device, sourceCaps)) {
        applyPreviewOutputToPlayer(cameraId);
        // This is the mode the player was started with, not the one that was negotiated; the
        // latter comes from the player's sourceFormat.
        m_appliedFormats.insert(cameraId, format);
        // The meter starts from nothing here, so frames of the old mode cannot count towards the
        // new rate.
        startFrameRateMeter(cameraId, format);
        Q_EMIT activeCamerasChanged();
        Q_EMIT formatsChanged();
        Q_EMIT outputStatusChanged(cameraId);
        return;
    }

    // The error text is read while the player is still held here, before retirePlayer takes it
    // over.
    const QString err = player->lastError();
    m_players.remove(cameraId);
    m_appliedFormats.remove(cameraId);
    retirePlayer(cameraId, player);
    // While a retry is scheduled or already waiting the camera stays at connecting, and no failure
    // text is shown. Only an error that is not retried turns into the error state.
    if (schedulePreviewStartRetry(cameraId, err)) {
        setCameraStatus(cameraId, QStringLiteral("connecting"));
    } else {
        setCameraStatus(cameraId, QStringLiteral("error"));
        const ManagerStatusText status = previewStartFailedStatus(err);
        setTranslatableStatus(status.source, status.arguments);
    }
    Q_EMIT activeCamerasChanged();
    Q_EMIT formatsChanged();
    Q_EMIT outputStatusChanged(cameraId);
}

// Gives up the mode being tried and returns to the one that inputModeFallbackTarget picks from the
// previous and the confirmed mode. Without such a mode or without a listed device nothing is
// restarted, and an active camera goes to the error state.
void CameraManager::fallBackToPreviousInputMode(const QString& cameraId, const char* statusSource,
                                                const QStringList& statusArgs, const QString& errorCode)
{
    cancelFpsVerificationTimer(cameraId);
    m_pendingFormats.remove(cameraId);
    if (!errorCode.isEmpty())
        m_formatErrorCodes.insert(cameraId, errorCode);

    const QVariantMap target =
        inputModeFallbackTarget(m_previousFormats.value(cameraId), m_confirmedFormats.value(cameraId));
    GstDevice* device = m_discovery->deviceObject(cameraId);
    if (!target.isEmpty() && device) {
        // The reason is shown before the restart, so that a failure of the restart itself can
        // replace it with its own text.
        setTranslatableStatus(statusSource, statusArgs);
        restartWiredPreview(cameraId, device, capsForFormat(target), target, true);
        // restartWiredPreview has just removed the code stored above; it is put back so that
        // outputStatus still tells why the mode was left.
        if (!errorCode.isEmpty())
            m_formatErrorCodes.insert(cameraId, errorCode);
        // From here on the stream is measured against the mode returned to, no longer against the
        // one that failed.
        m_requestedFormats.insert(cameraId, target);
    } else {
        if (activeIndexOf(cameraId) >= 0) {
            setCameraStatus(cameraId, QStringLiteral("error"));
            Q_EMIT activeCamerasChanged();
        }
        setTranslatableStatus(statusSource, statusArgs);
    }
    Q_EMIT outputStatusChanged(cameraId);
}

// Compares what a wired player really streams with the requested mode and acts on the plan: fall
// back, do nothing, commit a mode returned to, or start the timed rate check. A camera without a
// player, or one that is not wired, is left alone.
void CameraManager::checkInputModeOnStreaming(const QString& cameraId)
{
    auto* player = m_players.value(cameraId);
    if (!player || cameraTypeOf(cameraId) != QLatin1String("wired"))
        return;
    const QVariantMap requested = m_requestedFormats.value(cameraId);
    const StreamingFormatPlan plan =
        planInputModeOnStreaming(requested, player->sourceFormat(), m_fallbackRestarts.contains(cameraId));
    switch (plan.action) {
    case StreamingFormatAction::FallBack:
        // remove reports whether this start was already a fallback and clears the flag in the same
        // step.
        if (m_fallbackRestarts.remove(cameraId)) {
            // The mode fallen back to does not stream as agreed either;
            // falling back again would restart the camera forever.
            cancelFpsVerificationTimer(cameraId);
            // The player is left running in this mode; only the error code and the status text
            // report the mismatch.
            m_formatErrorCodes.insert(cameraId, plan.fallback.errorCode);
            setTranslatableStatus(plan.fallback.status.source, plan.fallback.status.arguments);
            return;
        }
        fallBackToPreviousInputMode(cameraId, plan.fallback.status.source, plan.fallback.status.arguments,
                                    plan.fallback.errorCode);
        return;
    case StreamingFormatAction::None:
        // The start is settled, so the flag goes; a later mismatch may then fall back once again.
        m_fallbackRestarts.remove(cameraId);
        return;
    case StreamingFormatAction::CommitFallback:
        m_fallbackRestarts.remove(cameraId);
        // The restart emptied the pending entry, so the mode is confirmed directly. Unlike
        // commitPendingFormat this keeps the error code, and outputStatus can go on reporting why
        // the other mode was dropped.
        m_confirmedFormats.insert(cameraId, requested);
        storeCameraFormat(cameraId, requested);
        return;
    case StreamingFormatAction::StartVerification:
        break;
    }
    // verifyInputMode does nothing without a pending entry, so it has to be in place before the
    // timer ends.
    m_pendingFormats.insert(cameraId, requested);
    // A second streaming report restarts the window. Inserting over the old timer would only lose
    // its pointer and leave it running.
    cancelFpsVerificationTimer(cameraId);
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(kInputModeVerificationMs);
    // Only the id is captured, not the player, which may have been replaced by the time the timer
    // fires; the state is looked up afresh then.
    connect(timer, &QTimer::timeout, this, [this, cameraId] { verifyInputMode(cameraId); });
    m_fpsVerificationTimers.insert(cameraId, timer);
    timer->start();
    setTranslatableStatus(plan.verifyingStatus.source, plan.verifyingStatus.arguments);
}

void CameraManager::verifyInputMode(const QString& cameraId)
{
    // This runs from the timer's own timeout signal, so the timer is deleted later and not while
    // it is still emitting.
    if (QTimer* timer = m_fpsVerificationTimers.take(cameraId))
        timer->deleteLater();
    // If the pending entry has gone in the meantime, the change was settled or dropped elsewhere
    // and there is nothing left to judge.
    if (cameraTypeOf(cameraId) != QLatin1String("wired") || !m_pendingFormats.contains(cameraId))
        return;
    const QVariantMap pending = m_pendingFormats.value(cameraId);
    const InputModeVerdict verdict = verifyInputModeVerdict(frameRateMeterFor(cameraId), pending);
    if (!verdict.keep) {
        fallBackToPreviousInputMode(cameraId, verdict.fallback.status.source, verdict.fallback.status.arguments,
                                    verdict.fallback.errorCode);
        return;
    }
    commitPendingFormat(cameraId);
    setTranslatableStatus(verdict.status.source, verdict.status.arguments);
}

void CameraManager::cancelFpsVerificationTimer(const QString& cameraId)
{
    // Taking the timer out makes repeated calls harmless, and stop keeps it from firing before the
    // deferred deletion runs.
    if (QTimer* timer = m_fpsVerificationTimers.take(cameraId)) {
        timer->stop();
        timer->deleteLater();
    }
}

void CameraManager::commitPendingFormat(const QString& cameraId)
{
    // The pending mode wins; without one the requested mode is confirmed, and with neither nothing
    // happens.
    const QVariantMap mode = m_pendingFormats.contains(cameraId) ? m_pendingFormats.value(cameraId)
                                                                  : m_requestedFormats.value(cameraId);
    if (mode.isEmpty())
        return;
    m_confirmedFormats.insert(cameraId, mode);
    m_pendingFormats.remove(cameraId);
    // The confirmed mode now serves as the one to return to; applyFormat records a new previous
    // mode at the next change.
    m_previousFormats.remove(cameraId);
    m_formatErrorCodes.remove(cameraId);
    storeCameraFormat(cameraId, mode);
    Q_EMIT outputStatusChanged(cameraId);
}

void CameraManager::storeCameraFormat(const QString& cameraId, const QVariantMap& format)
{
    const QString reg = registeredIdForCamera(cameraId);
    const CaptureFormatRecord stored = storedCameraFormat(format);
    // Without a store, a registration or a usable record the mode holds for this run only, as
    // settings are kept per registration.
    if (!m_settingsStore || reg.isEmpty() || stored.isEmpty())
        return;
    m_settingsStore->setCameraFormatFor(reg, stored);
}

void CameraManager::startFrameRateMeter(const QString& cameraId, const QVariantMap& format)
{
    // The index operator creates the meter at the camera's first start. A format with fps 30 sets
    // an expected rate of 30, one without the key sets 0.
    FrameRateMeter& meter = m_frameRateMeters[cameraId];
    meter.reset();
    meter.setExpectedFps(format.value(QStringLiteral("fps")).toInt());
}

// Forgets the running check, the confirmed mode, the error code and the meter. The requested,
// previous and applied modes are not touched here.
void CameraManager::dropInputModeState(const QString& cameraId)
{
    cancelFpsVerificationTimer(cameraId);
    m_pendingFormats.remove(cameraId);
    m_confirmedFormats.remove(cameraId);
    m_formatErrorCodes.remove(cameraId);
    m_fallbackRestarts.remove(cameraId);
    m_frameRateMeters.remove(cameraId);
}

FrameRateMeter CameraManager::frameRateMeterFor(const QString& cameraId) const
{
    // Returns a copy, and a fresh meter for an unknown camera, without adding an entry.
    return m_frameRateMeters.value(cameraId);
}

// ---- preview output ----

QVariantList CameraManager::previewResolutionPresets() const
{
    return previewResolutionPresetRecords();
}

QVariantList CameraManager::previewFpsPresets(const QString& cameraId) const
{
    auto* player = m_players.value(cameraId);
    return previewFpsPresetRecords(
        previewFpsPresetSourceRate(currentFormat(cameraId), player ? player->sourceFormat() : QVariantMap()));
}

QVariantMap CameraManager::previewOutput(const QString& cameraId) const
{
    PreviewOutputSelectionRecord stored;
    const QString reg = registeredIdForCamera(cameraId);
    if (m_settingsStore && !reg.isEmpty())
        stored = m_settingsStore->previewOutputFor(reg);
    return previewOutputSelection(stored);
}

void CameraManager::applyPreviewOutput(const QString& cameraId, const QString& resolutionPreset,
                                       const QString& fpsPreset)
{
    // The choice is stored only while the camera has a player. It is stored before it is applied,
    // because applyPreviewOutputToPlayer reads it back through previewOutput.
    if (!m_players.contains(cameraId))
        return;
    const QString reg = registeredIdForCamera(cameraId);
    if (m_settingsStore && !reg.isEmpty())
        m_settingsStore->setPreviewOutputFor(reg, previewOutputSelectionFor(resolutionPreset, fpsPreset));
    applyPreviewOutputToPlayer(cameraId);
}

void CameraManager::applyPreviewOutputToPlayer(const QString& cameraId)
{
    auto* player = m_players.value(cameraId);
    if (!player)
        return;
    // The limits depend on the source rate as well as on the choice; the rate passed is 0 while
    // the player's format has no fps.
    const PreviewPolicy policy =
        previewPolicyFor(previewOutput(cameraId), player->sourceFormat().value(QStringLiteral("fps")).toInt());
    player->setPreviewPolicy(policy.maxWidth, policy.maxHeight, policy.targetFps, policy.preserveSourceSize,
                             policy.preserveSourceFps);
    Q_EMIT outputStatusChanged(cameraId);
}

QVariantMap CameraManager::outputStatus(const QString& cameraId) const
{
    OutputStatusInputs inputs;
    inputs.cameraId = cameraId;
    inputs.wired = cameraTypeOf(cameraId) == QLatin1String("wired");
    inputs.selection = previewOutput(cameraId);
    if (auto* player = m_players.value(cameraId)) {
        inputs.hasPlayer = true;
        inputs.playerSourceFormat = player->sourceFormat();
        inputs.previewSkippedFrames = player->skippedFrames();
        inputs.recordingQueueDrops = player->recordingQueueDrops();
    }
    // The meter is set only if one exists, since frameRateMeterFor would return a fresh one for an
    // unknown camera.
    if (m_frameRateMeters.contains(cameraId))
        inputs.meter = frameRateMeterFor(cameraId);
    inputs.requestedFormat = m_requestedFormats.value(cameraId);
    inputs.appliedFormat = m_appliedFormats.value(cameraId);
    if (m_formatErrorCodes.contains(cameraId))
        inputs.errorCode = m_formatErrorCodes.value(cameraId);
    inputs.pending = m_pendingFormats.contains(cameraId);
    return buildOutputStatus(inputs);
}

} // namespace mavo::app

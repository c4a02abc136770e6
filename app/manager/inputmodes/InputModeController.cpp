/*
 * Changes the capture mode of wired cameras, checks that the new mode really delivers its rate,
 * and goes back to an earlier mode if it does not. applyFormat plans the request, restarts the
 * preview and marks the mode pending; checkInputModeOnStreaming then starts a timed verification,
 * at whose end the mode is either confirmed and stored or replaced through
 * fallBackToPreviousInputMode. These steps share maps keyed by camera id for the requested,
 * applied, pending, confirmed and previous modes and the last error. Source frames feed a rate
 * meter per camera, which the verification reads. The preview output settings and the status
 * report draw on the same state.
 */
#include "manager/inputmodes/InputModeController.h"
#include "manager/ManagerLog.h"
#include "manager/core/CameraPreviews.h"
#include "manager/core/ManagerServices.h"
#include "manager/core/ShownCameras.h"
#include "manager/discovery/DeviceDiscovery.h"
#include "manager/core/StatusLine.h"


#include "settings/LocalSettingsStore.h"

#include "manager/inputmodes/CaptureFormatProbe.h"
#include "manager/CaptureFormats.h"
#include "manager/inputmodes/InputModeRules.h"
#include "manager/inputmodes/PreviewOutputRules.h"

#include "CameraPreviewPlayer.h"

#include <QTimer>

#include <utility>

namespace mavo::app {

namespace {
// How long source frames gather before their output status is told.
constexpr int kFrameStatusNoticeMs = 250;

bool isWired(const QString& cameraType)
{
    return cameraType == QLatin1String("wired");
}
} // namespace

InputModeController::InputModeController(const ManagerServices& services, CameraPreviews& previews,
                                         StatusLine& status, const DeviceDiscovery& discovery, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_previews(previews)
    , m_shown(previews.shown())
    , m_status(status)
    , m_discovery(discovery)
{
    m_frameStatusTimer = new QTimer(this);
    m_frameStatusTimer->setSingleShot(true);
    m_frameStatusTimer->setInterval(kFrameStatusNoticeMs);
    connect(m_frameStatusTimer, &QTimer::timeout, this, &InputModeController::flushFrameStatusNotices);
    connect(&m_previews, &CameraPreviews::sourceFrameReceived, this, &InputModeController::onSourceFrame);
    // The two signals clear different state: the first drops only the mode to fall back to, the
    // second everything else kept for the camera except status notices already gathered.
    connect(&m_previews, &CameraPreviews::aboutToRetire, this, &InputModeController::forgetPreviousFormat);
    connect(&m_previews, &CameraPreviews::retired, this, &InputModeController::forgetCamera);
}

// ---- capture formats ----

QVariantList InputModeController::supportedFormats(const QString& cameraId) const
{
    if (!cameraHasCaptureFormats(cameraId, m_shown.typeOf(cameraId)))
        return {};
    // The caps are read from the device again on each call; nothing is cached here, so callers
    // that need the list twice should keep it.
    GstDevice* device = m_discovery.deviceObject(cameraId);
    return device ? probeCaptureFormats(device) : QVariantList();
}

QVariantMap InputModeController::currentFormat(const QString& cameraId) const
{
    // Collects what each source knows and leaves the choice to currentFormatFrom. A source without
    // an answer stays at its default value. Since the supported formats are among them, each call
    // also probes the device.
    CurrentFormatSources sources;
    if (m_appliedFormats.contains(cameraId))
        sources.appliedFormat = m_appliedFormats.value(cameraId);
    if (auto* player = m_previews.player(cameraId))
        sources.playerSourceFormat = player->sourceFormat();
    const QString regId = m_shown.registrationOf(cameraId);
    LocalSettingsStore* store = m_services.settingsStore.data();
    if (store && !regId.isEmpty())
        sources.storedFormat = store->cameraFormatFor(regId);
    sources.supportedFormats = supportedFormats(cameraId);
    return currentFormatFrom(sources);
}

QVariantList InputModeController::supportedResolutionOptions(const QString& cameraId) const
{
    return resolutionOptionsWithCurrent(supportedFormats(cameraId), currentFormat(cameraId));
}

QVariantList InputModeController::supportedFpsOptions(const QString& cameraId, int width, int height) const
{
    // Without a real size there is nothing to list, and the device is not probed.
    if (width < 1 || height < 1)
        return {};
    return fpsOptionsWithCurrent(supportedFormats(cameraId), width, height, currentFormat(cameraId));
}

QString InputModeController::sourceCapsForCamera(const QString& cameraId, const QString& registeredCameraId) const
{
    // Gives empty caps as soon as the store, the registration id or the stored mode is missing.
    // Only with all three are the device's modes read to match the stored one.
    LocalSettingsStore* store = m_services.settingsStore.data();
    if (!store || registeredCameraId.isEmpty())
        return {};
    const CaptureFormatRecord stored = store->cameraFormatFor(registeredCameraId);
    if (stored.isEmpty())
        return {};
    return sourceCapsForStoredFormat(supportedFormats(cameraId), stored);
}

// ---- input-mode change ----

void InputModeController::applyFormat(const QString& cameraId, int width, int height, int fps,
                                      const QString& pixelFormat)
{
    InputModeRequest request;
    request.cameraId = cameraId;
    request.cameraType = m_shown.typeOf(cameraId);
    auto* player = m_previews.player(cameraId);
    // A camera without a player counts as not recording.
    request.recordingActive = player && player->recordingActive();
    GstDevice* device = m_discovery.deviceObject(cameraId);
    // A mode is applied to a camera on screen only: a listed camera without
    // a tile has no preview to restart, and one started here would stream
    // unseen and keep its own start away.
    const bool shown = m_shown.contains(cameraId);
    if (device && !shown)
        qCInfo(lcCameraManager).noquote()
            << QStringLiteral("input-mode-apply-refused cameraId=%1 reason=no-tile").arg(cameraId);
    request.hasDevice = device != nullptr && shown;
    // Reading the modes probes the device, so it is skipped when the request has no usable device
    // or a recording is running. The plan then sees empty formats.
    if (request.hasDevice && !request.recordingActive) {
        request.currentFormat = currentFormat(cameraId);
        request.supportedFormats = supportedFormats(cameraId);
    }
    request.width = width;
    request.height = height;
    request.fps = fps;
    request.pixelFormat = pixelFormat;

    // Ignored and refused requests return before any map is changed or the preview is touched, so
    // the running mode goes on undisturbed.
    const InputModeRequestPlan plan = planInputModeRequest(request);
    if (plan.action == InputModeRequestAction::Ignore)
        return;
    if (plan.action == InputModeRequestAction::Refuse) {
        m_status.show(plan.refusal.source, plan.refusal.arguments);
        return;
    }

    // The mode was read before the restart, which replaces the applied mode that currentFormat
    // looks at. An empty one is not stored, so it cannot overwrite an earlier mode to fall back
    // to.
    if (!request.currentFormat.isEmpty())
        m_previousFormats.insert(cameraId, request.currentFormat);
    // Set before the restart because checkInputModeOnStreaming judges the stream against the
    // requested mode.
    m_requestedFormats.insert(cameraId, plan.match);
    restartWiredPreview(cameraId, device, plan.caps, plan.match, false);
    // restartWiredPreview returns no result: a player that is still there means the start worked,
    // as a failed one goes to retireFailed. The pending mode must be set after the call, which
    // clears it.
    if (m_previews.player(cameraId)) {
        m_pendingFormats.insert(cameraId, plan.match);
        Q_EMIT outputStatusChanged(cameraId);
        const ManagerStatusText status = inputModeApplyingStatus(plan.match);
        m_status.show(status.source, status.arguments);
        return;
    }
    const InputModeFallback fallback = inputModeStartFailedFallback();
    fallBackToPreviousInputMode(cameraId, fallback.status.source, fallback.status.arguments, fallback.errorCode);
}

// Clears what is left of the last attempt, then starts the device with the given caps. `fallback`
// marks the restart as a return to an earlier mode, which lets checkInputModeOnStreaming stop
// after one such return.
void InputModeController::restartWiredPreview(const QString& cameraId, GstDevice* device, const QString& sourceCaps,
                                              const QVariantMap& format, bool fallback)
{
    cancelFpsVerificationTimer(cameraId);
    m_pendingFormats.remove(cameraId);
    m_formatErrorCodes.remove(cameraId);
    if (fallback)
        m_fallbackRestarts.insert(cameraId);
    else
        m_fallbackRestarts.remove(cameraId);

    auto* player = m_previews.restart(cameraId);
    if (!player)
        return;
    if (player->startDevice(device, sourceCaps)) {
        applyPreviewOutputToPlayer(cameraId);
        // The applied mode and the meter are in place before formatsChanged and the last
        // outputStatusChanged, so listeners that query the formats then find the new mode.
        m_appliedFormats.insert(cameraId, format);
        startFrameRateMeter(cameraId, format);
        m_shown.notifyChanged();
        Q_EMIT formatsChanged();
        Q_EMIT outputStatusChanged(cameraId);
        return;
    }

    // The error text is copied first, because the player is not to be used once retireFailed has
    // taken it.
    const QString err = player->lastError();
    m_appliedFormats.remove(cameraId);
    m_previews.retireFailed(cameraId, player);
    Q_EMIT restartFailed(cameraId, err);
    m_shown.notifyChanged();
    Q_EMIT formatsChanged();
    Q_EMIT outputStatusChanged(cameraId);
}

// Ends the current attempt and restarts the camera in the mode chosen from the previous and the
// confirmed one. Without such a mode or without a device it shows the error on the tile, if there
// is one, and leaves the camera stopped or as it was.
void InputModeController::fallBackToPreviousInputMode(const QString& cameraId, const char* statusSource,
                                                      const QStringList& statusArgs, const QString& errorCode)
{
    cancelFpsVerificationTimer(cameraId);
    m_pendingFormats.remove(cameraId);
    if (!errorCode.isEmpty())
        m_formatErrorCodes.insert(cameraId, errorCode);

    // Copied out before the restart, since the retire signals clear both maps.
    const QVariantMap target =
        inputModeFallbackTarget(m_previousFormats.value(cameraId), m_confirmedFormats.value(cameraId));
    GstDevice* device = m_discovery.deviceObject(cameraId);
    if (!target.isEmpty() && device) {
        m_status.show(statusSource, statusArgs);
        restartWiredPreview(cameraId, device, capsForFormat(target), target, true);
        // restartWiredPreview has just removed the code set above. It is put back so that the
        // status still tells why the camera left the mode asked for.
        if (!errorCode.isEmpty())
            m_formatErrorCodes.insert(cameraId, errorCode);
        // The next streaming check must judge the mode returned to, not the one that failed.
        m_requestedFormats.insert(cameraId, target);
    } else {
        if (m_shown.contains(cameraId)) {
            m_previews.showError(cameraId);
            m_shown.notifyChanged();
        }
        m_status.show(statusSource, statusArgs);
    }
    Q_EMIT outputStatusChanged(cameraId);
}

// Records a stored mode that the device still offers as applied and requested, without a restart,
// so that the streaming check and the meter treat it like a mode from applyFormat. A stored mode
// that is no longer offered changes nothing.
void InputModeController::onStartedInStoredMode(const QString& cameraId, const QString& registeredCameraId)
{
    LocalSettingsStore* store = m_services.settingsStore.data();
    if (!store || registeredCameraId.isEmpty())
        return;
    const QVariantList supported = supportedFormats(cameraId);
    const QVariantMap format = findStoredFormat(supported, store->cameraFormatFor(registeredCameraId));
    if (format.isEmpty())
        return;
    m_appliedFormats.insert(cameraId, format);
    m_requestedFormats.insert(cameraId, format);
    startFrameRateMeter(cameraId, format);
    // The first listed mode becomes the one to fall back to. If the stored mode is itself that
    // first one, nothing is set, as falling back to it would only repeat the failure.
    if (!supported.isEmpty() && supported.constFirst().toMap() != format)
        m_previousFormats.insert(cameraId, supported.constFirst().toMap());
}

// Decides from the requested mode and the player's source format whether the camera is verified,
// confirmed at once or sent back. Cameras that are not wired or have no player are left alone.
void InputModeController::checkInputModeOnStreaming(const QString& cameraId)
{
    auto* player = m_previews.player(cameraId);
    if (!player || !isWired(m_shown.typeOf(cameraId)))
        return;
    const QVariantMap requested = m_requestedFormats.value(cameraId);
    const StreamingFormatPlan plan =
        planInputModeOnStreaming(requested, player->sourceFormat(), m_fallbackRestarts.contains(cameraId));
    switch (plan.action) {
    case StreamingFormatAction::FallBack:
        // remove both tests the mark and clears it, so a later request starts afresh.
        if (m_fallbackRestarts.remove(cameraId)) {
            // The mode fallen back to does not stream as agreed either;
            // falling back again would restart the camera forever.
            cancelFpsVerificationTimer(cameraId);
            m_formatErrorCodes.insert(cameraId, plan.fallback.errorCode);
            m_status.show(plan.fallback.status.source, plan.fallback.status.arguments);
            return;
        }
        fallBackToPreviousInputMode(cameraId, plan.fallback.status.source, plan.fallback.status.arguments,
                                    plan.fallback.errorCode);
        return;
    case StreamingFormatAction::None:
        m_fallbackRestarts.remove(cameraId);
        return;
    case StreamingFormatAction::CommitFallback:
        m_fallbackRestarts.remove(cameraId);
        // A mode fallen back to is confirmed and stored without another rate check. The error code
        // stays, so the status keeps the reason for the fallback.
        m_confirmedFormats.insert(cameraId, requested);
        storeCameraFormat(cameraId, requested);
        return;
    case StreamingFormatAction::StartVerification:
        break;
    }
    // applyFormat has already set this for its own requests, but a camera started in its stored
    // mode has no pending mode until here. verifyInputMode does nothing without one.
    m_pendingFormats.insert(cameraId, requested);
    // Inserting a new timer over a running one would lose the pointer while the old timer still
    // fired, ending the new verification too early.
    cancelFpsVerificationTimer(cameraId);
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(kInputModeVerificationMs);
    // The camera is given the whole time to reach its rate; a coarse timer may fire early.
    timer->setTimerType(Qt::PreciseTimer);
    // The id is captured by value, because the reference parameter is gone by the time the timer
    // fires.
    connect(timer, &QTimer::timeout, this, [this, cameraId] { verifyInputMode(cameraId); });
    m_fpsVerificationTimers.insert(cameraId, timer);
    timer->start();
    m_status.show(plan.verifyingStatus.source, plan.verifyingStatus.arguments);
}

void InputModeController::verifyInputMode(const QString& cameraId)
{
    // deleteLater is needed because this runs inside the timer's own timeout signal.
    if (QTimer* timer = m_fpsVerificationTimers.take(cameraId))
        timer->deleteLater();
    // The camera may have gone, or its mode been settled, since the timer was started.
    if (!isWired(m_shown.typeOf(cameraId)) || !m_pendingFormats.contains(cameraId))
        return;
    const QVariantMap pending = m_pendingFormats.value(cameraId);
    // A camera without a meter is judged on a fresh one, whose measured rate is 0.
    const InputModeVerdict verdict = verifyInputModeVerdict(m_frameRateMeters.value(cameraId), pending);
    if (!verdict.keep) {
        fallBackToPreviousInputMode(cameraId, verdict.fallback.status.source, verdict.fallback.status.arguments,
                                    verdict.fallback.errorCode);
        return;
    }
    commitPendingFormat(cameraId);
    m_status.show(verdict.status.source, verdict.status.arguments);
}

void InputModeController::cancelFpsVerificationTimer(const QString& cameraId)
{
    // take empties the entry, so a second call finds nothing to do. Stopping the timer keeps it
    // from firing before the deferred deletion.
    if (QTimer* timer = m_fpsVerificationTimers.take(cameraId)) {
        timer->stop();
        timer->deleteLater();
    }
}

void InputModeController::commitPendingFormat(const QString& cameraId)
{
    // Falls back on the requested mode if none is pending; with neither, nothing is confirmed.
    const QVariantMap mode = m_pendingFormats.contains(cameraId) ? m_pendingFormats.value(cameraId)
                                                                  : m_requestedFormats.value(cameraId);
    if (mode.isEmpty())
        return;
    m_confirmedFormats.insert(cameraId, mode);
    m_pendingFormats.remove(cameraId);
    // From here on a fallback can only go to the confirmed mode, until another change records a
    // previous one.
    m_previousFormats.remove(cameraId);
    m_formatErrorCodes.remove(cameraId);
    storeCameraFormat(cameraId, mode);
    Q_EMIT outputStatusChanged(cameraId);
}

void InputModeController::storeCameraFormat(const QString& cameraId, const QVariantMap& format)
{
    const QString reg = m_shown.registrationOf(cameraId);
    const CaptureFormatRecord stored = storedCameraFormat(format);
    LocalSettingsStore* store = m_services.settingsStore.data();
    // A camera without a registration keeps its mode only in the maps here, and it is lost when
    // the camera is forgotten.
    if (!store || reg.isEmpty() || stored.isEmpty())
        return;
    store->setCameraFormatFor(reg, stored);
}

void InputModeController::startFrameRateMeter(const QString& cameraId, const QVariantMap& format)
{
    // The index operator creates the entry. onSourceFrame only looks it up, so frames of a wired
    // camera are metered from this point on.
    FrameRateMeter& meter = m_frameRateMeters[cameraId];
    // reset also puts the expected rate back to 0, at which no missing frames are estimated, so it
    // must come before setExpectedFps. At 30 fps the interval is 33 ms, and a gap of 100 ms then
    // counts 100 / 33 - 1 = 2 missing frames.
    meter.reset();
    meter.setExpectedFps(format.value(QStringLiteral("fps")).toInt());
}

void InputModeController::clearAppliedFormat(const QString& cameraId)
{
    // The requested, pending and confirmed modes stay; only the applied mode is no longer a source
    // for currentFormat.
    m_appliedFormats.remove(cameraId);
}

void InputModeController::forgetPreviousFormat(const QString& cameraId)
{
    m_previousFormats.remove(cameraId);
}

// Leaves the previous mode to forgetPreviousFormat. A status notice already gathered for the
// camera still goes out, so listeners may be told of an id that has no state left.
void InputModeController::forgetCamera(const QString& cameraId)
{
    m_appliedFormats.remove(cameraId);
    m_requestedFormats.remove(cameraId);
    cancelFpsVerificationTimer(cameraId);
    m_pendingFormats.remove(cameraId);
    m_confirmedFormats.remove(cameraId);
    m_formatErrorCodes.remove(cameraId);
    m_fallbackRestarts.remove(cameraId);
    m_frameRateMeters.remove(cameraId);
}

// ---- source frames ----

void InputModeController::onSourceFrame(const QString& cameraId, qlonglong wallClockMs)
{
    // Only a wired camera started in a known mode is metered.
    if (isWired(m_shown.typeOf(cameraId))) {
        auto meter = m_frameRateMeters.find(cameraId);
        if (meter == m_frameRateMeters.end())
            return;
        meter->onFrame(wallClockMs);
    }
    m_frameStatusCameras.insert(cameraId);
    // A running timer is not restarted, since steady frames would then put the notice off forever.
    // Each camera gets about four notices a second at most, however high its rate.
    if (!m_frameStatusTimer->isActive())
        m_frameStatusTimer->start();
}

void InputModeController::flushFrameStatusNotices()
{
    // The set is emptied before the signals go out, so a camera added by a listener waits for the
    // next round and does not change the set being looped over.
    const QSet<QString> cameras = std::exchange(m_frameStatusCameras, {});
    for (const QString& cameraId : cameras)
        Q_EMIT outputStatusChanged(cameraId);
}

// ---- preview output ----

QVariantList InputModeController::previewResolutionPresets() const
{
    return previewResolutionPresetRecords();
}

QVariantList InputModeController::previewFpsPresets(const QString& cameraId) const
{
    auto* player = m_previews.player(cameraId);
    return previewFpsPresetRecords(
        previewFpsPresetSourceRate(currentFormat(cameraId), player ? player->sourceFormat() : QVariantMap()));
}

QVariantMap InputModeController::previewOutput(const QString& cameraId) const
{
    PreviewOutputSelectionRecord stored;
    const QString reg = m_shown.registrationOf(cameraId);
    LocalSettingsStore* store = m_services.settingsStore.data();
    if (store && !reg.isEmpty())
        stored = store->previewOutputFor(reg);
    return previewOutputSelection(stored);
}

// Stores the selection and then has applyPreviewOutputToPlayer read it back through previewOutput,
// so the write must come first. Without a player nothing is stored either.
void InputModeController::applyPreviewOutput(const QString& cameraId, const QString& resolutionPreset,
                                             const QString& fpsPreset)
{
    if (!m_previews.player(cameraId))
        return;
    const QString reg = m_shown.registrationOf(cameraId);
    LocalSettingsStore* store = m_services.settingsStore.data();
    if (store && !reg.isEmpty())
        store->setPreviewOutputFor(reg, previewOutputSelectionFor(resolutionPreset, fpsPreset));
    applyPreviewOutputToPlayer(cameraId);
}

void InputModeController::applyPreviewOutputToPlayer(const QString& cameraId)
{
    auto* player = m_previews.player(cameraId);
    if (!player)
        return;
    // A source format without a rate gives 0 here, which previewPolicyFor has to accept.
    const PreviewPolicy policy =
        previewPolicyFor(previewOutput(cameraId), player->sourceFormat().value(QStringLiteral("fps")).toInt());
    player->setPreviewPolicy(policy.maxWidth, policy.maxHeight, policy.targetFps, policy.preserveSourceSize,
                             policy.preserveSourceFps);
    Q_EMIT outputStatusChanged(cameraId);
}

// Gathers a snapshot from the player, the meter and the mode maps for buildOutputStatus and
// changes nothing. Whatever is missing for the camera stays at its default.
QVariantMap InputModeController::outputStatus(const QString& cameraId) const
{
    OutputStatusInputs inputs;
    inputs.cameraId = cameraId;
    inputs.wired = isWired(m_shown.typeOf(cameraId));
    inputs.selection = previewOutput(cameraId);
    if (auto* player = m_previews.player(cameraId)) {
        inputs.hasPlayer = true;
        inputs.playerSourceFormat = player->sourceFormat();
        inputs.previewSkippedFrames = player->skippedFrames();
        inputs.recordingQueueDrops = player->recordingQueueDrops();
    }
    if (m_frameRateMeters.contains(cameraId))
        inputs.meter = m_frameRateMeters.value(cameraId);
    inputs.requestedFormat = m_requestedFormats.value(cameraId);
    inputs.appliedFormat = m_appliedFormats.value(cameraId);
    if (m_formatErrorCodes.contains(cameraId))
        inputs.errorCode = m_formatErrorCodes.value(cameraId);
    // True from a successful restart in applyFormat, or from the start of a verification, until
    // the mode is committed, fallen back from, replaced by another restart or forgotten.
    inputs.pending = m_pendingFormats.contains(cameraId);
    return buildOutputStatus(inputs);
}

} // namespace mavo::app

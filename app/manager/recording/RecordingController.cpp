/*
 * Starts and stops recordings on the preview players and mirrors what the players report into the
 * shown camera entries. A start passes checkStartable, sets the pending flag, fetches the image
 * settings and only then reaches the player, whose signals later confirm, change or end the
 * recording. The pending flag and the player's own busy state together hold off further starts and
 * stops of that camera meanwhile. A stop for a full disk spreads to recordings on the same storage
 * root and is reported through m_diskFull instead of the status line.
 */
#include "manager/recording/RecordingController.h"
#include "manager/ManagerLog.h"
#include "manager/core/CameraPreviews.h"
#include "manager/core/ShownCameras.h"
#include "manager/inputmodes/InputModeController.h"
#include "manager/core/StatusLine.h"

#include "camerasettings/CameraSettingsService.h"
#include "manager/recording/RecordingProfileRules.h"
#include "manager/core/ManagerServices.h"
#include "settings/RecordingPresets.h"

#include "CameraPreviewPlayer.h"
#include "H264Encoder.h"
#include "PipelineElementChoice.h"
#include "PlatformName.h"

#include <QDir>
#include <QFileInfo>

namespace mavo::app {

namespace {

using mavo::video::CameraPreviewPlayer;

// QT_TRANSLATE_NOOP only marks these texts for extraction and leaves them untranslated, so the
// lookup must use the same context, mavo::app::CameraManager. Each %1 needs one entry in the
// argument list given to m_status.show.
const char* const kNoCameraToRecord = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "녹화할 카메라가 없습니다");
const char* const kPreviousStillStopping =
    QT_TRANSLATE_NOOP("mavo::app::CameraManager", "이전 녹화 종료가 아직 진행 중입니다");
const char* const kOnlyStreaming =
    QT_TRANSLATE_NOOP("mavo::app::CameraManager", "스트리밍 중인 카메라만 녹화할 수 있습니다");
const char* const kAlreadyRecording = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "이미 녹화 중입니다");
const char* const kRecordingStarted = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "녹화 시작: %1");
const char* const kRecordingStartFailed = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "녹화 시작 실패: %1");
const char* const kSavingRecording = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "녹화 저장 중…");
const char* const kStartedAll = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "전체 녹화 시작: %1대");
const char* const kNoEligibleSlot = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "녹화 가능한 슬롯이 없습니다");
const char* const kStoppedAll = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "전체 녹화 종료: %1대");
const char* const kNothingToStop = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "종료할 녹화가 없습니다");
const char* const kFramesDropped =
    QT_TRANSLATE_NOOP("mavo::app::CameraManager", "%1: 녹화 중 일부 프레임이 누락되었습니다");
const char* const kRecordingSaved = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "녹화 저장 완료: %1");
const char* const kRecordingEnded = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "녹화 종료: %1");

// Compared with the player's stop reason and also passed to stopRecording, so the recordings
// stopped along with the first one end under the same reason and join its batch.
const QString kDiskFull = QStringLiteral("disk_full");

bool isRunningRecordingStatus(const QString& status)
{
    // "warning" counts as running: it reports dropped frames while the recording goes on.
    return status == QLatin1String("starting") || status == QLatin1String("recording")
        || status == QLatin1String("warning");
}

RecordingPlayerDiagnostics diagnosticsOf(const CameraPreviewPlayer& player)
{
    RecordingPlayerDiagnostics diag;
    diag.recording = player.isRecording();
    diag.busy = player.isRecordingBusy();
    diag.status = player.recordingStatus();
    diag.filePath = player.recordingFilePath();
    diag.encoder = player.recordingEncoderName();
    diag.requestedQualityPreset = player.requestedQualityPreset();
    diag.appliedQualityPreset = player.appliedQualityPreset();
    diag.requestedOutputProfile = player.requestedOutputProfileId();
    diag.appliedOutputProfile = player.appliedOutputProfileId();
    diag.streamCopy = player.isStreamCopy();
    diag.plannedOutputWidth = player.plannedOutputWidth();
    diag.plannedOutputHeight = player.plannedOutputHeight();
    diag.plannedOutputFps = player.plannedOutputFps();
    diag.fallback = player.fallbackActive();
    diag.fallbackEncoder = player.fallbackEncoder();
    diag.pixelFormat = player.encoderInputFormat();
    diag.appliedBitrateKbps = player.appliedBitrateKbps();
    diag.appliedQuantizer = player.appliedQuantizer();
    diag.appliedSpeedPreset = player.appliedSpeedPreset().toString();
    diag.appliedTune = player.appliedTune().toString();
    diag.appliedKeyIntMax = player.appliedKeyIntMax();
    // Clamped at zero before the conversion to unsigned, since -1 would otherwise turn into
    // 18446744073709551615 dropped frames.
    diag.previewSkippedFrames = quint64(qMax(0, player.previewSkippedFrames()));
    diag.recordingQueueDrops = quint64(qMax<qint64>(0, player.recordingQueueDrops()));
    diag.startedAt = player.recordingStartedAt();
    return diag;
}

} // namespace

RecordingController::RecordingController(const ManagerServices& services, ShownCameras& shown,
                                         const CameraPreviews& previews, StatusLine& status,
                                         FirstConnectGraces& graces, const InputModeController& modes)
    : m_services(services)
    , m_shown(shown)
    , m_previews(previews)
    , m_status(status)
    , m_modes(modes)
    , m_folders(services, shown, status)
    , m_profiles(services, shown, graces, modes)
    , m_diskFull(services, shown)
{
    // After a start or stop request these signals carry the outcome. Handlers that need details
    // about the player also receive the sender, because the player found under the id may be
    // another one by then.
    connect(&previews, &CameraPreviews::recordingChanged, this, &RecordingController::onRecordingChanged);
    connect(&previews, &CameraPreviews::recordingStatusChanged, this, &RecordingController::onRecordingStatusChanged);
    connect(&previews, &CameraPreviews::recordingReady, this, &RecordingController::onRecordingReady);
    connect(&previews, &CameraPreviews::recordingFinished, this, &RecordingController::onRecordingFinished);
    connect(&previews, &CameraPreviews::recordingBusyChanged, this, &RecordingController::onRecordingBusyChanged);
    connect(&previews, &CameraPreviews::recordingStopRequested, this, &RecordingController::onRecordingStopRequested);
}

RecordingController::~RecordingController() = default;

// ---- encoders ----

bool RecordingController::h264EncoderAvailable()
{
    return !mavo::video::availablePreferredH264Encoders().isEmpty();
}

bool RecordingController::wiredHardwareH264EncoderAvailable()
{
    return mavo::video::hardwareH264EncoderAvailable();
}

QString RecordingController::h264EncoderUnavailableReason()
{
    const QStringList available = mavo::video::availablePreferredH264Encoders();
    // The three-argument arg() fills all places in one pass, so a percent sign inside a value is
    // not taken for a placeholder. With no encoder found the text ends in "available=none".
    return QStringLiteral("platform=%1 probeOrder=%2 available=%3")
        .arg(mavo::video::osName(), mavo::video::preferredH264EncoderCandidates().join(QLatin1Char(',')),
             available.isEmpty() ? QStringLiteral("none") : available.join(QLatin1Char(',')));
}

bool RecordingController::reencodeAvailable()
{
    // Re-encoding has to decode the camera's H.264 first and encode it again, so a missing decoder
    // rules it out just as a missing encoder does.
    return !mavo::video::selectH264Decoder().isEmpty()
        && !mavo::video::availablePreferredH264Encoders().isEmpty();
}

// ---- entry fields ----

bool RecordingController::isPending(const QString& cameraId) const
{
    // A camera without an entry is never pending here, even when its player is busy. For the
    // others either source is enough: the flag covers the time before the player is involved, the
    // busy state what the player does itself.
    const int index = m_shown.indexOf(cameraId);
    if (index < 0)
        return false;
    if (m_shown.at(index).recordingPending)
        return true;
    const auto* player = m_previews.player(cameraId);
    return player && player->isRecordingBusy();
}

void RecordingController::setPending(const QString& cameraId, bool pending)
{
    m_shown.setRecordingPending(cameraId, pending);
}

void RecordingController::setRecordingState(const QString& cameraId, bool recording, const QString& status)
{
    const int index = m_shown.indexOf(cameraId);
    if (index < 0)
        return;
    const ShownCamera& camera = m_shown.at(index);
    // An unchanged pair is dropped before the start time is looked up, so repeated signals do not
    // write the entry again. A change of status alone, such as "starting" to "recording", passes
    // and reads the start time afresh.
    if (camera.recording == recording && camera.recordingStatus == status)
        return;
    qint64 startedAtMs = 0;
    const auto* player = m_previews.player(cameraId);
    // The time stays 0 when the recording is off, there is no player or the player has no valid
    // start time yet.
    if (recording && player && player->recordingStartedAt().isValid())
        startedAtMs = player->recordingStartedAt().toMSecsSinceEpoch();
    m_shown.setRecordingState(cameraId, recording, status, startedAtMs);
}

// ---- questions ----

bool RecordingController::isRecording(const QString& cameraId) const
{
    const auto* player = m_previews.player(cameraId);
    return player && player->isRecording();
}

bool RecordingController::isRegisteredCameraRecording(const QString& registeredCameraId) const
{
    const QString wanted = registeredCameraId.trimmed();
    if (wanted.isEmpty())
        return false;
    const QList<ShownCamera> cameras = m_shown.all();
    for (const ShownCamera& camera : cameras) {
        if (camera.registeredCameraId.trimmed() != wanted)
            continue;
        // The first entry with this registration decides. Pending counts as well, so the answer is
        // already true while a start is being prepared and stays true while a stop is being
        // finished.
        return camera.recording || isRecording(camera.id) || isPending(camera.id);
    }
    return false;
}

bool RecordingController::countsAsRecording(const ShownCamera& camera) const
{
    if (camera.id.isEmpty())
        return false;
    // Three sources are joined because the entry and the player can differ for a moment around a
    // signal. Unlike isRegisteredCameraRecording, a camera that is merely pending does not count.
    return camera.recording || isRecording(camera.id) || isRunningRecordingStatus(camera.recordingStatus);
}

int RecordingController::activeRecordingCount() const
{
    int count = 0;
    const QList<ShownCamera> cameras = m_shown.all();
    for (const ShownCamera& camera : cameras) {
        if (countsAsRecording(camera))
            ++count;
    }
    return count;
}

bool RecordingController::canStopRecordingAll() const
{
    bool any = false;
    const QList<ShownCamera> cameras = m_shown.all();
    for (const ShownCamera& camera : cameras) {
        if (!countsAsRecording(camera))
            continue;
        // All or nothing: with three cameras recording and one of them pending, the answer is
        // false for the whole group. Cameras that are not recording are passed over and cannot
        // block it.
        if (camera.status != QLatin1String("streaming") || isPending(camera.id))
            return false;
        any = true;
    }
    return any;
}

QStringList RecordingController::eligibleStartIds() const
{
    QStringList ids;
    const QList<ShownCamera> cameras = m_shown.all();
    for (const ShownCamera& camera : cameras) {
        const QString& id = camera.id;
        // Entry, player and pending state must all be idle, which matches what checkStartable
        // demands, so a listed camera is normally accepted when its turn comes.
        if (id.isEmpty() || camera.status != QLatin1String("streaming") || camera.recording || isRecording(id)
            || isPending(id))
            continue;
        ids.append(id);
    }
    return ids;
}

int RecordingController::eligibleRecordingStartCount() const
{
    return int(eligibleStartIds().size());
}

// ---- start and stop ----

void RecordingController::toggleRecording(const QString& cameraId)
{
    // While pending, isRecording may not yet show what was asked for, so a second press could
    // otherwise be taken for the opposite request.
    if (isPending(cameraId))
        return;
    if (isRecording(cameraId))
        stopRecording(cameraId);
    else
        startRecording(cameraId);
}

void RecordingController::startRecording(const QString& cameraId)
{
    // A copy of the entry, not a reference: the settings fetch can run an event loop in which the
    // list changes.
    ShownCamera entry;
    if (!checkStartable(cameraId, &entry))
        return;
    // Set before anything that can take time: every start, stop or toggle
    // of this camera that arrives during the settings fetch is a no-op.
    setPending(cameraId, true);
    if (!fetchImageSettings(cameraId, entry))
        return;
    startPlayerRecording(cameraId);
}

bool RecordingController::checkStartable(const QString& cameraId, ShownCamera* entry)
{
    // Turned away without a status text, so a double click does not replace the message of the
    // start already under way.
    if (isPending(cameraId)) {
        qCDebug(lcCameraManager).noquote() << "recording-start-ignored cameraId=" << cameraId << "reason=pending";
        return false;
    }
    const auto* player = m_previews.player(cameraId);
    if (!player) {
        qCWarning(lcCameraManager).noquote() << "recording-start-failed cameraId=" << cameraId << "reason=no-player";
        m_status.show(kNoCameraToRecord, {});
        return false;
    }
    // A listed camera with a busy player was already caught by isPending; this test covers a
    // player whose camera has no entry.
    if (player->isRecordingBusy()) {
        qCDebug(lcCameraManager).noquote() << "recording-start-ignored cameraId=" << cameraId
                                           << "reason=recording-busy";
        m_status.show(kPreviousStillStopping, {});
        return false;
    }
    const int index = m_shown.indexOf(cameraId);
    if (index < 0) {
        qCWarning(lcCameraManager).noquote() << "recording-start-failed cameraId=" << cameraId
                                             << "reason=not-in-active-list";
        return false;
    }
    *entry = m_shown.at(index);
    const QString status = entry->status;
    if (status != QLatin1String("streaming")) {
        qCWarning(lcCameraManager).noquote() << "recording-start-failed cameraId=" << cameraId
                                             << "reason=not-streaming" << "status=" << status;
        m_status.show(kOnlyStreaming, {});
        return false;
    }
    // Asked of the player itself, not of the entry, so a recording that the entry does not show
    // yet is not started twice.
    if (player->isRecording()) {
        qCDebug(lcCameraManager).noquote() << "recording-start-ignored cameraId=" << cameraId
                                           << "reason=already-recording";
        m_status.show(kAlreadyRecording, {});
        return false;
    }
    return true;
}

bool RecordingController::fetchImageSettings(const QString& cameraId, const ShownCamera& entry)
{
    CameraSettingsService* settings = m_services.cameraSettings.data();
    // Without the service the recording starts with the image settings as they are. No event loop
    // runs in that case, so the checks made before still hold.
    if (!settings)
        return true;
    const QString type = entry.isWireless() ? QStringLiteral("wireless") : QStringLiteral("wired");
    // May run a nested event loop of up to 2500 ms for a wireless camera.
    settings->ensureRecordingImageSettings(cameraId, entry.registeredCameraId.trimmed(), type);

    // Anything may have happened meanwhile: the camera unplugged, its
    // preview restarted with another player, the entry gone.
    const int after = m_shown.indexOf(cameraId);
    // Index and player are looked up again by id, since those from before the fetch may be stale.
    // An empty status in the log line below means that the entry is gone.
    const QString statusAfter = after < 0 ? QString() : m_shown.at(after).status;
    const auto* current = m_previews.player(cameraId);
    if (current && after >= 0 && statusAfter == QLatin1String("streaming") && !current->isRecording()
        && !current->isRecordingBusy())
        return true;
    qCWarning(lcCameraManager).noquote() << "recording-start-failed cameraId=" << cameraId
                                         << "reason=gone-during-settings-fetch" << "status=" << statusAfter;
    // The flag was set by startRecording, and no player signal will follow to clear it, so leaving
    // it set would block this camera's later starts.
    setPending(cameraId, false);
    m_status.show(kNoCameraToRecord, {});
    return false;
}

void RecordingController::startPlayerRecording(const QString& cameraId)
{
    // Used without a null test: checkStartable or the check after the settings fetch has just seen
    // a player, so this must follow them with no event loop in between.
    auto* player = m_previews.player(cameraId);
    const QString path = m_folders.filePathFor(cameraId);
    const QString profile = m_profiles.outputProfileFor(cameraId);
    const QString quality = m_profiles.qualityPresetFor(cameraId);
    // On success the pending flag is left set. The camera counts as recording with status
    // "starting", but cannot be stopped or toggled until a player signal such as recordingReady
    // clears the flag.
    if (player->startRecording(path, profile, quality)) {
        setRecordingState(cameraId, true, QStringLiteral("starting"));
        qCInfo(lcCameraManager).noquote()
            << "recording-started cameraId=" << cameraId << "session=" << player->recordingSession()
            << "encoder=" << player->recordingEncoderName() << "outputProfile=" << profile
            << "encodingQuality=" << quality << "streamCopy=" << (player->isStreamCopy() ? 1 : 0)
            << "path=" << QDir::toNativeSeparators(path);
        m_status.show(kRecordingStarted, {QFileInfo(path).fileName()});
        return;
    }
    // Read before the entry is updated, so the log line and the status text both show the error of
    // this very start.
    const QString error = player->lastError();
    setPending(cameraId, false);
    setRecordingState(cameraId, false, QStringLiteral("error"));
    qCWarning(lcCameraManager).noquote() << "recording-start-failed cameraId=" << cameraId
                                         << "reason=player-start-failed" << "lastError=" << error
                                         << "encoderCandidates="
                                         << mavo::video::availablePreferredH264Encoders().join(QLatin1Char(','));
    m_status.show(kRecordingStartFailed, {error});
}

void RecordingController::stopRecording(const QString& cameraId)
{
    if (isPending(cameraId))
        return;
    auto* player = m_previews.player(cameraId);
    // A player that is already stopping is left alone, which keeps its first stop reason from
    // being mixed with "user_stop".
    if (!player || !player->isRecording() || player->isRecordingStopping())
        return;
    // Set before the player is told, because its signals may arrive during the call and their
    // handlers must have the last word on the flag.
    setPending(cameraId, true);
    player->stopRecording(QStringLiteral("user_stop"));
    m_status.show(kSavingRecording, {});
}

int RecordingController::startRecordingAllEligible()
{
    // The list is fixed up front, but each start may wait for settings while other cameras change.
    // startRecording therefore checks every camera again when its turn comes.
    const QStringList ids = eligibleStartIds();
    int count = 0;
    for (const QString& id : ids) {
        const bool recordedBefore = isRecording(id);
        startRecording(id);
        // startRecording returns nothing, so success is read from the state afterwards. If three
        // cameras are tried and one fails, that one is neither recording nor pending, and the
        // count is 2.
        if (!recordedBefore && (isRecording(id) || isPending(id)))
            ++count;
    }
    if (count > 0)
        m_status.show(kStartedAll, {QString::number(count)});
    else
        m_status.show(kNoEligibleSlot, {});
    return count;
}

int RecordingController::stopRecordingAll()
{
    // Returns 0 without a status text when one recording camera is pending or not streaming; the
    // text for nothing to stop belongs to the case further down.
    if (!canStopRecordingAll())
        return 0;
    QStringList ids;
    const QList<ShownCamera> cameras = m_shown.all();
    for (const ShownCamera& camera : cameras) {
        const QString& id = camera.id;
        if (countsAsRecording(camera) && (!isPending(id) || isRecording(id)))
            ids.append(id);
    }
    int count = 0;
    for (const QString& id : std::as_const(ids)) {
        // Checked again because an earlier stop in this loop can change other cameras through its
        // signals. An entry marked as recording whose player does not record is skipped here, so
        // the count can end at 0.
        if (!isRecording(id) || isPending(id))
            continue;
        stopRecording(id);
        ++count;
    }
    if (count > 0)
        m_status.show(kStoppedAll, {QString::number(count)});
    else
        m_status.show(kNothingToStop, {});
    return count;
}

// ---- player signals ----

CameraPreviewPlayer* RecordingController::signalPlayer(CameraPreviewPlayer* sender, const QString& cameraId) const
{
    // The sender is preferred because the signal describes its recording, even if another player
    // is now kept under the id. The lookup by id serves when the sender is null or belongs to a
    // different camera.
    return sender && sender->cameraId() == cameraId ? sender : m_previews.player(cameraId);
}

void RecordingController::onRecordingBusyChanged(const QString& cameraId, bool busy)
{
    // Takes the player's word as it is, so false also clears a flag set by startRecording or
    // stopRecording.
    setPending(cameraId, busy);
}

void RecordingController::onRecordingChanged(CameraPreviewPlayer* sender, const QString& cameraId, bool recording)
{
    const auto* player = signalPlayer(sender, cameraId);
    const QString status = player ? player->recordingStatus()
                                  : (recording ? QStringLiteral("recording") : QStringLiteral("idle"));
    // A recording that begins leaves the flag alone, as it is not ready yet. One that ends stays
    // pending only while its player is still busy, for instance with finishing the file.
    if (!recording)
        setPending(cameraId, player && player->isRecordingBusy());
    setRecordingState(cameraId, recording, status);
}

void RecordingController::onRecordingReady(CameraPreviewPlayer* sender, const QString& cameraId, qulonglong session)
{
    const auto* player = signalPlayer(sender, cameraId);
    // The session number rejects a late signal from an earlier recording of the same player. A
    // recording that is already stopping must not be shown as running again or lose its pending
    // flag.
    if (!player || player->recordingSession() != session || !player->isRecording() || player->isRecordingStopping())
        return;
    setPending(cameraId, false);
    setRecordingState(cameraId, true, QStringLiteral("recording"));
}

void RecordingController::onRecordingStatusChanged(const QString& cameraId, const QString& status)
{
    if (!m_shown.contains(cameraId))
        return;
    if (status == QLatin1String("starting"))
        setPending(cameraId, true);
    // A status says nothing certain about whether recording is on, so the entry keeps its present
    // flag; recordingChanged and recordingFinished are what turn it off.
    setRecordingState(cameraId, m_shown.value(cameraId).recording, status);
    if (status == QLatin1String("warning"))
        m_status.show(kFramesDropped, {m_shown.displayNameOf(cameraId)});
}

void RecordingController::onRecordingFinished(CameraPreviewPlayer* sender, const QString& cameraId,
                                              const QString& filePath, bool ok, const QString& message)
{
    const auto* player = signalPlayer(sender, cameraId);
    setPending(cameraId, player && player->isRecordingBusy());
    setRecordingState(cameraId, false, ok ? QStringLiteral("idle") : QStringLiteral("error"));
    // The dialog reports these ends, saved or not, so no status text is shown for them. The entry
    // was already updated above, as for every other end.
    if (player && player->lastStopReason() == kDiskFull) {
        m_diskFull.addEnded(cameraId, filePath, ok);
        return;
    }
    if (ok) {
        qCInfo(lcCameraManager).noquote() << "recording-finished cameraId=" << cameraId
                                          << "path=" << QDir::toNativeSeparators(filePath);
        m_status.show(kRecordingSaved, {QFileInfo(filePath).fileName()});
        return;
    }
    qCWarning(lcCameraManager).noquote() << "recording-finished-error cameraId=" << cameraId << "message=" << message;
    m_status.show(kRecordingEnded, {message});
}

void RecordingController::onRecordingStopRequested(CameraPreviewPlayer* sender, const QString& cameraId,
                                                   const QString& reason)
{
    if (reason != kDiskFull)
        return;
    // Noted before the other recordings are stopped. If one of them ends at once, this camera is
    // still awaited and the dialog does not appear with only part of the rows.
    m_diskFull.addPending(cameraId);
    stopRecordingsOnSameVolume(sender, cameraId);
}

void RecordingController::stopRecordingsOnSameVolume(CameraPreviewPlayer* sender, const QString& cameraId)
{
    const auto* failing = signalPlayer(sender, cameraId);
    if (!failing)
        return;
    // An empty root cannot be compared: it would match every other recording whose root is unknown
    // too, so nothing further is stopped.
    const QString root = storageRootFor(failing->recordingFilePath());
    if (root.isEmpty())
        return;
    // A copy: each stop request comes back here at once and may change the map.
    const QStringList cameraIds = m_previews.playerIds();
    for (const QString& otherId : cameraIds) {
        if (otherId == cameraId)
            continue;
        // Looked up again: a nested stop may have changed the map.
        auto* other = m_previews.player(otherId);
        // Skipping players that are already stopping also ends the chain: each stop asked for here
        // comes back through onRecordingStopRequested and walks the same list.
        if (!other || !other->isRecording() || other->isRecordingStopping())
            continue;
        if (storageRootFor(other->recordingFilePath()) == root)
            other->stopRecording(kDiskFull);
    }
}

// ---- recording information ----

QVariantMap RecordingController::recordingChoiceLocks(const QString& cameraId, const QString& outputProfileId) const
{
    // The qualified call below reaches the free function of the same name, which the member would
    // otherwise hide.
    const bool wireless = m_shown.typeOf(cameraId) == QLatin1String("wireless");
    return recordingChoiceLocksMap(mavo::app::recordingChoiceLocks(wireless, outputProfileId, reencodeAvailable()));
}

QVariantMap RecordingController::recordingInfo(const QString& cameraId) const
{
    RecordingInfoDefaults defaults;
    defaults.cameraId = cameraId;
    defaults.reencodeAvailable = reencodeAvailable();
    defaults.qualityPreset = m_profiles.qualityPresetFor(cameraId);
    defaults.outputProfile = m_profiles.outputProfileFor(cameraId);
    defaults.slotIndex = m_services.slotNumberOf(m_shown.registrationOf(cameraId));
    defaults.basePath = m_folders.chosenBasePath();
    defaults.type = m_shown.typeOf(cameraId);
    // The layers go into one map in a fixed order: defaults for any id, then the shown entry, then
    // the player. A camera that is not shown and has no player gets the defaults alone.
    QVariantMap info = recordingInfoDefaultLayer(defaults);

    const int index = m_shown.indexOf(cameraId);
    // Kept outside the branch because the player layer takes it too; for a player without a shown
    // entry it is an empty map.
    const QVariantMap entry = index < 0 ? QVariantMap() : m_shown.at(index).toVariantMap();
    if (index >= 0)
        applyRecordingInfoEntryLayer(info, entry, m_modes.currentFormat(cameraId),
                                     !m_modes.supportedFormats(cameraId).isEmpty());

    const auto* player = m_previews.player(cameraId);
    if (player)
        applyRecordingInfoPlayerLayer(info, diagnosticsOf(*player), entry);
    return info;
}

} // namespace mavo::app

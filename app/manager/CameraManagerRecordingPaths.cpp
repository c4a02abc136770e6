// Recording folders, file paths, output profiles, quality presets and the
// recording information of one camera. The rules live in RecordingPaths and
// RecordingProfileRules; this file feeds them the manager's state.
#include "manager/CameraManager.h"
#include "manager/slotpreviews/SlotPreviews.h"

#include "camerasettings/CameraSettingsService.h"
#include "manager/RecordingPaths.h"
#include "manager/RecordingProfileRules.h"
#include "registry/CameraRegistry.h"
#include "settings/LocalSettingsStore.h"
#include "settings/RecordingPresets.h"

#include "CameraPreviewPlayer.h"
#include "H264Encoder.h"
#include "RecordingRecovery.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QThreadPool>

namespace mavo::app {

// ---- base folder ----

void CameraManager::loadRecordingBasePath()
{
    // The store and the fallback are only read at this point. planRecordingBasePathLoad then
    // decides which folder counts and what is written back.
    const bool hasStore = !m_settingsStore.isNull();
    const QString storeValue = hasStore ? m_settingsStore->recordingBasePath() : QString();
    // The older QSettings places count only while the store holds nothing.
    const QString fallback = storeValue.trimmed().isEmpty() ? readFallbackRecordingBasePath() : QString();
    const RecordingBasePathLoad load = planRecordingBasePathLoad(hasStore, storeValue, fallback);
    m_recordingBasePath = load.basePath;
    // storeValue is optional: the store is written only if the plan carries a value, so an
    // ordinary load leaves it untouched.
    if (hasStore && load.storeValue)
        m_settingsStore->setRecordingBasePath(*load.storeValue);
    // The old place is emptied after the store has been written, so the value is never missing
    // from both.
    if (load.removeFallbackKey)
        writeFallbackRecordingBasePath(QString());
    // This comes last because it searches the folder that was settled above.
    recoverInterruptedRecordings();
}

// Searches the recording folder for files left by interrupted recordings on a pool thread and
// reports the published ones by signal on the GUI thread.
void CameraManager::recoverInterruptedRecordings()
{
    // The path is copied before the work starts, so that the worker reads no member of the
    // manager.
    const QString base = recordingBasePath();
    const QPointer<CameraManager> guard(this);
    // The manager may be destroyed while the worker runs. The result is therefore posted to the
    // application object, and the guard decides there whether anyone is left to tell.
    QThreadPool::globalInstance()->start([guard, base] {
        QStringList published;
        for (const mavo::video::RecoveredStagingFile& file : mavo::video::recoverStagingFiles(base)) {
            // Files with another outcome are not listed. The signal is sent even if the list is
            // empty.
            if (file.outcome == mavo::video::RecoveredStagingFile::Outcome::Published)
                published.append(file.filePath);
        }
        // The guard is read on the GUI thread only.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, base, published] {
                // base goes along with the list because the folder may have been changed since the
                // search began.
                if (guard)
                    Q_EMIT guard->interruptedRecordingsRecovered(base, published);
            },
            Qt::QueuedConnection);
    });
}

void CameraManager::persistRecordingBasePath()
{
    const QString value = storedRecordingBasePathValue(m_recordingBasePath);
    // Only one of the two places is written. loadRecordingBasePath reads the fallback only while
    // the store holds nothing, so a value in the store takes precedence.
    if (m_settingsStore)
        m_settingsStore->setRecordingBasePath(value);
    else
        writeFallbackRecordingBasePath(value);
}

QString CameraManager::recordingBasePath() const
{
    // The member holds the chosen value, and effectiveRecordingBasePath turns it into the folder
    // in use; callers go through here rather than reading the member.
    return effectiveRecordingBasePath(m_recordingBasePath);
}

QUrl CameraManager::recordingBasePathUrl() const
{
    return recordingFolderUrl(recordingBasePath());
}

QString CameraManager::recordingBasePathForSlot(int slotIndex) const
{
    // Only slots 1 and 2 can have a folder of their own. If slot 2 stores a path with blanks
    // around it, the trimmed path is returned; a path of blanks only, or slot 3, gives the common
    // folder.
    if ((slotIndex == 1 || slotIndex == 2) && m_settingsStore) {
        const QString slotPath = m_settingsStore->recordingSlotBasePath(slotIndex).trimmed();
        if (!slotPath.isEmpty())
            return slotPath;
    }
    return recordingBasePath();
}

QUrl CameraManager::recordingBasePathUrlForSlot(int slotIndex) const
{
    // For other slots, or without a store, the slot path stays empty, and recordingSlotFolderUrl
    // receives the common folder to go with it.
    const QString slotPath =
        (slotIndex == 1 || slotIndex == 2) && m_settingsStore ? m_settingsStore->recordingSlotBasePath(slotIndex)
                                                              : QString();
    return recordingSlotFolderUrl(slotPath, m_recordingBasePath);
}

bool CameraManager::tryPickRecordingBasePath()
{
    // The user interface opens its own folder dialog.
    return false;
}

bool CameraManager::tryPickRecordingBasePathForSlot(int slotIndex)
{
    Q_UNUSED(slotIndex)
    return false;
}

bool CameraManager::setRecordingBasePath(const QString& path)
{
    // The plan compares the wanted folder with the one in use. Its ok and write are separate
    // answers: ok is what the caller gets back, while only write changes any state.
    const RecordingFolderChange change = planRecordingBasePathChange(path, recordingBasePath());
    if (!change.ok && !change.failureReason.isEmpty())
        qCWarning(lcCameraManager).noquote() << "set-recording-base-path failed path="
                                             << QDir::toNativeSeparators(change.cleanPath)
                                             << "error=" << change.failureReason;
    if (change.write) {
        // The member is set first, since persisting, the handlers of the signal and the recovery
        // all read it.
        m_recordingBasePath = change.cleanPath;
        persistRecordingBasePath();
        Q_EMIT recordingBasePathChanged();
        qCInfo(lcCameraManager).noquote() << "recording-base-path=" << QDir::toNativeSeparators(change.cleanPath);
        // The new folder may hold files of interrupted recordings too, so it is searched like the
        // one found at startup.
        recoverInterruptedRecordings();
    }
    if (change.statusText)
        setTranslatableStatus(change.statusText);
    return change.ok;
}

bool CameraManager::setRecordingBasePathForSlot(int slotIndex, const QString& path)
{
    // current stays empty without a store or for a slot other than 1 and 2; the plan also gets the
    // slot number and the store flag, so it can tell these cases apart.
    const QString current =
        m_settingsStore && (slotIndex == 1 || slotIndex == 2) ? m_settingsStore->recordingSlotBasePath(slotIndex)
                                                              : QString();
    const RecordingFolderChange change =
        planRecordingSlotPathChange(slotIndex, path, !m_settingsStore.isNull(), current);
    if (!change.ok && !change.failureReason.isEmpty())
        qCWarning(lcCameraManager).noquote() << "set-recording-slot-path failed slot=" << slotIndex << "path="
                                             << QDir::toNativeSeparators(change.cleanPath)
                                             << "error=" << change.failureReason;
    // Removing the slot's own path makes recordingBasePathForSlot answer with the common folder
    // again.
    if (change.clearOverride && m_settingsStore)
        m_settingsStore->clearRecordingSlotBasePath(slotIndex);
    if (change.write && m_settingsStore) {
        m_settingsStore->setRecordingSlotBasePath(slotIndex, change.cleanPath);
        qCInfo(lcCameraManager).noquote() << "recording-slot-base-path slot=" << slotIndex
                                          << "path=" << QDir::toNativeSeparators(change.cleanPath);
    }
    // A statusSlot above 0 fills the placeholder of the text: 2 becomes the argument "2", while 0
    // passes no argument.
    if (change.statusText)
        setTranslatableStatus(change.statusText,
                              change.statusSlot > 0 ? QStringList{QString::number(change.statusSlot)} : QStringList{});
    return change.ok;
}

void CameraManager::clearRecordingBasePathForSlot(int slotIndex)
{
    // If the slot has no folder of its own there is nothing to clear, and neither the store nor
    // the status text changes.
    if (!m_settingsStore || (slotIndex != 1 && slotIndex != 2)
        || m_settingsStore->recordingSlotBasePath(slotIndex).isEmpty())
        return;
    m_settingsStore->clearRecordingSlotBasePath(slotIndex);
    setTranslatableStatus(recordingSlotPathResetText(), {QString::number(slotIndex)});
}

// ---- file path ----

QString CameraManager::buildRecordingFilePath(const QString& cameraId) const
{
    // The time is taken once at the start, so that the path is built from a single moment however
    // long the lookups take.
    const QDateTime start = QDateTime::currentDateTime();
    const int index = activeIndexOf(cameraId);
    // A camera outside the active list gets an empty entry, and the target then rests on its id
    // alone.
    const QVariantMap entry = index < 0 ? QVariantMap() : m_activeCameras.at(index).toMap();
    const RecordingTarget target = recordingTargetFor(cameraId, entry);

    // The two lookups stay unset if their owner is missing, so recordingImageSettingsFor has to
    // cope with an empty function.
    RecordingImageSettingsLookup lookup;
    if (m_settingsStore) {
        // The functions hold guarded pointers instead of the manager, and give an empty map if the
        // object behind them has gone.
        QPointer<LocalSettingsStore> store = m_settingsStore;
        lookup.storedWired = [store](const QString& id) {
            return store ? store->wiredImageSettingsFor(id) : QVariantMap();
        };
    }
    if (m_cameraSettings) {
        QPointer<CameraSettingsService> service = m_cameraSettings;
        lookup.known = [service](const QString& id, const QString& regId) {
            return service ? service->imageSettingsFor(id, regId) : QVariantMap();
        };
    }
    const QVariantMap imageSettings = recordingImageSettingsFor(cameraId, target, lookup);
    return recordingFilePathFor(m_recordingBasePath, target, imageSettings, start);
}

// ---- profiles and quality ----

namespace {

// Collects what the store holds for the camera and for its slot without choosing between them; the
// resolve functions that receive the snapshot do that. Profile and quality are read together, so
// both questions see the same kind of input.
RecordingPrefsSnapshot prefsSnapshot(LocalSettingsStore* store, const QString& registeredCameraId, int slotIndex)
{
    RecordingPrefsSnapshot prefs;
    prefs.hasStore = store != nullptr;
    prefs.registeredCameraId = registeredCameraId.trimmed();
    // Without a store only the id is filled in, and hasStore tells the resolvers to do without
    // stored choices.
    if (!store)
        return prefs;
    const int slot = effectiveRecordingSlot(slotIndex);
    if (!prefs.registeredCameraId.isEmpty()) {
        // The camera's value is filled in only if the store has one for it, so the resolvers can
        // tell a choice made for this camera from none. The slot values below are read in every
        // case.
        if (store->hasRecordingOutputProfileForCamera(prefs.registeredCameraId))
            prefs.cameraOutputProfile = store->recordingOutputProfileForCamera(prefs.registeredCameraId);
        if (store->hasRecordingEncodingQualityForCamera(prefs.registeredCameraId))
            prefs.cameraQuality = store->recordingEncodingQualityForCamera(prefs.registeredCameraId);
    }
    prefs.slotOutputProfile = store->recordingOutputProfileForSlot(slot);
    prefs.slotQuality = store->recordingEncodingQualityForSlot(slot);
    return prefs;
}

} // namespace

QString CameraManager::recordingOutputProfileFor(const QString& cameraId) const
{
    // Nothing is cached: the snapshot is taken at each call, so a changed setting or slot counts
    // from the next question on.
    return resolveRecordingOutputProfile(
        prefsSnapshot(m_settingsStore.data(), registeredIdForCamera(cameraId), slotIndexForCameraId(cameraId)));
}

QString CameraManager::recordingQualityPresetFor(const QString& cameraId) const
{
    return resolveRecordingQualityPreset(
        prefsSnapshot(m_settingsStore.data(), registeredIdForCamera(cameraId), slotIndexForCameraId(cameraId)));
}

QString CameraManager::recordingQualityPreset() const
{
    // This is the general setting, or the built-in default without a store; choices of a single
    // camera or slot come from recordingQualityPresetFor.
    return m_settingsStore ? m_settingsStore->recordingQualityPreset() : QString::fromLatin1(kDefaultEncodingQuality);
}

QString CameraManager::recordingOutputProfile() const
{
    return m_settingsStore ? m_settingsStore->recordingOutputProfile()
                           : QString::fromLatin1(kDefaultRecordingOutputProfileId);
}

bool CameraManager::recordingReencodeAvailable() const
{
    // Re-encoding has to decode the H.264 stream before it can encode it again, so one usable
    // decoder and one usable encoder are both needed.
    return !mavo::video::CameraPreviewPlayer::selectH264Decoder().isEmpty()
        && !mavo::video::availablePreferredH264Encoders().isEmpty();
}

QString CameraManager::recordingOutputProfileIdForSource(int width, int height, int fps) const
{
    return recordingOutputProfileIdForSize(width, height, fps);
}

QString CameraManager::preferredRecordingOutputProfileForCamera(const QString& cameraId) const
{
    if (cameraId.isEmpty())
        return QString();
    // The wireless flag is passed beside the format because the format alone does not tell what
    // type of camera it comes from.
    return preferredRecordingOutputProfile(currentFormat(cameraId),
                                           cameraTypeOf(cameraId) == QLatin1String("wireless"));
}

// Finds the active camera that belongs to a registration and returns the first match, or an empty
// string.
QString CameraManager::activeCameraIdForRegistered(const QString& registeredCameraId) const
{
    const QString wanted = registeredCameraId.trimmed();
    // A blank id must stop here, or it would match the first active entry that has no
    // registration.
    if (wanted.isEmpty())
        return QString();
    for (const QVariant& value : m_activeCameras) {
        const QVariantMap entry = value.toMap();
        if (entry.value(QStringLiteral("registeredCameraId")).toString().trimmed() == wanted)
            return entry.value(QStringLiteral("id")).toString();
    }
    return QString();
}

// Sets the output profile of a camera newly put into a slot to the one that suits its stream. That
// stream is known only while the camera is active, so the plan may queue the reset by slot, and
// flushRecordingProfileResets tries it again later.
void CameraManager::tryResetRecordingProfile(int slotIndex, const QString& registeredCameraId)
{
    const QString id = registeredCameraId.trimmed();
    RecordingProfileResetInputs inputs;
    inputs.hasStore = !m_settingsStore.isNull();
    inputs.slotIndex = slotIndex;
    inputs.registeredCameraId = id;
    const QString activeId = activeCameraIdForRegistered(id);
    inputs.hasActiveEntry = !activeId.isEmpty();
    // The preferred profile is looked up by the id of the active camera. Without an active entry
    // only the type kept in the registration can be given to the plan.
    if (inputs.hasActiveEntry)
        inputs.preferredProfile = preferredRecordingOutputProfileForCamera(activeId);
    else if (m_registry)
        inputs.registeredAsWireless =
            m_registry->cameraById(id).value(QStringLiteral("type")).toString() == QLatin1String("wireless");
    // The store is asked last, after the checks that it exists and that the id is not empty.
    inputs.storeHasProfile = m_settingsStore && !id.isEmpty() && m_settingsStore->hasRecordingOutputProfileForCamera(id);

    const RecordingProfileReset reset = planRecordingProfileReset(inputs);
    switch (reset.action) {
    case RecordingProfileResetAction::None:
        return;
    case RecordingProfileResetAction::DropPending:
        // Nothing is left to do for this slot, so a queued entry must not come up again at the
        // next flush.
        m_pendingProfileResets.remove(slotIndex);
        return;
    case RecordingProfileResetAction::QueuePending:
        // There is one entry per slot, so assigning another camera replaces the one that was
        // waiting.
        m_pendingProfileResets.insert(slotIndex, id);
        qCDebug(lcCameraManager).noquote() << "recording-profile-reset-pending slot=" << slotIndex << "regId=" << id;
        return;
    case RecordingProfileResetAction::StoreProfile:
        // The queued entry is settled by this write; left in place, it would set the profile again
        // at the next flush. The store is used directly, so the plan may choose this action only
        // when hasStore was true.
        m_pendingProfileResets.remove(slotIndex);
        m_settingsStore->setRecordingOutputProfileForCamera(id, reset.profile);
        qCInfo(lcCameraManager).noquote() << "recording-profile-reset camera=" << id << "slot=" << slotIndex
                                          << "profile=" << reset.profile;
        return;
    }
}

void CameraManager::flushRecordingProfileResets()
{
    if (m_pendingProfileResets.isEmpty() || !m_settingsStore)
        return;
    // The loop runs over a copy because tryResetRecordingProfile removes and inserts entries of
    // m_pendingProfileResets, which would invalidate the iterators.
    const QHash<int, QString> pending = m_pendingProfileResets;
    for (auto it = pending.cbegin(); it != pending.cend(); ++it)
        tryResetRecordingProfile(it.key(), it.value());
}

void CameraManager::onCameraAssignedToSlot(const QString& slotId, const QString& registeredCameraId)
{
    // The grace period is armed before the slot is looked at, so it also applies to slots that
    // have no recording number.
    m_slotPreviews->armFirstConnectGrace(registeredCameraId);
    const int slot = recordingSlotNumberFromId(slotId);
    // A slot number of 0 means that the slot id stands for no recording slot, so there is no
    // profile to reset.
    if (slot == 0 || registeredCameraId.trimmed().isEmpty())
        return;
    tryResetRecordingProfile(slot, registeredCameraId);
}

// ---- recording information ----

QVariantMap CameraManager::recordingInfo(const QString& cameraId) const
{
    // The answer is built in layers on one map: defaults from the settings, then the entry of an
    // active camera, then the values of its player. The order matters because a later layer may
    // replace what an earlier one wrote.
    RecordingInfoDefaults defaults;
    defaults.cameraId = cameraId;
    defaults.reencodeAvailable = recordingReencodeAvailable();
    defaults.qualityPreset = recordingQualityPresetFor(cameraId);
    defaults.outputProfile = recordingOutputProfileFor(cameraId);
    defaults.slotIndex = slotIndexForCameraId(cameraId);
    defaults.basePath = m_recordingBasePath;
    defaults.type = cameraTypeOf(cameraId);
    QVariantMap info = recordingInfoDefaultLayer(defaults);

    const int index = activeIndexOf(cameraId);
    const QVariantMap entry = index < 0 ? QVariantMap() : m_activeCameras.at(index).toMap();
    // A camera that is not active keeps the defaults, and its empty entry is still handed to the
    // player layer below.
    if (index >= 0)
        applyRecordingInfoEntryLayer(info, entry, currentFormat(cameraId),
                                     !supportedFormats(cameraId).isEmpty());

    const auto* player = playerFor(cameraId);
    // Without a player the first two layers are the whole answer.
    if (!player)
        return info;
    RecordingPlayerDiagnostics diag;
    diag.recording = player->isRecording();
    diag.busy = player->isRecordingBusy();
    diag.status = player->recordingStatus();
    diag.filePath = player->recordingFilePath();
    diag.encoder = player->recordingEncoderName();
    // Requested and applied values are carried separately, since a recording may run with other
    // settings than those asked for.
    diag.requestedQualityPreset = player->requestedQualityPreset();
    diag.appliedQualityPreset = player->appliedQualityPreset();
    diag.requestedOutputProfile = player->requestedOutputProfileId();
    diag.appliedOutputProfile = player->appliedOutputProfileId();
    diag.streamCopy = player->isStreamCopy();
    diag.plannedOutputWidth = player->plannedOutputWidth();
    diag.plannedOutputHeight = player->plannedOutputHeight();
    diag.plannedOutputFps = player->plannedOutputFps();
    diag.fallback = player->fallbackActive();
    diag.fallbackEncoder = player->fallbackEncoder();
    diag.pixelFormat = player->encoderInputFormat();
    diag.appliedBitrateKbps = player->appliedBitrateKbps();
    diag.appliedQuantizer = player->appliedQuantizer();
    diag.appliedSpeedPreset = player->appliedSpeedPreset().toString();
    diag.appliedTune = player->appliedTune().toString();
    diag.appliedKeyIntMax = player->appliedKeyIntMax();
    // Negative counts are raised to 0 before the conversion to unsigned; otherwise -1 would turn
    // into 18446744073709551615.
    diag.previewSkippedFrames = quint64(qMax(0, player->previewSkippedFrames()));
    diag.recordingQueueDrops = quint64(qMax<qint64>(0, player->recordingQueueDrops()));
    diag.startedAt = player->recordingStartedAt();
    applyRecordingInfoPlayerLayer(info, diag, entry);
    return info;
}

} // namespace mavo::app

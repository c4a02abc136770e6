/*
 * Decides output profiles, choice locks and recording information purely from the values passed
 * in, keeping no state and storing nothing. The profile reset yields an action that the caller has
 * to carry out. The recording information is built as one map in three steps: the default layer
 * creates it, the entry layer writes what the active entry and capture format say, and the player
 * layer writes the live diagnostics. Later layers replace values under the same keys, so the order
 * decides which source wins, for example the player's "recording" over the entry's.
 */
#include "manager/recording/RecordingProfileRules.h"
#include "manager/core/ShownCameras.h"

#include "manager/CaptureFormats.h"
#include "manager/recording/RecordingPaths.h"
#include "registry/CameraIdentifiers.h"
#include "settings/RecordingPresets.h"
#include "settings/SettingsValues.h"

#include <QCoreApplication>

namespace mavo::app {

namespace {

// Only marked for extraction here; the text is translated when applyRecordingInfoEntryLayer uses
// it, so it follows the language active at that moment.
const char* const kProfileDefaultResolution = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "프로필 기본");

// Stands for a resolution or frame rate nobody has supplied yet; the entry layer replaces both.
const QString kEmDash = QStringLiteral("\u2014");

// The match is exact and case-sensitive. A missing type reads as an empty string and so takes the
// wired path.
bool isWirelessType(const QVariant& type)
{
    return type.toString() == QLatin1String("wireless");
}

} // namespace

// A missing or non-numeric field reads as 0, so one absent value makes the whole format unknown.
// For example, 1920 by 1080 without "fps" gives the default id for a wireless camera and an empty
// string for a wired one, which planRecordingProfileReset answers by queueing when it arrives as
// the preferred profile.
QString preferredRecordingOutputProfile(const QVariantMap& currentFormat, bool wireless)
{
    const int width = currentFormat.value(QStringLiteral("width")).toInt();
    const int height = currentFormat.value(QStringLiteral("height")).toInt();
    const int fps = currentFormat.value(QStringLiteral("fps")).toInt();
    if (width < 1 || height < 1 || fps < 1)
        return wireless ? QString::fromLatin1(kDefaultRecordingOutputProfileId) : QString();
    return recordingOutputProfileIdForSize(width, height, fps);
}

RecordingProfileReset planRecordingProfileReset(const RecordingProfileResetInputs& inputs)
{
    RecordingProfileReset reset;
    // Without a store, a real slot number and a non-blank id the action stays None, so an already
    // pending reset is left alone too.
    if (!inputs.hasStore || !isSlotNumber(inputs.slotIndex)
        || inputs.registeredCameraId.trimmed().isEmpty())
        return reset;

    QString profile;
    // Without an active entry only the registered type is known. A wireless camera can take the
    // default profile at once, while a wired one leaves the profile empty and has to wait for its
    // format.
    if (!inputs.hasActiveEntry) {
        if (inputs.registeredAsWireless)
            profile = defaultRecordingOutputProfile().id;
    } else {
        profile = inputs.preferredProfile;
    }

    // A profile the user chose is never overwritten.
    if (inputs.storeHasProfile) {
        // Tested before the empty profile, so a stored choice also ends a pending reset when the
        // camera's format is still unknown.
        reset.action = RecordingProfileResetAction::DropPending;
    } else if (profile.isEmpty()) {
        reset.action = RecordingProfileResetAction::QueuePending;
    } else {
        // The only action that fills `profile`; with the others it stays empty.
        reset.action = RecordingProfileResetAction::StoreProfile;
        reset.profile = profile;
    }
    return reset;
}

// The later flags are derived from the earlier ones, so the order of the assignments matters.
// Example: a wireless camera without re-encoding whose profile copies the stream gets
// qualityNeedsMissingCodecs true but outputProfileNeedsMissingCodecs false, so the profile can be
// recorded while quality stays closed. For a wired camera both codec flags are false whatever
// `reencodeAvailable` says, and only stream copying closes the quality choice.
RecordingChoiceLocks recordingChoiceLocks(bool wireless, const QString& outputProfileId, bool reencodeAvailable)
{
    RecordingChoiceLocks locks;
    locks.streamCopy = recordingStreamCopies(wireless, recordingOutputProfileById(outputProfileId));
    locks.qualityNeedsMissingCodecs = wireless && !reencodeAvailable;
    locks.outputProfileNeedsMissingCodecs = locks.qualityNeedsMissingCodecs && !locks.streamCopy;
    locks.qualitySelectable = !locks.streamCopy && !locks.qualityNeedsMissingCodecs;
    return locks;
}

// The keys are plain strings, so renaming a member does not rename its key, and a new member has
// to be added here by hand.
QVariantMap recordingChoiceLocksMap(const RecordingChoiceLocks& locks)
{
    return QVariantMap{
        {QStringLiteral("streamCopy"), locks.streamCopy},
        {QStringLiteral("qualityNeedsMissingCodecs"), locks.qualityNeedsMissingCodecs},
        {QStringLiteral("outputProfileNeedsMissingCodecs"), locks.outputProfileNeedsMissingCodecs},
        {QStringLiteral("qualitySelectable"), locks.qualitySelectable},
    };
}

// Gives a complete idle picture for a camera without entry or player. Invalid variants mark
// encoder values that were not applied, which keeps them distinct from a real 0. The three preset
// keys start with the same resolved preset and only part when the player layer reports an active
// recording.
QVariantMap recordingInfoDefaultLayer(const RecordingInfoDefaults& defaults)
{
    return QVariantMap{
        {QStringLiteral("cameraId"), defaults.cameraId},
        {QStringLiteral("recording"), false},
        {QStringLiteral("recordingPending"), false},
        {QStringLiteral("recordingBusy"), false},
        {QStringLiteral("recordingStatus"), QStringLiteral("idle")},
        {QStringLiteral("filePath"), QString()},
        {QStringLiteral("encoder"), QString()},
        {QStringLiteral("recordingReencodeAvailable"), defaults.reencodeAvailable},
        {QStringLiteral("fallback"), false},
        {QStringLiteral("pixelFormat"), QString()},
        {QStringLiteral("appliedBitrateKbps"), QVariant()},
        {QStringLiteral("appliedQuantizer"), QVariant()},
        {QStringLiteral("appliedSpeedPreset"), QString()},
        {QStringLiteral("appliedTune"), QString()},
        {QStringLiteral("appliedKeyIntMax"), QVariant()},
        {QStringLiteral("fallbackEncoder"), QString()},
        {QStringLiteral("preset"), defaults.qualityPreset},
        {QStringLiteral("requestedPreset"), defaults.qualityPreset},
        {QStringLiteral("encodingQualityPreset"), defaults.qualityPreset},
        {QStringLiteral("recordingOutputProfile"), defaults.outputProfile},
        {QStringLiteral("slotIndex"), effectiveRecordingSlot(defaults.slotIndex)},
        {QStringLiteral("basePath"), effectiveRecordingBasePath(defaults.basePath)},
        {QStringLiteral("slotBasePathOverride"), QString()},
        {QStringLiteral("usesGlobalBasePath"), true},
        {QStringLiteral("resolution"), kEmDash},
        {QStringLiteral("fps"), kEmDash},
        {QStringLiteral("type"), defaults.type},
        {QStringLiteral("hasSelectableFormats"), false},
        {QStringLiteral("previewSkippedFrames"), quint64(0)},
        {QStringLiteral("recordingQueueDrops"), quint64(0)},
        {QStringLiteral("recordingStartedAtMs"), qint64(0)},
    };
}

// Works on a map that already holds the defaults. "name" and "status" have no default, so they
// exist only after this layer.
void applyRecordingInfoEntryLayer(QVariantMap& info, const QVariantMap& activeEntry,
                                  const QVariantMap& currentFormat, bool hasSupportedFormats)
{
    info.insert(QStringLiteral("recording"), activeEntry.value(shownkey::kRecording).toBool());
    info.insert(QStringLiteral("recordingPending"), activeEntry.value(shownkey::kRecordingPending).toBool());
    info.insert(QStringLiteral("recordingStatus"), activeEntry.value(shownkey::kRecordingStatus).toString());
    info.insert(QStringLiteral("type"), activeEntry.value(shownkey::kType).toString());
    info.insert(QStringLiteral("name"), activeEntry.value(shownkey::kName).toString());
    info.insert(QStringLiteral("status"), activeEntry.value(shownkey::kStatus).toString());

    // A wireless camera gets fixed display values and `currentFormat` is not read. The early
    // return also keeps "cameraModel" and "formatLabel" out of the map.
    if (isWirelessType(activeEntry.value(shownkey::kType))) {
        info.insert(QStringLiteral("resolution"), QStringLiteral("1920\u00d71080"));
        info.insert(QStringLiteral("fps"), QStringLiteral("30"));
        info.insert(QStringLiteral("hasSelectableFormats"), false);
        return;
    }

    const QString model = normalizeCameraModel(activeEntry.value(shownkey::kCameraModel).toString());
    if (!model.isEmpty())
        info.insert(QStringLiteral("cameraModel"), model);
    // A width of 1280, a height of 720 and an fps of 30 give "1280×720" and "30". Both values are
    // strings, like the placeholders they replace.
    if (!currentFormat.isEmpty()) {
        info.insert(QStringLiteral("pixelFormat"), currentFormat.value(QStringLiteral("pixelFormat")).toString());
        info.insert(QStringLiteral("resolution"), QStringLiteral("%1\u00d7%2")
                                                      .arg(currentFormat.value(QStringLiteral("width")).toInt())
                                                      .arg(currentFormat.value(QStringLiteral("height")).toInt()));
        info.insert(QStringLiteral("fps"), QString::number(currentFormat.value(QStringLiteral("fps")).toInt()));
        info.insert(QStringLiteral("formatLabel"), formatLabel(currentFormat));
    } else {
        // With the format unknown, a translated label stands in for the size, and "formatLabel" is
        // not set.
        info.insert(QStringLiteral("resolution"),
                    QCoreApplication::translate(kCameraManagerContext, kProfileDefaultResolution));
        info.insert(QStringLiteral("fps"), QStringLiteral("30"));
    }
    // Compared with the normalized model, so other spellings count as far as normalizeCameraModel
    // unifies them. This model offers no choice even when supported formats are known.
    info.insert(QStringLiteral("hasSelectableFormats"), model != QLatin1String("RL9+") && hasSupportedFormats);
}

void applyRecordingInfoPlayerLayer(QVariantMap& info, const RecordingPlayerDiagnostics& player,
                                   const QVariantMap& activeEntry)
{
    info.insert(QStringLiteral("recording"), player.recording);
    // The pending flag comes from the active entry, as the player diagnostics have no such field.
    info.insert(QStringLiteral("recordingPending"), activeEntry.value(shownkey::kRecordingPending).toBool());
    info.insert(QStringLiteral("recordingBusy"), player.busy);
    info.insert(QStringLiteral("recordingStatus"), player.status);
    info.insert(QStringLiteral("filePath"), player.filePath);
    info.insert(QStringLiteral("encoder"), player.encoder);
    info.insert(QStringLiteral("fallback"), player.fallback);
    info.insert(QStringLiteral("pixelFormat"), player.pixelFormat);
    info.insert(QStringLiteral("appliedBitrateKbps"), player.appliedBitrateKbps);
    info.insert(QStringLiteral("appliedQuantizer"), player.appliedQuantizer);
    info.insert(QStringLiteral("appliedSpeedPreset"), player.appliedSpeedPreset);
    info.insert(QStringLiteral("appliedTune"), player.appliedTune);
    info.insert(QStringLiteral("appliedKeyIntMax"), player.appliedKeyIntMax);
    info.insert(QStringLiteral("fallbackEncoder"), player.fallbackEncoder);
    // "preset" and "encodingQualityPreset" show what is applied and "requestedPreset" what was
    // asked for, so the two can differ during a recording.
    if (player.recording || player.busy) {
        info.insert(QStringLiteral("preset"), player.appliedQualityPreset);
        info.insert(QStringLiteral("requestedPreset"), player.requestedQualityPreset);
        info.insert(QStringLiteral("encodingQualityPreset"), player.appliedQualityPreset);
    }
    info.insert(QStringLiteral("previewSkippedFrames"), player.previewSkippedFrames);
    info.insert(QStringLiteral("recordingQueueDrops"), player.recordingQueueDrops);
    // An invalid start time becomes 0, the same value the default layer uses for no start.
    info.insert(QStringLiteral("recordingStartedAtMs"),
                player.startedAt.isValid() ? player.startedAt.toMSecsSinceEpoch() : qint64(0));
    // The keys from here on have no default, so a reader must expect them to be absent when no
    // player layer was applied.
    info.insert(QStringLiteral("requestedOutputProfile"), player.requestedOutputProfile);
    info.insert(QStringLiteral("appliedOutputProfile"), player.appliedOutputProfile);
    info.insert(QStringLiteral("recordingStreamCopy"), player.streamCopy);
    info.insert(QStringLiteral("plannedOutputWidth"), player.plannedOutputWidth);
    info.insert(QStringLiteral("plannedOutputHeight"), player.plannedOutputHeight);
    info.insert(QStringLiteral("plannedOutputFps"), player.plannedOutputFps);
}

} // namespace mavo::app

#pragma once

#include "settings/RecordingPrefsLayers.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// The default profile a registered camera gets when it is placed in a slot,
// the locks of a camera's recording choices and the layers of its recording
// information. Which profile and quality a camera records with is read
// through settings/RecordingPrefsLayers, included here for its callers.
namespace mavo::app {

// The profile that fits a camera's current capture format; "1080p30" for a
// wireless camera whose format is unknown, empty for a wired one.
QString preferredRecordingOutputProfile(const QVariantMap& currentFormat, bool wireless);

// Giving a registered camera a default output profile when it lands in a slot.
struct RecordingProfileResetInputs
{
    bool hasStore = false;
    int slotIndex = 0;
    QString registeredCameraId;
    bool hasActiveEntry = false;
    // Without an active entry: the registry's record has the type "wireless".
    bool registeredAsWireless = false;
    // With an active entry: preferredRecordingOutputProfile of that camera.
    QString preferredProfile;
    // The store already holds an output profile for the id.
    bool storeHasProfile = false;
};
enum class RecordingProfileResetAction {
    None,         // nothing to do
    DropPending,  // forget the slot's pending reset; nothing is stored
    QueuePending, // remember slot -> id until the camera's format is known
    StoreProfile, // forget the slot's pending reset and store `profile` for the id
};
struct RecordingProfileReset
{
    RecordingProfileResetAction action = RecordingProfileResetAction::None;
    QString profile;
};
RecordingProfileReset planRecordingProfileReset(const RecordingProfileResetInputs& inputs);

// What a camera's recording choices allow while it is set to record with an
// output profile; the settings drawer words why a choice is closed.
struct RecordingChoiceLocks
{
    // The recording keeps the camera's own stream (recordingStreamCopies):
    // no encoding quality applies to it.
    bool streamCopy = false;
    // A wireless camera's stream cannot be re-encoded on this PC (no decoder
    // or no encoder): no quality can be applied to it...
    bool qualityNeedsMissingCodecs = false;
    // ...and a profile it does not keep as it comes cannot be recorded.
    bool outputProfileNeedsMissingCodecs = false;
    bool qualitySelectable = true;
};
RecordingChoiceLocks recordingChoiceLocks(bool wireless, const QString& outputProfileId, bool reencodeAvailable);
// Its members by name, for QML.
QVariantMap recordingChoiceLocksMap(const RecordingChoiceLocks& locks);

// The first layer of a camera's recording information.
struct RecordingInfoDefaults
{
    QString cameraId;
    bool reencodeAvailable = false;
    QString qualityPreset;  // resolveRecordingQualityPreset
    QString outputProfile;  // resolveRecordingOutputProfile
    int slotIndex = 0;      // the camera's slot, 0 for none
    QString basePath;       // the global base folder as held; empty reads as the default one
    QString type;           // the active entry's type, empty without one
};
QVariantMap recordingInfoDefaultLayer(const RecordingInfoDefaults& defaults);
// The active entry's keys; for a wired camera also its model and current
// capture format (empty map: unknown) and whether it offers formats to choose.
void applyRecordingInfoEntryLayer(QVariantMap& info, const QVariantMap& activeEntry,
                                  const QVariantMap& currentFormat, bool hasSupportedFormats);

// The recording diagnostics a preview player exposes.
struct RecordingPlayerDiagnostics
{
    bool recording = false;
    bool busy = false;
    QString status;
    QString filePath;
    QString encoder;
    QString requestedQualityPreset;
    QString appliedQualityPreset;
    QString requestedOutputProfile;
    QString appliedOutputProfile;
    bool streamCopy = false;
    int plannedOutputWidth = 0;
    int plannedOutputHeight = 0;
    int plannedOutputFps = 0;
    bool fallback = false;
    QString fallbackEncoder;
    QString pixelFormat;
    QVariant appliedBitrateKbps; // invalid when not applied
    QVariant appliedQuantizer;
    QString appliedSpeedPreset;
    QString appliedTune;
    QVariant appliedKeyIntMax;
    quint64 previewSkippedFrames = 0;
    quint64 recordingQueueDrops = 0;
    QDateTime startedAt; // invalid when there is none
};
// The player's keys. Its quality presets replace the resolved ones only while
// it records or closes a recording: before the first recording the player
// holds its own defaults, not what the camera will record with.
void applyRecordingInfoPlayerLayer(QVariantMap& info, const RecordingPlayerDiagnostics& player,
                                   const QVariantMap& activeEntry);

} // namespace mavo::app

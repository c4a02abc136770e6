#pragma once

#include "PreviewPolicy.h"

#include "manager/inputmodes/FrameRateMeter.h"
#include "settings/RecordingPresets.h"
#include "settings/SettingsRecords.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// The preview output limits of a camera (a size preset and a rate preset that
// only shape the preview image) and the output status snapshot the settings
// drawer shows. The presets themselves are the presets unit's; this adds
// their labels, the selection with its defaults, the policy pushed to a
// player and the status map.
namespace mavo::app {

inline constexpr char kSourceResolutionPresetId[] = "source";
inline constexpr char kSourceFpsPresetId[] = "source_fps";

// previewOutputPresetToMap plus "label": "원본" (Original), "1080"/"720"/"360",
// "원본 FPS" (Original FPS) or "%1 fps", translated now.
QVariantMap previewOutputPresetRecord(const PreviewOutputPreset& preset);
QVariantList previewResolutionPresetRecords();
QVariantList previewFpsPresetRecords(int sourceFps);
// The rate the frame-rate presets are offered for: the player's negotiated
// rate when it is at least 1, else the current format's.
int previewFpsPresetSourceRate(const QVariantMap& currentFormat, const QVariantMap& playerSourceFormat);

// {resolutionPreset: "source", fpsPreset: "source_fps"}, each key replaced by
// the stored value when the stored map has it.
PreviewOutputSelectionRecord previewOutputSelection(const PreviewOutputSelectionRecord& stored);
// The map applyPreviewOutput stores: the texts as given, unchecked.
PreviewOutputSelectionRecord previewOutputSelectionFor(const QString& resolutionPreset, const QString& fpsPreset);

// The arguments of CameraPreviewPlayer::setPreviewPolicy: the player's own
// struct (a plain header of video/, so this unit stays free of GStreamer).
using PreviewPolicy = mavo::video::PreviewPolicy;
// The selection's presets as the player gets them; `playerSourceFps` is the
// fps of the player's sourceFormat (0 before the first frame). A rate preset
// the source cannot reach, like an unknown id, keeps the source's rate.
PreviewPolicy previewPolicyFor(const PreviewOutputSelectionRecord& selection, int playerSourceFps);

// "<size preset text> / <rate preset text>" for the source values, "— / —"
// while nothing is known of the source. The rate preset is looked up without
// the source's rate limit, so a stored 60 fps preset shows 60 on a 30 fps
// source even though the player keeps 30.
QString previewAppliedLabel(const PreviewOutputSelectionRecord& selection, int sourceWidth, int sourceHeight,
                            int sourceFps);

// What outputStatus reads of one camera.
struct OutputStatusInputs
{
    QString cameraId;
    bool wired = false;                    // cameraTypeOf(cameraId) == "wired"
    PreviewOutputSelectionRecord selection; // previewOutput(cameraId)
    bool hasPlayer = false;
    QVariantMap playerSourceFormat; // the player's sourceFormat(), with a player
    qint64 previewSkippedFrames = 0; // the player's, with a player
    qint64 recordingQueueDrops = 0;  // the player's, with a player
    std::optional<FrameRateMeter> meter; // set when the controller meters the camera
    QVariantMap requestedFormat; // the controller's requested format, empty without one
    QVariantMap appliedFormat;   // the controller's applied format, empty without one
    std::optional<QString> errorCode; // the controller's format error code
    bool pending = false;             // a mode of the camera is under its rate check
};
// The map QML reads as outputStatus: the defaults, the presets and their label, and for
// a wired camera its formats, meter readings and the state of a mode change.
QVariantMap buildOutputStatus(const OutputStatusInputs& inputs);

} // namespace mavo::app

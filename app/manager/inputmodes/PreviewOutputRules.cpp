/*
 * Turns the preview presets chosen for a camera into the rows offered for choice, the limits given
 * to its player and the status map that describes the result. A selection holds only two preset
 * ids, one for size and one for rate; they are resolved to limits on each call, since the rates on
 * offer depend on the source. Stored selections are first completed with the source presets, then
 * resolved by previewPolicyFor or described by buildOutputStatus. Nothing is kept between calls.
 */
#include "manager/inputmodes/PreviewOutputRules.h"

#include "manager/CaptureFormats.h"
#include "manager/ManagerText.h"

namespace mavo::app {
namespace {

const char* const kOriginal = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "원본");
const char* const kOriginalFps = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "원본 FPS");

const QString kResolutionPresetKey = QStringLiteral("resolutionPreset");
const QString kFpsPresetKey = QStringLiteral("fpsPreset");
const QString kWidthKey = QStringLiteral("width");
const QString kHeightKey = QStringLiteral("height");
const QString kFpsKey = QStringLiteral("fps");
const QString kLabelKey = QStringLiteral("label");

// The two source presets are recognised by id and translated at each call, so the text follows the
// language in use then. An id starting with "fit" is labelled by its remainder in capitals:
// "fit720p" would give "720P". What is left is taken for a rate preset and labelled from
// targetFps.
QString presetLabel(const PreviewOutputPreset& preset)
{
    if (preset.id == QLatin1String(kSourceResolutionPresetId))
        return QCoreApplication::translate(kCameraManagerContext, kOriginal);
    if (preset.id == QLatin1String(kSourceFpsPresetId))
        return QCoreApplication::translate(kCameraManagerContext, kOriginalFps);
    if (preset.id.startsWith(QLatin1String("fit")))
        return preset.id.mid(3).toUpper();
    return fpsLabel(preset.targetFps);
}

QVariantList recordsOf(const QList<PreviewOutputPreset>& presets)
{
    QVariantList rows;
    rows.reserve(presets.size());
    for (const PreviewOutputPreset& preset : presets)
        rows.append(previewOutputPresetRecord(preset));
    return rows;
}

// An unknown or empty id gives nullopt, which leaves the choice of default to the caller: size and
// rate have different ones.
std::optional<PreviewOutputPreset> presetIn(const QList<PreviewOutputPreset>& presets, const QString& id)
{
    for (const PreviewOutputPreset& preset : presets) {
        if (preset.id == id)
            return preset;
    }
    return std::nullopt;
}

// Reuses the default preset under the source-rate id, so a change to the default's rate fields
// also changes the rate previewPolicyFor falls back to.
PreviewOutputPreset sourceFpsPreset()
{
    PreviewOutputPreset preset = defaultPreviewOutputPreset();
    preset.id = QString::fromLatin1(kSourceFpsPresetId);
    return preset;
}

} // namespace

QVariantMap previewOutputPresetRecord(const PreviewOutputPreset& preset)
{
    QVariantMap record = previewOutputPresetToMap(preset);
    // Inserted after the conversion, so this label replaces one the map may already hold.
    record.insert(kLabelKey, presetLabel(preset));
    return record;
}

QVariantList previewResolutionPresetRecords()
{
    return recordsOf(previewResolutionPresetList());
}

QVariantList previewFpsPresetRecords(int sourceFps)
{
    return recordsOf(previewFpsPresetList(sourceFps));
}

int previewFpsPresetSourceRate(const QVariantMap& currentFormat, const QVariantMap& playerSourceFormat)
{
    // The rate the player reports wins over the camera's format: 25 from the player and 30 from
    // the format give 25. An empty player map reads as 0, and then the 30 is used.
    const int playerFps = playerSourceFormat.value(kFpsKey).toInt();
    return playerFps >= 1 ? playerFps : currentFormat.value(kFpsKey).toInt();
}

PreviewOutputSelectionRecord previewOutputSelection(const PreviewOutputSelectionRecord& stored)
{
    // Starts from source size and source rate, then overwrites only the keys that are stored. A
    // record with just an fpsPreset keeps the source size, and unrelated keys are dropped.
    PreviewOutputSelectionRecord selection = previewOutputSelectionFor(QString::fromLatin1(kSourceResolutionPresetId),
                                                                       QString::fromLatin1(kSourceFpsPresetId));
    for (const QString& key : {kResolutionPresetKey, kFpsPresetKey}) {
        // Tests for the key, not for a usable value: an unknown id is copied as it is and gets its
        // default later, in previewPolicyFor.
        if (stored.contains(key))
            selection.insert(key, stored.value(key).toString());
    }
    return selection;
}

PreviewOutputSelectionRecord previewOutputSelectionFor(const QString& resolutionPreset, const QString& fpsPreset)
{
    return {{kResolutionPresetKey, resolutionPreset}, {kFpsPresetKey, fpsPreset}};
}

// Size and rate are resolved separately, so an unknown id in one does not disturb the other. A
// chosen rate missing from the list for this source rate becomes the source rate, while the
// selection itself stays unchanged and can apply again with another source.
PreviewPolicy previewPolicyFor(const PreviewOutputSelectionRecord& selection, int playerSourceFps)
{
    const PreviewOutputPreset size =
        presetIn(previewResolutionPresetList(), selection.value(kResolutionPresetKey).toString())
            .value_or(defaultPreviewOutputPreset());
    const PreviewOutputPreset rate =
        presetIn(previewFpsPresetList(playerSourceFps), selection.value(kFpsPresetKey).toString())
            .value_or(sourceFpsPreset());
    // Filled by position: the order must follow the members of PreviewPolicy. Swapped numbers or
    // swapped flags would still compile.
    return {size.maxWidth, size.maxHeight, rate.targetFps, size.preserveSourceSize, rate.preserveSourceFps};
}

QString previewAppliedLabel(const PreviewOutputSelectionRecord& selection, int sourceWidth, int sourceHeight,
                            int sourceFps)
{
    const PreviewOutputPreset size = previewOutputPresetById(selection.value(kResolutionPresetKey).toString());
    const PreviewOutputPreset rate = previewOutputPresetById(selection.value(kFpsPresetKey).toString());
    return previewOutputLabel(size, sourceWidth, sourceHeight, sourceFps) + QStringLiteral(" / ")
        + previewOutputLabel(rate, sourceWidth, sourceHeight, sourceFps);
}

// Builds the map in layers: defaults, selection, player figures, then the parts for wired cameras.
// Later inserts overwrite earlier ones, so their order matters.
QVariantMap buildOutputStatus(const OutputStatusInputs& inputs)
{
    // These defaults keep the keys present for a camera without a player or meter. The keys added
    // further down, such as recordingQueueDrops or negotiated, can be absent, and a reader must
    // allow for that.
    QVariantMap status{
        {QStringLiteral("cameraId"), inputs.cameraId},
        {QStringLiteral("health"), QStringLiteral("normal")},
        {QStringLiteral("measuredFps"), 0.0},
        {QStringLiteral("receivedFrames"), qint64(0)},
        {QStringLiteral("previewSkippedFrames"), qint64(0)},
        {QStringLiteral("estimatedSourceDroppedFrames"), qint64(0)},
        {QStringLiteral("errorCode"), QString()},
        {QStringLiteral("applyState"), QStringLiteral("ready")},
    };
    const QString resolutionPreset = inputs.selection.value(kResolutionPresetKey).toString();
    const QString fpsPreset = inputs.selection.value(kFpsPresetKey).toString();
    status.insert(QStringLiteral("previewResolutionPreset"), resolutionPreset);
    status.insert(QStringLiteral("previewFpsPreset"), fpsPreset);

    // Stay 0 without a player, and the applied label is then built from zeros.
    int sourceWidth = 0;
    int sourceHeight = 0;
    int sourceFps = 0;
    if (inputs.hasPlayer) {
        sourceWidth = inputs.playerSourceFormat.value(kWidthKey).toInt();
        sourceHeight = inputs.playerSourceFormat.value(kHeightKey).toInt();
        sourceFps = inputs.playerSourceFormat.value(kFpsKey).toInt();
        status.insert(QStringLiteral("previewSkippedFrames"), inputs.previewSkippedFrames);
        status.insert(QStringLiteral("recordingQueueDrops"), inputs.recordingQueueDrops);
    }
    status.insert(QStringLiteral("previewAppliedLabel"),
                  previewAppliedLabel(inputs.selection, sourceWidth, sourceHeight, sourceFps));
    // A wireless camera stops here: its health stays "normal", its applyState "ready" and its
    // measured rate 0, whatever formats, meter or error code the inputs carry.
    if (!inputs.wired)
        return status;

    // With no mode change on record, the applied format is shown as the requested one.
    const QVariantMap requested = inputs.requestedFormat.isEmpty() ? inputs.appliedFormat : inputs.requestedFormat;
    if (!requested.isEmpty()) {
        status.insert(QStringLiteral("requested"), requested);
        status.insert(QStringLiteral("requestedLabel"), formatLabel(requested));
    }
    if (!inputs.appliedFormat.isEmpty())
        status.insert(QStringLiteral("applied"), inputs.appliedFormat);
    if (inputs.hasPlayer && !inputs.playerSourceFormat.isEmpty()) {
        // A copy takes the label, so the player's format in the inputs stays as it was.
        QVariantMap negotiated = inputs.playerSourceFormat;
        const QString label = formatLabel(negotiated);
        negotiated.insert(kLabelKey, label);
        status.insert(QStringLiteral("negotiated"), negotiated);
        status.insert(QStringLiteral("negotiatedLabel"), label);
    }
    // Without a meter the zero counts and the "normal" health from the defaults remain.
    if (inputs.meter) {
        status.insert(QStringLiteral("measuredFps"), inputs.meter->measuredFps());
        status.insert(QStringLiteral("receivedFrames"), inputs.meter->receivedFrames());
        status.insert(QStringLiteral("estimatedSourceDroppedFrames"), inputs.meter->estimatedSourceDroppedFrames());
        status.insert(QStringLiteral("health"), inputs.meter->health());
    }
    // The presence of a code decides, not its content, and it outranks a pending check: with both
    // set, applyState is "failed", not "applying".
    if (inputs.errorCode) {
        status.insert(QStringLiteral("errorCode"), *inputs.errorCode);
        status.insert(QStringLiteral("applyState"), QStringLiteral("failed"));
    } else if (inputs.pending) {
        status.insert(QStringLiteral("applyState"), QStringLiteral("applying"));
    }
    return status;
}

} // namespace mavo::app

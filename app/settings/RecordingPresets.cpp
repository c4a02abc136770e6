/*
 * Turns a camera's raw format maps into sorted choices of size and rate, and builds the preview
 * presets with their labels. Format maps pass through captureModeFromFormat and verifiedModes,
 * which drop unusable entries, and then through sortUniqueCaptureModes, whose order the option
 * rows rely on. Presets are built afresh on each call and looked up by id, so the ids have to stay
 * in step between the lists and whoever keeps them. All functions work on their arguments alone.
 */
#include "settings/RecordingPresets.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace mavo::app {

namespace {

const QString kEmDash = QStringLiteral("\u2014");

// The factors are widened before multiplying, so large sizes do not overflow int.
qint64 areaOf(int width, int height)
{
    return qint64(width) * qint64(height);
}

bool sizeBefore(const QSize& a, const QSize& b)
{
    const qint64 areaA = areaOf(a.width(), a.height());
    const qint64 areaB = areaOf(b.width(), b.height());
    if (areaA != areaB)
        return areaA > areaB;
    // Sizes of equal area still need a fixed order: 1280x720 and 720x1280 have the same area, and
    // the wider one comes first.
    if (a.width() != b.width())
        return a.width() > b.width();
    return a.height() > b.height();
}

// With requireFps false, a mode without a rate is kept, so its size can still be offered; a list
// of rates needs it true to avoid a row for rate 0.
QList<CaptureMode> verifiedModes(const QVariantList& formats, bool requireFps)
{
    QList<CaptureMode> modes;
    for (const QVariant& value : formats) {
        const CaptureMode mode = captureModeFromFormat(value.toMap());
        if (!mode.verified || mode.width <= 0 || mode.height <= 0)
            continue;
        if (requireFps && mode.fps <= 0)
            continue;
        modes.append(mode);
    }
    return sortUniqueCaptureModes(modes);
}

PreviewOutputPreset makePreset(const QString& id, int maxWidth, int maxHeight, int targetFps,
                               bool preserveSize, bool preserveFps)
{
    PreviewOutputPreset preset;
    preset.id = id;
    preset.maxWidth = maxWidth;
    preset.maxHeight = maxHeight;
    preset.targetFps = targetFps;
    preset.preserveSourceSize = preserveSize;
    preset.preserveSourceFps = preserveFps;
    return preset;
}

// Searches in the order of the list as given, not in sorted order, and returns the original map
// with any further keys it holds. An empty pixelFormat matches every format.
QVariantMap findVerifiedFormatOnce(const QVariantList& formats, int width, int height, int fps,
                                   const QString& pixelFormat)
{
    for (const QVariant& value : formats) {
        const QVariantMap format = value.toMap();
        if (!format.value(QStringLiteral("verified")).toBool())
            continue;
        if (format.value(QStringLiteral("width")).toInt() != width
            || format.value(QStringLiteral("height")).toInt() != height
            || format.value(QStringLiteral("fps")).toInt() != fps)
            continue;
        if (!pixelFormat.isEmpty()
            && pixelFormat.compare(format.value(QStringLiteral("pixelFormat")).toString(),
                                   Qt::CaseInsensitive)
                != 0)
            continue;
        return format;
    }
    return {};
}

} // namespace

// Neither width nor the verified flag is compared, so two different modes can be equivalent here;
// the stable sort then keeps their input order.
bool captureModeBefore(const CaptureMode& a, const CaptureMode& b)
{
    const qint64 areaA = areaOf(a.width, a.height);
    const qint64 areaB = areaOf(b.width, b.height);
    if (areaA != areaB)
        return areaA > areaB;
    if (a.fps != b.fps)
        return a.fps > b.fps;
    return a.pixelFormat < b.pixelFormat;
}

// A missing key reads as 0, false or an empty text, which makes an incomplete map fail the checks
// in verifiedModes.
CaptureMode captureModeFromFormat(const QVariantMap& format)
{
    CaptureMode mode;
    mode.pixelFormat = format.value(QStringLiteral("pixelFormat")).toString();
    mode.width = format.value(QStringLiteral("width")).toInt();
    mode.height = format.value(QStringLiteral("height")).toInt();
    mode.fps = format.value(QStringLiteral("fps")).toInt();
    mode.verified = format.value(QStringLiteral("verified")).toBool();
    return mode;
}

QList<CaptureMode> sortUniqueCaptureModes(QList<CaptureMode> modes)
{
    // The loop below compares each mode only with the last one kept, so the sort has to come
    // first. The verified flag is not part of that comparison; of two adjacent equal modes the one
    // earlier in the input stays.
    std::stable_sort(modes.begin(), modes.end(), captureModeBefore);
    QList<CaptureMode> unique;
    for (const CaptureMode& mode : modes) {
        if (!unique.isEmpty()) {
            const CaptureMode& last = unique.constLast();
            if (last.width == mode.width && last.height == mode.height && last.fps == mode.fps
                && last.pixelFormat.compare(mode.pixelFormat, Qt::CaseInsensitive) == 0)
                continue;
        }
        unique.append(mode);
    }
    return unique;
}

QList<QSize> distinctFrameSizes(const QList<CaptureMode>& modes)
{
    QList<QSize> sizes;
    for (const CaptureMode& mode : modes) {
        const QSize size(mode.width, mode.height);
        if (!sizes.contains(size))
            sizes.append(size);
    }
    std::stable_sort(sizes.begin(), sizes.end(), sizeBefore);
    return sizes;
}

QVariantList resolutionOptionsFor(const QVariantList& formats)
{
    QVariantList rows;
    // Rates are not required here, and several modes of one size collapse into a single row.
    for (const QSize& size : distinctFrameSizes(verifiedModes(formats, false))) {
        rows.append(QVariantMap{
            {QStringLiteral("width"), size.width()},
            {QStringLiteral("height"), size.height()},
            {QStringLiteral("label"), resolutionLabel(size.width(), size.height())},
        });
    }
    return rows;
}

QVariantList fpsOptionsFor(const QVariantList& formats, int width, int height)
{
    const QList<CaptureMode> modes = verifiedModes(formats, true);
    QVariantList rows;
    QSet<int> seen;
    for (const CaptureMode& mode : modes) {
        // With 1920x1080 offered as MJPG at 30, NV12 at 30 and MJPG at 15, the rows are 30 and 15,
        // both with MJPG, because its text sorts before NV12.
        if (mode.width != width || mode.height != height || seen.contains(mode.fps))
            continue;
        // The sorted list puts the first mode of each rate first, so it supplies the format.
        seen.insert(mode.fps);
        rows.append(QVariantMap{
            {QStringLiteral("fps"), mode.fps},
            {QStringLiteral("label"), fpsLabel(mode.fps)},
            {QStringLiteral("pixelFormat"), mode.pixelFormat},
            {QStringLiteral("verified"), mode.verified},
        });
    }
    return rows;
}

QVariantMap findVerifiedFormat(const QVariantList& formats, int width, int height, int fps,
                               const QString& pixelFormat)
{
    QVariantMap found = findVerifiedFormatOnce(formats, width, height, fps, pixelFormat);
    // Only the pixel format is relaxed on the second pass; size and rate must still match exactly.
    if (found.isEmpty() && !pixelFormat.isEmpty())
        found = findVerifiedFormatOnce(formats, width, height, fps, QString());
    return found;
}

bool fpsCloseEnough(int reference, int other)
{
    if (reference < 1 || other < 1)
        return false;
    if (reference == other)
        return true;
    // The difference is divided by the first argument, so the order matters: reference 50 with 49
    // gives 0.02 and passes, reference 49 with 50 gives about 0.0204 and fails.
    return std::abs(double(reference) - double(other)) / double(reference) <= 0.02;
}

bool isFpsSufficient(double measuredFps, int targetFps)
{
    if (targetFps < 1 || measuredFps <= 0.0)
        return false;
    // The limit equals the lower bound of "degraded" in healthLabelForFps, so the two must change
    // together. With a target of 30, a measured 24 is just enough.
    return measuredFps / targetFps >= 0.8;
}

QString healthLabelForFps(double measuredFps, int targetFps)
{
    if (targetFps < 1 || measuredFps <= 0.0)
        return QStringLiteral("error");
    // For a target of 30, a measured 29 gives 0.97 and "normal", 25 gives 0.83 and "degraded", 20
    // gives 0.67 and "error". The higher limit has to be tested first.
    const double ratio = measuredFps / targetFps;
    if (ratio >= 0.95)
        return QStringLiteral("normal");
    if (ratio >= 0.8)
        return QStringLiteral("degraded");
    return QStringLiteral("error");
}

QString resolutionLabel(int width, int height)
{
    if (width < 1 || height < 1)
        return kEmDash;
    return QStringLiteral("%1\u00d7%2").arg(width).arg(height);
}

QString fpsLabel(int fps)
{
    if (fps <= 0)
        return kEmDash;
    return QStringLiteral("%1 fps").arg(fps);
}

// Shows what the preset makes of the source: a 1920x1080 source at 30 with fps_15 keeps its size
// and reads 1920x1080@15.
QString previewOutputLabel(const PreviewOutputPreset& preset, int sourceWidth, int sourceHeight,
                           int sourceFps)
{
    int width = sourceWidth;
    int height = sourceHeight;
    int fps = sourceFps;
    // Fitting needs both limits and a known source size; a single limit of 0 leaves the size as it
    // is.
    if (!preset.preserveSourceSize && preset.maxWidth > 0 && preset.maxHeight > 0 && width > 0
        && height > 0) {
        const QSize fitted = fitSizeWithin(width, height, preset.maxWidth, preset.maxHeight);
        width = fitted.width();
        height = fitted.height();
    }
    if (!preset.preserveSourceFps)
        fps = preset.targetFps;
    // Checked after the preset is applied, so a preset with its own rate still gets a label when
    // only the source rate is unknown.
    if (width < 1 || height < 1 || fps < 1)
        return kEmDash;
    return QStringLiteral("%1x%2@%3").arg(width).arg(height).arg(fps);
}

// These presets limit the size alone and keep the source rate, so their target rate of 0 is not
// used.
QList<PreviewOutputPreset> previewResolutionPresetList()
{
    return {
        defaultPreviewOutputPreset(),
        makePreset(QStringLiteral("fit1080"), 1920, 1080, 0, false, true),
        makePreset(QStringLiteral("fit720"), 1280, 720, 0, false, true),
        makePreset(QStringLiteral("fit360"), 640, 360, 0, false, true),
    };
}

QList<PreviewOutputPreset> previewFpsPresetList(int sourceFps)
{
    // An unknown source rate offers every preset.
    const int source = sourceFps < 1 ? 120 : sourceFps;
    QList<PreviewOutputPreset> presets{
        makePreset(QStringLiteral("source_fps"), 0, 0, 0, true, true)};
    for (const int fps : {60, 30, 15}) {
        // Rates above the source are left out: a source of 30 offers 30 and 15, a source of 25
        // only 15. The source_fps entry is present in every case.
        if (fps <= source)
            presets.append(makePreset(QStringLiteral("fps_%1").arg(fps), 0, 0, fps, true, false));
    }
    return presets;
}

PreviewOutputPreset previewOutputPresetById(const QString& id)
{
    for (const PreviewOutputPreset& preset : previewResolutionPresetList()) {
        if (preset.id == id)
            return preset;
    }
    // Asking with 120 keeps all three fixed rates in the list, so a stored id is found whatever
    // the current camera delivers.
    for (const PreviewOutputPreset& preset : previewFpsPresetList(120)) {
        if (preset.id == id)
            return preset;
    }
    // An unknown or empty id means the unchanged source.
    return defaultPreviewOutputPreset();
}

PreviewOutputPreset defaultPreviewOutputPreset()
{
    return makePreset(QStringLiteral("source"), 0, 0, 0, true, true);
}

QVariantMap previewOutputPresetToMap(const PreviewOutputPreset& preset)
{
    return {
        {QStringLiteral("id"), preset.id},
        {QStringLiteral("maxWidth"), preset.maxWidth},
        {QStringLiteral("maxHeight"), preset.maxHeight},
        {QStringLiteral("targetFps"), preset.targetFps},
        {QStringLiteral("preserveSourceSize"), preset.preserveSourceSize},
        {QStringLiteral("preserveSourceFps"), preset.preserveSourceFps},
    };
}

} // namespace mavo::app

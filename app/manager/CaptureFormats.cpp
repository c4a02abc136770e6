/*
 * Turns a camera's verified capture modes into keyed rows and works from those rows afterwards:
 * which row a stored format means, which format is current, and which sizes and rates to offer.
 * captureFormatRecords gives each row its label and caps once; the functions after it look rows up
 * or copy values out of them and keep no state, so the result depends on the rows passed in.
 * Labels and caps share the same JPEG and raw tests, so a pixel format may be a bare name or a
 * caps text.
 */
#include "manager/CaptureFormats.h"

#include <QStringList>

#include <algorithm>

namespace mavo::app {

namespace {

const QString kPixelFormatKey = QStringLiteral("pixelFormat");
const QString kWidthKey = QStringLiteral("width");
const QString kHeightKey = QStringLiteral("height");
const QString kFpsKey = QStringLiteral("fps");
const QString kVerifiedKey = QStringLiteral("verified");
const QString kLabelKey = QStringLiteral("label");
const QString kRetainedKey = QStringLiteral("retained");
const QString kRawMedia = QStringLiteral("video/x-raw");
const QString kJpegMedia = QStringLiteral("image/jpeg");
const QString kFormatPrefix = QStringLiteral("format=");

// Compares the whole string in any letter case: "mjpeg" counts, a caps text with fields after the
// media type does not.
bool isJpegPixelFormat(const QString& pixelFormat)
{
    return pixelFormat.compare(kJpegMedia, Qt::CaseInsensitive) == 0
        || pixelFormat.compare(QLatin1String("MJPEG"), Qt::CaseInsensitive) == 0
        || pixelFormat.compare(QLatin1String("JPEG"), Qt::CaseInsensitive) == 0;
}

bool isRawCapsText(const QString& pixelFormat)
{
    return pixelFormat.startsWith(kRawMedia, Qt::CaseInsensitive);
}

QStringList trimmedParts(const QString& text)
{
    // Empty parts may stay in the list, because the callers only look for a "format=" prefix,
    // which an empty part cannot have.
    QStringList parts = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    for (QString& part : parts)
        part = part.trimmed();
    return parts;
}

bool hasFormatPrefix(const QString& part)
{
    return part.startsWith(kFormatPrefix, Qt::CaseInsensitive);
}

bool listsSize(const QVariantList& rows, int width, int height)
{
    return std::any_of(rows.cbegin(), rows.cend(), [&](const QVariant& row) {
        const QVariantMap map = row.toMap();
        return map.value(kWidthKey).toInt() == width && map.value(kHeightKey).toInt() == height;
    });
}

bool listsFps(const QVariantList& rows, int fps)
{
    return std::any_of(rows.cbegin(), rows.cend(),
                       [&](const QVariant& row) { return row.toMap().value(kFpsKey).toInt() == fps; });
}

} // namespace

QString pixelFormatLabel(const QString& pixelFormat)
{
    // The JPEG test has to come first: "image/jpeg" contains a slash and would otherwise fall
    // through to the last line and be shown unchanged.
    if (isJpegPixelFormat(pixelFormat))
        return QStringLiteral("MJPEG");
    if (isRawCapsText(pixelFormat)) {
        const int comma = pixelFormat.indexOf(QLatin1Char(','));
        if (comma >= 0) {
            // The first format field decides: "video/x-raw, format=yuy2, width=640" is split after
            // the media type into "format=yuy2" and "width=640", which gives "YUY2".
            for (const QString& part : trimmedParts(pixelFormat.mid(comma + 1))) {
                if (hasFormatPrefix(part))
                    return part.mid(kFormatPrefix.size()).toUpper();
            }
        }
        return QStringLiteral("RAW");
    }
    if (!pixelFormat.isEmpty() && !pixelFormat.contains(QLatin1Char('/')))
        return pixelFormat.toUpper();
    return pixelFormat;
}

QString formatLabel(const QVariantMap& format)
{
    // The pixel format is filled in last, so a "%1" inside its text cannot be taken for a place
    // still to be filled.
    return QStringLiteral("%1\u00d7%2 @ %3fps (%4)")
        .arg(format.value(kWidthKey).toInt())
        .arg(format.value(kHeightKey).toInt())
        .arg(format.value(kFpsKey).toInt())
        .arg(pixelFormatLabel(format.value(kPixelFormatKey).toString()));
}

QString capsForFormat(const QVariantMap& format)
{
    const QString pixelFormat = format.value(kPixelFormatKey).toString();
    const int width = format.value(kWidthKey).toInt();
    const int height = format.value(kHeightKey).toInt();
    const int fps = format.value(kFpsKey).toInt();
    // Also catches the empty map findStoredFormat returns when nothing matches: its numbers read
    // as 0, so sourceCapsForStoredFormat needs no check of its own.
    if (width < 1 || height < 1 || fps < 1 || pixelFormat.isEmpty())
        return QString();

    QString caps;
    if (isJpegPixelFormat(pixelFormat)) {
        caps = kJpegMedia;
    } else {
        // A bare name such as "YUY2" is used as it stands. From a raw caps text only the format
        // field is kept, since size and rate come from the map:
        // "video/x-raw,format=NV12,width=640" with 1280, 720 and 30 becomes
        // "video/x-raw,format=NV12,width=1280,height=720,framerate=30/1".
        QString formatName = pixelFormat;
        if (isRawCapsText(pixelFormat)) {
            formatName.clear();
            for (const QString& part : trimmedParts(pixelFormat)) {
                if (hasFormatPrefix(part))
                    formatName = part.mid(kFormatPrefix.size());
            }
        }
        caps = kRawMedia;
        // A raw text without a format field leaves the format open, and the caps then fix only
        // size and rate.
        if (!formatName.isEmpty())
            caps += QStringLiteral(",format=%1").arg(formatName);
    }
    return caps + QStringLiteral(",width=%1,height=%2,framerate=%3/1").arg(width).arg(height).arg(fps);
}

QVariantList captureFormatRecords(const QList<CaptureMode>& shortlistedModes)
{
    QVariantList rows;
    for (const CaptureMode& mode : shortlistedModes) {
        if (!mode.verified)
            continue;
        // The id counts the rows kept so far, not the modes seen, so it equals the row's index in
        // the list: when the first of three modes is unverified, the other two get 0 and 1.
        QVariantMap row{
            {QStringLiteral("id"), int(rows.size())},
            {kPixelFormatKey, mode.pixelFormat},
            {kWidthKey, mode.width},
            {kHeightKey, mode.height},
            {kFpsKey, mode.fps},
            {kVerifiedKey, true},
        };
        // Label and caps are read back from the row, so they can be added only after its size,
        // rate and pixel format are in.
        row.insert(kLabelKey, formatLabel(row));
        row.insert(QStringLiteral("caps"), capsForFormat(row));
        rows.append(row);
    }
    return rows;
}

bool cameraHasCaptureFormats(const QString& cameraId, const QString& cameraType)
{
    return !cameraId.isEmpty() && cameraId != QLatin1String("cam_wireless")
        && cameraType != QLatin1String("wireless");
}

QVariantMap findStoredFormat(const QVariantList& supportedFormats, const CaptureFormatRecord& stored)
{
    if (stored.isEmpty())
        return {};
    return findVerifiedFormat(supportedFormats, stored.value(kWidthKey).toInt(),
                              stored.value(kHeightKey).toInt(), stored.value(kFpsKey).toInt(),
                              stored.value(kPixelFormatKey).toString());
}

QString sourceCapsForStoredFormat(const QVariantList& supportedFormats, const CaptureFormatRecord& stored)
{
    return capsForFormat(findStoredFormat(supportedFormats, stored));
}

QVariantMap currentFormatFrom(const CurrentFormatSources& sources)
{
    // A set optional ends the search even when its map is empty; the later sources are then not
    // asked.
    if (sources.appliedFormat)
        return *sources.appliedFormat;

    const QVariantMap& player = sources.playerSourceFormat;
    if (player.value(kWidthKey).toInt() >= 1 && player.value(kHeightKey).toInt() >= 1
        && player.value(kFpsKey).toInt() > 0) {
        // The copy keeps the player's other keys, and insert replaces a "verified" or "label" that
        // the map already had.
        QVariantMap format = player;
        format.insert(kVerifiedKey, true);
        format.insert(kLabelKey, formatLabel(format));
        return format;
    }

    const QVariantMap stored = findStoredFormat(sources.supportedFormats, sources.storedFormat);
    if (!stored.isEmpty())
        return stored;

    // The emptiness test is needed because constFirst must not be called on an empty list.
    return sources.supportedFormats.isEmpty() ? QVariantMap() : sources.supportedFormats.constFirst().toMap();
}

QVariantList resolutionOptionsWithCurrent(const QVariantList& supportedFormats, const QVariantMap& current)
{
    QVariantList rows = resolutionOptionsFor(supportedFormats);
    const int width = current.value(kWidthKey).toInt();
    const int height = current.value(kHeightKey).toInt();
    // Keeps the size in use among the choices: with 1280×720 current and only 1920×1080 and
    // 640×480 listed, the result has three rows, 1280×720 first.
    if (width > 0 && height > 0 && !listsSize(rows, width, height)) {
        rows.prepend(QVariantMap{
            {kWidthKey, width},
            {kHeightKey, height},
            {kLabelKey, resolutionLabel(width, height)},
            {kRetainedKey, true},
        });
    }
    return rows;
}

QVariantList fpsOptionsWithCurrent(const QVariantList& supportedFormats, int width, int height,
                                   const QVariantMap& current)
{
    if (width < 1 || height < 1)
        return {};
    QVariantList rows = fpsOptionsFor(supportedFormats, width, height);
    const int fps = current.value(kFpsKey).toInt();
    // A rate belongs to its size: while the camera runs 1920×1080 at 25, asking for the rates of
    // 640×480 adds no row for 25.
    if (current.value(kWidthKey).toInt() == width && current.value(kHeightKey).toInt() == height && fps >= 1
        && !listsFps(rows, fps)) {
        QVariantMap row{
            {kFpsKey, fps},
            {kLabelKey, fpsLabel(fps)},
            {kPixelFormatKey, current.value(kPixelFormatKey).toString()},
            {kRetainedKey, true},
        };
        // Copied only when present, so that an unknown state does not turn into a stored false.
        if (current.contains(kVerifiedKey))
            row.insert(kVerifiedKey, current.value(kVerifiedKey));
        rows.prepend(row);
    }
    return rows;
}

} // namespace mavo::app

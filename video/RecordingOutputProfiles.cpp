/*
 * Holds the fixed table of output profiles and answers the questions about it: turning free text
 * into a known id, finding a profile by id and choosing the one closest to a source's size and
 * rate. The lookups walk the list that recordingOutputProfiles builds anew on each call, so a new
 * row there reaches them all. Unknown input ends at a default instead of an error.
 */
#include "RecordingOutputProfiles.h"

#include <cstdlib>
#include <limits>

namespace mavo::video {

namespace {

RecordingOutputProfile makeProfile(const char* id, int width, int height, int fps, bool original)
{
    RecordingOutputProfile profile;
    profile.id = QString::fromLatin1(id);
    profile.width = width;
    profile.height = height;
    profile.fps = fps;
    profile.original = original;
    return profile;
}

} // namespace

QList<RecordingOutputProfile> recordingOutputProfiles()
{
    // The order decides ties when a profile is chosen for a source format.
    return {
        makeProfile("original", 0, 0, 0, true),
        makeProfile("1080p30", 1920, 1080, 30, false),
        makeProfile("1080p15", 1920, 1080, 15, false),
        makeProfile("720p30", 1280, 720, 30, false),
        makeProfile("540p30", 960, 540, 30, false),
        makeProfile("360p30", 640, 360, 30, false),
        makeProfile("480p30", 854, 480, 30, false),
        makeProfile("240p30", 426, 240, 30, false),
    };
}

// Repeats the "1080p30" row of the table; the id constant, that row and these numbers have to be
// changed together.
RecordingOutputProfile defaultRecordingOutputProfile()
{
    return makeProfile(kDefaultRecordingOutputProfileId, 1920, 1080, 30, false);
}

// Case and outer spaces do not matter: " Native " gives "original", "1080P15" gives "1080p15", and
// an unknown "4k" gives the default "1080p30".
QString normalizeOutputProfileId(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("source") || t == QLatin1String("native") || t == QLatin1String("auto")
        || t == QLatin1String("original"))
        return QStringLiteral("original");
    for (const RecordingOutputProfile& profile : recordingOutputProfiles()) {
        if (profile.id == t)
            return profile.id;
    }
    return QString::fromLatin1(kDefaultRecordingOutputProfileId);
}

bool isFixedRecordingOutputProfileId(const QString& id)
{
    for (const RecordingOutputProfile& profile : recordingOutputProfiles()) {
        if (!profile.original && profile.id == id)
            return true;
    }
    return false;
}

QStringList fixedRecordingOutputProfileIds()
{
    QStringList ids;
    for (const RecordingOutputProfile& profile : recordingOutputProfiles()) {
        if (!profile.original)
            ids << profile.id;
    }
    return ids;
}

RecordingOutputProfile recordingOutputProfileById(const QString& text)
{
    const QString id = normalizeOutputProfileId(text);
    for (const RecordingOutputProfile& profile : recordingOutputProfiles()) {
        if (profile.id == id)
            return profile;
    }
    // Normalising yields an id from the table, so this is reached only if the default id has no
    // row there.
    return defaultRecordingOutputProfile();
}

// An exact match wins at once, then the same size with the closest rate, then the closest area.
// 1920x1080 at 20 fps gives "1080p15" (5 fps away, against 10). 640x480 has no row; its 307200
// pixels are 76800 from 640x360 and 102720 from 854x480, so it gives "360p30".
QString recordingOutputProfileIdForSize(int width, int height, int fps)
{
    if (width < 1 || height < 1 || fps < 1)
        return QString::fromLatin1(kDefaultRecordingOutputProfileId);

    // Widened before multiplying, since the area of a very large size would overflow an int.
    const qint64 sourceArea = qint64(width) * height;
    QString sameSizeId;
    int sameSizeFpsDistance = std::numeric_limits<int>::max();
    QString nearestId;
    qint64 nearestDistance = std::numeric_limits<qint64>::max();

    for (const RecordingOutputProfile& profile : recordingOutputProfiles()) {
        if (profile.original || profile.width <= 0 || profile.height <= 0 || profile.fps <= 0)
            continue;
        const int fpsDistance = std::abs(profile.fps - fps);
        if (profile.width == width && profile.height == height) {
            if (profile.fps == fps)
                return profile.id;
            if (sameSizeId.isEmpty() || fpsDistance < sameSizeFpsDistance) {
                sameSizeId = profile.id;
                sameSizeFpsDistance = fpsDistance;
            }
        }
        // One pixel of area outweighs up to 999 fps: size decides, rate breaks ties.
        const qint64 distance =
            std::llabs(qint64(profile.width) * profile.height - sourceArea) * 1000 + fpsDistance;
        // Strictly smaller, so of two equal distances the earlier row stays.
        if (nearestId.isEmpty() || distance < nearestDistance) {
            nearestId = profile.id;
            nearestDistance = distance;
        }
    }
    // Asked first so that a profile of the same width and height goes before one that merely has
    // an equal area.
    if (!sameSizeId.isEmpty())
        return sameSizeId;
    if (!nearestId.isEmpty())
        return nearestId;
    return QString::fromLatin1(kDefaultRecordingOutputProfileId);
}

bool recordingStreamCopies(bool wireless, const RecordingOutputProfile& profile)
{
    return wireless && profile.original;
}

// Returns the cleaned text, not the input: " Lossless" gives "lossless", and anything unknown or
// empty gives "standard".
QString normalizeEncodingQuality(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("standard") || t == QLatin1String("lossless")
        || t == QLatin1String("high_performance"))
        return t;
    return QString::fromLatin1(kDefaultEncodingQuality);
}

} // namespace mavo::video

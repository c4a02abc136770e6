#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The recording output profiles and quality ids: what size and rate a
// recording is encoded to, and whether it keeps the camera's own stream.
// Stateless.
namespace mavo::video {

struct RecordingOutputProfile
{
    QString id;
    int width = 0;
    int height = 0;
    int fps = 0;
    bool original = false; // keeps the source's size and rate
};

inline constexpr char kDefaultRecordingOutputProfileId[] = "1080p30";
inline constexpr char kDefaultEncodingQuality[] = "standard";

QList<RecordingOutputProfile> recordingOutputProfiles();
RecordingOutputProfile defaultRecordingOutputProfile();
QString normalizeOutputProfileId(const QString& text);
// The exact id of a profile with its own size and rate: not "original" or one
// of its other names, not a text that only normalises to a profile.
bool isFixedRecordingOutputProfileId(const QString& id);
// The ids of the profiles with their own size and rate, in the order a user is
// offered them.
QStringList fixedRecordingOutputProfileIds();
RecordingOutputProfile recordingOutputProfileById(const QString& text);
QString recordingOutputProfileIdForSize(int width, int height, int fps);
// Whether a recording keeps the camera's own H.264 stream instead of encoding
// one: only a wireless camera sends H.264, and only a profile that keeps the
// source's size and rate can be recorded from it as it comes. Every other
// recording is encoded.
bool recordingStreamCopies(bool wireless, const RecordingOutputProfile& profile);
QString normalizeEncodingQuality(const QString& text);

} // namespace mavo::video

#pragma once

#include <QString>
#include <QtGlobal>

// A recording's file recovered from the frames in its media data: what the
// frames are, and the index that names exactly them (see Mp4FrameIndex.h).
namespace mavo::video {

struct FoundFrames
{
    qint64 frames = 0;
    // Nothing lost between the first frame and the last, the first a key
    // frame.
    bool clean = false;
};

FoundFrames findMp4Frames(const QString& path);

// Whether the file shows only what a writer that stopped leaves behind (a
// cut last fragment, a missing last fragment header, an unwritten tail, a
// cut finalisation, a first fragment without header), every header it has
// leading to the next: the in-place completion is meant for those.
bool mp4AsItsWriterLeftIt(const QString& path);

struct RebuiltIndex
{
    QString error; // empty when written
    qint64 frames = 0;
    qint64 durationMs = 0;
    bool clean = false;
};

// Writes a new index for the whole frames in the file's media data, over no
// byte of them. Running it again on its result writes the same bytes.
RebuiltIndex rebuildMp4IndexFromFrames(const QString& path);

} // namespace mavo::video

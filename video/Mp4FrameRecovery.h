#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// A recording's file recovered from the frames in its media data: what the
// frames are, and the index that names exactly them (see Mp4FrameIndex.h).
namespace mavo::video {

struct FoundFrames
{
    qint64 frames = 0;
    QList<qint64> sizes;   // each frame's, in the file's order
    QList<qint64> offsets; // where each begins
    qint64 boxes = 0;      // the box headers passed on the way
    // Nothing lost between the first frame and the last, the first a key
    // frame.
    bool clean = false;
};

FoundFrames findMp4Frames(const QString& path);

// Whether the file shows only what a writer that stopped leaves behind (a
// cut last fragment, a missing last fragment header, an unwritten tail, a
// first fragment without header), every header it has leading to the next,
// and completing it in place keeps exactly the whole frames found in its
// media data: the in-place completion is meant for those.
bool mp4AsItsWriterLeftIt(const QString& path, const FoundFrames& frames);

struct RebuiltIndex
{
    QString error; // empty when written
    qint64 frames = 0;
    QList<qint64> sizes;
    qint64 durationMs = 0;
    bool clean = false;
};

// Writes a new index for the whole frames in the file's media data, over no
// byte of them. Running it again on its result writes the same bytes.
RebuiltIndex rebuildMp4IndexFromFrames(const QString& path);

} // namespace mavo::video

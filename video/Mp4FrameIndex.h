#pragma once

#include "Mp4FrameWalk.h"
#include "Mp4Layout.h"

#include <QFile>
#include <QString>

#include <functional>

// A new index for the frames found in a file's media data, written where it
// covers no byte of them: the file's head (its "ftyp" and the room the muxer
// keeps after it) becomes one "mdat" header that spans every frame, so that
// the old, damaged or stale boxes lie inside it where no player looks, and a
// plain movie header follows the last frame.
namespace mavo::video::mp4 {

// How long each frame is: from the first moov's own sample table where it
// gives a sane rate (the same in every run, as the frames it describes lie
// in front of the last one), else 30 per second.
struct FrameTiming
{
    quint32 timescale = 30000;
    quint32 sampleDuration = 1000;
};
FrameTiming frameTiming(const Layout& layout);

// The writes, in their order. Stopped after any of them, the file holds the
// same frames where they were, and the next run writes the same index.
enum class IndexStep
{
    CutOffTail,      // the file cut off behind the last frame
    MovieHeader,     // the index written there
    MediaDataHeader, // the "mdat" header in front of the first frame
    FileType,        // the "ftyp" and the "free" that fills up to it
};

// Called before each step; false stops the write there, as a process killed
// at that point would stop it. Tests set it; nothing else does.
using IndexStepHook = std::function<bool(IndexStep)>;
void setIndexStepHook(IndexStepHook hook);

// Empty when written, the reason otherwise (no parameter sets, no room in
// front of the first frame or on the disk); where the disk has no room for
// the index, nothing is written.
QString writeFrameIndex(QFile& file, const FrameWalk& walk, const FrameTiming& timing);

} // namespace mavo::video::mp4

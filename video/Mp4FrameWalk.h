#pragma once

#include "Mp4MediaData.h"

#include <QByteArray>
#include <QFile>
#include <QList>

// The frames of a recording found in its media data rather than in its box
// headers: H.264 in the MP4 form describes itself (each NAL unit behind its
// length, with a header that tells its kind), so a header that is damaged,
// renamed or stale cannot hide or invent a frame.
namespace mavo::video::mp4 {

struct FrameWalk
{
    // The whole access units, in the file's order.
    QList<Sample> frames;
    // The first parameter sets in front of a whole frame, else those of an
    // intact "avcC" in the file.
    QByteArray sps;
    QByteArray pps;
    // No access unit between the first frame and the last was lost (cut,
    // overwritten or unreadable), and the first is a key frame: the frames
    // play one after the other as they were recorded.
    bool clean = true;
    // The box headers the walk passed.
    qint64 boxes = 0;
};

// Walks the whole file once: every "mdat" it finds, and wherever else the
// chain of boxes or of NAL units says that media data lies (a box whose
// header is damaged or renamed, bytes where a box must begin), each NAL unit
// checked (forbidden bit, a type a recorder writes, a sane slice header, the
// escapes an encoder writes into its bytes) and grouped into access units. An access unit is whole when all its NAL units
// are: the next unit's start shows that it ended, a box header follows it,
// or the file ends where it ends. A unit that holds the header of a box the
// muxer writes is no frame. Work linear in the file's size.
FrameWalk walkFrames(QFile& file);

} // namespace mavo::video::mp4

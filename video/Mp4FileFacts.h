#pragma once

#include <QtGlobal>

namespace mavo::video {

// What a recording's MP4 file holds, read from its box headers.
struct Mp4FileFacts
{
    // Starts with "ftyp" and reads as a chain of boxes.
    bool mp4 = false;
    // Holds "mvex": fragments follow the first "moov".
    bool fragmented = false;
    // Samples that a player reaches: those of the "moov" and of every
    // fragment whose header and media data are both in the file (also
    // under the mdat header of a finalisation cut short, which
    // completeFragmentedMp4 undoes); in a file cut inside its first
    // fragment, before any header, the whole samples from its first key
    // frame on, which completeFragmentedMp4 gives a header.
    qint64 frames = 0;
    int completeFragments = 0;
    // The playable length (the longest track), and what the header says.
    qint64 durationMs = 0;
    qint64 headerDurationMs = 0;
    // Parts of it could not be read as a recorder writes them: a size that
    // leads to no box, media data that is no H.264 a recorder writes, more
    // candidate headers than the file can hold. The frames it gives are
    // those found all the same (also past a damaged "ftyp" size or another
    // box header that leads to no box, which completeFragmentedMp4 mends).
    bool damaged = false;
    // Read back as whole: its boxes lead one to the next, each track's sample
    // entry is H.264 as the recorder writes it, its sample table's counts lie
    // within their boxes, and every fragment header describes whole samples
    // of its media data.
    bool whole = false;
};

} // namespace mavo::video

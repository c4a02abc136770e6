#pragma once

#include "Mp4FileFacts.h"

#include <QString>

// What a recording's MP4 file holds, read from its box headers, and the
// in-place completion of a fragmented file that its writer could not finish.
// A staging file is a fragmented MP4 while it is written; one that the
// program could not finalise (it died, the disk ran full, its close ran out
// of time) still plays up to its last complete fragment, but its header
// gives the length of the first fragment only.
namespace mavo::video {

Mp4FileFacts inspectMp4File(const QString& path);

// Makes a fragmented file that its writer could not finish play whole, in
// place:
// - a finalisation cut short (the muxer's mdat header already over the
//   fragments, the first moov retired, its new index not whole) is undone
//   back to the fragmented file;
// - a last fragment cut short (its media data, or the header the muxer
//   writes after it) gets a header for the whole H.264 samples it holds,
//   found in the media data; where the file cannot grow, the header takes
//   the room of as few of its last samples as it needs;
// - the media data of a first fragment cut before the muxer wrote any header
//   gets a plain header (a single H.264 track from the parameter sets in
//   front of its first key frame, each sample one frame at `frameRate`, or
//   30 per second where it is not given) for its whole samples from that key
//   frame on; where the file cannot grow, the header takes the room of as few
//   of its last samples as it needs, and data with no key frame is cut off;
// - the playable length goes into the duration fields (movie, track, media,
//   fragment header and a single edit), so that players show and seek the
//   whole recording.
// - a damaged "ftyp" size gets the size that leads to the box after it;
//   any other top-level box whose header leads to no box (its size
//   damaged, a movie header renamed) gets the header that leads to the
//   next box the muxer wrote, found past it, so that the fragments after
//   it stay.
// - a stop between the steps of a cut fragment's header (a process killed
//   there) leaves a file that the next completion finishes.
// Needs no free space. True when the file now plays whole to its end: its
// boxes are whole and lead one to the next, it holds a frame and its header
// gives its playable length (also when it already did, or is not
// fragmented); also when it held no whole frame at all, a start cut before
// its first one, and that start was cut off. False with a reason otherwise,
// and where no header for its frames fits, the file is as it was.
bool completeFragmentedMp4(const QString& path, QString* error = nullptr, int frameRate = 0);

} // namespace mavo::video

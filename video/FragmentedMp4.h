#pragma once

#include <QString>
#include <QtGlobal>

// What a recording's MP4 file holds, read from its box headers alone (the
// media data is never read), and the in-place completion of a fragmented
// file that its writer could not finish. A staging file is a fragmented MP4
// while it is written; one that the program could not finalise (it died, the
// disk ran full) still plays up to its last complete fragment, but its header
// gives the length of the first fragment only.
namespace mavo::video {

struct Mp4FileFacts
{
    // Starts with "ftyp" and reads as a chain of boxes.
    bool mp4 = false;
    // Holds "mvex": fragments follow the first "moov".
    bool fragmented = false;
    // Samples that a player reaches: those of the "moov" and of every
    // fragment whose header and media data are both in the file.
    qint64 frames = 0;
    int completeFragments = 0;
    // The playable length (the longest track), and what the header says.
    qint64 durationMs = 0;
    qint64 headerDurationMs = 0;
};

Mp4FileFacts inspectMp4File(const QString& path);

// Writes the playable length of a fragmented file into its duration fields
// (movie, track, media, fragment header and a single edit), in place and at
// the same size, so that players show and seek the whole recording. Needs no
// free space. True when the file now gives its playable length (also when it
// already did, or is not fragmented); false with a reason otherwise, the file
// left readable as it was.
bool completeFragmentedMp4(const QString& path, QString* error = nullptr);

} // namespace mavo::video

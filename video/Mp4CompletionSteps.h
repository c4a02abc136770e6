#pragma once

#include "Mp4Layout.h"

#include <QFile>
#include <QString>

// The steps that make a fragmented file its writer could not finish play
// whole, each on the layout as the step before left it.
namespace mavo::video::mp4 {

// Undoes a cut finalisation: the first fragment's mdat gets its own header
// back (the "free" in front of it too, where the covering header took its
// room), the first moov its name, and the start of an index that never was
// whole goes. What is left is the fragmented file as it was before the end
// of its stream.
bool restoreFragmentedLayout(QFile& file, const Layout& layout);

// Gives the media data of a first fragment cut before the muxer wrote any
// header a plain movie header of its own for its whole samples from the
// first key frame on, built from the parameter sets in front of that frame,
// in the room there is. The start of a recording without a key frame and its
// parameter sets holds nothing to play and is cut off; data that is no such
// start is left as it is.
QString writeHeaderForFirstFragment(QFile& file, const Box& mdat, int frameRate);

// Gives the media data of a fragment whose header is missing (the file was
// cut inside the data, or inside the header that follows it) a header of
// its own for the whole samples it holds, in the room there is. A fragment
// without a whole sample is cut off.
QString trimCutFragment(QFile& file, const Layout& layout);

// Brings the duration fields up to the playable length.
QString writeDurations(QFile& file, const Layout& layout);

} // namespace mavo::video::mp4

#pragma once

#include "Mp4Layout.h"

// The fragment headers of a file and the samples they count.
namespace mavo::video::mp4 {

// Reads the fragment header `moof`, which lies at `fileOffset` in the file,
// for the media data `mdat` it describes: false, and nothing counted, where
// it does not describe whole samples of that data.
bool readMoof(const QByteArray& moof, qint64 fileOffset, const Box& mdat, Layout& layout);

} // namespace mavo::video::mp4

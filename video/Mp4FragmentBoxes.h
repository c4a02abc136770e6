#pragma once

#include "Mp4Layout.h"

// The fragment headers of a file and the samples they count.
namespace mavo::video::mp4 {

// One fragment header: its samples count only when their data is in the file.
void readMoof(const QByteArray& moof, qint64 fileOffset, qint64 fileSize, Layout& layout);

} // namespace mavo::video::mp4

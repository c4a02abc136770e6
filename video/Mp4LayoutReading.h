#pragma once

#include "Mp4Layout.h"

#include <QFile>

namespace mavo::video::mp4 {

// What a file holds, read from its box headers: the first moov and every
// fragment after it, or, without a first moov, what its media data covers.
Layout readLayout(QFile& file);

} // namespace mavo::video::mp4

#pragma once

#include <QString>
#include <QStringList>

// Which installed elements the pipelines are built from: the preview's
// H.264 decoder and what a recording cannot do without.
namespace mavo::video {

// MAVO_H264_DECODER when that factory exists, else the first installed of
// the preview's decoders; empty when there is none.
QString selectH264Decoder();

// The factories every recording needs that are not installed.
QStringList missingRecordingElements();

} // namespace mavo::video

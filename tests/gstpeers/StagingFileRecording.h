#pragma once

#include <QString>

// A staging file of `frames` frames of a test picture (`size` pixels wide,
// 3:4 high) in one-second fragments, by GStreamer's muxer set as a recording
// sets it, that never saw the end of its stream (what a process that died
// leaves): the end of the stream stops in front of the muxer. `encoder` is
// the launch text of the encoder and its caps, `pattern` the test picture's.
bool recordStagingFile(const QString& path, const QString& encoder, int frames, int size = 160,
                       const QString& pattern = QStringLiteral("smpte"));

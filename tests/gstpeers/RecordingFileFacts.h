#pragma once

#include <QString>

// What GStreamer reads back from a recorded file: whether it plays, its video
// caps name, size and length, the time stamp of its first video buffer, and
// how its video begins: how many samples come before the first one the file
// marks as a sync sample, and whether the first sample holds an IDR slice
// (a decoder can start there); and whether the demuxer reads it to its end.
struct RecordingFileFacts
{
    bool readable = false;
    QString videoCaps;
    int width = 0;
    int height = 0;
    qint64 durationMs = 0;
    qint64 firstPtsNs = -1;
    int leadingDeltaSamples = -1;
    bool firstSampleHasIdr = false;
    // Every sample came out of the demuxer up to its end of stream, with no
    // error on the way.
    bool playsToEnd = false;
    int samples = 0;
};

RecordingFileFacts readRecordingFile(const QString& path);

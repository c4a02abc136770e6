#pragma once

#include <QString>

// What GStreamer reads back from a recorded file: whether it plays, its video
// caps name, size and length, and the time stamp of its first video buffer.
struct RecordingFileFacts
{
    bool readable = false;
    QString videoCaps;
    int width = 0;
    int height = 0;
    qint64 durationMs = 0;
    qint64 firstPtsNs = -1;
};

RecordingFileFacts readRecordingFile(const QString& path);

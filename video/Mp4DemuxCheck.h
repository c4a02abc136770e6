#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// A recording's file read back by GStreamer's own MP4 demuxer and H.264
// parser, the readers players use, rather than by the program's reader of
// box headers.
namespace mavo::video {

struct DemuxedFile
{
    // Read to its end with no error.
    bool read = false;
    // The frames the parser handed on, and each one's size.
    qint64 frames = 0;
    QList<qint64> sampleSizes;
    QString error;
};

// Blocks for up to `timeoutMs`; a file not read by then is not read. Meant
// for a worker: it touches no object of the caller's.
DemuxedFile demuxH264File(const QString& path, int timeoutMs = 8000);

} // namespace mavo::video

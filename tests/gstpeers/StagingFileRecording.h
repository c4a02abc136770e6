#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// A staging file of `frames` frames of a test picture (`size` pixels wide,
// 3:4 high) in one-second fragments, by GStreamer's muxer set as a recording
// sets it, that never saw the end of its stream (what a process that died
// leaves): the end of the stream stops in front of the muxer. `encoder` is
// the launch text of the encoder and its caps, `pattern` the test picture's.
bool recordStagingFile(const QString& path, const QString& encoder, int frames, int size = 160,
                       const QString& pattern = QStringLiteral("smpte"));

// A file's bytes, empty when it cannot be read; the file written whole.
QByteArray fileBytes(const QString& path);
bool writeFileBytes(const QString& path, const QByteArray& bytes);

// The metadata document written for a published recording, found by the
// file's name below the application data folder's "recording-meta".
QJsonObject recordingDocumentOf(const QString& appDataDir, const QString& filePath);

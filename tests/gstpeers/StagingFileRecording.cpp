/*
 * Makes recording files for tests by running a short encoding pipeline and cutting it off before
 * the muxer can finish, and offers small helpers that read, write and look up the files around a
 * recording. The pipeline runs on GStreamer's own threads, while the caller polls a flag that a
 * pad probe sets.
 */
#include "StagingFileRecording.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QFileInfo>
#include <QThread>

#include <gst/gst.h>

#include <atomic>

bool recordStagingFile(const QString& path, const QString& encoder, int frames, int size, const QString& pattern)
{
    // The first arg() call fills %1 and %2 together, and each later one the lowest marker left. A
    // size of 160 gives a height of 160 * 3 / 4 = 120.
    const QString launch = QStringLiteral("videotestsrc pattern=%6 num-buffers=%3 ! video/x-raw,width=%4,height=%5,framerate=30/1 "
                                          "! %2 ! h264parse name=parse ! mp4mux fragment-duration=1000 "
                                          "fragment-mode=first-moov-then-finalise ! filesink location=\"%1\"")
                               .arg(path, encoder)
                               .arg(frames)
                               .arg(size)
                               .arg(size * 3 / 4)
                               .arg(pattern);
    GstElement* launched = gst_parse_launch(launch.toUtf8().constData(), nullptr);
    if (!launched)
        return false;
    g_autoptr(GstElement) pipeline = GST_ELEMENT(gst_object_ref_sink(launched));
    g_autoptr(GstElement) parse = gst_bin_get_by_name(GST_BIN(pipeline), "parse");
    g_autoptr(GstPad) pad = gst_element_get_static_pad(parse, "src");
    // Lives on this stack frame while a streaming thread writes to it, so the pipeline must reach
    // NULL before the function returns.
    std::atomic<bool> ended{false};
    gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM,
        [](GstPad*, GstPadProbeInfo* info, gpointer ended) {
            if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) != GST_EVENT_EOS)
                return GST_PAD_PROBE_OK;
            static_cast<std::atomic<bool>*>(ended)->store(true);
            return GST_PAD_PROBE_DROP;
        },
        &ended, nullptr);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    // The end of the stream reaches the probe once every frame went by.
    const QDeadlineTimer deadline(30000);
    // The bus is not read, so an error that keeps the event away shows only when the 30 seconds
    // run out.
    while (!ended.load() && !deadline.hasExpired())
        QThread::msleep(5);
    const bool written = ended.load();
    gst_element_set_state(pipeline, GST_STATE_NULL);
    return written && QFileInfo(path).size() > 0;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as a failure too.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QJsonObject recordingDocumentOf(const QString& appDataDir, const QString& filePath)
{
    const QString name = QFileInfo(filePath).fileName() + QStringLiteral(".json");
    // For "a.mp4" this looks for "a.mp4.json" at any depth and takes the first hit; no hit, or
    // text that is no JSON object, gives an empty object.
    QDirIterator it(appDataDir + QStringLiteral("/recording-meta"), {name}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? QJsonDocument::fromJson(fileBytes(it.next())).object() : QJsonObject();
}

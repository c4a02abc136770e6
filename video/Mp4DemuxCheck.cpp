/*
 * Runs a file through filesrc, qtdemux, h264parse and appsink and records the size of each frame
 * that comes out. The demuxer's pads appear only while it reads the file, so one callback links
 * them to the parser and another notes that no more will come. The calling thread pulls samples
 * until the stream ends, an error arrives, the pads turn out to hold nothing for the parser, or
 * time runs out. The pipeline is then stopped before the result is decided.
 */
#include "Mp4DemuxCheck.h"

#include <QElapsedTimer>

#include <atomic>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>


namespace mavo::video {

namespace {

// The demuxer's video pad, once it has one, goes to the parser.
void linkDemuxedPad(GstElement*, GstPad* pad, gpointer parse)
{
    // Runs for every pad the demuxer adds. A pad whose format the parser does not accept fails to
    // link and leaves the sink free for a later one.
    g_autoptr(GstPad) sink = gst_element_get_static_pad(GST_ELEMENT(parse), "sink");
    if (!gst_pad_is_linked(sink))
        gst_pad_link(pad, sink);
}

// A demuxer that found all its streams and none of them went to the parser
// hands on nothing, and tells of no end either.
void noteAllPads(GstElement*, gpointer allPads)
{
    // Signalled from a streaming thread while the caller's thread polls the flag, which is why it
    // is atomic.
    static_cast<std::atomic<bool>*>(allPads)->store(true);
}

} // namespace

DemuxedFile demuxH264File(const QString& path, int timeoutMs)
{
    DemuxedFile result;
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    g_autoptr(GstElement) pipeline = gst_pipeline_new(nullptr);
    GstElement* source = gst_element_factory_make("filesrc", nullptr);
    GstElement* demux = gst_element_factory_make("qtdemux", nullptr);
    GstElement* parse = gst_element_factory_make("h264parse", nullptr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    if (!pipeline || !source || !demux || !parse || !sink) {
        for (GstElement* element : {source, demux, parse, sink}) {
            // Elements not yet in a bin hold a floating reference; sinking it first makes the
            // unref free them properly.
            if (element)
                gst_object_unref(gst_object_ref_sink(element));
        }
        result.error = QStringLiteral("no MP4 demuxer, H.264 parser or application sink");
        return result;
    }
    gst_bin_add_many(GST_BIN(pipeline), source, demux, parse, sink, nullptr);
    g_object_set(source, "location", path.toLocal8Bit().constData(), nullptr);
    // Without clock sync the frames come as fast as they are parsed, not at playback speed.
    g_object_set(sink, "sync", FALSE, nullptr);
    if (!gst_element_link(source, demux) || !gst_element_link(parse, sink)) {
        result.error = QStringLiteral("the reading pipeline does not link");
        return result;
    }
    g_signal_connect(demux, "pad-added", G_CALLBACK(linkDemuxedPad), parse);
    std::atomic<bool> allPads{false};
    g_signal_connect(demux, "no-more-pads", G_CALLBACK(noteAllPads), &allPads);
    g_autoptr(GstPad) parsed = gst_element_get_static_pad(parse, "sink");
    g_autoptr(GstBus) bus = gst_element_get_bus(pipeline);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    // The frames are pulled here, on the caller's thread.
    QElapsedTimer took;
    took.start();
    g_autoptr(GstMessage) message = nullptr;
    while (took.elapsed() < timeoutMs) {
        g_autoptr(GstSample) sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 100 * GST_MSECOND);
        if (!sample) {
            if (gst_app_sink_is_eos(GST_APP_SINK(sink)))
                break;
            // The bus is looked at only when no sample came within 100 ms, so frames already
            // waiting are counted before an error ends the loop.
            message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
            if (message || (allPads.load() && !gst_pad_is_linked(parsed)))
                break;
            continue;
        }
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        result.sampleSizes.append(buffer ? qint64(gst_buffer_get_size(buffer)) : 0);
    }
    const bool ended = gst_app_sink_is_eos(GST_APP_SINK(sink));
    if (!message)
        message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    // Stops the streaming threads before allPads, which a callback writes to, goes out of scope.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    result.frames = result.sampleSizes.size();
    // An error outranks a reached end: a stream that ended after one still counts as not read,
    // though its frames stay in the result.
    if (message) {
        g_autoptr(GError) error = nullptr;
        g_autofree gchar* debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        result.error = QString::fromUtf8(error ? error->message : "error");
    } else if (!ended && allPads.load() && !gst_pad_is_linked(parsed)) {
        result.error = QStringLiteral("no H.264 stream");
    } else if (!ended) {
        result.error = QStringLiteral("not read within %1 ms").arg(timeoutMs);
    } else {
        result.read = true;
    }
    return result;
}

} // namespace mavo::video

#include "Mp4DemuxCheck.h"

#include <gst/gst.h>

#include <atomic>

namespace mavo::video {

namespace {

GstPadProbeReturn countBuffer(GstPad*, GstPadProbeInfo*, gpointer frames)
{
    static_cast<std::atomic<qint64>*>(frames)->fetch_add(1);
    return GST_PAD_PROBE_OK;
}

// The demuxer's video pad, once it has one, goes to the parser.
void linkDemuxedPad(GstElement*, GstPad* pad, gpointer parse)
{
    g_autoptr(GstPad) sink = gst_element_get_static_pad(GST_ELEMENT(parse), "sink");
    if (!gst_pad_is_linked(sink))
        gst_pad_link(pad, sink);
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
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    if (!pipeline || !source || !demux || !parse || !sink) {
        for (GstElement* element : {source, demux, parse, sink}) {
            if (element)
                gst_object_unref(gst_object_ref_sink(element));
        }
        result.error = QStringLiteral("no MP4 demuxer or H.264 parser");
        return result;
    }
    gst_bin_add_many(GST_BIN(pipeline), source, demux, parse, sink, nullptr);
    g_object_set(source, "location", path.toLocal8Bit().constData(), nullptr);
    g_object_set(sink, "sync", FALSE, nullptr);
    if (!gst_element_link(source, demux) || !gst_element_link(parse, sink)) {
        result.error = QStringLiteral("the reading pipeline does not link");
        return result;
    }
    g_signal_connect(demux, "pad-added", G_CALLBACK(linkDemuxedPad), parse);
    std::atomic<qint64> frames{0};
    {
        g_autoptr(GstPad) counted = gst_element_get_static_pad(sink, "sink");
        gst_pad_add_probe(counted, GST_PAD_PROBE_TYPE_BUFFER, countBuffer, &frames, nullptr);
    }
    g_autoptr(GstBus) bus = gst_element_get_bus(pipeline);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    g_autoptr(GstMessage) message = gst_bus_timed_pop_filtered(
        bus, GstClockTime(timeoutMs) * GST_MSECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    gst_element_set_state(pipeline, GST_STATE_NULL);
    result.frames = frames.load();
    if (!message) {
        result.error = QStringLiteral("not read within %1 ms").arg(timeoutMs);
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        g_autoptr(GError) error = nullptr;
        g_autofree gchar* debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        result.error = QString::fromUtf8(error ? error->message : "error");
    } else {
        result.read = true;
    }
    return result;
}

} // namespace mavo::video

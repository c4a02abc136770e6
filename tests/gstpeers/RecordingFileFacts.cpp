/*
 * Checks a media file in two passes over the same path and collects the results in one struct.
 * GstDiscoverer first reports caps, picture size and duration; then a qtdemux pipeline hands the
 * samples to an appsink, where they are counted and checked one by one. A pass that gets nothing
 * leaves its fields at their defaults, but without a discoverer object the second pass does not
 * run either. GStreamer must be initialised before the call.
 */
#include "RecordingFileFacts.h"

#include <QUrl>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

namespace {

// Bounds the search for the first sync sample; once this many delta samples went by,
// leadingDeltaSamples stays at -1.
constexpr int kMaxLeadingSamples = 1000;

// Whether an H.264 sample in the MP4 form (NAL units behind length fields
// whose size the caps' codec data gives) holds a slice of an IDR picture.
bool sampleHoldsIdrSlice(GstSample* sample)
{
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (!caps || !buffer || gst_caps_get_size(caps) == 0)
        return false;
    const GstStructure* structure = gst_caps_get_structure(caps, 0);
    if (!gst_structure_has_name(structure, "video/x-h264"))
        return false;
    // Four bytes are assumed when the caps carry no usable codec data. Otherwise the low two bits
    // of its fifth byte hold the size minus one, so 0xff gives 3 + 1 = 4.
    gsize lengthSize = 4;
    const GValue* codecData = gst_structure_get_value(structure, "codec_data");
    if (codecData && G_VALUE_HOLDS(codecData, GST_TYPE_BUFFER)) {
        GstMapInfo config;
        if (gst_buffer_map(gst_value_get_buffer(codecData), &config, GST_MAP_READ)) {
            if (config.size > 4)
                lengthSize = (config.data[4] & 0x03) + 1;
            gst_buffer_unmap(gst_value_get_buffer(codecData), &config);
        }
    }
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return false;
    bool idr = false;
    gsize at = 0;
    // The strict comparison guarantees at least one byte behind the length field, so the header
    // byte read below lies inside the buffer.
    while (!idr && at + lengthSize < map.size) {
        gsize length = 0;
        // The length is big-endian: the bytes 00 00 01 02 give 258.
        for (gsize i = 0; i < lengthSize; ++i)
            length = (length << 8) | map.data[at + i];
        at += lengthSize;
        // The position is below map.size here, so the subtraction cannot wrap. A zero or overlong
        // length ends the walk with no IDR slice found.
        if (length == 0 || length > map.size - at)
            break;
        // The low five bits of the first byte are the NAL unit type, and 5 is an IDR slice: 0x65 &
        // 0x1f = 5.
        idr = (map.data[at] & 0x1f) == 5;
        at += length;
    }
    gst_buffer_unmap(buffer, &map);
    return idr;
}

} // namespace

RecordingFileFacts readRecordingFile(const QString& path)
{
    RecordingFileFacts facts;
    GError* error = nullptr;
    GstDiscoverer* discoverer = gst_discoverer_new(10 * GST_SECOND, &error);
    if (!discoverer)
        return facts;
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, uri.constData(), &error);
    if (info && gst_discoverer_info_get_result(info) == GST_DISCOVERER_OK) {
        facts.readable = true;
        facts.durationMs = qint64(gst_discoverer_info_get_duration(info) / GST_MSECOND);
        GList* videos = gst_discoverer_info_get_video_streams(info);
        if (videos) {
            // Only the first video stream listed is described.
            auto* video = GST_DISCOVERER_VIDEO_INFO(videos->data);
            facts.width = int(gst_discoverer_video_info_get_width(video));
            facts.height = int(gst_discoverer_video_info_get_height(video));
            GstCaps* caps = gst_discoverer_stream_info_get_caps(GST_DISCOVERER_STREAM_INFO(video));
            if (caps) {
                facts.videoCaps = QString::fromUtf8(gst_structure_get_name(gst_caps_get_structure(caps, 0)));
                gst_caps_unref(caps);
            }
        }
        gst_discoverer_stream_info_list_free(videos);
    }
    if (info)
        gst_discoverer_info_unref(info);
    if (error)
        g_error_free(error);
    g_object_unref(discoverer);

    const QString launch = QStringLiteral("filesrc location=\"%1\" ! qtdemux ! appsink name=out sync=false").arg(path);
    GstElement* pipeline = gst_parse_launch(launch.toUtf8().constData(), nullptr);
    if (pipeline) {
        GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        // Waits up to ten seconds; a null sample leaves the defaults, such as firstPtsNs -1 and
        // playsToEnd false.
        if (GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 10 * GST_SECOND)) {
            GstBuffer* buffer = gst_sample_get_buffer(sample);
            facts.firstPtsNs = buffer && GST_BUFFER_PTS_IS_VALID(buffer) ? qint64(GST_BUFFER_PTS(buffer)) : -1;
            facts.firstSampleHasIdr = sampleHoldsIdrSlice(sample);
            int index = 0;
            // A sample the demuxer leaves unflagged is one the file lists as a sync sample.
            while (buffer && GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT) && index < kMaxLeadingSamples) {
                gst_sample_unref(sample);
                sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 10 * GST_SECOND);
                buffer = sample ? gst_sample_get_buffer(sample) : nullptr;
                ++index;
            }
            // A null buffer means that no sync sample came. Two delta samples followed by a sync
            // sample give 2.
            if (buffer && index < kMaxLeadingSamples)
                facts.leadingDeltaSamples = index;
            // The index counts the samples already released, and the one still in hand is added.
            facts.samples = index + (sample ? 1 : 0);
            while (sample) {
                gst_sample_unref(sample);
                sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 10 * GST_SECOND);
                facts.samples += sample ? 1 : 0;
            }
            // A null sample can mean a timeout or an error as well as the end, so both the sink's
            // end-of-stream state and the bus are asked.
            GstBus* bus = gst_element_get_bus(pipeline);
            GstMessage* error = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
            facts.playsToEnd = gst_app_sink_is_eos(GST_APP_SINK(sink)) && !error;
            if (error)
                gst_message_unref(error);
            gst_object_unref(bus);
        }
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(sink);
        gst_object_unref(pipeline);
    }
    return facts;
}

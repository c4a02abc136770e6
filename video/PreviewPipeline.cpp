/*
 * Assembles the end of a preview pipeline and keeps it tuned to the source. A builder calls
 * createTail, then adoptTail, which remembers the elements that linkTail, the policy and the
 * probes use later, so linkTail must follow it. Frames then run through conversion, scaling, rate
 * limit and BGRA caps into the appsink, whose callback gets a boxed reference to the shared
 * context. updateSourceFormat stores what the caps say and calls applyPolicy, which derives the
 * rate and size limits from policy and sourceFormat together; setPolicy takes the same path.
 */
#include "PreviewPipeline.h"

#include "FrameSizeFit.h"
#include "GstElementHelpers.h"
#include "PreviewFrames.h"
#include "PreviewTuning.h"
#include "SourceCaps.h"

#include <gst/video/video.h>

namespace mavo::video {

namespace {

void onPadAdded(GstElement* /*element*/, GstPad* pad, gpointer data)
{
    auto* target = static_cast<GstElement*>(data);
    if (!target)
        return;
    g_autoptr(GstPad) sinkPad = gst_element_get_static_pad(target, "sink");
    if (!sinkPad)
        return;
    // A source may add several pads. The first one whose caps fit takes the sink pad; later ones,
    // and pads of another media type, are left unlinked.
    if (!gst_pad_is_linked(sinkPad) && gst_pad_can_link(pad, sinkPad))
        gst_pad_link(pad, sinkPad);
}

// A converter's output has full alpha whenever its input has no alpha at all.
GstPadProbeReturn noteConverterInput(GstPad* /*pad*/, GstPadProbeInfo* info, gpointer data)
{
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (!event || GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
        return GST_PAD_PROBE_OK;
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    GstVideoInfo videoInfo;
    // Caps that cannot be read count as having alpha, so frames are not declared opaque on a
    // guess: I420 stores true, BGRA and unreadable caps store false.
    const bool known = caps && gst_video_info_from_caps(&videoInfo, caps);
    PreviewContextRef::from(data)->opaqueFrames.store(known && !GST_VIDEO_INFO_HAS_ALPHA(&videoInfo));
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn guardRateInput(GstPad* /*pad*/, GstPadProbeInfo* info, gpointer data)
{
    if (readyForRateLimit(info))
        return GST_PAD_PROBE_OK;
    PreviewPlayerContext* ctx = PreviewContextRef::from(data);
    if (!ctx->stopping.load())
        ++ctx->frames.untimedFrames;
    return GST_PAD_PROBE_DROP;
}

// Runs when the handler is disconnected or its emitter is destroyed, and gives back the reference
// that linkAddedPads took for the closure.
void releaseTarget(gpointer data, GClosure*)
{
    g_autoptr(GstElement) target = static_cast<GstElement*>(data);
}

} // namespace

bool PreviewPipeline::createTail(Tail& tail, std::vector<GstElement*>& created, QString* error)
{
    // Starts as nulls, so that after a failure the tail's slots without an element hold null and
    // not a stray pointer.
    GstElement* made[5] = {};
    const bool complete = createElements({{"videoconvert", "convert"},
                                          {"videoscale", "preview_scale"},
                                          {"videorate", "preview_rate"},
                                          {"capsfilter", "bgra"},
                                          {"appsink", "previewsink"}},
                                         made, created, error);
    tail = Tail{made[0], made[1], made[2], made[3], made[4]};
    return complete;
}

void PreviewPipeline::adoptTail(const Tail& tail, const PreviewPlayerContextPtr& ctx, NewSampleCallback onNewSample)
{
    spreadConversion(tail.convert, tail.scale);
    {
        g_autoptr(GstCaps) caps = gst_caps_from_string("video/x-raw,format=BGRA");
        if (caps)
            g_object_set(tail.bgra, "caps", caps, nullptr);
    }
    // One waiting frame at most: a newer one replaces it, so a slow reader sees the latest picture
    // and does not hold up the pipeline. Without sync, frames are handed over as they arrive
    // instead of at their clock time.
    g_object_set(tail.sink, "emit-signals", FALSE, "max-buffers", 1, "drop", TRUE, "sync", FALSE, nullptr);
    GstAppSinkCallbacks callbacks = {};
    callbacks.new_sample = onNewSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(tail.sink), &callbacks, PreviewContextRef::make(ctx),
                               &PreviewContextRef::destroy);
    appSink = tail.sink;
    previewConvert = tail.convert;
    previewScale = tail.scale;
    previewRate = tail.rate;
    bgraFilter = tail.bgra;
    // A starting limit, which holds until applyPolicy sets the one of the policy.
    g_object_set(tail.rate, "drop-only", TRUE, "max-rate", 60, nullptr);
    g_object_set(tail.scale, "add-borders", FALSE, nullptr);
    ctx->opaqueFrames.store(false);
    if (g_autoptr(GstPad) convertSink = gst_element_get_static_pad(tail.convert, "sink")) {
        gst_pad_add_probe(convertSink, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &noteConverterInput,
                          PreviewContextRef::make(ctx), &PreviewContextRef::destroy);
    }
}

bool PreviewPipeline::linkTail(GstElement* upstream) const
{
    return gst_element_link_many(upstream, previewConvert, previewScale, previewRate, bgraFilter, appSink, nullptr);
}

void PreviewPipeline::linkAddedPads(GstElement* from, GstElement* target)
{
    g_signal_connect_data(from, "pad-added", G_CALLBACK(&onPadAdded), gst_object_ref(target), &releaseTarget,
                          GConnectFlags(0));
}

void PreviewPipeline::spreadConversion(GstElement* convert, GstElement* scale)
{
    const guint threads = guint(previewConversionThreads());
    g_object_set(convert, "n-threads", threads, nullptr);
    g_object_set(scale, "n-threads", threads, nullptr);
}

void PreviewPipeline::setPolicy(const PreviewPolicy& newPolicy)
{
    policy = newPolicy;
    applyPolicy();
}

void PreviewPipeline::applyPolicy()
{
    if (!previewRate || !bgraFilter)
        return;
    // A targetFps of 15 gives 15; a target of 0, or the source's own rate, gives the ceiling of
    // 120. With drop-only, videorate thins frames out but does not duplicate them to reach the
    // limit.
    const int rate = (policy.preserveSourceFps || policy.targetFps < 1) ? 120 : policy.targetFps;
    g_object_set(previewRate, "drop-only", TRUE, "max-rate", rate, nullptr);

    const int width = sourceWidth();
    const int height = sourceHeight();
    QString capsText = QStringLiteral("video/x-raw,format=BGRA");
    // The size goes into the caps when there is both a limit and a known source size. Otherwise
    // the caps name just the format and the scaler has no size to change to. This is why the
    // policy is applied again once the source's caps are known.
    if (!(policy.preserveSourceSize || policy.maxWidth < 1 || policy.maxHeight < 1 || width < 1 || height < 1)) {
        const QSize fitted = fitSizeWithin(width, height, policy.maxWidth, policy.maxHeight);
        capsText = QStringLiteral("video/x-raw,format=BGRA,width=%1,height=%2").arg(fitted.width()).arg(fitted.height());
    }
    // Frames already on their way in the old size are let through while the
    // branch negotiates the new one; refusing them stops the whole preview
    // with "not-negotiated".
    gst_util_set_object_arg(G_OBJECT(bgraFilter), "caps-change-mode", "delayed");
    {
        g_autoptr(GstCaps) caps = gst_caps_from_string(capsText.toLatin1().constData());
        if (caps)
            g_object_set(bgraFilter, "caps", caps, nullptr);
    }
    if (previewScale)
        g_object_set(previewScale, "add-borders", FALSE, nullptr);
}

void PreviewPipeline::updateSourceFormat(GstPad* pad)
{
    if (!pad)
        return;
    QString media;
    QString pixelFormat;
    int width = 0, height = 0;
    int fps = 0;
    {
        g_autoptr(GstCaps) caps = gst_pad_get_current_caps(pad);
        if (!caps || gst_caps_is_empty(caps) || gst_caps_get_size(caps) == 0)
            return;
        const GstStructure* s = gst_caps_get_structure(caps, 0);
        media = QString::fromUtf8(gst_structure_get_name(s));
        if (media == QLatin1String("image/jpeg") || media == QLatin1String("image/jpg")) {
            pixelFormat = QStringLiteral("MJPEG");
        } else if (const gchar* format = gst_structure_get_string(s, "format")) {
            pixelFormat = QString::fromUtf8(format).toUpper();
        }
        gst_structure_get_int(s, "width", &width);
        gst_structure_get_int(s, "height", &height);
        fps = fpsFromFraction(gst_structure_get_value(s, "framerate"));
    }
    // Leaves before the first insert, so that caps without a usable size keep the previous format
    // whole.
    if (width <= 0 || height <= 0)
        return;
    sourceFormat.insert(QStringLiteral("pixelFormat"), pixelFormat);
    sourceFormat.insert(QStringLiteral("media"), media);
    sourceFormat.insert(QStringLiteral("width"), width);
    sourceFormat.insert(QStringLiteral("height"), height);
    // A rate below 1, as for a source that states none, is recorded as 30, so that later steps
    // have a usable rate.
    sourceFormat.insert(QStringLiteral("fps"), fps < 1 ? 30 : fps);
    applyPolicy();
}

void PreviewPipeline::installRateGuard(const PreviewPlayerContextPtr& ctx)
{
    if (!previewRate)
        return;
    g_autoptr(GstPad) pad = gst_element_get_static_pad(previewRate, "sink");
    if (pad)
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &guardRateInput, PreviewContextRef::make(ctx),
                          &PreviewContextRef::destroy);
}

void PreviewPipeline::removeProbes()
{
    if (sourceCapsFilter)
        removeStaticPadProbe(sourceCapsFilter, "src", sourceProbeId);
    else
        removeStaticPadProbe(tee, "sink", sourceProbeId);
    removeStaticPadProbe(previewRate, "sink", rateProbeId);
}

void PreviewPipeline::detachAppSink()
{
    if (!appSink)
        return;
    // Setting empty callbacks also makes the appsink release the boxed context reference of the
    // earlier ones.
    GstAppSinkCallbacks none = {};
    gst_app_sink_set_callbacks(GST_APP_SINK(appSink), &none, nullptr, nullptr);
}

int PreviewPipeline::teeSourcePadCount() const
{
    if (!tee)
        return 0;
    return int(GST_ELEMENT(tee)->numsrcpads);
}

void PreviewPipeline::clear()
{
    // The elements are borrowed, so the pointers are dropped without an unref; the pipeline
    // reference is left as it is.
    tee = rawTee = padAddedTarget = nullptr;
    sourceCapsFilter = previewConvert = previewScale = previewRate = bgraFilter = appSink = nullptr;
    sourceFormat.clear();
    policy = PreviewPolicy();
}

} // namespace mavo::video

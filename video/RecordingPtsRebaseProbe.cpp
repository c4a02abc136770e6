#include "RecordingPtsRebaseProbe.h"

#include "PreviewRecording.h"
#include "RecordingPtsRebase.h"

#include <QDebug>
#include <QScopeGuard>

#include <atomic>

namespace mavo::video {

namespace {

struct RebaseProbeData
{
    PreviewPlayerContextPtr ctx;
    PtsRebaseState state;

    // GStreamer runs a probe's callbacks one after the other, and its destroy
    // notify after the last of them, in an order its pad's object lock makes:
    // a futex, which race detectors do not see. Each user of the data takes
    // it over with an acquire and hands it on with a release, which states
    // that order where they see it; nothing ever waits on it.
    std::atomic_bool handedOn{false};
    void takeOver() const { (void)handedOn.load(std::memory_order_acquire); }
    void handOn() { handedOn.store(true, std::memory_order_release); }

    static void destroy(gpointer p)
    {
        auto* data = static_cast<RebaseProbeData*>(p);
        data->takeOver();
        delete data;
    }
};

GstPadProbeReturn onPtsRebaseProbe(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    auto* probe = static_cast<RebaseProbeData*>(data);
    probe->takeOver();
    const auto handOn = qScopeGuard([probe] { probe->handOn(); });
    PreviewPlayerContext* ctx = probe->ctx.get();
    GstBuffer* buffer = gst_pad_probe_info_get_buffer(info);
    if (!buffer)
        return GST_PAD_PROBE_OK;
    const qint64 index = ctx->flow.muxInBuffers++;
    ctx->flow.muxInBytes += qint64(gst_buffer_get_size(buffer));
    buffer = gst_buffer_make_writable(buffer);
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    const RebaseResult r = rebaseRecordingBuffer(probe->state, GST_BUFFER_PTS(buffer), GST_BUFFER_DTS(buffer));
    if (r.repaired) {
        qInfo().noquote() << QStringLiteral("recording-pts-initial-jump-repaired camera=%1 encoder=%2 jumpNs=%3 frameStepNs=%4 "
                                            "baseAdjustmentNs=%5")
                                 .arg(ctx->cameraId, ctx->encoderName(), QString::number(r.initialJumpNs),
                                      QString::number(probe->state.frameDurationNs),
                                      QString::number(r.baseAdjustmentNs));
    }
    GST_BUFFER_PTS(buffer) = r.pts;
    GST_BUFFER_DTS(buffer) = r.dts;
    if (index == 0) {
        qInfo().noquote() << QStringLiteral("recording mux-first-buffer camera=%1 encoder=%2 bytes=%3 pts=%4 dts=%5 "
                                            "duration=%6 flags=%7")
                                 .arg(ctx->cameraId, ctx->encoderName(), QString::number(gst_buffer_get_size(buffer)),
                                      QString::number(r.pts), QString::number(r.dts),
                                      QString::number(GST_BUFFER_DURATION(buffer)),
                                      QString::number(GST_BUFFER_FLAGS(buffer)));
    }
    const quint64 session = ctx->recordingSession.load();
    bool expected = false;
    if (session != 0 && session == ctx->branch.readinessSession.load()
        && ctx->branch.readinessSignalled.compare_exchange_strong(expected, true)) {
        ctx->postToRecording([session](PreviewRecording& recording) { recording.onReady(session); });
    }
    return GST_PAD_PROBE_OK;
}

} // namespace

gulong addPtsRebaseProbe(GstPad* pad, const PreviewPlayerContextPtr& ctx, quint64 frameDurationNs)
{
    auto* data = new RebaseProbeData;
    data->ctx = ctx;
    data->state.frameDurationNs = frameDurationNs;
    data->handOn();
    return gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &onPtsRebaseProbe, data, &RebaseProbeData::destroy);
}

} // namespace mavo::video

// Frame delivery into the image provider, the first frame of a start and the
// RTSP stall and statistics lines.
#include "CameraPreviewPlayer.h"

#include "MappedVideoSample.h"
#include "PlatformName.h"
#include "PreviewFrames.h"
#include "PreviewPipeline.h"
#include "PreviewStreamingCallbacks.h"
#include "RtspPreviewStats.h"
#include "VideoImageProvider.h"

#include "FlagText.h"

#include <QDateTime>
#include <QTimer>


#include <chrono>
#include <memory>
#include <utility>

namespace mavo::video {

namespace {

using mavo::base::boolText;

// The latest frame, the one the window shows and one on its way there.
constexpr int kMaxHeldFrames = 3;

qint64 monotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

GstFlowReturn PreviewStreamingCallbacks::onNewSample(GstAppSink* sink, gpointer data)
{
    PreviewPlayerContext* ctx = data ? PreviewContextRef::from(data) : nullptr;
    if (!ctx || ctx->stopping.load() || !ctx->provider)
        return GST_FLOW_OK;
    std::unique_ptr<MappedVideoSample> mapped = MappedVideoSample::map(gst_app_sink_pull_sample(sink));
    if (!mapped || ctx->stopping.load())
        return GST_FLOW_OK;
    // The frame is shown from the converter's buffer itself where that
    // buffer may stay out of its pool; a copy would cost a core at 4K.
    const QImage image = mapped->mayBeHeld() && ctx->heldFrames->load() < kMaxHeldFrames
        ? MappedVideoSample::intoImage(std::move(mapped), ctx->heldFrames)
        : copyBgraFrame(mapped->pixels(), mapped->width(), mapped->height(), mapped->stride());
    mapped.reset();
    if (!image.isNull() && !ctx->stopping.load())
        ctx->provider->storeFrame(ctx->cameraId, image,
                                  ctx->opaqueFrames.load() ? VideoImageProvider::FrameAlpha::Opaque
                                                           : VideoImageProvider::FrameAlpha::AsFormat);

    bool expected = false;
    if (!ctx->stopping.load() && ctx->firstFrameSeen.compare_exchange_strong(expected, true))
        ctx->post([](CameraPreviewPlayer* player) { player->onFirstFrame(); });

    const int delivered = ++ctx->frames.deliveredFrames;
    const int input = ctx->frames.rateInputFrames.load();
    if (input > delivered)
        ctx->frames.skippedFrames.store(input - delivered);

    if (ctx->sourceKind.load() == PreviewSourceKind::Rtsp && !ctx->stopping.load())
        noteRtspFrameGap(ctx);

    if (!ctx->stopping.load() && ctx->noticePacer.admit(monotonicMs())) {
        const QString cameraId = ctx->cameraId;
        ctx->post([cameraId](CameraPreviewPlayer* player) { Q_EMIT player->frameReady(cameraId); });
    }
    return GST_FLOW_OK;
}

void PreviewStreamingCallbacks::noteRtspFrameGap(PreviewPlayerContext* ctx)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 previous = ctx->frames.lastDeliveredMs.exchange(now);
    if (previous <= 0 || now - previous < 200)
        return;
    const int stalls = ++ctx->frames.stallCount;
    qint64 lastReport = ctx->frames.lastStallReportMs.load();
    if ((lastReport == 0 || now - lastReport >= 500) && ctx->frames.lastStallReportMs.compare_exchange_strong(lastReport, now)) {
        const qint64 gap = now - previous;
        const bool recording = ctx->recordingActive.load() || ctx->recordingStopping.load();
        const quint64 session = ctx->recordingSession.load();
        // The profile's name is read where the line is written, on the
        // player's thread, which alone sets it.
        ctx->post([gap, stalls, recording, session](CameraPreviewPlayer* player) {
            player->logRtspStall(gap, stalls, recording, session);
        });
    }
}

GstPadProbeReturn PreviewStreamingCallbacks::onSourceFrameProbe(GstPad*, GstPadProbeInfo*, gpointer data)
{
    PreviewPlayerContext* ctx = PreviewContextRef::from(data);
    if (!ctx->stopping.load()) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const QString cameraId = ctx->cameraId;
        ctx->post([cameraId, now](CameraPreviewPlayer* player) { Q_EMIT player->sourceFrameReceived(cameraId, now); });
    }
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn PreviewStreamingCallbacks::onRateInputProbe(GstPad*, GstPadProbeInfo*, gpointer data)
{
    PreviewPlayerContext* ctx = PreviewContextRef::from(data);
    if (!ctx->stopping.load())
        ++ctx->frames.rateInputFrames;
    return GST_PAD_PROBE_OK;
}

void CameraPreviewPlayer::onFirstFrame()
{
    PreviewPlayerContext& ctx = *m_ctx;
    if (m_connectTimeoutTimer)
        m_connectTimeoutTimer->stop();
    if (m_preview->sourceCapsFilter) {
        g_autoptr(GstPad) pad = gst_element_get_static_pad(m_preview->sourceCapsFilter, "src");
        if (pad)
            m_preview->updateSourceFormat(pad);
    }
    if (ctx.sourceKind.load() == PreviewSourceKind::Rtsp) {
        if (m_preview->bgraFilter) {
            g_autoptr(GstPad) pad = gst_element_get_static_pad(m_preview->bgraFilter, "sink");
            if (pad)
                m_preview->updateSourceFormat(pad);
        }
        const QVariantMap& format = m_preview->sourceFormat;
        qInfo().noquote() << QStringLiteral("rtsp-first-frame cameraId=%1 profile=%2 sinceStartMs=%3 decoder=%4 "
                                            "size=%5x%6 fps=%7 os=%8")
                                 .arg(m_cameraId, m_rtsp->jitterProfile(), QString::number(m_rtsp->sinceStartMs()),
                                      m_rtsp->decoderName, format.value(QStringLiteral("width")).toString(),
                                      format.value(QStringLiteral("height")).toString(),
                                      format.value(QStringLiteral("fps")).toString(), osName());
        if (!m_statsTimer) {
            m_rtsp->takeBaselines(ctx);
            m_statsTimer = new QTimer(this);
            m_statsTimer->setInterval(10000);
            connect(m_statsTimer, &QTimer::timeout, this,
                    [this]() { m_rtsp->log(QStringLiteral("periodic"), *m_ctx, m_cameraId); });
            m_statsTimer->start();
        }
    }
    if (!ctx.stopping.load())
        installFrameProbes();
    m_preview->applyPolicy();
    Q_EMIT streaming(m_cameraId);
}

void CameraPreviewPlayer::installFrameProbes()
{
    PreviewPipeline& p = *m_preview;
    if (m_ctx->sourceKind.load() == PreviewSourceKind::Usb && !p.sourceProbeId) {
        GstElement* element = p.sourceCapsFilter ? p.sourceCapsFilter : p.tee;
        if (element) {
            g_autoptr(GstPad) pad = gst_element_get_static_pad(element, p.sourceCapsFilter ? "src" : "sink");
            if (pad)
                p.sourceProbeId = gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER,
                                                    &PreviewStreamingCallbacks::onSourceFrameProbe,
                                                    PreviewContextRef::make(m_ctx), &PreviewContextRef::destroy);
        }
    }
    if (!p.rateProbeId && p.previewRate) {
        g_autoptr(GstPad) pad = gst_element_get_static_pad(p.previewRate, "sink");
        if (pad)
            p.rateProbeId = gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER,
                                              &PreviewStreamingCallbacks::onRateInputProbe,
                                              PreviewContextRef::make(m_ctx), &PreviewContextRef::destroy);
    }
}

void CameraPreviewPlayer::logRtspStall(qint64 gapMs, int stallCount, bool recording, quint64 session)
{
    qWarning().noquote() << QStringLiteral("rtsp-preview-stall cameraId=%1 profile=%2 gapMs=%3 thresholdMs=200 "
                                           "stallCount=%4 recording=%5 session=%6")
                                .arg(m_cameraId, m_rtsp->jitterProfile(), QString::number(gapMs), QString::number(stallCount),
                                     boolText(recording), QString::number(session));
}

} // namespace mavo::video

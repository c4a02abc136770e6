// Frame delivery into the image provider, the first frame of a start and the
// RTSP stall and statistics lines.
#include "CameraPreviewPlayer.h"

#include "MappedVideoSample.h"
#include "VideoImageProvider.h"

#include "settings/BoolText.h"

#include <QDateTime>
#include <QTimer>

#include <gst/video/video.h>

#include <chrono>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

namespace mavo::video {

namespace {

using mavo::app::boolText;

// The latest frame, the one the window shows and one on its way there.
constexpr int kMaxHeldFrames = 3;

qint64 monotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

QImage CameraPreviewPlayer::copyBgraFrame(const uchar* data, int width, int height, int stride)
{
    if (!data || width < 1 || width > 8192 || height < 1 || height > 8192)
        return QImage();
    const qint64 rowBytes = qint64(width) * 4;
    if (rowBytes > std::numeric_limits<qint32>::max() || qAbs(qint64(stride)) < rowBytes)
        return QImage();
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return QImage();
    const int rows = qMin(height, image.height());
    const size_t bytes = size_t(qMin<qint64>(qMin<qint64>(rowBytes, image.bytesPerLine()), qAbs(qint64(stride))));
    for (int row = 0; row < rows; ++row)
        std::memcpy(image.scanLine(row), data + qint64(row) * stride, bytes);
    return image;
}

GstFlowReturn CameraPreviewPlayer::onNewSample(GstAppSink* sink, gpointer data)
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

void CameraPreviewPlayer::noteRtspFrameGap(PreviewPlayerContext* ctx)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 previous = ctx->frames.lastDeliveredMs.exchange(now);
    if (previous <= 0 || now - previous < 200)
        return;
    const int stalls = ++ctx->frames.stallCount;
    qint64 lastReport = ctx->frames.lastStallReportMs.load();
    if ((lastReport == 0 || now - lastReport >= 500) && ctx->frames.lastStallReportMs.compare_exchange_strong(lastReport, now)) {
        const QString profile = ctx->jitterProfile;
        const qint64 gap = now - previous;
        const bool recording = ctx->recordingActive.load() || ctx->recordingStopping.load();
        const quint64 session = ctx->recordingSession.load();
        ctx->post([profile, gap, stalls, recording, session](CameraPreviewPlayer* player) {
            player->logRtspStall(profile, gap, stalls, recording, session);
        });
    }
}

GstPadProbeReturn CameraPreviewPlayer::onSourceFrameProbe(GstPad*, GstPadProbeInfo*, gpointer data)
{
    PreviewPlayerContext* ctx = PreviewContextRef::from(data);
    if (!ctx->stopping.load()) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const QString cameraId = ctx->cameraId;
        ctx->post([cameraId, now](CameraPreviewPlayer* player) { Q_EMIT player->sourceFrameReceived(cameraId, now); });
    }
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn CameraPreviewPlayer::onRateInputProbe(GstPad*, GstPadProbeInfo*, gpointer data)
{
    PreviewPlayerContext* ctx = PreviewContextRef::from(data);
    if (!ctx->stopping.load())
        ++ctx->frames.rateInputFrames;
    return GST_PAD_PROBE_OK;
}

// A stream without a frame rate (an H.264 stream whose parameter sets carry
// no timing, for instance) gives buffers without a duration, and videorate
// aborts the whole process on such a buffer at a variable output rate.
GstPadProbeReturn CameraPreviewPlayer::ensureBufferDuration(GstPad*, GstPadProbeInfo* info, gpointer)
{
    GstBuffer* buffer = gst_pad_probe_info_get_buffer(info);
    if (buffer && (!GST_BUFFER_DURATION_IS_VALID(buffer) || GST_BUFFER_DURATION(buffer) == 0)) {
        buffer = gst_buffer_make_writable(buffer);
        GST_BUFFER_DURATION(buffer) = GST_SECOND / 30;
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
    }
    return GST_PAD_PROBE_OK;
}

int CameraPreviewPlayer::fpsFromFraction(const GValue* value)
{
    if (!value || !GST_VALUE_HOLDS_FRACTION(value))
        return 0;
    const int num = gst_value_get_fraction_numerator(value);
    const int den = gst_value_get_fraction_denominator(value);
    if (num <= 0 || den <= 0)
        return 0;
    const qint64 rounded = (2 * qint64(num) + den) / (2 * qint64(den));
    return int(qMax<qint64>(1, rounded));
}

void CameraPreviewPlayer::onFirstFrame()
{
    PreviewPlayerContext& ctx = *m_ctx;
    if (m_connectTimeoutTimer)
        m_connectTimeoutTimer->stop();
    if (m_preview.sourceCapsFilter) {
        g_autoptr(GstPad) pad = gst_element_get_static_pad(m_preview.sourceCapsFilter, "src");
        if (pad)
            m_preview.updateSourceFormat(pad);
    }
    if (ctx.sourceKind.load() == PreviewSourceKind::Rtsp) {
        if (m_preview.bgraFilter) {
            g_autoptr(GstPad) pad = gst_element_get_static_pad(m_preview.bgraFilter, "sink");
            if (pad)
                m_preview.updateSourceFormat(pad);
        }
        const QVariantMap& format = m_preview.sourceFormat;
        qInfo().noquote() << QStringLiteral("rtsp-first-frame cameraId=%1 profile=%2 sinceStartMs=%3 decoder=%4 "
                                            "size=%5x%6 fps=%7 os=%8")
                                 .arg(m_cameraId, ctx.jitterProfile, QString::number(m_rtsp.sinceStartMs()),
                                      m_rtsp.decoderName, format.value(QStringLiteral("width")).toString(),
                                      format.value(QStringLiteral("height")).toString(),
                                      format.value(QStringLiteral("fps")).toString(), osName());
        if (!m_statsTimer) {
            m_rtsp.takeBaselines(ctx);
            m_statsTimer = new QTimer(this);
            m_statsTimer->setInterval(10000);
            connect(m_statsTimer, &QTimer::timeout, this,
                    [this]() { m_rtsp.log(QStringLiteral("periodic"), *m_ctx, m_cameraId); });
            m_statsTimer->start();
        }
    }
    if (!ctx.stopping.load())
        installFrameProbes();
    m_preview.applyPolicy();
    Q_EMIT streaming(m_cameraId);
}

void CameraPreviewPlayer::installFrameProbes()
{
    PreviewPipeline& p = m_preview;
    if (m_ctx->sourceKind.load() == PreviewSourceKind::Usb && !p.sourceProbeId) {
        GstElement* element = p.sourceCapsFilter ? p.sourceCapsFilter : p.tee;
        if (element) {
            g_autoptr(GstPad) pad = gst_element_get_static_pad(element, p.sourceCapsFilter ? "src" : "sink");
            if (pad)
                p.sourceProbeId = gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &onSourceFrameProbe,
                                                    PreviewContextRef::make(m_ctx), &PreviewContextRef::destroy);
        }
    }
    if (!p.rateProbeId && p.previewRate) {
        g_autoptr(GstPad) pad = gst_element_get_static_pad(p.previewRate, "sink");
        if (pad)
            p.rateProbeId = gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &onRateInputProbe,
                                              PreviewContextRef::make(m_ctx), &PreviewContextRef::destroy);
    }
}

void CameraPreviewPlayer::logRtspStall(const QString& profile, qint64 gapMs, int stallCount, bool recording,
                                       quint64 session)
{
    qWarning().noquote() << QStringLiteral("rtsp-preview-stall cameraId=%1 profile=%2 gapMs=%3 thresholdMs=200 "
                                           "stallCount=%4 recording=%5 session=%6")
                                .arg(m_cameraId, profile, QString::number(gapMs), QString::number(stallCount),
                                     boolText(recording), QString::number(session));
}

} // namespace mavo::video

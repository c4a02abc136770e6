// Frame delivery into the image provider, the first frame of a start and the
// RTSP stall and statistics lines.
#include "CameraPreviewPlayer.h"

#include "MappedVideoSample.h"
#include "VideoImageProvider.h"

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

// The latest frame, the one the window shows and one on its way there.
constexpr int kMaxHeldFrames = 3;

qint64 monotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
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
        ctx->provider->storeFrame(ctx->cameraId, image);

    bool expected = false;
    if (!ctx->stopping.load() && ctx->firstFrameSeen.compare_exchange_strong(expected, true))
        ctx->post([](CameraPreviewPlayer* player) { player->onFirstFrame(); });

    const int delivered = ++ctx->deliveredFrames;
    const int input = ctx->rateInputFrames.load();
    if (input > delivered)
        ctx->skippedFrames.store(input - delivered);

    if (ctx->sourceKind.load() == 2 && !ctx->stopping.load()) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const qint64 previous = ctx->lastDeliveredMs.exchange(now);
        if (previous > 0 && now - previous >= 200) {
            const int stalls = ++ctx->stallCount;
            qint64 lastReport = ctx->lastStallReportMs.load();
            if ((lastReport == 0 || now - lastReport >= 500)
                && ctx->lastStallReportMs.compare_exchange_strong(lastReport, now)) {
                const QString profile = ctx->jitterProfile;
                const qint64 gap = now - previous;
                const bool recording = ctx->recordingActive.load() || ctx->recordingStopping.load();
                const quint64 session = ctx->recordingSession.load();
                ctx->post([profile, gap, stalls, recording, session](CameraPreviewPlayer* player) {
                    player->logRtspStall(profile, gap, stalls, recording, session);
                });
            }
        }
    }

    if (!ctx->stopping.load() && ctx->noticePacer.admit(monotonicMs())) {
        const QString cameraId = ctx->cameraId;
        ctx->post([cameraId](CameraPreviewPlayer* player) { Q_EMIT player->frameReady(cameraId); });
    }
    return GST_FLOW_OK;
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
        ++ctx->rateInputFrames;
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

void CameraPreviewPlayer::installDurationGuard()
{
    if (!m_previewRate)
        return;
    g_autoptr(GstPad) pad = gst_element_get_static_pad(m_previewRate, "sink");
    if (pad)
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &ensureBufferDuration, nullptr, nullptr);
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

void CameraPreviewPlayer::updateSourceFormat(GstPad* pad)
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
    if (width <= 0 || height <= 0)
        return;
    m_sourceFormat.insert(QStringLiteral("pixelFormat"), pixelFormat);
    m_sourceFormat.insert(QStringLiteral("media"), media);
    m_sourceFormat.insert(QStringLiteral("width"), width);
    m_sourceFormat.insert(QStringLiteral("height"), height);
    m_sourceFormat.insert(QStringLiteral("fps"), fps < 1 ? 30 : fps);
    applyPreviewPolicy();
}

void CameraPreviewPlayer::onFirstFrame()
{
    PreviewPlayerContext& ctx = *m_ctx;
    if (m_connectTimeoutTimer)
        m_connectTimeoutTimer->stop();
    if (m_sourceCapsFilter) {
        g_autoptr(GstPad) pad = gst_element_get_static_pad(m_sourceCapsFilter, "src");
        if (pad)
            updateSourceFormat(pad);
    }
    if (ctx.sourceKind.load() == 2) {
        if (m_bgraFilter) {
            g_autoptr(GstPad) pad = gst_element_get_static_pad(m_bgraFilter, "sink");
            if (pad)
                updateSourceFormat(pad);
        }
        qInfo().noquote() << QStringLiteral("rtsp-first-frame cameraId=%1 profile=%2 sinceStartMs=%3 decoder=%4 "
                                            "size=%5x%6 fps=%7 os=%8")
                                 .arg(m_cameraId, ctx.jitterProfile,
                                      QString::number(m_startTimer.isValid() ? m_startTimer.elapsed() : -1),
                                      m_previewDecoderName, m_sourceFormat.value(QStringLiteral("width")).toString(),
                                      m_sourceFormat.value(QStringLiteral("height")).toString(),
                                      m_sourceFormat.value(QStringLiteral("fps")).toString(), osName());
        if (!m_statsTimer) {
            m_baselineDelivered = ctx.deliveredFrames.load();
            m_baselineWarnings = ctx.streamWarningCount.load();
            m_baselineOverruns = ctx.recordingQueueOverruns.load();
            m_baselineStalls = ctx.stallCount.load();
            m_statsTimer = new QTimer(this);
            m_statsTimer->setInterval(10000);
            connect(m_statsTimer, &QTimer::timeout, this, [this]() { logRtspStats(QStringLiteral("periodic")); });
            m_statsTimer->start();
        }
    }
    if (!ctx.stopping.load()) {
        if (ctx.sourceKind.load() == 1 && !m_sourceProbeId) {
            GstElement* element = m_sourceCapsFilter ? m_sourceCapsFilter : m_tee;
            if (element) {
                g_autoptr(GstPad) pad = gst_element_get_static_pad(element, m_sourceCapsFilter ? "src" : "sink");
                if (pad)
                    m_sourceProbeId = gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &onSourceFrameProbe,
                                                        PreviewContextRef::make(m_ctx), &PreviewContextRef::destroy);
            }
        }
        if (!m_rateProbeId && m_previewRate) {
            g_autoptr(GstPad) pad = gst_element_get_static_pad(m_previewRate, "sink");
            if (pad)
                m_rateProbeId = gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &onRateInputProbe,
                                                  PreviewContextRef::make(m_ctx), &PreviewContextRef::destroy);
        }
    }
    applyPreviewPolicy();
    Q_EMIT streaming(m_cameraId);
}

void CameraPreviewPlayer::logRtspStall(const QString& profile, qint64 gapMs, int stallCount, bool recording,
                                       quint64 session)
{
    qWarning().noquote() << QStringLiteral("rtsp-preview-stall cameraId=%1 profile=%2 gapMs=%3 thresholdMs=200 "
                                           "stallCount=%4 recording=%5 session=%6")
                                .arg(m_cameraId, profile, QString::number(gapMs), QString::number(stallCount),
                                     boolText(recording), QString::number(session));
}

void CameraPreviewPlayer::logRtspStats(const QString& reason)
{
    PreviewPlayerContext& ctx = *m_ctx;
    if (ctx.sourceKind.load() != 2)
        return;
    const bool periodic = reason == QLatin1String("periodic");
    double window = 10.0;
    if (!periodic)
        window = qMax(0.001, m_startTimer.isValid() ? m_startTimer.elapsed() / 1000.0 : 1.0);
    const int delivered = ctx.deliveredFrames.load();
    const int warnings = ctx.streamWarningCount.load();
    const int overruns = ctx.recordingQueueOverruns.load();
    const int stalls = ctx.stallCount.load();
    const int frames = periodic ? qMax(0, delivered - m_baselineDelivered) : delivered;
    const bool recording = ctx.recordingActive.load() || ctx.recordingStopping.load();
    qInfo().noquote() << (QStringLiteral("rtsp-stats cameraId=") + m_cameraId + QStringLiteral(" profile=")
                          + ctx.jitterProfile + QStringLiteral(" reason=") + reason + QStringLiteral(" deliveredFps=")
                          + QString::number(frames / window, 'f', 2) + QStringLiteral(" deliveredTotal=")
                          + QString::number(delivered) + QStringLiteral(" skipped=")
                          + QString::number(ctx.skippedFrames.load()) + QStringLiteral(" warnings=")
                          + QString::number(warnings) + QStringLiteral(" warningDelta=")
                          + QString::number(qMax(0, warnings - m_baselineWarnings)) + QStringLiteral(" overruns=")
                          + QString::number(overruns) + QStringLiteral(" overrunDelta=")
                          + QString::number(qMax(0, overruns - m_baselineOverruns)) + QStringLiteral(" stalls=")
                          + QString::number(stalls) + QStringLiteral(" stallDelta=")
                          + QString::number(qMax(0, stalls - m_baselineStalls)) + QStringLiteral(" recording=")
                          + boolText(recording) + QStringLiteral(" session=")
                          + QString::number(ctx.recordingSession.load()) + QStringLiteral(" decoder=")
                          + m_previewDecoderName + QStringLiteral(" os=") + osName());
    m_baselineDelivered = delivered;
    m_baselineWarnings = warnings;
    m_baselineOverruns = overruns;
    m_baselineStalls = stalls;
}

} // namespace mavo::video

// RTSP preview pipeline of a wireless camera.
#include "CameraPreviewPlayer.h"

#include "GstElementHelpers.h"
#include "PreviewPipeline.h"
#include "PreviewStreamingCallbacks.h"
#include "PipelineElementChoice.h"
#include "PlatformName.h"
#include "PreviewTuning.h"
#include "RtspPreviewStats.h"

#include <QSysInfo>
#include <QTimer>
#include <QUrl>

#include <vector>

namespace mavo::video {

namespace {

// g_object_set only warns about a property the element lacks, so optional ones are looked up
// first.
bool hasProperty(GstElement* element, const char* name)
{
    return g_object_class_find_property(G_OBJECT_GET_CLASS(element), name) != nullptr;
}

} // namespace

// Builds and starts rtspsrc -> depay -> parse -> tee -> queue -> decoder -> raw_tee -> preview
// tail. The first tee carries encoded H.264, the second decoded frames. On false, m_lastError
// holds the reason and nothing is left running.
bool CameraPreviewPlayer::startRtsp(const QString& rtspUrl, int timeoutMs)
{
    stop();
    PreviewPlayerContext& ctx = *m_ctx;
    prepareStart(PreviewSourceKind::Rtsp, QStringLiteral("wireless"));
    m_rtsp->reset();
    ctx.frames.lastDeliveredMs.store(0);
    ctx.frames.lastStallReportMs.store(0);
    ctx.frames.stallCount.store(0);

    const QString decoderName = selectH264Decoder();
    if (decoderName.isEmpty()) {
        m_lastError = QStringLiteral("No H.264 decoder available");
        return false;
    }
    m_rtsp->decoderName = decoderName;

    GstObjectRef<GstElement> pipeline = makePipeline("rtsp-preview-pipeline");
    // Must stay alive through createElements, which is given a bare pointer into this buffer.
    const QByteArray decoderFactory = decoderName.toLatin1();
    GstElement* element[7] = {};
    std::vector<GstElement*> created;
    PreviewPipeline::Tail tail;
    // Stops at the first step that fails. By then created lists the elements made so far, which
    // failStart disposes of because no bin owns them yet.
    const bool complete = pipeline
        && createElements({{"rtspsrc", "rtspsrc"},
                           {"rtph264depay", "depay"},
                           {"h264parse", "parse"},
                           {"tee", "tee"},
                           {"queue", "q_preview"},
                           {decoderFactory.constData(), "decoder"},
                           {"tee", "raw_tee"}},
                          element, created, &m_lastError)
        && PreviewPipeline::createTail(tail, created, &m_lastError);
    if (!complete) {
        if (m_lastError.isEmpty())
            m_lastError = QStringLiteral("Failed to create RTSP elements (decoder=%1)").arg(decoderName);
        return failStart(std::move(pipeline), created);
    }
    GstElement *parse = element[2], *tee = element[3], *rawTee = element[6];

    m_rtsp->jitterLatencyMs = rtspJitterLatencyMs();
    m_rtsp->dropOnLatency = rtspDropOnLatency();
    ctx.frames.streamWarningCount.store(0);
    configureRtspSource(element[0], rtspUrl, timeoutMs);
    configureRtspQueue(element[4]);
    // Lets both tees go on when none of their outputs is linked, so that attaching or detaching a
    // branch does not end the stream.
    g_object_set(tee, "allow-not-linked", TRUE, nullptr);
    g_object_set(rawTee, "allow-not-linked", TRUE, nullptr);
    // With -1 the parser repeats the SPS and PPS before every IDR frame, so a branch that joins
    // the tee in mid-stream can start at the next key frame.
    g_object_set(parse, "config-interval", -1, nullptr);
    m_preview->adoptTail(tail, m_ctx, &PreviewStreamingCallbacks::onNewSample);
    m_preview->tee = tee;
    m_preview->rawTee = rawTee;

    // Adding hands ownership to the bin. From here on a failure is cleaned up by stop() through
    // m_preview->pipeline, not by failStart, which would drop the elements a second time.
    for (GstElement* e : created)
        gst_bin_add(GST_BIN(pipeline.get()), e);
    m_preview->pipeline = std::move(pipeline);
    if (!linkRtspPipeline(element)) {
        stop();
        return false;
    }
    m_preview->installRateGuard(m_ctx);
    m_preview->applyPolicy();

    // Armed before playback starts, so that the time limit covers the whole connection. It is not
    // needed once a frame has arrived, which onConnectTimeout checks.
    m_connectTimeoutTimer = new QTimer(this);
    m_connectTimeoutTimer->setSingleShot(true);
    // The camera may use up the whole time to connect; a coarse timer may fire early.
    m_connectTimeoutTimer->setTimerType(Qt::PreciseTimer);
    m_connectTimeoutTimer->setInterval(timeoutMs);
    connect(m_connectTimeoutTimer, &QTimer::timeout, this, &CameraPreviewPlayer::onConnectTimeout);
    m_connectTimeoutTimer->start();
    return finishAndPlay();
}

// Sets up rtspsrc from the jitter values startRtsp has stored in m_rtsp, so those must be set
// before this call. Also logs the profile in use.
void CameraPreviewPlayer::configureRtspSource(GstElement* src, const QString& rtspUrl, int timeoutMs)
{
    const int latencyMs = m_rtsp->jitterLatencyMs;
    const bool dropOnLatency = m_rtsp->dropOnLatency;
    const QString& decoderName = m_rtsp->decoderName;
    // rtspsrc takes microseconds: 5000 ms becomes 5000000. The widening comes before the
    // multiplication, so large values do not overflow 32 bits, and a negative timeout becomes 0.
    const guint64 timeoutUs = guint64(qMax(0, timeoutMs)) * 1000;
    // The call is variadic and converts nothing, so each value is cast to the exact type of its
    // property. Value 4 for protocols selects TCP.
    g_object_set(src, "location", rtspUrl.toUtf8().constData(), "latency", guint(latencyMs), "protocols", guint(4),
                 "timeout", timeoutUs, "tcp-timeout", timeoutUs, "drop-on-latency", gboolean(dropOnLatency), nullptr);
    // These two flags record what was really set, so the log shows "n/a" for a property this
    // rtspsrc does not have.
    bool isLiveSet = false;
    bool bufferModeSet = false;
    if (hasProperty(src, "is-live")) {
        g_object_set(src, "is-live", TRUE, nullptr);
        isLiveSet = true;
    }
    if (hasProperty(src, "buffer-mode")) {
        g_object_set(src, "buffer-mode", 1, nullptr);
        bufferModeSet = true;
    }

    const QString profile = m_rtsp->jitterProfile();
    // Only the host part goes into the log lines, not the user name, password or path of the URL;
    // a URL without a host is logged as "n/a".
    const QString host = QUrl(rtspUrl.trimmed()).host(QUrl::FullyDecoded);
    // Tells only that the variable holds more than blanks, not that the decoder chosen is the one
    // it names.
    const bool decoderOverride = !QString::fromLatin1(qgetenv("MAVO_H264_DECODER")).trimmed().isEmpty();
    m_rtsp->startTimer.start();
    const QString yes = QStringLiteral("true"), no = QStringLiteral("false");

    qInfo().noquote() << (QStringLiteral("startRtsp rtspsrc camera=") + m_cameraId + QStringLiteral(" os=") + osName()
                          + QStringLiteral(" osVersion=") + QSysInfo::productVersion() + QStringLiteral(" decoder=")
                          + decoderName + QStringLiteral(" decoderOverride=") + (decoderOverride ? yes : no)
                          + QStringLiteral(" host=") + (host.isEmpty() ? QStringLiteral("n/a") : host)
                          + QStringLiteral(" profile=\"") + profile + QStringLiteral("\" latency_ms=")
                          + QString::number(latencyMs) + QStringLiteral(" drop-on-latency=")
                          + (dropOnLatency ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))
                          + QStringLiteral(" is-live=") + (isLiveSet ? QStringLiteral("TRUE") : QStringLiteral("n/a"))
                          + QStringLiteral(" buffer-mode=") + (bufferModeSet ? QStringLiteral("slave") : QStringLiteral("n/a"))
                          + QStringLiteral(" protocols=TCP")
                          + QStringLiteral(" (override: MAVO_RTSP_JITTER_LATENCY_MS / MAVO_RTSP_DROP_ON_LATENCY")
                          + QStringLiteral(" / MAVO_H264_DECODER)"));
    qInfo().noquote() << QStringLiteral("rtsp-profile-active cameraId=%1 profile=%2 latency_ms=%3 dropOnLatency=%4 "
                                        "bufferMode=%5 isLive=%6 protocols=TCP os=%7 decoder=%8 decoderOverride=%9")
                             .arg(m_cameraId, profile, QString::number(latencyMs), dropOnLatency ? yes : no,
                                  bufferModeSet ? QStringLiteral("slave") : QStringLiteral("n/a"),
                                  isLiveSet ? yes : QStringLiteral("n/a"), osName(), decoderName,
                                  decoderOverride ? yes : no);
}

// Setting the byte and time limits to 0 turns them off, leaving the buffer count as the only
// limit. The queue sits before the decoder, so when it leaks it drops encoded frames that later
// ones may refer to.
void CameraPreviewPlayer::configureRtspQueue(GstElement* queue)
{
    const int maxBuffers = previewQueueMaxBuffers();
    const int leaky = previewQueueLeakyMode();
    // max-size-time is a 64-bit property; a plain int 0 would be passed with the wrong width.
    g_object_set(queue, "max-size-buffers", maxBuffers, "max-size-bytes", 0, "max-size-time", guint64(0), "leaky",
                 leaky, nullptr);
    qInfo().noquote() << QStringLiteral("rtsp-preview-queue cameraId=%1 profile=%2 queueProfile=%3 maxBuffers=%4 "
                                        "leaky=%5 decoder=%6 (override: MAVO_RTSP_PREVIEW_QUEUE_BUFFERS / "
                                        "MAVO_RTSP_PREVIEW_QUEUE_LEAKY)")
                             .arg(m_cameraId, m_rtsp->jitterProfile(), rtspQueueProfileName(maxBuffers, leaky),
                                  QString::number(maxBuffers), leakyModeName(leaky), m_rtsp->decoderName);
}

// Links all that can be linked before playback. The elements must already be in the pipeline,
// since linking needs a common parent. On false the caller has to call stop().
bool CameraPreviewPlayer::linkRtspPipeline(GstElement* const* element)
{
    GstElement *src = element[0], *depay = element[1], *parse = element[2], *tee = element[3], *queue = element[4],
               *decoder = element[5], *rawTee = element[6];
    if (!gst_element_link_many(depay, parse, tee, nullptr)) {
        m_lastError = QStringLiteral("Failed to link depay -> parse -> tee");
        return false;
    }
    if (!gst_element_link_many(tee, queue, decoder, rawTee, nullptr) || !m_preview->linkTail(rawTee)) {
        m_lastError = QStringLiteral("Failed to link tee -> preview decode chain");
        return false;
    }
    // rtspsrc gets its pads only once the stream is negotiated, so its link to the depayloader is
    // made when a pad appears.
    m_preview->padAddedTarget = depay;
    PreviewPipeline::linkAddedPads(src, depay);
    return true;
}

// The test is the first frame, not the connection: a camera that connects but delivers no picture
// in time is reported as timed out as well.
void CameraPreviewPlayer::onConnectTimeout()
{
    if (!m_ctx->firstFrameSeen.load())
        reportPipelineError(tr("연결 시간 초과"));
}

} // namespace mavo::video

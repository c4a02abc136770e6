// RTSP preview pipeline of a wireless camera.
#include "CameraPreviewPlayer.h"

#include <QSysInfo>
#include <QTimer>
#include <QUrl>

#include <vector>

namespace mavo::video {

namespace {

bool factoryExists(const QString& name)
{
    if (name.isEmpty())
        return false;
    g_autoptr(GstElementFactory) factory = gst_element_factory_find(name.toLatin1().constData());
    return factory != nullptr;
}

bool hasProperty(GstElement* element, const char* name)
{
    return g_object_class_find_property(G_OBJECT_GET_CLASS(element), name) != nullptr;
}

} // namespace

QString CameraPreviewPlayer::osName()
{
    return QStringLiteral("linux");
}

QString CameraPreviewPlayer::selectH264Decoder()
{
    const QString override = QString::fromLatin1(qgetenv("MAVO_H264_DECODER")).trimmed();
    if (!override.isEmpty()) {
        if (factoryExists(override))
            return override;
        qWarning().noquote() << QStringLiteral("h264-decoder-override-unavailable name=%1 fallingBack=auto").arg(override);
    }
    for (const char* name : {"d3d11h264dec", "qsvh264dec", "avdec_h264"}) {
        if (factoryExists(QString::fromLatin1(name)))
            return QString::fromLatin1(name);
    }
    return QString();
}

int CameraPreviewPlayer::rtspJitterLatencyMs()
{
    return boundedIntFromEnvironment("MAVO_RTSP_JITTER_LATENCY_MS", 200, 0, 2000);
}

bool CameraPreviewPlayer::rtspDropOnLatency()
{
    const QByteArray raw = qgetenv("MAVO_RTSP_DROP_ON_LATENCY");
    if (raw.isEmpty())
        return true;
    const QString text = QString::fromLatin1(raw).trimmed().toLower();
    return !(text == QLatin1String("0") || text == QLatin1String("false") || text == QLatin1String("off")
             || text == QLatin1String("no"));
}

QString CameraPreviewPlayer::rtspJitterProfileName(int latencyMs, bool dropOnLatency)
{
    if (latencyMs == 0)
        return dropOnLatency ? QStringLiteral("baseline") : QStringLiteral("custom");
    if (latencyMs == 200)
        return dropOnLatency ? QStringLiteral("B1") : QStringLiteral("B2");
    if (latencyMs == 100 && dropOnLatency)
        return QStringLiteral("B3");
    return QStringLiteral("custom");
}

QString CameraPreviewPlayer::rtspQueueProfileName(int maxBuffers, int leakyMode)
{
    if (maxBuffers == 1) {
        if (leakyMode == 2)
            return QStringLiteral("Q1");
        if (leakyMode == 0)
            return QStringLiteral("Qblock");
        return QStringLiteral("Qcustom");
    }
    if (maxBuffers > 7 && leakyMode == 2)
        return QStringLiteral("Qdeep");
    return QStringLiteral("Qcustom");
}

QString CameraPreviewPlayer::leakyModeName(int leakyMode)
{
    switch (leakyMode) {
    case 0: return QStringLiteral("none");
    case 1: return QStringLiteral("upstream");
    case 2: return QStringLiteral("downstream");
    default: return QStringLiteral("unknown");
    }
}

bool CameraPreviewPlayer::startRtsp(const QString& rtspUrl, int timeoutMs)
{
    stop();
    PreviewPlayerContext& ctx = *m_ctx;
    ctx.stopping.store(false);
    ctx.previewErrorReported.store(false);
    ctx.firstFrameSeen.store(false);
    ctx.sourceKind.store(2);
    m_cameraType = QStringLiteral("wireless");
    m_lastError.clear();

    m_previewDecoderName.clear();
    ctx.lastDeliveredMs.store(0);
    ctx.lastStallReportMs.store(0);
    ctx.stallCount.store(0);
    m_baselineDelivered = m_baselineWarnings = m_baselineOverruns = m_baselineStalls = 0;

    const QString decoderName = selectH264Decoder();
    if (decoderName.isEmpty()) {
        m_lastError = QStringLiteral("No H.264 decoder available");
        return false;
    }
    m_previewDecoderName = decoderName;

    GstElement* pipeline = gst_pipeline_new("rtsp-preview-pipeline");
    if (pipeline)
        gst_object_ref_sink(pipeline);
    const QByteArray decoderFactory = decoderName.toLatin1();
    const char* const names[][2] = {{"rtspsrc", "rtspsrc"},       {"rtph264depay", "depay"},
                                    {"h264parse", "parse"},       {"tee", "tee"},
                                    {"queue", "q_preview"},       {decoderFactory.constData(), "decoder"},
                                    {"tee", "raw_tee"},           {"videoconvert", "convert"},
                                    {"videoscale", "preview_scale"}, {"videorate", "preview_rate"},
                                    {"capsfilter", "bgra"},       {"appsink", "previewsink"}};
    constexpr int count = 12;
    GstElement* element[count] = {};
    std::vector<GstElement*> created;
    bool complete = pipeline != nullptr;
    for (int i = 0; complete && i < count; ++i) {
        element[i] = createElement(names[i][0], names[i][1], &m_lastError);
        if (element[i])
            created.push_back(element[i]);
        else
            complete = false;
    }
    if (!complete) {
        if (m_lastError.isEmpty())
            m_lastError = QStringLiteral("Failed to create RTSP elements (decoder=%1)").arg(decoderName);
        for (GstElement* e : created) {
            // Never added to a bin: the floating reference is sunk so that it can be dropped.
            g_autoptr(GstElement) unused = static_cast<GstElement*>(gst_object_ref_sink(e));
        }
        m_pipeline = pipeline;
        stop();
        return false;
    }
    GstElement *src = element[0], *depay = element[1], *parse = element[2], *tee = element[3], *queue = element[4],
               *decoder = element[5], *rawTee = element[6], *convert = element[7], *scale = element[8],
               *rate = element[9], *bgra = element[10], *sink = element[11];

    m_jitterLatencyMs = rtspJitterLatencyMs();
    m_dropOnLatency = rtspDropOnLatency();
    ctx.streamWarningCount.store(0);

    const guint64 timeoutUs = guint64(qMax(0, timeoutMs)) * 1000;
    g_object_set(src, "location", rtspUrl.toUtf8().constData(), "latency", guint(m_jitterLatencyMs), "protocols",
                 guint(4), "timeout", timeoutUs, "tcp-timeout", timeoutUs, "drop-on-latency",
                 gboolean(m_dropOnLatency), nullptr);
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

    const QString profile = rtspJitterProfileName(m_jitterLatencyMs, m_dropOnLatency);
    ctx.jitterProfile = profile;
    const QString host = QUrl(rtspUrl.trimmed()).host(QUrl::FullyDecoded);
    const bool decoderOverride = !QString::fromLatin1(qgetenv("MAVO_H264_DECODER")).trimmed().isEmpty();
    m_startTimer.start();
    const QString yes = QStringLiteral("true"), no = QStringLiteral("false");

    qInfo().noquote() << (QStringLiteral("startRtsp rtspsrc camera=") + m_cameraId + QStringLiteral(" os=") + osName()
                          + QStringLiteral(" osVersion=") + QSysInfo::productVersion() + QStringLiteral(" decoder=")
                          + decoderName + QStringLiteral(" decoderOverride=") + (decoderOverride ? yes : no)
                          + QStringLiteral(" host=") + (host.isEmpty() ? QStringLiteral("n/a") : host)
                          + QStringLiteral(" profile=\"") + profile + QStringLiteral("\" latency_ms=")
                          + QString::number(m_jitterLatencyMs) + QStringLiteral(" drop-on-latency=")
                          + (m_dropOnLatency ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))
                          + QStringLiteral(" is-live=") + (isLiveSet ? QStringLiteral("TRUE") : QStringLiteral("n/a"))
                          + QStringLiteral(" buffer-mode=") + (bufferModeSet ? QStringLiteral("slave") : QStringLiteral("n/a"))
                          + QStringLiteral(" protocols=TCP")
                          + QStringLiteral(" (override: MAVO_RTSP_JITTER_LATENCY_MS / MAVO_RTSP_DROP_ON_LATENCY")
                          + QStringLiteral(" / MAVO_H264_DECODER)"));
    qInfo().noquote() << QStringLiteral("rtsp-profile-active cameraId=%1 profile=%2 latency_ms=%3 dropOnLatency=%4 "
                                        "bufferMode=%5 isLive=%6 protocols=TCP os=%7 decoder=%8 decoderOverride=%9")
                             .arg(m_cameraId, profile, QString::number(m_jitterLatencyMs), m_dropOnLatency ? yes : no,
                                  bufferModeSet ? QStringLiteral("slave") : QStringLiteral("n/a"),
                                  isLiveSet ? yes : QStringLiteral("n/a"), osName(), decoderName,
                                  decoderOverride ? yes : no);

    const int maxBuffers = previewQueueMaxBuffers();
    const int leaky = previewQueueLeakyMode();
    g_object_set(queue, "max-size-buffers", maxBuffers, "max-size-bytes", 0, "max-size-time", guint64(0), "leaky",
                 leaky, nullptr);
    qInfo().noquote() << QStringLiteral("rtsp-preview-queue cameraId=%1 profile=%2 queueProfile=%3 maxBuffers=%4 "
                                        "leaky=%5 decoder=%6 (override: MAVO_RTSP_PREVIEW_QUEUE_BUFFERS / "
                                        "MAVO_RTSP_PREVIEW_QUEUE_LEAKY)")
                             .arg(m_cameraId, profile, rtspQueueProfileName(maxBuffers, leaky),
                                  QString::number(maxBuffers), leakyModeName(leaky), decoderName);

    spreadConversion(convert, scale);
    g_object_set(tee, "allow-not-linked", TRUE, nullptr);
    g_object_set(rawTee, "allow-not-linked", TRUE, nullptr);
    g_object_set(parse, "config-interval", -1, nullptr);
    {
        g_autoptr(GstCaps) caps = gst_caps_from_string("video/x-raw,format=BGRA");
        if (caps)
            g_object_set(bgra, "caps", caps, nullptr);
    }
    configureAppSink(sink);
    m_tee = tee;
    m_rawTee = rawTee;
    m_previewScale = scale;
    m_previewRate = rate;
    m_bgraFilter = bgra;
    g_object_set(rate, "drop-only", TRUE, "max-rate", 60, nullptr);
    g_object_set(scale, "add-borders", FALSE, nullptr);

    for (GstElement* e : created)
        gst_bin_add(GST_BIN(pipeline), e);
    m_pipeline = pipeline;

    if (!gst_element_link_many(depay, parse, tee, nullptr)) {
        m_lastError = QStringLiteral("Failed to link depay -> parse -> tee");
        stop();
        return false;
    }
    if (!gst_element_link_many(tee, queue, decoder, rawTee, convert, scale, rate, bgra, sink, nullptr)) {
        m_lastError = QStringLiteral("Failed to link tee -> preview decode chain");
        stop();
        return false;
    }
    m_padAddedTarget = depay;
    g_signal_connect_data(src, "pad-added", G_CALLBACK(&CameraPreviewPlayer::onDecodePadAdded),
                          gst_object_ref(depay), [](gpointer data, GClosure*) { gst_object_unref(data); },
                          GConnectFlags(0));

    installDurationGuard();
    applyPreviewPolicy();

    m_connectTimeoutTimer = new QTimer(this);
    m_connectTimeoutTimer->setSingleShot(true);
    m_connectTimeoutTimer->setInterval(timeoutMs);
    connect(m_connectTimeoutTimer, &QTimer::timeout, this, &CameraPreviewPlayer::onConnectTimeout);
    m_connectTimeoutTimer->start();
    return finishAndPlay();
}

void CameraPreviewPlayer::onConnectTimeout()
{
    if (!m_ctx->firstFrameSeen.load())
        reportPipelineError(tr("연결 시간 초과"));
}

} // namespace mavo::video

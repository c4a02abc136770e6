// USB preview pipeline and the pieces both pipelines share.
#include "CameraPreviewPlayer.h"

#include "settings/RecordingPresets.h"

#include <QThread>
#include <QtGlobal>

#include <cstring>

#include <vector>

namespace mavo::video {

namespace {

void releaseFloating(std::vector<GstElement*>& elements)
{
    for (GstElement* element : elements) {
        // Never added to a bin: the floating reference is sunk so that it can be dropped.
        if (element)
            g_autoptr(GstElement) unused = static_cast<GstElement*>(gst_object_ref_sink(element));
    }
    elements.clear();
}

QString structureString(const GstStructure* s, const char* field)
{
    if (!s)
        return QString();
    const gchar* value = gst_structure_get_string(s, field);
    return value ? QString::fromUtf8(value) : QString();
}

} // namespace

GstElement* CameraPreviewPlayer::createElement(const char* factory, const char* name, QString* error)
{
    GstElement* element = gst_element_factory_make(factory, name);
    if (!element && error)
        *error = QStringLiteral("Failed to create element '%1'").arg(QString::fromLatin1(factory));
    return element;
}

QString CameraPreviewPlayer::v4l2DevicePath(const GstStructure* properties)
{
    const QString apiPath = structureString(properties, "api.v4l2.path");
    if (apiPath.startsWith(QLatin1String("/dev/")))
        return apiPath;
    for (const char* field : {"device.path", "object.path"}) {
        const QString value = structureString(properties, field);
        if (value.startsWith(QLatin1String("v4l2:")))
            return value.mid(5);
        if (value.startsWith(QLatin1String("/dev/")))
            return value;
    }
    return QString();
}

GstElement* CameraPreviewPlayer::createDeviceSource(GstDevice* device, QString* error)
{
    QString api;
    QString path;
    {
        g_autoptr(GstStructure) props = gst_device_get_properties(device);
        api = structureString(props, "device.api");
        path = v4l2DevicePath(props);
    }

    if (api == QLatin1String("v4l2") && !path.isEmpty()) {
        GstElement* source = createElement("v4l2src", "camsrc", error);
        if (source) {
            g_object_set(source, "device", path.toUtf8().constData(), "io-mode", 2, nullptr);
            qInfo().noquote() << QStringLiteral("wired-source v4l2src device=%1 io-mode=mmap").arg(path);
        }
        return source;
    }
    GstElement* source = gst_device_create_element(device, "camsrc");
    if (!source && error && error->isEmpty())
        *error = QStringLiteral("Failed to create device source element");
    return source;
}

GstCaps* CameraPreviewPlayer::parseSourceCaps(const QString& text)
{
    g_autoptr(GstCaps) caps = gst_caps_from_string(text.toUtf8().constData());
    if (!caps)
        return nullptr;
    bool valid = !gst_caps_is_empty(caps);
    // A bare word parses as a structure name, but a source only ever
    // produces "type/subtype" media.
    for (guint i = 0; valid && !gst_caps_is_any(caps) && i < gst_caps_get_size(caps); ++i) {
        const gchar* name = gst_structure_get_name(gst_caps_get_structure(caps, i));
        valid = name && std::strchr(name, '/') != nullptr;
    }
    if (!valid)
        return nullptr;
    return g_steal_pointer(&caps);
}

int CameraPreviewPlayer::previewQueueMaxBuffers()
{
    return boundedIntFromEnvironment("MAVO_RTSP_PREVIEW_QUEUE_BUFFERS", 1, 1, 120);
}

int CameraPreviewPlayer::previewConversionThreads()
{
    return qBound(1, QThread::idealThreadCount(), 4);
}

void CameraPreviewPlayer::spreadConversion(GstElement* convert, GstElement* scale)
{
    const guint threads = guint(previewConversionThreads());
    g_object_set(convert, "n-threads", threads, nullptr);
    g_object_set(scale, "n-threads", threads, nullptr);
}

int CameraPreviewPlayer::previewQueueLeakyMode()
{
    const QByteArray raw = qgetenv("MAVO_RTSP_PREVIEW_QUEUE_LEAKY");
    if (raw.isEmpty())
        return 2;
    const QString text = QString::fromLatin1(raw).trimmed().toLower();
    if (text == QLatin1String("0") || text == QLatin1String("none") || text == QLatin1String("no"))
        return 0;
    if (text == QLatin1String("1") || text == QLatin1String("upstream"))
        return 1;
    if (text == QLatin1String("2") || text == QLatin1String("downstream") || text == QLatin1String("yes")
        || text == QLatin1String("true"))
        return 2;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (ok && value >= 0 && value <= 2)
        return value;
    return 2;
}

void CameraPreviewPlayer::configureAppSink(GstElement* sink)
{
    m_appSink = sink;
    g_object_set(sink, "emit-signals", FALSE, "max-buffers", 1, "drop", TRUE, "sync", FALSE, nullptr);
    GstAppSinkCallbacks callbacks = {};
    callbacks.new_sample = &CameraPreviewPlayer::onNewSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, PreviewContextRef::make(m_ctx),
                               &PreviewContextRef::destroy);
}

void CameraPreviewPlayer::onDecodePadAdded(GstElement* /*element*/, GstPad* pad, gpointer data)
{
    auto* target = static_cast<GstElement*>(data);
    if (!target)
        return;
    g_autoptr(GstPad) sinkPad = gst_element_get_static_pad(target, "sink");
    if (!sinkPad)
        return;
    if (!gst_pad_is_linked(sinkPad) && gst_pad_can_link(pad, sinkPad))
        gst_pad_link(pad, sinkPad);
}

void CameraPreviewPlayer::setPreviewPolicy(int maxWidth, int maxHeight, int targetFps, bool preserveSourceSize,
                                           bool preserveSourceFps)
{
    m_maxWidth = maxWidth;
    m_maxHeight = maxHeight;
    m_targetFps = targetFps;
    m_preserveSourceSize = preserveSourceSize;
    m_preserveSourceFps = preserveSourceFps;
    applyPreviewPolicy();
}

void CameraPreviewPlayer::applyPreviewPolicy()
{
    if (!m_previewRate || !m_bgraFilter)
        return;
    const int rate = (m_preserveSourceFps || m_targetFps < 1) ? 120 : m_targetFps;
    g_object_set(m_previewRate, "drop-only", TRUE, "max-rate", rate, nullptr);

    const int sourceWidth = m_sourceFormat.value(QStringLiteral("width")).toInt();
    const int sourceHeight = m_sourceFormat.value(QStringLiteral("height")).toInt();
    QString capsText = QStringLiteral("video/x-raw,format=BGRA");
    if (!(m_preserveSourceSize || m_maxWidth < 1 || m_maxHeight < 1 || sourceWidth < 1 || sourceHeight < 1)) {
        const QSize fitted = mavo::app::fitSizeWithin(sourceWidth, sourceHeight, m_maxWidth, m_maxHeight);
        capsText = QStringLiteral("video/x-raw,format=BGRA,width=%1,height=%2").arg(fitted.width()).arg(fitted.height());
    }
    // Frames already on their way in the old size are let through while the
    // branch negotiates the new one; refusing them stops the whole preview
    // with "not-negotiated".
    gst_util_set_object_arg(G_OBJECT(m_bgraFilter), "caps-change-mode", "delayed");
    {
        g_autoptr(GstCaps) caps = gst_caps_from_string(capsText.toLatin1().constData());
        if (caps)
            g_object_set(m_bgraFilter, "caps", caps, nullptr);
    }
    if (m_previewScale)
        g_object_set(m_previewScale, "add-borders", FALSE, nullptr);
}

bool CameraPreviewPlayer::startDevice(GstDevice* device, const QString& sourceCaps)
{
    if (!device) {
        m_lastError = QStringLiteral("No device provided");
        return false;
    }
    stop();
    m_ctx->stopping.store(false);
    m_ctx->previewErrorReported.store(false);
    m_ctx->firstFrameSeen.store(false);
    m_ctx->sourceKind.store(1);
    m_cameraType = QStringLiteral("wired");
    m_lastError.clear();

    GstElement* pipeline = gst_pipeline_new("usb-preview-pipeline");
    if (pipeline)
        gst_object_ref_sink(pipeline);
    GstElement* source = pipeline ? createDeviceSource(device, &m_lastError) : nullptr;

    std::vector<GstElement*> created;
    if (source)
        created.push_back(source);
    const char* const names[][2] = {{"decodebin", "decode"},       {"tee", "tee"},
                                    {"queue", "q_preview"},        {"videoconvert", "convert"},
                                    {"videoscale", "preview_scale"}, {"videorate", "preview_rate"},
                                    {"capsfilter", "bgra"},        {"appsink", "previewsink"}};
    GstElement* element[8] = {};
    bool complete = pipeline && source;
    for (int i = 0; complete && i < 8; ++i) {
        element[i] = createElement(names[i][0], names[i][1], &m_lastError);
        if (element[i])
            created.push_back(element[i]);
        else
            complete = false;
    }
    const bool withCaps = !sourceCaps.trimmed().isEmpty();
    GstElement* srcCaps = nullptr;
    if (complete && withCaps) {
        srcCaps = createElement("capsfilter", "src_caps", &m_lastError);
        if (srcCaps)
            created.push_back(srcCaps);
        else
            complete = false;
    }
    auto fail = [&](const QString& error) {
        if (!error.isEmpty())
            m_lastError = error;
        releaseFloating(created);
        m_pipeline = pipeline;
        stop();
        return false;
    };
    if (!complete) {
        return fail(m_lastError.isEmpty() ? QStringLiteral("Failed to create GStreamer elements") : QString());
    }
    GstElement *decode = element[0], *tee = element[1], *queue = element[2], *convert = element[3],
               *scale = element[4], *rate = element[5], *bgra = element[6], *sink = element[7];

    g_object_set(queue, "max-size-buffers", previewQueueMaxBuffers(), "max-size-bytes", 0, "max-size-time",
                 guint64(0), "leaky", previewQueueLeakyMode(), nullptr);
    spreadConversion(convert, scale);
    g_object_set(tee, "allow-not-linked", TRUE, nullptr);
    {
        g_autoptr(GstCaps) caps = gst_caps_from_string("video/x-raw,format=BGRA");
        if (caps)
            g_object_set(bgra, "caps", caps, nullptr);
    }
    if (withCaps) {
        g_autoptr(GstCaps) caps = parseSourceCaps(sourceCaps);
        if (!caps)
            return fail(QStringLiteral("Invalid source caps: %1").arg(sourceCaps));
        g_object_set(srcCaps, "caps", caps, nullptr);
    }

    configureAppSink(sink);
    m_tee = tee;
    m_padAddedTarget = tee;
    m_sourceCapsFilter = srcCaps;
    m_previewScale = scale;
    m_previewRate = rate;
    m_bgraFilter = bgra;
    g_object_set(rate, "drop-only", TRUE, "max-rate", 60, nullptr);
    g_object_set(scale, "add-borders", FALSE, nullptr);

    for (GstElement* e : created)
        gst_bin_add(GST_BIN(pipeline), e);
    created.clear();
    m_pipeline = pipeline;

    const bool headLinked = withCaps ? gst_element_link_many(source, srcCaps, decode, nullptr)
                                     : gst_element_link(source, decode);
    if (!headLinked) {
        m_lastError = withCaps ? QStringLiteral("Failed to link source -> capsfilter -> decodebin")
                               : QStringLiteral("Failed to link source -> decodebin");
        stop();
        return false;
    }
    if (!gst_element_link_many(tee, queue, convert, scale, rate, bgra, sink, nullptr)) {
        m_lastError = QStringLiteral("Failed to link tee -> preview appsink");
        stop();
        return false;
    }
    g_signal_connect_data(decode, "pad-added", G_CALLBACK(&CameraPreviewPlayer::onDecodePadAdded),
                          gst_object_ref(tee), [](gpointer data, GClosure*) { gst_object_unref(data); },
                          GConnectFlags(0));

    installDurationGuard();
    applyPreviewPolicy();
    return finishAndPlay();
}

} // namespace mavo::video

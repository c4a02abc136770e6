// USB preview pipeline and the start steps both pipelines share.
#include "CameraPreviewPlayer.h"

#include "GstElementHelpers.h"
#include "PreviewPipeline.h"
#include "PreviewStreamingCallbacks.h"
#include "PreviewTuning.h"
#include "SourceCaps.h"

#include <vector>

namespace mavo::video {

// Returns a new element for the caller to add to a bin or drop, or null on failure. A V4L2 device
// with a known path gets an explicit v4l2src so that its I/O mode can be set; others use the
// element the device itself creates.
GstElement* CameraPreviewPlayer::createDeviceSource(GstDevice* device, QString* error)
{
    QString api;
    QString path;
    {
        // The inner block frees the structure as soon as the two strings have been taken from it.
        g_autoptr(GstStructure) props = gst_device_get_properties(device);
        api = structureString(props, "device.api");
        path = v4l2DevicePath(props);
    }

    if (api == QLatin1String("v4l2") && !path.isEmpty()) {
        GstElement* source = createElement("v4l2src", "camsrc", error);
        if (source) {
            // Mode 2 is mmap, as the log line says.
            g_object_set(source, "device", path.toUtf8().constData(), "io-mode", 2, nullptr);
            qInfo().noquote() << QStringLiteral("wired-source v4l2src device=%1 io-mode=mmap").arg(path);
        }
        return source;
    }
    GstElement* source = gst_device_create_element(device, "camsrc");
    // A message already in error is more specific and is kept.
    if (!source && error && error->isEmpty())
        *error = QStringLiteral("Failed to create device source element");
    return source;
}

// Resets the shared state for a new run. Callers run stop() first and call this before any element
// exists, so the callbacks of the new pipeline find fresh flags; onConnectTimeout relies on
// firstFrameSeen being false.
void CameraPreviewPlayer::prepareStart(PreviewSourceKind kind, const QString& cameraType)
{
    m_ctx->stopping.store(false);
    m_ctx->previewErrorReported.store(false);
    m_ctx->firstFrameSeen.store(false);
    m_ctx->sourceKind.store(kind);
    m_preview->cameraType = cameraType;
    m_lastError.clear();
}

// Cleans up a start that failed before any element went into the pipeline; elements already added
// belong to the bin and must not be dropped here. The pipeline, which may be null, is handed to
// m_preview so that stop() takes it down. Returns false so that callers can return the call
// itself.
bool CameraPreviewPlayer::failStart(GstObjectRef<GstElement> pipeline, std::vector<GstElement*>& created)
{
    dropUnaddedElements(created);
    m_preview->pipeline = std::move(pipeline);
    stop();
    return false;
}

bool CameraPreviewPlayer::startDevice(GstDevice* device, const QString& sourceCaps)
{
    // Checked before stop(), so a call without a device leaves a running preview alone.
    if (!device) {
        m_lastError = QStringLiteral("No device provided");
        return false;
    }
    stop();
    prepareStart(PreviewSourceKind::Usb, QStringLiteral("wired"));

    GstObjectRef<GstElement> pipeline = makePipeline("usb-preview-pipeline");
    GstElement* source = pipeline ? createDeviceSource(device, &m_lastError) : nullptr;

    std::vector<GstElement*> created;
    // Listed first, so that a later failure disposes of the source along with the other elements.
    if (source)
        created.push_back(source);
    GstElement* element[3] = {};
    PreviewPipeline::Tail tail;
    bool complete = pipeline && source
        && createElements({{"decodebin", "decode"}, {"tee", "tee"}, {"queue", "q_preview"}}, element, created,
                          &m_lastError)
        && PreviewPipeline::createTail(tail, created, &m_lastError);
    // Blank caps mean no filter: the source is linked straight to decodebin and chooses its own
    // format.
    const bool withCaps = !sourceCaps.trimmed().isEmpty();
    GstElement* srcCaps = nullptr;
    if (complete && withCaps) {
        srcCaps = createElement("capsfilter", "src_caps", &m_lastError);
        if (srcCaps)
            created.push_back(srcCaps);
        else
            complete = false;
    }
    if (!complete) {
        if (m_lastError.isEmpty())
            m_lastError = QStringLiteral("Failed to create GStreamer elements");
        return failStart(std::move(pipeline), created);
    }
    GstElement *tee = element[1], *queue = element[2];
    // This queue holds decoded frames, which are large. A 1920x1080 YUY2 frame has 4147200 bytes,
    // so the default limit of 10 MB would be reached with the third; only the buffer count is to
    // decide.
    g_object_set(queue, "max-size-buffers", previewQueueMaxBuffers(), "max-size-bytes", 0, "max-size-time",
                 guint64(0), "leaky", previewQueueLeakyMode(), nullptr);
    g_object_set(tee, "allow-not-linked", TRUE, nullptr);
    if (withCaps) {
        // Parsed before anything is added to the pipeline, because failStart may only be used up
        // to that point.
        g_autoptr(GstCaps) caps = parseSourceCaps(sourceCaps);
        if (!caps) {
            m_lastError = QStringLiteral("Invalid source caps: %1").arg(sourceCaps);
            return failStart(std::move(pipeline), created);
        }
        g_object_set(srcCaps, "caps", caps, nullptr);
    }

    m_preview->adoptTail(tail, m_ctx, &PreviewStreamingCallbacks::onNewSample);
    m_preview->tee = tee;
    // decodebin puts out decoded frames, so its new pads go to this tee, which serves preview and
    // recording alike.
    m_preview->padAddedTarget = tee;
    m_preview->sourceCapsFilter = srcCaps;
    for (GstElement* e : created)
        gst_bin_add(GST_BIN(pipeline.get()), e);
    // The bin owns the elements now; the pointers kept elsewhere are only borrowed.
    created.clear();
    m_preview->pipeline = std::move(pipeline);
    return finishUsbPipeline(source, srcCaps, element);
}

// Links the elements and starts playback. The pipeline is already in m_preview, so each failure is
// cleaned up with stop().
bool CameraPreviewPlayer::finishUsbPipeline(GstElement* source, GstElement* srcCaps, GstElement* const* element)
{
    GstElement *decode = element[0], *tee = element[1], *queue = element[2];
    const bool headLinked = srcCaps ? gst_element_link_many(source, srcCaps, decode, nullptr)
                                    : gst_element_link(source, decode);
    if (!headLinked) {
        m_lastError = srcCaps ? QStringLiteral("Failed to link source -> capsfilter -> decodebin")
                              : QStringLiteral("Failed to link source -> decodebin");
        stop();
        return false;
    }
    if (!gst_element_link(tee, queue) || !m_preview->linkTail(queue)) {
        m_lastError = QStringLiteral("Failed to link tee -> preview appsink");
        stop();
        return false;
    }
    // decodebin adds its output pad only after it has recognized the stream, so this link is made
    // later. The handler must be in place before finishAndPlay, or the pad could be missed.
    PreviewPipeline::linkAddedPads(decode, tee);

    m_preview->installRateGuard(m_ctx);
    m_preview->applyPolicy();
    return finishAndPlay();
}

} // namespace mavo::video

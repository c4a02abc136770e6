// Recording branch construction, the timestamp overlay and the tee link.
#include "CameraPreviewPlayer.h"

#include "H264Encoder.h"

#include <QThread>

namespace mavo::video {

namespace {

// Elements never added to a bin still carry their floating reference:
// sinking it first lets it be dropped.
void dropUnadded(std::initializer_list<GstElement*> elements)
{
    // Null entries are skipped, so a caller can pass its whole creation chain no matter where it
    // broke off.
    for (GstElement* e : elements) {
        if (e)
            g_autoptr(GstElement) unused = static_cast<GstElement*>(gst_object_ref_sink(e));
    }
}

// Counting probe whose counter lives in the player's shared context.
gulong addCountingProbe(GstElement* element, const char* padName, std::atomic<qint64>* counter,
                        const PreviewPlayerContextPtr& ctx)
{
    // A return of 0 means that no probe was installed, which removeProbeFrom accepts as an id with
    // nothing to remove.
    if (!element)
        return 0;
    g_autoptr(GstPad) pad = gst_element_get_static_pad(element, padName);
    if (!pad)
        return 0;
    // The counter is a member of the shared context, so the holder keeps a reference to that
    // context for as long as the probe exists. A streaming thread can then still count while the
    // player is going away. GStreamer deletes the holder through the destroy callback when the
    // probe is removed.
    struct Holder
    {
        PreviewPlayerContextPtr ctx;
        std::atomic<qint64>* counter;
    };
    const gulong id = gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad*, GstPadProbeInfo*, gpointer data) {
            ++*static_cast<Holder*>(data)->counter;
            return GST_PAD_PROBE_OK;
        },
        new Holder{ctx, counter}, [](gpointer data) { delete static_cast<Holder*>(data); });
    return id;
}

// The element must still be alive when this is called, so probes are removed before the elements
// are released. The id is cleared in any case, which makes a second call harmless.
void removeProbeFrom(GstElement* element, const char* padName, gulong& id)
{
    if (element && id) {
        g_autoptr(GstPad) pad = gst_element_get_static_pad(element, padName);
        if (pad)
            gst_pad_remove_probe(pad, id);
    }
    id = 0;
}

} // namespace

// Text for log lines. The negotiated caps are preferred; without them the pad is asked what it
// could accept, which helps to explain a refused link. Long caps are cut to 160 characters plus
// three dots.
QString CameraPreviewPlayer::padCapsText(GstPad* pad)
{
    if (!pad)
        return QStringLiteral("null");
    g_autoptr(GstCaps) caps = gst_pad_get_current_caps(pad);
    // gst_caps_take releases the old caps and takes over the reference returned by the query, so
    // the automatic cleanup frees exactly one object.
    if (!caps || gst_caps_is_empty(caps))
        gst_caps_take(&caps, gst_pad_query_caps(pad, nullptr));
    if (!caps)
        return QStringLiteral("none");
    g_autofree gchar* text = gst_caps_to_string(caps);
    QString result = QString::fromUtf8(text ? text : "");
    if (result.isEmpty())
        return QStringLiteral("empty");
    if (result.size() > 160)
        result = result.left(160) + QStringLiteral("...");
    return result;
}

// Only fixed knowledge counts: missing, empty and ANY caps all mean that no format has arrived
// yet. A null element gives false, so a missing tee reads as not negotiated.
bool CameraPreviewPlayer::sinkCapsNegotiated(GstElement* element)
{
    if (!element)
        return false;
    g_autoptr(GstPad) pad = gst_element_get_static_pad(element, "sink");
    if (!pad)
        return false;
    g_autoptr(GstCaps) caps = gst_pad_get_current_caps(pad);
    if (!caps)
        return false;
    return !gst_caps_is_empty(caps) && !gst_caps_is_any(caps);
}

// The bin takes over the floating reference, and the list holds plain pointers without a reference
// of their own. linkRecordingBranchToTee uses the list to change the state of the whole branch, so
// an element left out of it would not be started with the others.
void CameraPreviewPlayer::addRecordingElement(GstElement* element)
{
    m_recordingElements.append(element);
    gst_bin_add(GST_BIN(m_pipeline), element);
}

// The queue separates the recording from the tee's thread. It holds up to 120 buffers, about four
// seconds at 30 fps, and when full it drops the oldest ones instead of blocking the tee and with
// it the preview.
GstElement* CameraPreviewPlayer::makeRecordingQueue(QString* error)
{
    GstElement* queue = createElement("queue", "q_rec", error);
    if (!queue)
        return nullptr;
    // The byte and time limits are off, so only the buffer count applies. max-size-time is a
    // 64-bit property and g_object_set is variadic, hence the cast: a plain 0 would be passed with
    // the wrong width. With flush-on-eos, frames still waiting in the queue are discarded when the
    // EOS arrives.
    g_object_set(queue, "max-size-buffers", 120, "max-size-bytes", 0, "max-size-time", guint64(0), "leaky", 2,
                 "flush-on-eos", TRUE, nullptr);
    // The overrun signal is raised on a streaming thread, so the handler only posts to the player
    // through the context. The context reference made for the handler is freed by the closure's
    // destroy callback.
    g_signal_connect_data(queue, "overrun", G_CALLBACK(+[](GstElement*, gpointer data) {
                              PreviewContextRef::from(data)->post(
                                  [](CameraPreviewPlayer* player) { player->onRecordingQueueOverrun(); });
                          }),
                          PreviewContextRef::make(m_ctx), [](gpointer data, GClosure*) { PreviewContextRef::destroy(data); },
                          GConnectFlags(0));
    // Once the branch is marked as failed its buffers are dropped at the entrance. The tee still
    // sees a successful push, so the preview goes on while the broken branch waits to be taken
    // down.
    if (g_autoptr(GstPad) sink = gst_element_get_static_pad(queue, "sink"); sink) {
        gst_pad_add_probe(
            sink, GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad*, GstPadProbeInfo*, gpointer data) {
                return PreviewContextRef::from(data)->recordingBranchFailed.load() ? GST_PAD_PROBE_DROP
                                                                                   : GST_PAD_PROBE_OK;
            },
            PreviewContextRef::make(m_ctx), &PreviewContextRef::destroy);
    }
    return queue;
}

// Shared by both builders so that re-encoded and copied recordings are written the same way. It
// must run before the elements leave the NULL state, because the sink's location cannot be changed
// once its file is open.
void CameraPreviewPlayer::configureRecordingTail(GstElement* parse, GstElement* mux, GstElement* sink,
                                                 const QString& stagingPath)
{
    // With -1 the parser sends the stream's parameter sets with every IDR frame, not just once at
    // the start.
    g_object_set(parse, "config-interval", -1, nullptr);
    // The staging file is written as a fragmented MP4, so that whatever
    // ends the program mid-recording leaves a file that plays up to its last
    // fragment. At the end of the stream the muxer rewrites it in place into
    // a plain MP4 (index at the end): a moov at the front would need a second
    // copy of the whole recording, which a nearly full disk cannot hold.
    g_object_set(mux, "fragment-duration", guint(1000), nullptr);
    // The property is an enum that the muxer plugin defines privately, so it is set by the name of
    // its value and no plugin header is needed.
    gst_util_set_object_arg(G_OBJECT(mux), "fragment-mode", "first-moov-then-finalise");
    // The branch joins a pipeline that is already playing, so the file sink
    // takes no part in the pipeline's preroll. A branch rebuilt after an
    // encoder error was seen with its asynchronous sink left waiting in
    // preroll, holding back every buffer and the closing EOS behind it.
    g_object_set(sink, "location", stagingPath.toUtf8().constData(), "sync", FALSE, "async", FALSE, nullptr);
    // Each fragment reaches the file as the muxer hands it over, not when a
    // buffer of the sink's own fills: a process that dies loses at most the
    // fragment it was writing.
    gst_util_set_object_arg(G_OBJECT(sink), "buffer-mode", "unbuffered");
}

// Builds queue, convert, optional scale, encoder, identity, parser, caps filter, muxer and file
// sink, without touching the tee. On failure, elements not yet in the pipeline are dropped here,
// while those already added stay in m_recordingElements for the caller's cleanup. Successful or
// not, the encoder name and stream-copy flags have been changed.
bool CameraPreviewPlayer::buildReencodeBranch(const QString& stagingPath, const QString& encoderName, bool wired)
{
    if (encoderName.isEmpty()) {
        m_lastError = tr("사용 가능한 H.264 인코더가 없습니다");
        return false;
    }
    m_recordingEncoderName = encoderName;
    m_ctx->setEncoderName(encoderName);
    if (m_fallbackActive)
        m_fallbackEncoder = encoderName;
    m_streamCopy = false;
    m_ctx->streamCopy.store(false);
    m_encoderInputFormat = encoderInputFormatFor(encoderName);
    // The old probe has to go while m_recordingConvert still points at the element it sits on,
    // because a new convert element replaces that pointer below.
    removeConvertProbe();

    const QByteArray factory = encoderName.toLatin1();
    GstElement* queue = makeRecordingQueue(&m_lastError);
    // Each element is created only if the one before it was, so a non-null sink proves that the
    // whole chain exists. For the same reason m_lastError holds the message of the first failure.
    GstElement* convert = queue ? createElement("videoconvert", "rec_convert", &m_lastError) : nullptr;
    GstElement* encoder = convert ? createElement(factory.constData(), "rec_enc", &m_lastError) : nullptr;
    GstElement* parse = encoder ? createElement("h264parse", "rec_parse", &m_lastError) : nullptr;
    GstElement* mux = parse ? createElement("mp4mux", "rec_mux", &m_lastError) : nullptr;
    GstElement* sink = mux ? createElement("filesink", "rec_sink", &m_lastError) : nullptr;
    if (!sink) {
        dropUnadded({queue, convert, encoder, parse, mux});
        return false;
    }
    // Elements must share a parent before they can be linked, so these two go into the pipeline
    // first. From then on the bin owns them, and the dropUnadded calls below leave them out.
    addRecordingElement(queue);
    addRecordingElement(convert);
    if (!gst_element_link(queue, convert)) {
        m_lastError = wired ? QStringLiteral("Failed to link wired recording queue to convert")
                            : QStringLiteral("Failed to link wireless recording convert chain");
        dropUnadded({encoder, parse, mux, sink});
        return false;
    }
    GstElement* before = convert;
    if (!m_outputProfileOriginal) {
        GstElement* scale = createElement("videoscale", "rec_scale", &m_lastError);
        if (!scale) {
            dropUnadded({encoder, parse, mux, sink});
            return false;
        }
        // Without borders the picture fills the whole output size and no black bars are encoded,
        // even if the source has another aspect ratio.
        g_object_set(scale, "add-borders", FALSE, nullptr);
        gst_bin_add(GST_BIN(m_pipeline), scale);
        m_recordingElements.append(scale);
        if (!gst_element_link(convert, scale)) {
            m_lastError = QStringLiteral("Failed to link recording scale chain");
            dropUnadded({encoder, parse, mux, sink});
            return false;
        }
        before = scale;
    }
    // The encoder is configured while it is still in the NULL state, before it can negotiate. The
    // returned values are stored as the applied settings, next to the planned ones.
    const EncoderSettingValues applied = configureH264Encoder(encoder, encoderName, m_appliedQualityPreset);
    m_appliedBitrateKbps = applied.bitrateKbps;
    m_appliedQuantizer = applied.quantizer;
    m_appliedSpeedPreset = applied.speedPreset;
    m_appliedTune = applied.tune;
    m_appliedKeyIntMax = applied.keyIntMax;

    GstElement* capsFilter = createElement("capsfilter", "rec_h264_caps", &m_lastError);
    GstElement* identity = capsFilter ? createElement("identity", "rec_segment", &m_lastError) : nullptr;
    if (!identity) {
        dropUnadded({encoder, parse, mux, sink, capsFilter});
        return false;
    }
    // The identity rewrites timestamps so that the parser and the muxer see a single segment
    // starting at zero, whatever segments the encoder forwards.
    g_object_set(identity, "single-segment", TRUE, nullptr);
    // A profile without a size leaves the plan at 0, and then the source size is used. With 1280
    // planned and a 1920 wide source the result is 1280. No raw caps filter follows videoscale, so
    // the size is requested only through the H.264 caps.
    const int width = m_plannedOutputWidth > 0 ? m_plannedOutputWidth : m_sourceFormat.value(QStringLiteral("width")).toInt();
    const int height = m_plannedOutputHeight > 0 ? m_plannedOutputHeight : m_sourceFormat.value(QStringLiteral("height")).toInt();
    {
        g_autoptr(GstCaps) caps = gst_caps_from_string(recordingH264Caps(width, height).toLatin1().constData());
        if (!caps) {
            m_lastError = QStringLiteral("Failed to parse re-encode avc caps");
            dropUnadded({encoder, parse, mux, sink, capsFilter, identity});
            return false;
        }
        // The property takes its own reference to the caps, so the local one may be released at
        // the end of this block.
        g_object_set(capsFilter, "caps", caps, nullptr);
    }
    configureRecordingTail(parse, mux, sink, stagingPath);

    // From this point the pipeline owns the remaining elements too, so later failures simply
    // return without dropUnadded.
    for (GstElement* e : {encoder, identity, parse, capsFilter, mux, sink})
        addRecordingElement(e);
    m_recordingMux = mux;
    // Must be set before linkRecordingEncoderChain runs, because that method takes the caps filter
    // from this member and not from its arguments.
    m_recordingCapsFilter = capsFilter;
    m_recordingParse = parse;
    m_ctx->recordingSink.store(sink);

    if (!linkRecordingEncoderChain(before, encoder, identity, parse, mux, sink)) {
        m_lastError = wired ? QStringLiteral("Failed to link wired recording chain")
                            : QStringLiteral("Failed to link wireless re-encode recording chain");
        return false;
    }
    m_recordingQueue = queue;
    m_ctx->recordingQueue.store(queue);
    m_recordingConvert = convert;
    // The counting probes only observe the flow. If one cannot be installed a warning is logged
    // and the recording goes on.
    m_convertProbeId = addCountingProbe(convert, "src", &m_ctx->convertOutBuffers, m_ctx);
    if (!m_convertProbeId)
        qWarning().noquote() << QStringLiteral("recording convert-out probe install failed camera=%1").arg(m_cameraId);
    // Takes the probes off the previous encoder, which m_recordingEncoder still names. After the
    // assignment below they could no longer be reached.
    removeEncoderProbes();
    m_recordingEncoder = encoder;
    m_ctx->encSinkBuffers.store(0);
    m_ctx->encSrcBuffers.store(0);
    m_encSinkProbeId = addCountingProbe(encoder, "sink", &m_ctx->encSinkBuffers, m_ctx);
    m_encSrcProbeId = addCountingProbe(encoder, "src", &m_ctx->encSrcBuffers, m_ctx);
    if (!m_encSinkProbeId || !m_encSrcProbeId)
        qWarning().noquote() << QStringLiteral("recording enc-buffer probe partial camera=%1 sinkId=%2 srcId=%3")
                                    .arg(m_cameraId)
                                    .arg(m_encSinkProbeId)
                                    .arg(m_encSrcProbeId);
    return true;
}

// Tries the chain with a clock overlay in front of the encoder and falls back to the plain chain
// when the overlay is missing, cannot be created or does not link. The result is therefore false
// only if the plain chain fails to link, so a recording is not lost for want of a timestamp.
bool CameraPreviewPlayer::linkRecordingEncoderChain(GstElement* before, GstElement* encoder, GstElement* identity,
                                                    GstElement* parser, GstElement* mux, GstElement* sink)
{
    auto linkPlain = [&]() {
        return gst_element_link_many(before, encoder, identity, parser, m_recordingCapsFilter, mux, sink, nullptr);
    };
    const bool overlayAvailable = [] {
        g_autoptr(GstElementFactory) factory = gst_element_factory_find("clockoverlay");
        return factory != nullptr;
    }();
    if (!overlayAvailable) {
        qInfo().noquote() << QStringLiteral("recording timestamp overlay skipped camera=%1 reason=clockoverlay-missing")
                                 .arg(m_cameraId);
        return linkPlain();
    }
    QString error;
    GstElement* clock = createElement("clockoverlay", "rec_clock", &error);
    // The overlay may settle on a pixel format that the encoder does not take, so a second
    // converter stands between the two.
    GstElement* overlayConvert = clock ? createElement("videoconvert", "rec_overlay_convert", &error) : nullptr;
    if (!clock || !overlayConvert) {
        dropUnadded({clock, overlayConvert});
        m_lastError = error;
        qWarning().noquote() << QStringLiteral("recording timestamp overlay skipped camera=%1 reason=create-failed err=%2")
                                    .arg(m_cameraId, error);
        return linkPlain();
    }
    // The time is drawn into the frames before encoding and becomes part of the picture. That
    // needs decoded frames, which is why a stream copy carries no timestamp.
    g_object_set(clock, "time-format", "%Y-%m-%d %H:%M:%S", "font-desc", "Sans Bold 11", "shaded-background", TRUE,
                 "shading-value", 180, "draw-outline", TRUE, "draw-shadow", FALSE, "color", 0xFFFFFFFFu,
                 "outline-color", 0xFF000000u, "xpad", 12, "ypad", 12, nullptr);
    gst_util_set_object_arg(G_OBJECT(clock), "halignment", "left");
    gst_util_set_object_arg(G_OBJECT(clock), "valignment", "top");
    // The two elements are in the pipeline now but enter m_recordingElements only after the link
    // has worked. Until then this method alone is responsible for removing them.
    gst_bin_add_many(GST_BIN(m_pipeline), clock, overlayConvert, nullptr);
    if (gst_element_link_many(before, clock, overlayConvert, encoder, identity, parser, m_recordingCapsFilter, mux,
                              sink, nullptr)) {
        m_recordingElements.append(clock);
        m_recordingElements.append(overlayConvert);
        qInfo().noquote() << QStringLiteral("recording timestamp overlay attached camera=%1").arg(m_cameraId);
        return true;
    }
    qWarning().noquote() << QStringLiteral("recording timestamp overlay skipped camera=%1 reason=link-failed").arg(m_cameraId);
    // The plain chain needs the source pad of the element before the overlay and the sink pad of
    // the encoder to be free again, so any partial links are undone first.
    gst_element_unlink_many(before, clock, overlayConvert, encoder, nullptr);
    for (GstElement* e : {clock, overlayConvert}) {
        // An element must be in the NULL state before its last reference goes, and gst_bin_remove
        // gives up the bin's reference.
        gst_element_set_state(e, GST_STATE_NULL);
        gst_bin_remove(GST_BIN(m_pipeline), e);
    }
    return linkPlain();
}

// Writes the camera's H.264 into the file without decoding it, so there is no converter, scaler,
// overlay or encoder, and the profile cannot change the picture. The stream-copy flag is set
// first: startRecording picks the tee by it, and linkRecordingBranchToTee adds the key frame gate
// for it.
bool CameraPreviewPlayer::buildStreamCopyBranch(const QString& stagingPath)
{
    m_recordingEncoderName = QStringLiteral("stream-copy");
    m_ctx->setEncoderName(m_recordingEncoderName);
    m_encoderInputFormat = QStringLiteral("H264");
    m_streamCopy = true;
    m_ctx->streamCopy.store(true);
    qInfo().noquote() << QStringLiteral("recording timestamp overlay skipped camera=%1 reason=stream-copy").arg(m_cameraId);

    GstElement* queue = makeRecordingQueue(&m_lastError);
    GstElement* identity = queue ? createElement("identity", "rec_segment", &m_lastError) : nullptr;
    GstElement* parse = identity ? createElement("h264parse", "rec_parse", &m_lastError) : nullptr;
    GstElement* capsFilter = parse ? createElement("capsfilter", "rec_h264_caps", &m_lastError) : nullptr;
    GstElement* mux = capsFilter ? createElement("mp4mux", "rec_mux", &m_lastError) : nullptr;
    GstElement* sink = mux ? createElement("filesink", "rec_sink", &m_lastError) : nullptr;
    if (!sink) {
        // Nothing has been added to the pipeline at this stage, so every element that was created
        // is dropped here.
        dropUnadded({queue, identity, parse, capsFilter, mux});
        return false;
    }
    const int width = m_plannedOutputWidth > 0 ? m_plannedOutputWidth : m_sourceFormat.value(QStringLiteral("width")).toInt();
    const int height = m_plannedOutputHeight > 0 ? m_plannedOutputHeight : m_sourceFormat.value(QStringLiteral("height")).toInt();
    {
        // Caps that cannot be parsed do not stop the build here, unlike in buildReencodeBranch.
        // The filter then keeps its default, which lets any caps through.
        g_autoptr(GstCaps) caps = gst_caps_from_string(recordingH264Caps(width, height).toLatin1().constData());
        if (caps)
            g_object_set(capsFilter, "caps", caps, nullptr);
    }
    // The camera's stream keeps the preview's segment, which starts where the
    // preview started, while the file's time base starts at the recording's
    // first key frame: without one segment from zero the muxer clips that key
    // frame and the frames after it as lying before the segment, and the
    // file begins with delta frames that cannot be decoded.
    g_object_set(identity, "single-segment", TRUE, nullptr);
    configureRecordingTail(parse, mux, sink, stagingPath);
    // All the elements join the pipeline before they are linked, so a failed link below leaves
    // them to the cleanup that works through m_recordingElements.
    for (GstElement* e : {queue, identity, parse, capsFilter, mux, sink})
        addRecordingElement(e);
    m_recordingQueue = queue;
    m_ctx->recordingQueue.store(queue);
    m_recordingMux = mux;
    m_recordingCapsFilter = capsFilter;
    m_ctx->recordingSink.store(sink);
    if (!gst_element_link_many(queue, identity, parse, capsFilter, mux, sink, nullptr)) {
        m_lastError = QStringLiteral("Failed to link wireless stream-copy chain");
        return false;
    }
    return true;
}

// Corrects the planned rate with the one the tee really negotiated. If the source format says 60
// but the caps say 30/1, a 60 fps profile ends up at 30. It must run before installPtsRebaseProbe,
// which derives the frame duration from the result.
void CameraPreviewPlayer::refreshRecordingFrameRate()
{
    int rate = m_sourceFormat.value(QStringLiteral("fps")).toInt();
    if (m_recordingTee) {
        g_autoptr(GstPad) pad = gst_element_get_static_pad(m_recordingTee, "sink");
        g_autoptr(GstCaps) caps = pad ? gst_pad_get_current_caps(pad) : nullptr;
        if (caps && gst_caps_get_size(caps) > 0) {
            const int fps = fpsFromFraction(gst_structure_get_value(gst_caps_get_structure(caps, 0), "framerate"));
            if (fps >= 1)
                rate = fps;
        }
    }
    // When neither the source format nor the caps give a rate, the earlier plan is used. If that
    // is 0 as well, a profile rate still applies, and an original profile keeps its plan
    // unchanged.
    if (rate < 1)
        rate = m_plannedOutputFps;
    if (!m_outputProfileOriginal) {
        if (m_outputProfileFps >= 1 && rate >= 1)
            m_plannedOutputFps = qMin(m_outputProfileFps, rate);
        else if (m_outputProfileFps >= 1)
            m_plannedOutputFps = m_outputProfileFps;
        else if (rate >= 1)
            m_plannedOutputFps = rate;
    } else if (rate >= 1) {
        m_plannedOutputFps = rate;
    }
    qInfo().noquote() << QStringLiteral("recording enc-caps applied camera=%1 caps=%2 sourceFps=%3")
                             .arg(m_cameraId,
                                  m_streamCopy ? QStringLiteral("video/x-raw,format=H264") : QStringLiteral("no-caps"),
                                  QString::number(rate));
}

// For a blocking probe the OK result means to stay blocked. The pad is held until
// linkRecordingBranchToTee removes the probe.
GstPadProbeReturn CameraPreviewPlayer::holdPad(GstPad*, GstPadProbeInfo*, gpointer)
{
    return GST_PAD_PROBE_OK;
}

// Drops delta frames until the first key frame, then lets that one through and removes itself. Of
// the frames P, P, I, P the first two are dropped, and the last is no longer examined. Without it
// a copied file would begin with frames that cannot be decoded.
GstPadProbeReturn CameraPreviewPlayer::keyFrameGate(GstPad*, GstPadProbeInfo* info, gpointer)
{
    if (!(GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER))
        return GST_PAD_PROBE_OK;
    GstBuffer* buffer = gst_pad_probe_info_get_buffer(info);
    if (buffer && GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT))
        return GST_PAD_PROBE_DROP;
    return GST_PAD_PROBE_REMOVE;
}

// Joins the finished branch to the running tee behind a blocked pad, so no data enters before each
// element is started and the probes are in place. It sleeps on the calling thread: up to about 500
// ms for caps, plus at most 300 ms between link attempts.
bool CameraPreviewPlayer::linkRecordingBranchToTee()
{
    if (!sinkCapsNegotiated(m_recordingTee)) {
        QElapsedTimer wait;
        wait.start();
        // Polls every 20 ms until the tee has a format, since linking without one could fail or
        // pick unsuitable caps. A timeout is only logged and the link is still attempted.
        while (!sinkCapsNegotiated(m_recordingTee) && wait.elapsed() < 500)
            QThread::msleep(20);
        if (!sinkCapsNegotiated(m_recordingTee)) {
            g_autoptr(GstPad) teeSink = gst_element_get_static_pad(m_recordingTee, "sink");
            qWarning().noquote() << QStringLiteral("recording tee-link caps-wait-timeout camera=%1 timeoutMs=500 teeSink=%2")
                                        .arg(m_cameraId, padCapsText(teeSink));
        }
    }
    m_recordingTeePad = gst_element_request_pad_simple(m_recordingTee, "src_%u");
    g_autoptr(GstPad) queueSink = m_recordingQueue ? gst_element_get_static_pad(m_recordingQueue, "sink") : nullptr;
    if (!m_recordingTeePad || !queueSink) {
        if (m_recordingTeePad) {
            // A requested pad needs both steps: the release removes it from the tee, and the unref
            // gives back the reference that the request returned.
            gst_element_release_request_pad(m_recordingTee, m_recordingTeePad);
            gst_object_unref(m_recordingTeePad);
            m_recordingTeePad = nullptr;
        }
        m_lastError = QStringLiteral("Failed to get tee/recording pads");
        return false;
    }
    // The block goes on before the pad is linked. Otherwise the tee could push into a queue that
    // is not active yet and hand the resulting flow error upstream to the camera, which would hurt
    // the preview too.
    const gulong blockId =
        gst_pad_add_probe(m_recordingTeePad, GST_PAD_PROBE_TYPE_BLOCK_DOWNSTREAM, &holdPad, nullptr, nullptr);
    for (GstElement* e : m_recordingElements)
        gst_element_set_state(e, GST_STATE_READY);

    GstPadLinkReturn ret = GST_PAD_LINK_OK;
    // The entry at attempt - 1 is the pause before that attempt: 20 ms before the second and 160
    // ms before the fifth. The first attempt does not wait.
    const int sleeps[] = {0, 20, 40, 80, 160};
    int attempt = 0;
    for (attempt = 1; attempt <= 5; ++attempt) {
        if (attempt > 1)
            QThread::msleep(sleeps[attempt - 1]);
        ret = gst_pad_link(m_recordingTeePad, queueSink);
        if (ret == GST_PAD_LINK_OK)
            break;
        qWarning().noquote() << QStringLiteral("recording tee-link retry camera=%1 attempt=%2/5 ret=%3 teePad=%4 recSink=%5")
                                    .arg(m_cameraId, QString::number(attempt),
                                         QString::fromLatin1(gst_pad_link_get_name(ret)), padCapsText(m_recordingTeePad),
                                         padCapsText(queueSink));
        // These three results can change while formats and pads settle, so they are tried again.
        // Others, such as a pad that is already linked, would fail the same way each time and end
        // the loop at once.
        if (ret != GST_PAD_LINK_REFUSED && ret != GST_PAD_LINK_NOFORMAT && ret != GST_PAD_LINK_NOSCHED)
            break;
    }
    if (ret != GST_PAD_LINK_OK) {
        {
            g_autoptr(GstPad) teeSink = gst_element_get_static_pad(m_recordingTee, "sink");
            qWarning().noquote() << QStringLiteral("recording tee-link failed camera=%1 ret=%2 teePad=%3 recSink=%4 teeSink=%5")
                                        .arg(m_cameraId, QString::fromLatin1(gst_pad_link_get_name(ret)),
                                             padCapsText(m_recordingTeePad), padCapsText(queueSink), padCapsText(teeSink));
        }
        // Undoes the steps above: the pad is unblocked, the elements are stopped and the tee pad
        // is given back. The elements stay in the pipeline and in the list, and startRecording
        // passes the failure on to finalizeRecording.
        if (blockId)
            gst_pad_remove_probe(m_recordingTeePad, blockId);
        for (GstElement* e : m_recordingElements)
            gst_element_set_state(e, GST_STATE_NULL);
        gst_element_release_request_pad(m_recordingTee, m_recordingTeePad);
        gst_object_unref(m_recordingTeePad);
        m_recordingTeePad = nullptr;
        m_lastError = QStringLiteral("Failed to link tee -> recording queue");
        return false;
    }
    // Drops the reference and sets the pointer to null, so the automatic cleanup at the end does
    // not release it a second time.
    g_clear_object(&queueSink);
    m_ctx->recordingTeePad.store(m_recordingTeePad);
    if (attempt > 1)
        qInfo().noquote() << QStringLiteral("recording tee-link ok camera=%1 attempt=%2 after-retry").arg(m_cameraId).arg(attempt);
    // The rate is read before the probes go in because the rebase probe uses it. The elements then
    // follow the pipeline's state while the pad is still blocked, so no buffer meets an element
    // that is only half started.
    refreshRecordingFrameRate();
    for (GstElement* e : m_recordingElements)
        gst_element_sync_state_with_parent(e);
    installMuxFlowProbe(m_recordingParse);
    installPtsRebaseProbe();
    // Added while the pad is still blocked, so the very first buffer to reach the branch is
    // already checked for being a key frame.
    if (m_streamCopy)
        gst_pad_add_probe(m_recordingTeePad, GST_PAD_PROBE_TYPE_BUFFER, &keyFrameGate, nullptr, nullptr);
    // Has to be the last step, since data flows into the branch from here on. startRecording sets
    // recordingActive only after this returns, so the first buffers may pass while the flag is
    // still false.
    if (blockId)
        gst_pad_remove_probe(m_recordingTeePad, blockId);
    return true;
}

// Also clears the pointer and the counter, so the next branch starts from zero. Call it while the
// convert element still exists.
void CameraPreviewPlayer::removeConvertProbe()
{
    removeProbeFrom(m_recordingConvert, "src", m_convertProbeId);
    m_recordingConvert = nullptr;
    m_ctx->convertOutBuffers.store(0);
}

void CameraPreviewPlayer::removeEncoderProbes()
{
    removeProbeFrom(m_recordingEncoder, "sink", m_encSinkProbeId);
    removeProbeFrom(m_recordingEncoder, "src", m_encSrcProbeId);
    m_recordingEncoder = nullptr;
    m_ctx->encSinkBuffers.store(0);
    m_ctx->encSrcBuffers.store(0);
}

// An earlier probe is removed first, so a repeated call does not leave two probes counting the
// same buffers.
void CameraPreviewPlayer::installMuxFlowProbe(GstElement* parser)
{
    removeMuxFlowProbe();
    if (!parser)
        return;
    // removeMuxFlowProbe has just cleared this member, so it is set again from the argument;
    // otherwise the new probe could not be found for removal later.
    m_recordingParse = parser;
    g_autoptr(GstPad) pad = gst_element_get_static_pad(parser, "src");
    if (!pad) {
        qWarning().noquote() << QStringLiteral("recording mux-flow probe install failed camera=%1 reason=no-parse-src").arg(m_cameraId);
        return;
    }
    // The probe owns a context reference of its own, which is freed when the probe is removed.
    // Events are watched as well, because the segment that reaches the muxer is logged.
    m_muxFlowProbeId = gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                                         &onMuxFlowProbe, PreviewContextRef::make(m_ctx), &PreviewContextRef::destroy);
    if (!m_muxFlowProbeId)
        qWarning().noquote() << QStringLiteral("recording mux-flow probe install failed camera=%1").arg(m_cameraId);
}

void CameraPreviewPlayer::removeMuxFlowProbe()
{
    removeProbeFrom(m_recordingParse, "src", m_muxFlowProbeId);
    m_ctx->muxFlowBuffers.store(0);
    // These two counters are filled by onPtsRebaseProbe, not by the probe removed here. Resetting
    // them makes the next branch's first buffer number 0 again, which onPtsRebaseProbe relies on
    // to log it.
    m_ctx->muxInBuffers.store(0);
    m_ctx->muxInBytes.store(0);
    m_recordingParse = nullptr;
}

// Runs on a streaming thread, so it touches only the shared context and not the player. Data is
// counted or logged, never changed or dropped.
GstPadProbeReturn CameraPreviewPlayer::onMuxFlowProbe(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    PreviewPlayerContext* ctx = PreviewContextRef::from(data);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        ++ctx->muxFlowBuffers;
        return GST_PAD_PROBE_OK;
    }
    GstEvent* event = gst_pad_probe_info_get_event(info);
    if (event && GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
        const GstSegment* segment = nullptr;
        // The segment still belongs to the event, so it must not be freed or kept after this call.
        gst_event_parse_segment(event, &segment);
        if (segment && segment->format == GST_FORMAT_TIME) {
            qInfo().noquote() << QStringLiteral("recording mux-segment camera=%1 encoder=%2 format=%3 start=%4 stop=%5 "
                                                "time=%6 base=%7 offset=%8")
                                     .arg(ctx->cameraId, ctx->encoderName(),
                                          QString::fromLatin1(gst_format_get_name(segment->format)),
                                          QString::number(segment->start), QString::number(segment->stop),
                                          QString::number(segment->time), QString::number(segment->base),
                                          QString::number(segment->offset));
        }
    }
    return GST_PAD_PROBE_OK;
}

// Puts the rebasing on the source pad of the caps filter, the last pad before the muxer, so
// nothing changes the timestamps after it. Failures are logged and the recording goes on without
// rebasing.
void CameraPreviewPlayer::installPtsRebaseProbe()
{
    resetPtsRebase();
    if (!m_recordingCapsFilter) {
        qWarning().noquote() << QStringLiteral("recording pts-rebase probe skipped camera=%1 reason=no-pre-mux").arg(m_cameraId);
        return;
    }
    // At 30 fps this gives 33333333 ns and at 25 fps 40000000 ns; an unknown rate gives 0 and
    // avoids a division by zero. It is set after resetPtsRebase, which resets the structure that
    // holds it.
    m_ctx->ptsRebase.frameDurationNs = m_plannedOutputFps > 0 ? 1000000000ULL / quint64(m_plannedOutputFps) : 0;
    g_autoptr(GstPad) pad = gst_element_get_static_pad(m_recordingCapsFilter, "src");
    if (!pad) {
        qWarning().noquote() << QStringLiteral("recording pts-rebase probe install failed camera=%1 reason=no-pre-mux-src")
                                    .arg(m_cameraId);
        return;
    }
    m_ptsRebaseProbeId = gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &onPtsRebaseProbe,
                                           PreviewContextRef::make(m_ctx), &PreviewContextRef::destroy);
    if (!m_ptsRebaseProbeId) {
        qWarning().noquote() << QStringLiteral("recording pts-rebase probe install failed camera=%1").arg(m_cameraId);
        return;
    }
    g_autofree gchar* name = gst_element_get_name(m_recordingCapsFilter);
    qInfo().noquote() << QStringLiteral("recording-pts-rebase probe-installed camera=%1 pad=%2.src fps=%3 frameDurationNs=%4")
                             .arg(m_cameraId, QString::fromUtf8(name ? name : "pre_mux"),
                                  QString::number(m_plannedOutputFps),
                                  QString::number(m_ctx->ptsRebase.frameDurationNs));
}

// The probe is taken off before the state it works on is reset. m_recordingCapsFilter must still
// point at the element that carries the probe.
void CameraPreviewPlayer::resetPtsRebase()
{
    removeProbeFrom(m_recordingCapsFilter, "src", m_ptsRebaseProbeId);
    m_ctx->ptsRebase.reset();
}

// Runs on a streaming thread for each buffer about to enter the muxer. It counts the buffer,
// replaces both timestamps with the values from rebaseRecordingBuffer, and reports the session as
// ready once.
GstPadProbeReturn CameraPreviewPlayer::onPtsRebaseProbe(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    PreviewPlayerContext* ctx = PreviewContextRef::from(data);
    GstBuffer* buffer = gst_pad_probe_info_get_buffer(info);
    if (!buffer)
        return GST_PAD_PROBE_OK;
    // The old value is taken before the increment, so the first buffer of a branch has index 0.
    const qint64 index = ctx->muxInBuffers++;
    ctx->muxInBytes += qint64(gst_buffer_get_size(buffer));
    // The buffer may be shared with others, and its timestamps can only be changed in a writable
    // one. The call may consume the buffer and return a copy, so the probe info must be pointed at
    // the result; otherwise a released buffer would travel on downstream.
    buffer = gst_buffer_make_writable(buffer);
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    const RebaseResult r = rebaseRecordingBuffer(ctx->ptsRebase, GST_BUFFER_PTS(buffer), GST_BUFFER_DTS(buffer));
    if (r.repaired) {
        qInfo().noquote() << QStringLiteral("recording-pts-initial-jump-repaired camera=%1 encoder=%2 jumpNs=%3 frameStepNs=%4 "
                                            "baseAdjustmentNs=%5")
                                 .arg(ctx->cameraId, ctx->encoderName(), QString::number(r.initialJumpNs),
                                      QString::number(ctx->ptsRebase.frameDurationNs),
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
    // Ready means that a buffer has reached the muxer's input for the armed session. With session
    // 3 running and armed, the first buffer flips readinessSignalled to true and posts; for later
    // ones the exchange fails. After disarmReadiness the armed session is 0 and no longer matches.
    const quint64 session = ctx->recordingSession.load();
    bool expected = false;
    if (session != 0 && session == ctx->readinessSession.load()
        && ctx->readinessSignalled.compare_exchange_strong(expected, true)) {
        // The player and its timers are not touched from this streaming thread, so the news is
        // posted. The session goes along so that the handler can tell which recording it belongs
        // to.
        ctx->post([session](CameraPreviewPlayer* player) { player->onRecordingReady(session); });
    }
    return GST_PAD_PROBE_OK;
}

} // namespace mavo::video

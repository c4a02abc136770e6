/*
 * Builds, links and dismantles the recording branch that hangs off a tee of the running preview
 * pipeline: a queue, then either an encoder chain or the camera's own H.264, then a muxer and a
 * file sink. A build method creates and links the elements, linkToTee joins them to the stream
 * behind a blocked pad, and cutOffWithEos detaches them with an EOS of their own so that the file
 * can close. Afterwards releaseTeePad and teardown take the branch out, or dropForRebuild does
 * both at once to make room for another encoder. Streaming threads see the branch through atomics
 * in the shared context, which are therefore cleared along with the branch's own pointers.
 */
#include "RecordingBranch.h"

#include "GstElementHelpers.h"
#include "H264Encoder.h"
#include "PreviewPipeline.h"
#include "PreviewRecording.h"
#include "RecordingPlan.h"
#include "RecordingPtsRebaseProbe.h"
#include "SourceCaps.h"

#include "FlagText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace mavo::video {

using mavo::base::boolText;

namespace {

// Counting probe whose counter lives in the player's shared context.
gulong addCountingProbe(GstElement* element, const char* padName, std::atomic<qint64>* counter,
                        const PreviewPlayerContextPtr& ctx)
{
    if (!element)
        return 0;
    g_autoptr(GstPad) pad = gst_element_get_static_pad(element, padName);
    if (!pad)
        return 0;
    // Holds the context as well as the counter inside it, so the counter stays alive for as long
    // as the probe can run. GStreamer calls the delete function when the probe goes.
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

// The caps forced in front of the muxer, for the plan's output size.
GstCaps* h264CapsFor(const RecordingPlan& plan, const PreviewPipeline& preview)
{
    const int width = plan.outputWidth(preview.sourceWidth());
    const int height = plan.outputHeight(preview.sourceHeight());
    return gst_caps_from_string(recordingH264Caps(width, height).toLatin1().constData());
}

} // namespace

RecordingBranch::RecordingBranch(const PreviewPlayerContextPtr& ctx, PreviewPipeline& preview, QString& lastError)
    : m_ctx(ctx), m_preview(preview), m_lastError(lastError)
{
}

// Gives the negotiated caps or, while there are none, what the pad could accept. Missing pads and
// caps come back as words, so log lines can use the result as it is. Text over 160 characters is
// cut, as queried caps can list many formats.
QString RecordingBranch::padCapsText(GstPad* pad)
{
    if (!pad)
        return QStringLiteral("null");
    g_autoptr(GstCaps) caps = gst_pad_get_current_caps(pad);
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

// Looks only at caps already set on the pad, without querying, so linkToTee can poll it. A missing
// element or pad, and caps that are empty or ANY, count as not negotiated.
bool RecordingBranch::sinkCapsNegotiated(GstElement* element)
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

// The pipeline owns the element from here on and m_elements keeps a plain pointer. Whoever removes
// an element from the pipeline must take it off the list too, or the pointer dangles.
void RecordingBranch::addElement(GstElement* element)
{
    m_elements.append(element);
    gst_bin_add(GST_BIN(m_preview.pipeline.get()), element);
}

GstElement* RecordingBranch::makeQueue()
{
    GstElement* queue = createElement("queue", "q_rec", &m_lastError);
    if (!queue)
        return nullptr;
    // Only the buffer count limits this queue, as 0 switches the byte and time limits off: 120
    // buffers are 4 seconds at 30 frames a second. Leaky mode 2 throws away the oldest buffers
    // when it is full, so a slow encoder or disk does not block the tee and the preview with it.
    // With flush-on-eos a backlog is discarded at the stop instead of being worked off before the
    // file can close.
    g_object_set(queue, "max-size-buffers", 120, "max-size-bytes", 0, "max-size-time", guint64(0), "leaky", 2,
                 "flush-on-eos", TRUE, nullptr);
    // The signal is raised on the thread that pushes into the queue, so the report is posted to
    // the recording. The connection and the probe below each own a context reference, which their
    // destroy function gives back.
    g_signal_connect_data(queue, "overrun", G_CALLBACK(+[](GstElement*, gpointer data) {
                              PreviewContextRef::from(data)->postToRecording(
                                  [](PreviewRecording& recording) { recording.onQueueOverrun(); });
                          }),
                          PreviewContextRef::make(m_ctx), [](gpointer data, GClosure*) { PreviewContextRef::destroy(data); },
                          GConnectFlags(0));
    if (g_autoptr(GstPad) sink = gst_element_get_static_pad(queue, "sink"); sink) {
        gst_pad_add_probe(
            sink, GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad*, GstPadProbeInfo*, gpointer data) {
                // Once the branch is marked as failed its buffers vanish in front of the queue.
                // The tee sees a dropped buffer as a successful push, so the dead branch does not
                // stop the preview. The probe covers buffers only; an EOS still gets through.
                return PreviewContextRef::from(data)->recordingBranchFailed.load() ? GST_PAD_PROBE_DROP
                                                                                   : GST_PAD_PROBE_OK;
            },
            PreviewContextRef::make(m_ctx), &PreviewContextRef::destroy);
    }
    return queue;
}

// Puts the queue in out[0] and the recipes' elements behind it in their order, so out needs one
// slot more than there are recipes: six for five. What was made before a failure is in no bin yet
// and is dropped here, so the caller has nothing to clean up.
bool RecordingBranch::makeQueueAnd(std::initializer_list<ElementRecipe> recipes, GstElement** out)
{
    std::vector<GstElement*> made;
    out[0] = makeQueue();
    if (!out[0])
        return false;
    made.push_back(out[0]);
    if (createElements(recipes, out + 1, made, &m_lastError))
        return true;
    dropUnaddedElements(made);
    return false;
}

void RecordingBranch::configureTail(GstElement* parse, GstElement* mux, GstElement* sink, const QString& stagingPath)
{
    // The value -1 makes the parser send SPS and PPS with every IDR frame; a positive one would be
    // an interval in seconds.
    g_object_set(parse, "config-interval", -1, nullptr);
    // The staging file is written as a fragmented MP4, so that whatever
    // ends the program mid-recording leaves a file that plays up to its last
    // fragment. At the end of the stream the muxer rewrites it in place into
    // a plain MP4 (index at the end): a moov at the front would need a second
    // copy of the whole recording, which a nearly full disk cannot hold.
    g_object_set(mux, "fragment-duration", guint(1000), nullptr);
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
    // ... and reaches storage soon after, not when the kernel writes it back
    // on its own: a power cut then loses at most about the last fragment.
    m_stagingSync = std::make_unique<StagingFileSync>(stagingPath, m_ctx->cameraId);
    // A failed install is only logged: the file is still written, but without these early flushes.
    if (!m_stagingSync->installOn(sink))
        qWarning().noquote() << QStringLiteral("recording staging-sync probe install failed camera=%1").arg(m_ctx->cameraId);
}

// Adds queue and converter to the pipeline, plus a scaler when asked, and returns in last the
// element the rest of the chain links to. After a failure the elements already added stay in the
// pipeline and in m_elements, where teardown or dropForRebuild finds them. Those in pending have
// no owner yet and are dropped here.
bool RecordingBranch::addConvertChain(GstElement* queue, GstElement* convert, bool wired, bool scaled,
                                      GstElement** last, std::initializer_list<GstElement*> pending)
{
    addElement(queue);
    addElement(convert);
    if (!gst_element_link(queue, convert)) {
        m_lastError = wired ? QStringLiteral("Failed to link wired recording queue to convert")
                            : QStringLiteral("Failed to link wireless recording convert chain");
        dropUnaddedElements(pending);
        return false;
    }
    *last = convert;
    if (!scaled)
        return true;
    GstElement* scale = createElement("videoscale", "rec_scale", &m_lastError);
    if (!scale) {
        dropUnaddedElements(pending);
        return false;
    }
    // No black bars are added when the output has another shape than the source. The scaler gets
    // no size of its own: the output size stands in the caps filter ahead of the muxer and reaches
    // it through caps negotiation.
    g_object_set(scale, "add-borders", FALSE, nullptr);
    gst_bin_add(GST_BIN(m_preview.pipeline.get()), scale);
    m_elements.append(scale);
    if (!gst_element_link(convert, scale)) {
        m_lastError = QStringLiteral("Failed to link recording scale chain");
        dropUnaddedElements(pending);
        return false;
    }
    *last = scale;
    return true;
}

// Builds the encoding chain: queue, converter, scaler if the size changes, clock overlay if
// available, encoder, segment identity, parser, caps filter, muxer and file sink. The plan and the
// context receive the encoder's name before any element is made, so after a failed build they name
// the encoder that was tried.
bool RecordingBranch::buildReencode(const QString& stagingPath, const QString& encoderName, bool wired,
                                    RecordingPlan& plan)
{
    if (encoderName.isEmpty()) {
        m_lastError = QCoreApplication::translate("mavo::video::CameraPreviewPlayer", "사용 가능한 H.264 인코더가 없습니다");
        return false;
    }
    plan.encoderName = encoderName;
    m_ctx->setEncoderName(encoderName);
    if (plan.fallbackActive)
        plan.fallbackEncoder = encoderName;
    plan.streamCopy = false;
    m_ctx->streamCopy.store(false);
    plan.encoderInputFormat = encoderInputFormatFor(encoderName);
    // Also sets the convert-out counter back to 0, so this attempt does not start with the count
    // of an earlier one.
    removeConvertProbe();

    const QByteArray factory = encoderName.toLatin1();
    GstElement* made[6] = {};
    if (!makeQueueAnd({{"videoconvert", "rec_convert"},
                       {factory.constData(), "rec_enc"},
                       {"h264parse", "rec_parse"},
                       {"mp4mux", "rec_mux"},
                       {"filesink", "rec_sink"}},
                      made))
        return false;
    GstElement *queue = made[0], *convert = made[1], *encoder = made[2], *parse = made[3], *mux = made[4],
               *sink = made[5];
    GstElement* before = nullptr;
    // The four elements named last are in no bin yet. addConvertChain drops them when it fails, so
    // returning is enough here.
    if (!addConvertChain(queue, convert, wired, !plan.outputProfile.original, &before, {encoder, parse, mux, sink}))
        return false;
    plan.applied = configureH264Encoder(encoder, encoderName, plan.appliedQualityPreset);

    GstElement* capsFilter = createElement("capsfilter", "rec_h264_caps", &m_lastError);
    // Made only if the caps filter was, so the one test for a null identity covers both failures.
    GstElement* identity = capsFilter ? createElement("identity", "rec_segment", &m_lastError) : nullptr;
    if (!identity) {
        dropUnaddedElements({encoder, parse, mux, sink, capsFilter});
        return false;
    }
    g_object_set(identity, "single-segment", TRUE, nullptr);
    {
        g_autoptr(GstCaps) caps = h264CapsFor(plan, m_preview);
        if (!caps) {
            m_lastError = QStringLiteral("Failed to parse re-encode avc caps");
            dropUnaddedElements({encoder, parse, mux, sink, capsFilter, identity});
            return false;
        }
        g_object_set(capsFilter, "caps", caps, nullptr);
    }
    configureTail(parse, mux, sink, stagingPath);

    // Elements must share a bin before GStreamer links them, so all are added first. From here on
    // a failure leaves them to the branch's teardown and they must no longer be dropped as
    // unadded.
    for (GstElement* e : {encoder, identity, parse, capsFilter, mux, sink})
        addElement(e);
    // Has to be set before linkEncoderChain, which takes the caps filter from m_capsFilter and not
    // from a parameter.
    m_mux = mux;
    m_capsFilter = capsFilter;
    m_parse = parse;
    m_ctx->branch.recordingSink.store(sink);

    if (!linkEncoderChain(before, encoder, identity, parse, mux, sink)) {
        m_lastError = wired ? QStringLiteral("Failed to link wired recording chain")
                            : QStringLiteral("Failed to link wireless re-encode recording chain");
        return false;
    }
    m_queue = queue;
    m_ctx->branch.recordingQueue.store(queue);
    installCounters(convert, encoder);
    return true;
}

// Counts frames behind the converter and on both sides of the encoder, which tells where a stalled
// recording stops: input that rises while output stays at 0 points at the encoder. A probe that
// cannot be installed is only logged, and its counter stays at 0.
void RecordingBranch::installCounters(GstElement* convert, GstElement* encoder)
{
    const QString& cameraId = m_ctx->cameraId;
    m_convert = convert;
    m_convertProbeId = addCountingProbe(convert, "src", &m_ctx->flow.convertOutBuffers, m_ctx);
    if (!m_convertProbeId)
        qWarning().noquote() << QStringLiteral("recording convert-out probe install failed camera=%1").arg(cameraId);
    // Must run before m_encoder is set: it finds the old probes through that pointer and then
    // clears it.
    removeEncoderProbes();
    m_encoder = encoder;
    m_ctx->flow.encSinkBuffers.store(0);
    m_ctx->flow.encSrcBuffers.store(0);
    m_encSinkProbeId = addCountingProbe(encoder, "sink", &m_ctx->flow.encSinkBuffers, m_ctx);
    m_encSrcProbeId = addCountingProbe(encoder, "src", &m_ctx->flow.encSrcBuffers, m_ctx);
    if (!m_encSinkProbeId || !m_encSrcProbeId)
        qWarning().noquote() << QStringLiteral("recording enc-buffer probe partial camera=%1 sinkId=%2 srcId=%3")
                                    .arg(cameraId)
                                    .arg(m_encSinkProbeId)
                                    .arg(m_encSrcProbeId);
}

// Tries the chain with a clock drawn into the picture first and falls back to the plain chain when
// the overlay is missing, cannot be made or does not link. The overlay alone therefore never fails
// a recording; false comes only from the plain link.
bool RecordingBranch::linkEncoderChain(GstElement* before, GstElement* encoder, GstElement* identity,
                                       GstElement* parser, GstElement* mux, GstElement* sink)
{
    const QString& cameraId = m_ctx->cameraId;
    auto linkPlain = [&]() {
        return gst_element_link_many(before, encoder, identity, parser, m_capsFilter, mux, sink, nullptr);
    };
    if (!elementFactoryExists("clockoverlay")) {
        qInfo().noquote() << QStringLiteral("recording timestamp overlay skipped camera=%1 reason=clockoverlay-missing")
                                 .arg(cameraId);
        return linkPlain();
    }
    QString error;
    // The overlay prints this machine's local time as the frame passes, not a time sent by the
    // camera. The second converter is there because the overlay's output format need not be one
    // the encoder takes.
    GstElement* clock = createElement("clockoverlay", "rec_clock", &error);
    GstElement* overlayConvert = clock ? createElement("videoconvert", "rec_overlay_convert", &error) : nullptr;
    if (!clock || !overlayConvert) {
        dropUnaddedElements({clock, overlayConvert});
        m_lastError = error;
        qWarning().noquote() << QStringLiteral("recording timestamp overlay skipped camera=%1 reason=create-failed err=%2")
                                    .arg(cameraId, error);
        return linkPlain();
    }
    g_object_set(clock, "time-format", "%Y-%m-%d %H:%M:%S", "font-desc", "Sans Bold 11", "shaded-background", TRUE,
                 "shading-value", 180, "draw-outline", TRUE, "draw-shadow", FALSE, "color", 0xFFFFFFFFu,
                 "outline-color", 0xFF000000u, "xpad", 12, "ypad", 12, nullptr);
    gst_util_set_object_arg(G_OBJECT(clock), "halignment", "left");
    gst_util_set_object_arg(G_OBJECT(clock), "valignment", "top");
    gst_bin_add_many(GST_BIN(m_preview.pipeline.get()), clock, overlayConvert, nullptr);
    if (gst_element_link_many(before, clock, overlayConvert, encoder, identity, parser, m_capsFilter, mux, sink,
                              nullptr)) {
        // The two are listed only after the link holds. The path below removes them from the
        // pipeline itself, and listed earlier they would remain in m_elements as dangling
        // pointers.
        m_elements.append(clock);
        m_elements.append(overlayConvert);
        qInfo().noquote() << QStringLiteral("recording timestamp overlay attached camera=%1").arg(cameraId);
        return true;
    }
    qWarning().noquote() << QStringLiteral("recording timestamp overlay skipped camera=%1 reason=link-failed").arg(cameraId);
    // A failed gst_element_link_many leaves the links it made before the failure. They are undone
    // here because the plain chain needs the output pad of the element in front and the encoder's
    // input pad free again.
    gst_element_unlink_many(before, clock, overlayConvert, encoder, nullptr);
    for (GstElement* e : {clock, overlayConvert}) {
        gst_element_set_state(e, GST_STATE_NULL);
        gst_bin_remove(GST_BIN(m_preview.pipeline.get()), e);
    }
    return linkPlain();
}

// Writes the camera's own H.264 to the file, with no converter, overlay or encoder in the chain
// and so without the counters around them. The plan and the context carry "stream-copy" in place
// of an encoder name.
bool RecordingBranch::buildStreamCopy(const QString& stagingPath, RecordingPlan& plan)
{
    plan.encoderName = QStringLiteral("stream-copy");
    m_ctx->setEncoderName(plan.encoderName);
    plan.encoderInputFormat = QStringLiteral("H264");
    plan.streamCopy = true;
    m_ctx->streamCopy.store(true);
    qInfo().noquote() << QStringLiteral("recording timestamp overlay skipped camera=%1 reason=stream-copy").arg(m_ctx->cameraId);

    GstElement* made[6] = {};
    if (!makeQueueAnd({{"identity", "rec_segment"},
                       {"h264parse", "rec_parse"},
                       {"capsfilter", "rec_h264_caps"},
                       {"mp4mux", "rec_mux"},
                       {"filesink", "rec_sink"}},
                      made))
        return false;
    GstElement *queue = made[0], *identity = made[1], *parse = made[2], *capsFilter = made[3], *mux = made[4],
               *sink = made[5];
    {
        g_autoptr(GstCaps) caps = h264CapsFor(plan, m_preview);
        // Caps that do not parse are left out and the chain runs without a filter, whereas
        // buildReencode gives up in that case.
        if (caps)
            g_object_set(capsFilter, "caps", caps, nullptr);
    }
    // The camera's stream keeps the preview's segment, which starts where the
    // preview started, while the file's time base starts at the recording's
    // first key frame: without one segment from zero the muxer clips that key
    // frame and the frames after it as lying before the segment, and the
    // file begins with delta frames that cannot be decoded.
    g_object_set(identity, "single-segment", TRUE, nullptr);
    configureTail(parse, mux, sink, stagingPath);
    for (GstElement* e : {queue, identity, parse, capsFilter, mux, sink})
        addElement(e);
    m_queue = queue;
    m_ctx->branch.recordingQueue.store(queue);
    m_mux = mux;
    m_capsFilter = capsFilter;
    m_ctx->branch.recordingSink.store(sink);
    // All elements are in the pipeline and in m_elements by now, so a failed link leaves nothing
    // behind that teardown would miss.
    if (!gst_element_link_many(queue, identity, parse, capsFilter, mux, sink, nullptr)) {
        m_lastError = QStringLiteral("Failed to link wireless stream-copy chain");
        return false;
    }
    return true;
}

// Prefers the rate in the tee's negotiated caps, then the preview's source rate, then the planned
// one. With a source rate of 30, caps that say 25/1 give 25 and caps whose rate reads below 1
// leave 30; if the source rate is 0 as well, plannedOutputFps is used.
void RecordingBranch::refreshFrameRate(RecordingPlan& plan)
{
    int rate = m_preview.sourceFps();
    if (m_tee) {
        g_autoptr(GstPad) pad = gst_element_get_static_pad(m_tee, "sink");
        g_autoptr(GstCaps) caps = pad ? gst_pad_get_current_caps(pad) : nullptr;
        if (caps && gst_caps_get_size(caps) > 0) {
            const int fps = fpsFromFraction(
                gst_structure_get_value(gst_caps_get_structure(caps, 0), "framerate"));
            if (fps >= 1)
                rate = fps;
        }
    }
    if (rate < 1)
        rate = plan.plannedOutputFps;
    plan.refreshOutputFps(rate);
    qInfo().noquote() << QStringLiteral("recording enc-caps applied camera=%1 caps=%2 sourceFps=%3")
                             .arg(m_ctx->cameraId,
                                  plan.streamCopy ? QStringLiteral("video/x-raw,format=H264") : QStringLiteral("no-caps"),
                                  QString::number(rate));
}

// OK from a blocking probe means that the pad stays blocked. Data moves again only when the probe
// is removed by its id.
GstPadProbeReturn RecordingBranch::holdPad(GstPad*, GstPadProbeInfo*, gpointer)
{
    return GST_PAD_PROBE_OK;
}

// Makes copied H.264 begin with a frame that decodes without earlier ones. Buffers flagged as
// delta units are dropped; the first one without the flag passes, and the gate removes itself with
// it. Of delta, delta, key, delta the file gets key, delta.
GstPadProbeReturn RecordingBranch::keyFrameGate(GstPad*, GstPadProbeInfo* info, gpointer)
{
    if (!(GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER))
        return GST_PAD_PROBE_OK;
    GstBuffer* buffer = gst_pad_probe_info_get_buffer(info);
    if (buffer && GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT))
        return GST_PAD_PROBE_DROP;
    return GST_PAD_PROBE_REMOVE;
}

namespace {

// Tries the link a few times: a tee pad that was just requested may refuse
// it until the tee's caps settle.
GstPadLinkReturn linkWithRetries(GstPad* teePad, GstPad* queueSink, const QString& cameraId, int* attempts)
{
    GstPadLinkReturn ret = GST_PAD_LINK_OK;
    const int sleeps[] = {0, 20, 40, 80, 160};
    int attempt = 0;
    // After a success attempt is the try that worked, 1 to 5. After five refusals it is 6, which
    // linkToTee does not read, as it looks at the number only when the link holds.
    for (attempt = 1; attempt <= 5; ++attempt) {
        // The waits add up to 20 + 40 + 80 + 160 = 300 ms at most, spent on the calling thread.
        if (attempt > 1)
            QThread::msleep(sleeps[attempt - 1]);
        ret = gst_pad_link(teePad, queueSink);
        if (ret == GST_PAD_LINK_OK)
            break;
        qWarning().noquote() << QStringLiteral("recording tee-link retry camera=%1 attempt=%2/5 ret=%3 teePad=%4 recSink=%5")
                                    .arg(cameraId, QString::number(attempt),
                                         QString::fromLatin1(gst_pad_link_get_name(ret)),
                                         RecordingBranch::padCapsText(teePad), RecordingBranch::padCapsText(queueSink));
        // Only results that can change as the caps and states settle are tried again. Others, such
        // as a pad that is already linked, end the loop at once.
        if (ret != GST_PAD_LINK_REFUSED && ret != GST_PAD_LINK_NOFORMAT && ret != GST_PAD_LINK_NOSCHED)
            break;
    }
    *attempts = attempt;
    return ret;
}

} // namespace

// Joins a built branch to the playing tee; m_tee must be set. The new tee pad is blocked before it
// is linked and opened only at the very end. A buffer that reached an element not yet started
// would be refused, and the tee would hand that result upstream and stop the preview too.
bool RecordingBranch::linkToTee(RecordingPlan& plan)
{
    const QString& cameraId = m_ctx->cameraId;
    // Waits up to 500 ms in steps of 20 ms, blocking the calling thread. When the time runs out
    // this is logged and the link is tried all the same.
    if (!sinkCapsNegotiated(m_tee)) {
        QElapsedTimer wait;
        wait.start();
        while (!sinkCapsNegotiated(m_tee) && wait.elapsed() < 500)
            QThread::msleep(20);
        if (!sinkCapsNegotiated(m_tee)) {
            g_autoptr(GstPad) teeSink = gst_element_get_static_pad(m_tee, "sink");
            qWarning().noquote() << QStringLiteral("recording tee-link caps-wait-timeout camera=%1 timeoutMs=500 teeSink=%2")
                                        .arg(cameraId, padCapsText(teeSink));
        }
    }
    m_teePad.request(m_tee);
    g_autoptr(GstPad) queueSink = m_queue ? gst_element_get_static_pad(m_queue, "sink") : nullptr;
    if (!m_teePad || !queueSink) {
        // The tee pad may have been granted while the queue's pad is missing, so it is given back
        // in either case.
        m_teePad.release();
        m_lastError = QStringLiteral("Failed to get tee/recording pads");
        return false;
    }
    GstPad* teePad = m_teePad.get();
    const gulong blockId = gst_pad_add_probe(teePad, GST_PAD_PROBE_TYPE_BLOCK_DOWNSTREAM, &holdPad, nullptr, nullptr);
    for (GstElement* e : m_elements)
        gst_element_set_state(e, GST_STATE_READY);

    int attempt = 0;
    const GstPadLinkReturn ret = linkWithRetries(teePad, queueSink, cameraId, &attempt);
    if (ret != GST_PAD_LINK_OK) {
        {
            g_autoptr(GstPad) teeSink = gst_element_get_static_pad(m_tee, "sink");
            qWarning().noquote() << QStringLiteral("recording tee-link failed camera=%1 ret=%2 teePad=%3 recSink=%4 teeSink=%5")
                                        .arg(cameraId, QString::fromLatin1(gst_pad_link_get_name(ret)),
                                             padCapsText(teePad), padCapsText(queueSink), padCapsText(teeSink));
        }
        // Takes the steps back: the block goes while the pad still exists, the elements go to NULL
        // and the pad returns to the tee. The elements themselves stay in the pipeline and in
        // m_elements until the branch is torn down.
        if (blockId)
            gst_pad_remove_probe(teePad, blockId);
        for (GstElement* e : m_elements)
            gst_element_set_state(e, GST_STATE_NULL);
        m_teePad.release();
        m_lastError = QStringLiteral("Failed to link tee -> recording queue");
        return false;
    }
    g_clear_object(&queueSink);
    // teePadBlocked compares its pad with this value and ignores any other, so the pad must be
    // known here before the branch can be cut off.
    m_ctx->branch.recordingTeePad.store(teePad);
    if (attempt > 1)
        qInfo().noquote() << QStringLiteral("recording tee-link ok camera=%1 attempt=%2 after-retry").arg(cameraId).arg(attempt);
    // Comes before the rebase probe, whose frame duration is taken from the plan's rate.
    refreshFrameRate(plan);
    // A pipeline that already plays does not raise elements added later, so each one is brought to
    // the pipeline's state by hand.
    for (GstElement* e : m_elements)
        gst_element_sync_state_with_parent(e);
    installMuxFlowProbe(m_parse);
    installPtsRebaseProbe(plan.plannedOutputFps);
    // Installed while the pad is still blocked, so no delta frame can reach the file ahead of the
    // gate.
    if (plan.streamCopy)
        gst_pad_add_probe(teePad, GST_PAD_PROBE_TYPE_BUFFER, &keyFrameGate, nullptr, nullptr);
    // Data flows from here on. The first buffer through already meets the flow counter, the
    // timestamp rebase and, for a stream copy, the key frame gate.
    if (blockId)
        gst_pad_remove_probe(teePad, blockId);
    return true;
}

void RecordingBranch::removeConvertProbe()
{
    removeStaticPadProbe(m_convert, "src", m_convertProbeId);
    m_convert = nullptr;
    m_ctx->flow.convertOutBuffers.store(0);
}

void RecordingBranch::removeEncoderProbes()
{
    removeStaticPadProbe(m_encoder, "sink", m_encSinkProbeId);
    removeStaticPadProbe(m_encoder, "src", m_encSrcProbeId);
    m_encoder = nullptr;
    m_ctx->flow.encSinkBuffers.store(0);
    m_ctx->flow.encSrcBuffers.store(0);
}

// The flow counters go back to 0 with their probes, so figures meant for a log must be read before
// this. It also has to come before clearElementPointers, because each probe is found through its
// element's pointer. The probes on the queue's input and on the tee pad are not covered.
void RecordingBranch::removeProbes()
{
    removePtsRebaseProbe();
    removeMuxFlowProbe();
    removeConvertProbe();
    removeEncoderProbes();
}

void RecordingBranch::installMuxFlowProbe(GstElement* parser)
{
    // This clears m_parse, the very pointer linkToTee passes in. The parameter is a copy and
    // survives, and m_parse is set from it again below.
    removeMuxFlowProbe();
    if (!parser)
        return;
    m_parse = parser;
    g_autoptr(GstPad) pad = gst_element_get_static_pad(parser, "src");
    if (!pad) {
        qWarning().noquote() << QStringLiteral("recording mux-flow probe install failed camera=%1 reason=no-parse-src")
                                    .arg(m_ctx->cameraId);
        return;
    }
    m_muxFlowProbeId = gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                                         &onMuxFlowProbe, PreviewContextRef::make(m_ctx), &PreviewContextRef::destroy);
    if (!m_muxFlowProbeId)
        qWarning().noquote() << QStringLiteral("recording mux-flow probe install failed camera=%1").arg(m_ctx->cameraId);
}

void RecordingBranch::removeMuxFlowProbe()
{
    removeStaticPadProbe(m_parse, "src", m_muxFlowProbeId);
    m_ctx->flow.muxFlowBuffers.store(0);
    m_ctx->flow.muxInBuffers.store(0);
    m_ctx->flow.muxInBytes.store(0);
    m_parse = nullptr;
}

// Runs on a streaming thread and lets everything pass. Besides counting the parser's output it
// logs each time segment on its way to the muxer, whose start shows whether the file's time base
// begins at zero.
GstPadProbeReturn RecordingBranch::onMuxFlowProbe(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    PreviewPlayerContext* ctx = PreviewContextRef::from(data);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        ++ctx->flow.muxFlowBuffers;
        return GST_PAD_PROBE_OK;
    }
    GstEvent* event = gst_pad_probe_info_get_event(info);
    if (event && GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
        const GstSegment* segment = nullptr;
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

void RecordingBranch::installPtsRebaseProbe(int outputFps)
{
    const QString& cameraId = m_ctx->cameraId;
    removePtsRebaseProbe();
    if (!m_capsFilter) {
        qWarning().noquote() << QStringLiteral("recording pts-rebase probe skipped camera=%1 reason=no-pre-mux").arg(cameraId);
        return;
    }
    // Integer nanoseconds for one frame: 25 frames a second give 40000000 and 30 give 33333333. A
    // rate of 0 or less gives 0 instead of a division by zero.
    const quint64 frameDurationNs = outputFps > 0 ? 1000000000ULL / quint64(outputFps) : 0;
    // The caps filter's output is the last pad in front of the muxer, so the muxer sees the
    // timestamps just as the probe leaves them. If the probe cannot be installed the recording
    // goes on with a warning.
    g_autoptr(GstPad) pad = gst_element_get_static_pad(m_capsFilter, "src");
    if (!pad) {
        qWarning().noquote() << QStringLiteral("recording pts-rebase probe install failed camera=%1 reason=no-pre-mux-src")
                                    .arg(cameraId);
        return;
    }
    m_ptsRebaseProbeId = addPtsRebaseProbe(pad, m_ctx, frameDurationNs);
    if (!m_ptsRebaseProbeId) {
        qWarning().noquote() << QStringLiteral("recording pts-rebase probe install failed camera=%1").arg(cameraId);
        return;
    }
    g_autofree gchar* name = gst_element_get_name(m_capsFilter);
    qInfo().noquote() << QStringLiteral("recording-pts-rebase probe-installed camera=%1 pad=%2.src fps=%3 frameDurationNs=%4")
                             .arg(cameraId, QString::fromUtf8(name ? name : "pre_mux"), QString::number(outputFps),
                                  QString::number(frameDurationNs));
}

void RecordingBranch::removePtsRebaseProbe()
{
    removeStaticPadProbe(m_capsFilter, "src", m_ptsRebaseProbeId);
}

// Starts the close of the file while the preview plays on. With a tee pad, teePadBlocked does the
// work as soon as the pad is idle or blocked; without one the EOS goes straight to the branch. A
// second call changes nothing while the probe is in place.
void RecordingBranch::cutOffWithEos()
{
    if (!m_teePad) {
        sendBranchEos(m_ctx.get(), nullptr);
    } else if (m_teePadProbeId == 0) {
        m_teePadProbeId = gst_pad_add_probe(m_teePad.get(),
                                            GstPadProbeType(GST_PAD_PROBE_TYPE_IDLE | GST_PAD_PROBE_TYPE_BLOCK),
                                            &teePadBlocked, PreviewContextRef::make(m_ctx), &PreviewContextRef::destroy);
        // Without the probe nobody would end the branch, so the EOS is sent from here. Should the
        // callback have run already, the sent flag keeps a second EOS out.
        if (m_teePadProbeId == 0)
            sendBranchEos(m_ctx.get(), nullptr);
    }
}

GstPadProbeReturn RecordingBranch::teePadBlocked(GstPad* pad, GstPadProbeInfo*, gpointer data)
{
    // Runs on the tee's streaming thread, or at once on the GUI thread when
    // the pad is idle. It touches only GStreamer objects and the context's
    // atomics (the branch's links and the EOS flag).
    PreviewPlayerContext* ctx = PreviewContextRef::from(data);
    // The context no longer names this pad as the branch's, so the probe has outlived its
    // recording and must not unlink or end anything.
    if (pad != ctx->branch.recordingTeePad.load())
        return GST_PAD_PROBE_REMOVE;
    g_autoptr(GstPad) peer = gst_pad_get_peer(pad);
    if (peer) {
        // Unlinked before the EOS is sent, so that no buffer can follow the EOS into the queue.
        // The peer is fetched first, since an unlinked pad no longer knows it.
        gst_pad_unlink(pad, peer);
        sendBranchEos(ctx, peer);
    } else {
        sendBranchEos(ctx, nullptr);
    }
    // The pad stays blocked until the probe is removed, so nothing is pushed into it while it has
    // no peer.
    return GST_PAD_PROBE_OK;
}

// Lets one EOS through until the flag is reset, whichever thread comes first. The pad is the one
// handed in, else the tee pad's peer, else the queue's input. teePadBlocked hands in its peer
// because after the unlink it could not be looked up through the tee pad.
void RecordingBranch::sendBranchEos(PreviewPlayerContext* ctx, GstPad* target)
{
    if (ctx->branchEosSent.exchange(true))
        return;
    GstPad* teePad = ctx->branch.recordingTeePad.load();
    GstElement* queue = ctx->branch.recordingQueue.load();
    g_autoptr(GstPad) pad = nullptr;
    if (target) {
        // The automatic pointer gives up one reference at the end, so the caller's pad needs an
        // extra one here.
        pad = GST_PAD(gst_object_ref(target));
    } else if (teePad) {
        pad = gst_pad_get_peer(teePad);
    }
    if (!pad && !teePad && !queue)
        return;
    if (!pad && queue)
        pad = gst_element_get_static_pad(queue, "sink");
    if (!pad) {
        // The branch exists but has no pad to send to. The flag is taken back so that a later call
        // can try again.
        ctx->branchEosSent.store(false);
        return;
    }
    const bool accepted = gst_pad_send_event(pad, gst_event_new_eos());
    qInfo().noquote() << QStringLiteral("[Recording] Isolated branch EOS accepted: %1")
                             .arg(boolText(accepted));
}

// The caller must keep the id and remove the probe with it, or the pad remains blocked.
gulong RecordingBranch::holdTeePad(GstPadProbeType type)
{
    return gst_pad_add_probe(m_teePad.get(), type, &holdPad, nullptr, nullptr);
}

// A tee with no linked output normally reports not-linked upstream, which ends the stream with an
// error. This setting lets it drop the data and run on after a branch has left.
void RecordingBranch::allowUnlinkedTees()
{
    for (GstElement* tee : {m_preview.tee, m_preview.rawTee}) {
        if (tee)
            g_object_set(tee, "allow-not-linked", TRUE, nullptr);
    }
}

// Detaches the branch from the tee while the preview runs. The pad is held during the unlink, by
// the probe cutOffWithEos left or by a new one. The probe is removed before the pad goes back to
// the tee, as its removal needs the pad. The elements stay in the pipeline for teardown.
void RecordingBranch::releaseTeePad()
{
    if (m_tee && m_teePad) {
        GstPad* teePad = m_teePad.get();
        if (m_teePadProbeId == 0)
            m_teePadProbeId = holdTeePad(GstPadProbeType(GST_PAD_PROBE_TYPE_IDLE | GST_PAD_PROBE_TYPE_BLOCK));
        if (m_queue) {
            g_autoptr(GstPad) sink = gst_element_get_static_pad(m_queue, "sink");
            // After a normal stop teePadBlocked has already unlinked the two, so there may be
            // nothing left to undo.
            if (sink && gst_pad_is_linked(sink))
                gst_pad_unlink(teePad, sink);
        }
        if (m_teePadProbeId)
            gst_pad_remove_probe(teePad, m_teePadProbeId);
        m_teePadProbeId = 0;
        m_teePad.release();
        m_ctx->branch.recordingTeePad.store(nullptr);
    } else if (m_teePad && m_teePadProbeId) {
        // With no tee known, only the block is lifted; the pad is neither unlinked nor released
        // here.
        gst_pad_remove_probe(m_teePad.get(), m_teePadProbeId);
        m_teePadProbeId = 0;
    }
    m_tee = nullptr;
    allowUnlinkedTees();
}

// Removes a whole branch in one go on the calling thread: probes, tee pad, elements. The probes go
// first, while the pointers that lead to their pads are still set. m_tee is cleared too, so it
// must be set again before the next linkToTee.
void RecordingBranch::dropForRebuild()
{
    removeMuxFlowProbe();
    removePtsRebaseProbe();
    removeConvertProbe();
    removeEncoderProbes();
    if (m_teePad && m_teePadProbeId) {
        gst_pad_remove_probe(m_teePad.get(), m_teePadProbeId);
        m_teePadProbeId = 0;
    }
    GstElement* tee = m_tee ? m_tee : m_preview.tee;
    if (tee && m_teePad) {
        if (m_queue) {
            g_autoptr(GstPad) sink = gst_element_get_static_pad(m_queue, "sink");
            if (sink)
                gst_pad_unlink(m_teePad.get(), sink);
        }
        m_teePad.release();
        m_ctx->branch.recordingTeePad.store(nullptr);
    }
    m_tee = nullptr;
    for (GstElement* e : m_elements) {
        // NULL comes before the removal: it stops the queue's streaming thread, and GStreamer does
        // not allow an element to be freed in a higher state.
        gst_element_set_state(e, GST_STATE_NULL);
        gst_bin_remove(GST_BIN(m_preview.pipeline.get()), e);
    }
    m_elements.clear();
    clearElementPointers();
    allowUnlinkedTees();
}

void RecordingBranch::clearElementPointers()
{
    // The staging file's syncs end with the branch: publishing the finished
    // file flushes it.
    m_stagingSync.reset();
    m_queue = m_mux = m_capsFilter = m_convert = m_encoder = nullptr;
    m_parse = nullptr;
    // The context's copies are plain pointers as well and would outlive the elements they name, so
    // streaming threads must find null here once the branch is gone.
    m_ctx->branch.recordingSink.store(nullptr);
    m_ctx->branch.recordingQueue.store(nullptr);
}

// Takes the elements out of the pipeline. While a worker still brings them to NULL they move to
// m_abandoned and sweep removes those that are done: if only the file sink is still closing, the
// others leave now and the sink in a later sweep. Otherwise they are set to NULL and removed here.
// With no pipeline there is no bin to remove them from, and only the list and pointers are
// cleared.
void RecordingBranch::teardown(bool asyncNullPending)
{
    if (asyncNullPending) {
        for (GstElement* e : m_elements) {
            if (e)
                m_abandoned.append(e);
        }
        m_elements.clear();
        clearElementPointers();
        sweep();
    } else if (m_preview.pipeline) {
        for (GstElement* e : m_elements) {
            if (!e)
                continue;
            gst_element_set_state(e, GST_STATE_NULL);
            gst_bin_remove(GST_BIN(m_preview.pipeline.get()), e);
        }
        m_elements.clear();
        clearElementPointers();
        sweep();
    } else {
        m_elements.clear();
        clearElementPointers();
    }
}

// Removes current and abandoned elements that have reached NULL and keeps the rest for the next
// call. It must not run between a build and linkToTee: fresh elements are still at NULL then and
// would be taken out of the pipeline.
void RecordingBranch::sweep()
{
    if (m_preview.pipeline) {
        for (QList<GstElement*>* list : {&m_elements, &m_abandoned}) {
            for (auto it = list->begin(); it != list->end();) {
                GstState state = GST_STATE_VOID_PENDING;
                // The timeout of 0 asks for the present state without waiting. A failed state
                // change counts as not done, so such an element stays listed.
                if (*it && gst_element_get_state(*it, &state, nullptr, 0) != GST_STATE_CHANGE_FAILURE
                    && state == GST_STATE_NULL) {
                    gst_bin_remove(GST_BIN(m_preview.pipeline.get()), *it);
                    it = list->erase(it);
                } else {
                    ++it;
                }
            }
        }
    }
    if (m_elements.isEmpty())
        clearElementPointers();
}

// Each entry holds a reference of its own, so a worker can go on using the elements even if the
// pipeline lets go of them meanwhile.
ElementRefs RecordingBranch::referencedElements() const
{
    ElementRefs elements;
    for (GstElement* e : m_elements) {
        if (e)
            elements.push_back(GstObjectRef<GstElement>::retain(e));
    }
    return elements;
}

// Asks each element without waiting, so it suits a poll during the close. One that is still
// changing or whose change failed makes the answer false; an empty list gives true.
bool RecordingBranch::elementsAtNull() const
{
    for (GstElement* e : m_elements) {
        if (!e)
            continue;
        GstState state = GST_STATE_VOID_PENDING;
        const GstStateChangeReturn ret = gst_element_get_state(e, &state, nullptr, 0);
        if (ret != GST_STATE_CHANGE_FAILURE && state == GST_STATE_NULL)
            continue;
        return false;
    }
    return true;
}

} // namespace mavo::video

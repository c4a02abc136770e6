// Bus handling: which errors belong to the preview and which to the recording
// branch, the first-error-per-session rule and the sampled RTSP warnings.
#include "CameraPreviewPlayer.h"

#include "PipelineMessageText.h"
#include "PreviewPipeline.h"
#include "PreviewRecording.h"
#include "PreviewStreamingCallbacks.h"
#include "RecordingDiskRules.h"

#include "FlagText.h"

#include <QCoreApplication>

namespace mavo::video {

namespace {

using mavo::base::boolText;

QString shortenDebug(const QString& debug)
{
    return debug.size() > 240 ? debug.left(240) + QStringLiteral("...") : debug;
}

} // namespace

GstBusSyncReply PreviewStreamingCallbacks::onBusMessage(GstBus* /*bus*/, GstMessage* message, gpointer data)
{
    // Nothing reads the queue while the handler is installed; keeping the
    // messages would only grow it. A dropping sync handler owns the message.
    g_autoptr(GstMessage) dropped = message;
    PreviewPlayerContext* ctx = PreviewContextRef::from(data);
    const QString source = GST_MESSAGE_SRC(message) ? gcharToQString(GST_OBJECT_NAME(GST_MESSAGE_SRC(message)))
                                                    : QString();
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR:
        onBusError(ctx, message, source);
        break;
    case GST_MESSAGE_WARNING:
        onBusWarning(ctx, message, source);
        break;
    case GST_MESSAGE_EOS:
        onBusEos(ctx, message, source);
        break;
    case GST_MESSAGE_ELEMENT:
        onBusForwarded(ctx, message);
        break;
    default:
        break;
    }
    return GST_BUS_DROP;
}

void PreviewStreamingCallbacks::reportPreviewBusError(PreviewPlayerContext* ctx, const QString& text,
                                                      const QString& details, const QString& source,
                                                      const QString& domainAndCode)
{
    bool expected = false;
    const quint64 session = ctx->previewSession.load();
    if (ctx->previewErrorReported.compare_exchange_strong(expected, true)) {
        qWarning().noquote() << QStringLiteral("preview-bus-error camera=%1 session=%2 src=%3 %4 msg=%5 dbg=%6")
                                    .arg(ctx->cameraId, QString::number(session), source, domainAndCode, text, details);
        ctx->post([text, session](CameraPreviewPlayer* player) { player->onPreviewBusError(text, session); });
    } else {
        qInfo().noquote() << QStringLiteral("preview-bus-error-suppressed camera=%1 session=%2 src=%3 %4")
                                 .arg(ctx->cameraId, QString::number(session), source, domainAndCode);
    }
}

void PreviewStreamingCallbacks::onBusError(PreviewPlayerContext* ctx, GstMessage* message, const QString& source)
{
    if (ctx->stopping.load())
        return;
    g_autoptr(GError) error = nullptr;
    g_autofree gchar* debugText = nullptr;
    gst_message_parse_error(message, &error, &debugText);
    // Error texts are logged and shown: an address with credentials must not appear in them.
    QString text = error ? scrubCredentials(gcharToQString(error->message)) : QString();
    if (text.isEmpty())
        text = QCoreApplication::translate("mavo::video::CameraPreviewPlayer", "파이프라인 오류");
    const QString debug = scrubCredentials(gcharToQString(debugText));
    if (!debug.isEmpty() && text.contains(QLatin1String("Internal data stream error"), Qt::CaseInsensitive)) {
        text = debug;
    } else if (!debug.isEmpty() && !text.contains(QLatin1String("Forbidden"), Qt::CaseInsensitive)
               && !text.contains(QLatin1String("403"))
               && (debug.contains(QLatin1String("Forbidden"), Qt::CaseInsensitive)
                   || debug.contains(QLatin1String("403")))) {
        text += QStringLiteral(" Forbidden (403)");
    }
    // An element that ran out of space may say so only in its debug text
    // ("Failed to write ..." with "No space left on device" below it);
    // the text then says it too, so every reader of it sees a full disk.
    if (!isDiskFullMessage(text) && isDiskFullMessage(debug))
        text += QStringLiteral(" (No space left on device)");
    const QString domain = error ? QString::fromLatin1(g_quark_to_string(error->domain)) : QString();
    const int code = error ? error->code : -1;

    const bool recordingBusy = ctx->recordingActive.load() || ctx->recordingStopping.load();
    if (recordingBusy && (source.startsWith(QLatin1String("q_rec")) || source.startsWith(QLatin1String("rec_")))) {
        // Set on the failing element's own thread, before its error return reaches the tee.
        ctx->recordingBranchFailed.store(true);
        qWarning().noquote() << QStringLiteral("recording-bus-error camera=%1 src=%2 streamCopy=%3 encoder=%4 msg=%5 dbg=%6")
                                    .arg(ctx->cameraId, source, boolText(ctx->streamCopy.load()), ctx->encoderName(),
                                         text, debug);
        ctx->post([text](CameraPreviewPlayer* player) { player->onRecordingBranchError(text); });
        return;
    }
    reportPreviewBusError(ctx, text, shortenDebug(debug), source,
                          QStringLiteral("domain=%1 code=%2").arg(domain, QString::number(code)));
}

void PreviewStreamingCallbacks::onBusWarning(PreviewPlayerContext* ctx, GstMessage* message, const QString& source)
{
    if (ctx->sourceKind.load() != PreviewSourceKind::Rtsp || ctx->stopping.load())
        return;
    g_autoptr(GError) warning = nullptr;
    g_autofree gchar* debugText = nullptr;
    gst_message_parse_warning(message, &warning, &debugText);
    const QString text = warning ? scrubCredentials(gcharToQString(warning->message)) : QString();
    const QString debug = scrubCredentials(gcharToQString(debugText));
    if (isRtspStreamWarning(source, text) || isRtspStreamWarning(source, debug)) {
        const int count = ++ctx->frames.streamWarningCount;
        if (count == 1 || count % 25 == 0) {
            qWarning().noquote() << QStringLiteral("rtsp-pipeline-warning camera=%1 count=%2 src=%3 msg=%4")
                                        .arg(ctx->cameraId, QString::number(count), source,
                                             text.isEmpty() ? debug : text);
        }
    }
}

void PreviewStreamingCallbacks::onBusEos(PreviewPlayerContext* ctx, GstMessage* message, const QString& source)
{
    // A live preview never ends by itself: the camera closed the stream
    // (an RTSP server that went away sends only a warning and then EOS).
    // The owner hears it like a read failure, once per session.
    if (ctx->stopping.load() || !GST_IS_PIPELINE(GST_MESSAGE_SRC(message)))
        return;
    const QString text = ctx->sourceKind.load() == PreviewSourceKind::Rtsp
                             ? QStringLiteral("Could not read from resource: the camera ended the stream.")
                             : QStringLiteral("The camera ended the stream.");
    reportPreviewBusError(ctx, text, QString(), source, QStringLiteral("domain=eos code=-1"));
}

void PreviewStreamingCallbacks::onBusForwarded(PreviewPlayerContext* ctx, GstMessage* message)
{
    const GstStructure* s = gst_message_get_structure(message);
    if (!s || !gst_structure_has_name(s, "GstBinForwarded"))
        return;
    g_autoptr(GstMessage) inner = nullptr;
    gst_structure_get(s, "message", GST_TYPE_MESSAGE, &inner, nullptr);
    if (!inner)
        return;
    GstElement* sink = ctx->branch.recordingSink.load();
    if (GST_MESSAGE_TYPE(inner) == GST_MESSAGE_EOS && sink && GST_MESSAGE_SRC(inner) == GST_OBJECT(sink)) {
        const quint64 session = ctx->recordingSession.load();
        ctx->post([session](CameraPreviewPlayer* player) { player->deliverRecordingSinkEos(session); });
    }
}

void CameraPreviewPlayer::onRecordingBranchError(const QString& message)
{
    if (!m_ctx->stopping.load())
        m_recording->onBranchError(message);
}

void CameraPreviewPlayer::deliverRecordingSinkEos(quint64 session)
{
    m_recording->onFileSinkEos(session);
}

void CameraPreviewPlayer::onPreviewBusError(const QString& message, quint64 session)
{
    if (m_ctx->stopping.load() || m_ctx->previewSession.load() != session)
        return;
    reportPipelineError(message);
}

void CameraPreviewPlayer::drainBus()
{
    if (!m_preview->pipeline)
        return;
    g_autoptr(GstBus) bus = gst_element_get_bus(m_preview->pipeline.get());
    if (!bus)
        return;
    PreviewContextRef ref{m_ctx};
    while (GstMessage* message = gst_bus_pop(bus))
        PreviewStreamingCallbacks::onBusMessage(bus, message, &ref); // consumes the message
}

} // namespace mavo::video

#pragma once

#include "PreviewPlayerContext.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

class QTimer;

namespace mavo::video {

class VideoImageProvider;

// One camera's live preview: the USB pipeline "usb-preview-pipeline" or the
// RTSP pipeline "rtsp-preview-pipeline", frames into the image provider, and
// the recording branch attached to the running pipeline. Lives on the GUI
// thread; state changes run on the global thread pool.
class CameraPreviewPlayer : public QObject
{
    Q_OBJECT

public:
    CameraPreviewPlayer(VideoImageProvider* provider, const QString& cameraId, QObject* parent = nullptr);
    ~CameraPreviewPlayer() override;

    bool startDevice(GstDevice* device, const QString& sourceCaps);
    bool startRtsp(const QString& rtspUrl, int timeoutMs);
    void stop();

    void setPreviewPolicy(int maxWidth, int maxHeight, int targetFps, bool preserveSourceSize,
                          bool preserveSourceFps);
    QVariantMap sourceFormat() const { return m_sourceFormat; }
    QString lastError() const { return m_lastError; }
    QString cameraId() const { return m_cameraId; }
    // Frames taken from the appsink since the start.
    int deliveredFrames() const { return m_ctx->deliveredFrames.load(); }
    // Source frames the preview rate limit let go, and frames the recording
    // queue dropped: the output status shows both.
    qint64 skippedFrames() const { return m_ctx->skippedFrames.load(); }
    qint64 recordingQueueDrops() const { return qint64(m_ctx->droppedRecordingFrames.load()); }
    // The switch to PLAYING was handed to a pool worker and has not ended.
    bool playPending() const { return m_ctx->playPending.load(); }
    // That worker is executing; deleting the player now would drop its result.
    bool playWorkerRunning() const { return m_ctx->playWorkerActive.load(); }
    bool recordingActive() const { return m_ctx->recordingActive.load(); }

    // Recording. The two trailing numbers of startRecording are the caller's
    // bookkeeping and do not change the recording.
    bool startRecording(const QString& filePath, const QString& outputProfileId, const QString& qualityPreset,
                        int reserved = 0, int recordingCount = 0);
    void stopRecording(const QString& reason);
    bool isRecording() const;
    bool isRecordingBusy() const;
    QString recordingStatus() const { return m_recordingStatus; }
    QString recordingFilePath() const { return m_recordingFilePath; }
    QString lastStopReason() const { return m_lastStopReason; }
    quint64 recordingSession() const { return m_ctx->recordingSession.load(); }
    QString recordingEncoderName() const { return m_recordingEncoderName; }
    QString appliedOutputProfileId() const { return m_appliedOutputProfileId; }
    QString requestedQualityPreset() const { return m_requestedQualityPreset; }
    bool isStreamCopy() const { return m_streamCopy; }
    bool fallbackActive() const { return m_fallbackActive; }
    // What the owner shows of the current (or last) recording.
    bool isRecordingStopping() const { return m_ctx->recordingStopping.load(); }
    QDateTime recordingStartedAt() const { return m_recordingStartedAt; }
    QString requestedOutputProfileId() const { return m_requestedOutputProfileId; }
    QString appliedQualityPreset() const { return m_appliedQualityPreset; }
    int plannedOutputWidth() const { return m_plannedOutputWidth; }
    int plannedOutputHeight() const { return m_plannedOutputHeight; }
    int plannedOutputFps() const { return m_plannedOutputFps; }
    QString fallbackEncoder() const { return m_fallbackEncoder; }
    QString encoderInputFormat() const { return m_encoderInputFormat; }
    QVariant appliedBitrateKbps() const { return m_appliedBitrateKbps; }
    QVariant appliedQuantizer() const { return m_appliedQuantizer; }
    QVariant appliedSpeedPreset() const { return m_appliedSpeedPreset; }
    QVariant appliedTune() const { return m_appliedTune; }
    QVariant appliedKeyIntMax() const { return m_appliedKeyIntMax; }
    int previewSkippedFrames() const { return m_ctx->skippedFrames.load(); }
    // Source pads of the tee a wired recording hangs on (the preview's own
    // link counts as one); 0 without a pipeline.
    int teeSourcePadCount() const;
    // Overruns of the recording queue since the preview started.
    int recordingQueueOverruns() const { return m_ctx->recordingQueueOverruns.load(); }

    struct RecordingTimings
    {
        int readinessMs = 5000;
        int starveMs = 1200;
        int diskCheckMs = 2000;
        int eosWaitMs = 5000;
        int closeLimitMs = 5000;
        int stopWaitMs = 11000;
        // How long a preview error waits for the branch to close with EOS.
        int errorEosWaitMs = 2000;
    };
    void setRecordingTimings(const RecordingTimings& timings) { m_timings = timings; }

    // Waits the product keeps long; tests shorten them.
    void setTransitionLimits(int playWaitMs, int nullWaitMs);

    // Shared helpers of the video pipeline.
    static QString selectH264Decoder();
    static QString rtspJitterProfileName(int latencyMs, bool dropOnLatency);
    static QString rtspQueueProfileName(int maxBuffers, int leakyMode);
    static QString leakyModeName(int leakyMode);
    static int previewQueueMaxBuffers();
    // Threads the preview's colour conversion and scaling may each use: one
    // thread cannot convert a 4K frame in a frame's time.
    static int previewConversionThreads();
    // An integer variable: unset, not a number or below `minimum` gives
    // `fallback`; above `maximum` it is held at `maximum`.
    static int boundedIntFromEnvironment(const char* name, int fallback, int minimum, int maximum);
    static int previewQueueLeakyMode();
    static int rtspJitterLatencyMs();
    static bool rtspDropOnLatency();
    static QString osName();
    static QString gcharToQString(const gchar* text);
    static int fpsFromFraction(const GValue* value);
    static bool isRtspStreamWarning(const QString& source, const QString& text);
    // The text with the user information of every URL in it removed
    // ("rtsp://user:pw@host" becomes "rtsp://host").
    static QString scrubCredentials(const QString& text);
    static QString v4l2DevicePath(const GstStructure* properties);
    static QStringList missingRecordingElements();
    // Copies one BGRA plane into a fresh ARGB32 image; a null image for a
    // frame outside the bounds (size 1..8192, stride of at least 4 x width).
    static QImage copyBgraFrame(const uchar* data, int width, int height, int stride);
    // Source caps text to caps: null for text that does not parse, empty caps
    // or a structure without a media type.
    static GstCaps* parseSourceCaps(const QString& text);
    // A pad probe giving buffers without a duration one of a 30th of a second,
    // before videorate, which aborts the process on such a buffer.
    static GstPadProbeReturn ensureBufferDuration(GstPad* pad, GstPadProbeInfo* info, gpointer data);

Q_SIGNALS:
    void frameReady(const QString& cameraId);
    void sourceFrameReceived(const QString& cameraId, qlonglong wallClockMs);
    void streaming(const QString& cameraId);
    void errorOccurred(const QString& cameraId, const QString& message);
    void recordingChanged(const QString& cameraId, bool recording);
    void recordingStatusChanged(const QString& cameraId, const QString& status);
    void recordingReady(const QString& cameraId, qulonglong session);
    void recordingFinished(const QString& cameraId, const QString& filePath, bool ok, const QString& message);
    void recordingBusyChanged(const QString& cameraId, bool busy);
    void recordingStopRequested(const QString& cameraId, const QString& reason);
    void playTransitionFinished(const QString& cameraId, bool ok);

private:
    friend class PreviewPlayerContext;

    // Pipeline building shared by both starts.
    GstElement* createElement(const char* factory, const char* name, QString* error);
    GstElement* createDeviceSource(GstDevice* device, QString* error);
    void configureAppSink(GstElement* sink);
    static void spreadConversion(GstElement* convert, GstElement* scale);
    void applyPreviewPolicy();
    bool finishAndPlay();
    void releasePreviewElements();

    // Bus, frames and statistics.
    static GstBusSyncReply onBusMessage(GstBus* bus, GstMessage* message, gpointer data);
    static void onDecodePadAdded(GstElement* element, GstPad* pad, gpointer data);
    static GstFlowReturn onNewSample(GstAppSink* sink, gpointer data);
    static GstPadProbeReturn onSourceFrameProbe(GstPad* pad, GstPadProbeInfo* info, gpointer data);
    static GstPadProbeReturn onRateInputProbe(GstPad* pad, GstPadProbeInfo* info, gpointer data);
    void installDurationGuard();
    static void runPlayWorker(PreviewPlayerContextPtr ctx, GstElement* pipeline, quint64 session,
                              QString cameraId, int playWaitMs, int nullWaitMs);
    static void setPipelineToNull(GstElement* pipeline, const QString& cameraId, int nullWaitMs);
    void drainBus();
    void onFirstFrame();
    void updateSourceFormat(GstPad* pad);
    void onConnectTimeout();
    void logRtspStall(const QString& profile, qint64 gapMs, int stallCount, bool recording, quint64 session);
    void logRtspStats(const QString& reason);
    void reportPipelineError(const QString& message);
    void onPlaySucceeded(quint64 session);
    void onPlayFailed(quint64 session, bool expired);
    void onPreviewBusError(const QString& message, quint64 session);
    void removePreviewProbes();

    // Recording: start, branch and tee link.
    void planRecordingOutput();
    void fillPlannedEncoderSettings();
    bool failRecordingStart(const QString& logLine, bool critical);
    bool buildReencodeBranch(const QString& stagingPath, const QString& encoderName, bool wired);
    bool buildStreamCopyBranch(const QString& stagingPath);
    bool linkRecordingEncoderChain(GstElement* before, GstElement* encoder, GstElement* identity,
                                   GstElement* parser, GstElement* mux, GstElement* sink);
    bool linkRecordingBranchToTee();
    void refreshRecordingFrameRate();
    GstElement* makeRecordingQueue(QString* error);
    void configureRecordingTail(GstElement* parse, GstElement* mux, GstElement* sink, const QString& stagingPath);
    void addRecordingElement(GstElement* element);
    static QString padCapsText(GstPad* pad);
    static bool sinkCapsNegotiated(GstElement* element);
    void armEncoderStarveWatchdog(quint64 session);
    void armRecordingReadiness(quint64 session);
    void startRecordingDiskMonitor();
    void installPtsRebaseProbe();
    void resetPtsRebase();
    void installMuxFlowProbe(GstElement* parser);
    void removeMuxFlowProbe();
    void removeConvertProbe();
    void removeEncoderProbes();
    void endTimer(QTimer*& timer);
    void disarmReadiness();

    // Recording: stop, close and finalize.
    static void sendBranchEos(PreviewPlayerContext* ctx, GstPad* target);
    void beginRecordingBranchClose(quint64 session, const QString& reason);
    void onEosWaitTimeout(quint64 session, const QString& reason);
    void pollBranchClose(quint64 session, const QString& reason);
    void onBranchCloseFinished(quint64 session, const QString& reason);
    void concludeBranchClose(quint64 session, const QString& reason);
    void releaseRecordingTeePad();
    void sweepRecordingElements();
    void clearBranchElementPointers();
    void finalizeOpenRecordingNow(const QString& reason);
    void failOpenRecordingNow(const QString& reason, const QString& message);
    void markCloseFailedForCurrentSession();
    void finalizeRecording(const QString& reason, const QString& message, bool notify);
    void writeRecordingMetadata(const QString& outputPath, const QString& reason, bool ok);
    void emitBusyState();
    // The bookkeeping of a stop with this reason: watchdogs off, stopping
    // state, the stop-request signal and log lines. The branch is not touched.
    void markRecordingStopRequested(const QString& reason);

    // Recording: watchdogs and errors.
    void onRecordingReady(quint64 session);
    void onReadinessTimeout(quint64 session);
    void onEncoderStarveWatchdog(quint64 session);
    void checkRecordingDiskSpace();
    void onRecordingFileSinkEos(quint64 session);
    void onRecordingQueueOverrun();
    void onRecordingBranchError(const QString& message);
    void deliverRecordingSinkEos(quint64 session);
    void handleRecordingOnPreviewError(const QString& message);
    bool tryEncoderFallback(const QString& reason);
    void setRecordingStatus(const QString& status);
    void logRecordingDropStats(const QString& phase);
    void logEncoderBuffers(const QString& phase);
    void logMuxFlow(const QString& phase);
    static GstPadProbeReturn recordingTeePadBlocked(GstPad* pad, GstPadProbeInfo* info, gpointer data);
    static GstPadProbeReturn holdPad(GstPad* pad, GstPadProbeInfo* info, gpointer data);
    static GstPadProbeReturn keyFrameGate(GstPad* pad, GstPadProbeInfo* info, gpointer data);
    static GstPadProbeReturn onPtsRebaseProbe(GstPad* pad, GstPadProbeInfo* info, gpointer data);
    static GstPadProbeReturn onMuxFlowProbe(GstPad* pad, GstPadProbeInfo* info, gpointer data);

    PreviewPlayerContextPtr m_ctx;
    VideoImageProvider* m_provider;
    QString m_cameraId;
    QString m_lastError;

    GstElement* m_pipeline = nullptr;
    GstElement* m_tee = nullptr;
    GstElement* m_rawTee = nullptr;
    GstElement* m_recordingTee = nullptr;
    GstElement* m_padAddedTarget = nullptr;
    GstElement* m_sourceCapsFilter = nullptr;
    GstElement* m_previewScale = nullptr;
    GstElement* m_previewRate = nullptr;
    GstElement* m_bgraFilter = nullptr;
    GstElement* m_appSink = nullptr;
    gulong m_sourceProbeId = 0;
    gulong m_rateProbeId = 0;

    bool m_preserveSourceSize = true;
    bool m_preserveSourceFps = true;
    int m_maxWidth = 0;
    int m_maxHeight = 0;
    int m_targetFps = 0;
    QVariantMap m_sourceFormat;

    QTimer* m_connectTimeoutTimer = nullptr;
    QTimer* m_statsTimer = nullptr;
    QTimer* m_eosWaitTimer = nullptr;
    QTimer* m_closePollTimer = nullptr;

    int m_jitterLatencyMs = 0;
    bool m_dropOnLatency = true;
    QString m_previewDecoderName;
    QElapsedTimer m_startTimer;
    int m_baselineDelivered = 0;
    int m_baselineWarnings = 0;
    int m_baselineOverruns = 0;
    int m_baselineStalls = 0;

    QString m_recordingStatus = QStringLiteral("idle");
    QString m_recordingFilePath;
    QString m_stagingFilePath;
    QString m_requestedStopReason;
    QString m_lastStopReason;
    QString m_cameraType;
    QString m_recordingEncoderName;
    QString m_requestedQualityPreset = QStringLiteral("standard");
    QString m_appliedQualityPreset = QStringLiteral("standard");
    QString m_requestedOutputProfileId = QStringLiteral("original");
    QString m_appliedOutputProfileId = QStringLiteral("original");
    QString m_outputProfileId;
    int m_outputProfileWidth = 0;
    int m_outputProfileHeight = 0;
    int m_outputProfileFps = 0;
    bool m_outputProfileOriginal = false;
    bool m_streamCopy = false;
    int m_plannedOutputWidth = 0;
    int m_plannedOutputHeight = 0;
    int m_plannedOutputFps = 0;
    QStringList m_plannedEncoderCandidates;
    QString m_plannedEncoder;
    QVariant m_plannedBitrateKbps, m_plannedQuantizer, m_plannedKeyIntMax;
    QString m_plannedSpeedPreset, m_plannedTune;
    QVariant m_appliedBitrateKbps, m_appliedQuantizer, m_appliedSpeedPreset, m_appliedTune, m_appliedKeyIntMax;
    QString m_encoderInputFormat = QStringLiteral("NV12");
    bool m_fallbackActive = false;
    QString m_fallbackEncoder;
    QString m_fallbackFrom;
    QStringList m_fallbackCandidates;
    QDateTime m_recordingStartedAt;

    GstElement* m_recordingQueue = nullptr;
    GstElement* m_recordingMux = nullptr;
    GstElement* m_recordingCapsFilter = nullptr;
    GstElement* m_recordingConvert = nullptr;
    GstElement* m_recordingEncoder = nullptr;
    GstElement* m_recordingParse = nullptr;
    GstPad* m_recordingTeePad = nullptr;
    gulong m_teePadProbeId = 0;
    gulong m_ptsRebaseProbeId = 0;
    gulong m_convertProbeId = 0;
    gulong m_encSinkProbeId = 0;
    gulong m_encSrcProbeId = 0;
    gulong m_muxFlowProbeId = 0;
    QList<GstElement*> m_recordingElements;
    QList<GstElement*> m_abandonedElements;

    QTimer* m_starveTimer = nullptr;
    QTimer* m_readinessTimer = nullptr;
    QTimer* m_diskMonitorTimer = nullptr;
    quint64 m_closeSession = 0;
    bool m_eosProcessed = false;
    bool m_branchClosed = false;
    bool m_closeFailed = false;
    bool m_branchClosing = false;
    bool m_asyncNullPending = false;
    QElapsedTimer m_closeStopwatch;
    RecordingTimings m_timings;

    quint64 m_errorReportedSession = 0;
    int m_playWaitMs = 30000;
    int m_nullWaitMs = 5000;
};

} // namespace mavo::video

#pragma once

#include "GstObjectRef.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <vector>

class QTimer;

// Its users hand the player devices and never reach into its pipeline, so
// they see GStreamer's types by name only.
typedef struct _GstDevice GstDevice;
typedef struct _GstElement GstElement;

namespace mavo::video {

class PreviewPipeline;
class PreviewPlayerContext;
class PreviewRecording;
class RtspPreviewStats;
class VideoImageProvider;
struct PreviewStreamingCallbacks;
enum class PreviewSourceKind;
using PreviewPlayerContextPtr = std::shared_ptr<PreviewPlayerContext>;

// One camera's live preview: the USB pipeline "usb-preview-pipeline" or the
// RTSP pipeline "rtsp-preview-pipeline", frames into the image provider, and
// the recording branch attached to the running pipeline. Made of the context
// the streaming threads share (PreviewPlayerContext), the pipeline's state
// (PreviewPipeline), the RTSP statistics (RtspPreviewStats) and the recording
// (PreviewRecording), to which the recording calls are forwarded. Lives on
// the GUI thread; state changes run on the global thread pool.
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
    QVariantMap sourceFormat() const;
    QString lastError() const { return m_lastError; }
    QString cameraId() const { return m_cameraId; }
    // Frames taken from the appsink since the start.
    int deliveredFrames() const;
    // Frames the preview dropped since the start because they came without
    // a timestamp.
    int untimedFrames() const;
    // Source frames the preview rate limit let go, and frames the recording
    // queue dropped: the output status shows both.
    qint64 skippedFrames() const;
    qint64 recordingQueueDrops() const;
    // The switch to PLAYING was handed to a pool worker and has not ended.
    bool playPending() const;
    // That worker is executing; deleting the player now would drop its result.
    bool playWorkerRunning() const;
    bool recordingActive() const;

    // Recording. The two trailing numbers of startRecording are the caller's
    // bookkeeping and do not change the recording.
    bool startRecording(const QString& filePath, const QString& outputProfileId, const QString& qualityPreset,
                        int reserved = 0, int recordingCount = 0);
    void stopRecording(const QString& reason);
    bool isRecording() const;
    bool isRecordingBusy() const;
    // A worker still closes or publishes a recording's file, also after the
    // player stopped; its end comes as recordingBusyChanged.
    bool isSavingRecording() const;
    QString recordingStatus() const;
    QString recordingFilePath() const;
    QString lastStopReason() const;
    quint64 recordingSession() const;
    QString recordingEncoderName() const;
    QString appliedOutputProfileId() const;
    QString requestedQualityPreset() const;
    bool isStreamCopy() const;
    bool fallbackActive() const;
    // What the owner shows of the current (or last) recording.
    bool isRecordingStopping() const;
    QDateTime recordingStartedAt() const;
    QString requestedOutputProfileId() const;
    QString appliedQualityPreset() const;
    int plannedOutputWidth() const;
    int plannedOutputHeight() const;
    int plannedOutputFps() const;
    QString fallbackEncoder() const;
    QString encoderInputFormat() const;
    QVariant appliedBitrateKbps() const;
    QVariant appliedQuantizer() const;
    QVariant appliedSpeedPreset() const;
    QVariant appliedTune() const;
    QVariant appliedKeyIntMax() const;
    int previewSkippedFrames() const;
    // Source pads of the tee a wired recording hangs on (the preview's own
    // link counts as one); 0 without a pipeline.
    int teeSourcePadCount() const;
    // Overruns of the recording queue since the preview started.
    int recordingQueueOverruns() const;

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
    void setRecordingTimings(const RecordingTimings& timings);
    // How long a switch to PLAYING may take, on its worker and however long
    // GStreamer's own state change blocks; for the next start.
    void setPlayWaitMs(int ms) { m_playWaitMs = ms > 0 ? ms : kPlayWaitMs; }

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
    friend struct PreviewStreamingCallbacks;

    // Starts. prepareStart, shared by both sources: a fresh source kind and error state.
    void prepareStart(PreviewSourceKind kind, const QString& cameraType);
    GstElement* createDeviceSource(GstDevice* device, QString* error);
    bool finishUsbPipeline(GstElement* source, GstElement* srcCaps, GstElement* const* element);
    void configureRtspSource(GstElement* src, const QString& rtspUrl, int timeoutMs);
    void configureRtspQueue(GstElement* queue);
    bool linkRtspPipeline(GstElement* const* element);
    bool finishAndPlay();
    bool failStart(GstObjectRef<GstElement> pipeline, std::vector<GstElement*>& created);

    // The PLAYING and NULL transitions on pool workers; each is handed a
    // pipeline reference of its own.
    static void runPlayWorker(PreviewPlayerContextPtr ctx, GstObjectRef<GstElement> handed, quint64 session,
                              QString cameraId, int playWaitMs, int nullWaitMs);
    static void setPipelineToNull(GstObjectRef<GstElement> pipeline, const QString& cameraId, int nullWaitMs);

    // Bus, frames and statistics on the player's thread, where
    // PreviewStreamingCallbacks posts them.
    void drainBus();
    void onFirstFrame();
    void installFrameProbes();
    void onConnectTimeout();
    void logRtspStall(qint64 gapMs, int stallCount, bool recording, quint64 session);
    void reportPipelineError(const QString& message);
    void onPlaySucceeded(quint64 session);
    void onPlayFailed(quint64 session, bool expired);
    // The switch's time ran out on this thread while GStreamer's state
    // change still blocks the worker.
    void checkPlayWait(quint64 session);
    void onPreviewBusError(const QString& message, quint64 session);
    void onRecordingBranchError(const QString& message);
    void deliverRecordingSinkEos(quint64 session);

    // Stop.
    void detachBus(quint64 oldSession);
    void endRecordingForStop();
    void endTimers();
    void releasePipeline(bool wasPlayPending);

    PreviewPlayerContextPtr m_ctx;
    VideoImageProvider* m_provider;
    QString m_cameraId;
    QString m_lastError;
    const std::unique_ptr<PreviewPipeline> m_preview;
    const std::unique_ptr<RtspPreviewStats> m_rtsp;
    std::unique_ptr<PreviewRecording> m_recording;

    QTimer* m_connectTimeoutTimer = nullptr;
    QTimer* m_statsTimer = nullptr;
    QTimer* m_playWaitTimer = nullptr;
    quint64 m_errorReportedSession = 0;
    // How long the pool workers wait for the pipeline to reach PLAYING and NULL.
    static constexpr int kPlayWaitMs = 30000;
    static constexpr int kNullWaitMs = 5000;
    int m_playWaitMs = kPlayWaitMs;
};

} // namespace mavo::video

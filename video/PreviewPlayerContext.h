#pragma once

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QString>

#include "FrameNoticePacer.h"

#include <gst/gst.h>

#include <atomic>
#include <memory>
#include <utility>

namespace mavo::video {

class CameraPreviewPlayer;
class PreviewRecording;
class VideoImageProvider;

// What feeds a player's pipeline: nothing yet, a USB camera or an RTSP stream.
enum class PreviewSourceKind { None, Usb, Rtsp };

// The part of a preview player that GStreamer's streaming threads and the pool
// workers may touch. Every callback holds a reference to it, so a callback
// that outlives its player only finds the owner gone and posts nothing.
class PreviewPlayerContext
{
public:
    PreviewPlayerContext(CameraPreviewPlayer* owner, VideoImageProvider* provider, const QString& cameraId)
        : provider(provider), cameraId(cameraId), m_owner(owner)
    {
    }

    // Runs fn(player) later on the player's thread, unless the player is gone by then.
    template <typename Fn>
    void post(Fn&& fn)
    {
        QMutexLocker locker(&m_ownerLock);
        if (!m_owner)
            return;
        CameraPreviewPlayer* owner = m_owner;
        QMetaObject::invokeMethod(
            ownerObject(), [owner, fn = std::forward<Fn>(fn)]() mutable { fn(owner); },
            Qt::QueuedConnection);
    }

    // Runs fn(recording) later on the player's thread, for the player's
    // recording branch, unless the player is gone by then.
    template <typename Fn>
    void postToRecording(Fn&& fn)
    {
        post([fn = std::forward<Fn>(fn)](CameraPreviewPlayer* player) mutable { fn(recordingOf(player)); });
    }

    bool ownerAlive() const
    {
        QMutexLocker locker(&m_ownerLock);
        return m_owner != nullptr;
    }

    void detachOwner()
    {
        QMutexLocker locker(&m_ownerLock);
        m_owner = nullptr;
    }

    VideoImageProvider* const provider;
    const QString cameraId;

    std::atomic_bool stopping{false};
    std::atomic_bool firstFrameSeen{false};
    // Whether the preview converter's input has no alpha, so that every frame
    // it makes is opaque (set from the caps that reach it).
    std::atomic_bool opaqueFrames{false};
    std::atomic_bool previewErrorReported{false};
    std::atomic_bool playPending{false};
    std::atomic_bool playWorkerActive{false};
    // When the current PLAYING worker began (steady clock, ms); 0 before.
    std::atomic<qint64> playWorkerStartedMs{0};
    std::atomic_bool recordingActive{false};
    std::atomic_bool recordingStopping{false};
    std::atomic_bool branchEosSent{false};
    std::atomic_bool streamCopy{false};
    // An element of the recording branch failed: the branch's queue drops
    // what the tee gives it, so that the failure does not flow back into
    // the tee and stop the preview.
    std::atomic_bool recordingBranchFailed{false};

    std::atomic<quint64> previewSession{0};
    std::atomic<quint64> recordingSession{0};
    std::atomic<PreviewSourceKind> sourceKind{PreviewSourceKind::None};

    // The preview's frames: what reached the rate limit and the appsink, the
    // ones kept from the rate limit for want of a timestamp, and the RTSP
    // gaps and warnings.
    struct FrameCounts
    {
        std::atomic_int rateInputFrames{0};
        std::atomic_int untimedFrames{0};
        std::atomic_int deliveredFrames{0};
        std::atomic_int skippedFrames{0};
        std::atomic_int stallCount{0};
        std::atomic_int streamWarningCount{0};
        std::atomic<qint64> lastDeliveredMs{0};
        std::atomic<qint64> lastStallReportMs{0};
    };
    FrameCounts frames;

    // Which delivered frames are announced with frameReady.
    FrameNoticePacer noticePacer;
    // Frames that images hold in the converter's buffers; past a few the
    // frames are copied, so that its pool, which keeps what it made, stays small.
    const std::shared_ptr<std::atomic_int> heldFrames = std::make_shared<std::atomic_int>(0);

    // The recording branch's flow: the queue's drops and overruns and the
    // counts of its probes.
    struct RecordingFlow
    {
        std::atomic<quint64> droppedRecordingFrames{0};
        std::atomic_int recordingQueueOverruns{0};
        std::atomic<qint64> convertOutBuffers{0};
        std::atomic<qint64> encSinkBuffers{0};
        std::atomic<qint64> encSrcBuffers{0};
        std::atomic<qint64> muxFlowBuffers{0};
        std::atomic<qint64> muxInBuffers{0};
        std::atomic<qint64> muxInBytes{0};
    };
    RecordingFlow flow;

    // What the recording branch's streaming threads and the bus handler
    // reach for. Borrowed: the pipeline holds these while the branch is in it.
    struct BranchLinks
    {
        // Set while the branch is built, before it joins the tee, and
        // cleared once it is let go.
        std::atomic<GstElement*> recordingSink{nullptr};
        // The branch's tee pad and first element, for the stop's pad probe.
        std::atomic<GstPad*> recordingTeePad{nullptr};
        std::atomic<GstElement*> recordingQueue{nullptr};
        // Readiness of the current recording: the first buffer at the muxer.
        std::atomic<quint64> readinessSession{0};
        std::atomic_bool readinessSignalled{false};
    };
    BranchLinks branch;

    QString encoderName() const
    {
        QMutexLocker locker(&m_textLock);
        return m_encoderName;
    }
    void setEncoderName(const QString& name)
    {
        QMutexLocker locker(&m_textLock);
        m_encoderName = name;
    }

private:
    QObject* ownerObject() const;
    static PreviewRecording& recordingOf(CameraPreviewPlayer* player);

    mutable QMutex m_textLock;
    QString m_encoderName;
    mutable QMutex m_ownerLock;
    CameraPreviewPlayer* m_owner;
};

using PreviewPlayerContextPtr = std::shared_ptr<PreviewPlayerContext>;

// Boxed reference handed to GStreamer as user data, with a matching destroy notify.
struct PreviewContextRef
{
    PreviewPlayerContextPtr ctx;
    static gpointer make(const PreviewPlayerContextPtr& ctx) { return new PreviewContextRef{ctx}; }
    static void destroy(gpointer data) { delete static_cast<PreviewContextRef*>(data); }
    static PreviewPlayerContext* from(gpointer data) { return static_cast<PreviewContextRef*>(data)->ctx.get(); }
};

} // namespace mavo::video

#pragma once

#include "CameraPreviewPlayer.h"
#include "PreviewPlayerContext.h"
#include "RecordingBranch.h"
#include "RecordingMetadata.h"
#include "RecordingPlan.h"

#include <QElapsedTimer>
#include <QString>

class QTimer;

namespace mavo::video {

class PreviewPipeline;
class RtspPreviewStats;

// One player's recordings, one at a time, on its running preview: the start
// (plan, branch, tee link), the watchdogs (readiness, encoder starvation with
// the fallback to the next encoder, free disk space), the stop (EOS through
// the cut-off branch, the close on a pool worker while the preview runs on)
// and the one end of every recording, which publishes or discards the
// staging file, writes the metadata document and reports through the
// player's signals. Owned by the player; GUI thread, except the close worker,
// which holds the player context and element references only, and the
// publish worker, which holds the player context and copies of what it
// writes.
class PreviewRecording
{
public:
    using Timings = CameraPreviewPlayer::RecordingTimings;

    PreviewRecording(CameraPreviewPlayer& player, const PreviewPlayerContextPtr& ctx, PreviewPipeline& preview,
                     RtspPreviewStats& rtsp, QString& lastError);

    bool start(const QString& filePath, const QString& outputProfileId, const QString& qualityPreset);
    void stop(const QString& reason);
    bool isBusy() const;
    // The branch's close or the file's publishing runs on a worker: the
    // file is still written, moved or flushed.
    bool isSaving() const { return m_asyncNullPending || m_publishPending; }
    // The player stops: a recording that did not end in the wait fails with
    // this message; with none under way only what is left is cleared.
    void abandonForPipelineStop(const QString& message);
    void clearIdle();

    // Reports of the preview's bus and the branch's streaming threads.
    void onPreviewError(const QString& message);
    void onBranchError(const QString& message);
    void onFileSinkEos(quint64 session);
    void onReady(quint64 session);
    void onQueueOverrun();

    void setTimings(const Timings& timings) { m_timings = timings; }
    const Timings& timings() const { return m_timings; }
    const RecordingPlan& plan() const { return m_plan; }
    QString status() const { return m_status; }
    QString lastStopReason() const { return m_lastStopReason; }

private:
    // How a finalize ends: the file reported, its text and whether it was
    // published or the staging file is kept in its place.
    struct Outcome
    {
        QString output;
        QString text;
        bool published = false;
        bool ok = false;
        bool keepStaging = false;
        // Why a sync of the staging file failed; empty when none did.
        QString syncFailure = QString();
        // What the file holds; below 0 not known.
        qint64 durationMs = -1;
    };

    // What follows a conclusion: the end of a recording still under way is
    // reported, a late close's only announced.
    enum class Then { Report, Announce };

    // A publish whose file work runs on a pool worker: what its end needs
    // when the worker's result is back.
    struct PendingPublish
    {
        QString reason;
        Outcome outcome;
        bool salvageUnclosed = false;
        QString staging;
        Then then = Then::Report;
        bool hasContent = false;
    };

    // What the worker did with the staging file.
    struct PublishResult
    {
        bool completed = false;
        bool published = false;
        bool flushed = false;
        QString filePath;
        QString syncFailure;
        qint64 durationMs = -1;
    };

    // A failed close whose abandoned elements still go to NULL: what its
    // end needs once nothing writes the staging file any more.
    struct LateClose
    {
        QString reason;
        QString message;
        QString filePath;
        QString staging;
        StagingFileSync::Verdict sync;
    };

    bool acceptStart();
    quint64 beginSession(const QString& filePath, const QString& outputProfileId, const QString& qualityPreset);
    bool buildForSource(bool wired, bool* rejected);
    bool failStart(const QString& logLine, bool critical);
    void armStarveWatchdog(quint64 session);
    void armReadiness(quint64 session);
    void startDiskMonitor();
    void disarmReadiness();
    void endTimer(QTimer*& timer);
    // A single-shot limit that never fires before its length.
    QTimer* makeTimeLimit();
    // A repeating check whose pace may drift.
    QTimer* makePollTimer();

    void markStopRequested(const QString& reason);
    void markCloseFailedForCurrentSession();
    bool sessionOpen(quint64 session) const;
    void onEosWaitTimeout(quint64 session, const QString& reason);
    void beginBranchClose(quint64 session, const QString& reason);
    void pollBranchClose(quint64 session, const QString& reason);
    void onBranchCloseFinished(quint64 session, const QString& reason);
    void concludeBranchClose(quint64 session, const QString& reason);
    void releaseTeePad();
    void closeOpenRecordingNow(const QString& reason, const QString& message);

    void finalize(const QString& reason, const QString& message, bool notify);
    void teardownBranch(const QString& reason);
    void publish(const QString& reason, const QString& message, bool hasContent, Then then);
    void publishFile(const QString& reason, bool salvageUnclosed, const Outcome& outcome, Then then);
    void onPublishFinished(const PublishResult& result);
    void logFinalize(const Outcome& outcome, bool hasContent);
    void discardStaging(const QString& staging);
    void conclude(const QString& reason, const QString& message, bool notify, Then then);
    void endConclusion(const QString& reason, Outcome outcome, bool notify, Then then);
    void endFinalize(const QString& staging, bool notify, const Outcome& outcome);
    void concludeLateClose();
    void endLateClose(const Outcome& outcome);
    void report(bool notify, const Outcome& outcome, bool finished);
    void announce(const Outcome& outcome);
    RecordingMetadata metadataFor(const QString& outputPath, const QString& reason, bool ok) const;
    void writeKeptStagingMetadata(const QString& reason, const Outcome& outcome);
    void emitBusyState();

    void onReadinessTimeout(quint64 session);
    void onEncoderStarveWatchdog(quint64 session);
    void checkDiskSpace();
    bool tryEncoderFallback(const QString& reason);
    void dropFailedBranch(const QString& stagingPath);
    void resumeAfterFallback(const QString& encoder, const QString& reason, bool wasStreamCopy);
    void setStatus(const QString& status);
    QString jitterProfileForLog() const;
    void logDropStats(const QString& phase);
    void logEncoderBuffers(const QString& phase);
    void logMuxFlow(const QString& phase);

    CameraPreviewPlayer& m_player;
    PreviewPlayerContextPtr m_ctx;
    PreviewPipeline& m_preview;
    RtspPreviewStats& m_rtsp;
    QString& m_lastError;
    RecordingPlan m_plan;
    RecordingBranch m_branch;
    // The syncs of the staging file the current branch writes.
    StagingFileSync::Verdict m_stagingSync;

    QString m_status = QStringLiteral("idle");
    QString m_requestedStopReason;
    QString m_lastStopReason;

    QTimer* m_starveTimer = nullptr;
    QTimer* m_readinessTimer = nullptr;
    QTimer* m_diskMonitorTimer = nullptr;
    QTimer* m_eosWaitTimer = nullptr;
    QTimer* m_closePollTimer = nullptr;

    quint64 m_closeSession = 0;
    bool m_eosProcessed = false;
    bool m_branchClosed = false;
    bool m_closeFailed = false;
    bool m_branchClosing = false;
    bool m_asyncNullPending = false;
    bool m_publishPending = false;
    PendingPublish m_pendingPublish;
    LateClose m_lateClose;
    QElapsedTimer m_closeStopwatch;
    Timings m_timings;
};

} // namespace mavo::video

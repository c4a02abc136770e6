#pragma once

#include "PreviewPlayerContext.h"

#include <QElapsedTimer>
#include <QString>

namespace mavo::video {

// The settings an RTSP preview was built with and the counts of its
// periodic statistics line ("rtsp-stats"): each line gives the change since
// the one before. The player and its recording read it; GUI thread only.
class RtspPreviewStats
{
public:
    // A new RTSP start: no decoder yet, counts from zero.
    void reset();
    // The counts the next periodic line measures from.
    void takeBaselines(const PreviewPlayerContext& ctx);
    // One statistics line, for a running RTSP preview only.
    void log(const QString& reason, const PreviewPlayerContext& ctx, const QString& cameraId);
    QString jitterProfile() const;
    qint64 sinceStartMs() const { return startTimer.isValid() ? startTimer.elapsed() : -1; }

    int jitterLatencyMs = 0;
    bool dropOnLatency = true;
    QString decoderName;
    QElapsedTimer startTimer;

private:
    int m_baselineDelivered = 0;
    int m_baselineWarnings = 0;
    int m_baselineOverruns = 0;
    int m_baselineStalls = 0;
};

} // namespace mavo::video

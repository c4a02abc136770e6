/*
 * Turns the running counters of a preview context into one log line with totals, changes and a
 * frame rate. The changes are measured against baselines stored here, which takeBaselines() sets
 * and each logged line moves forward. The counters themselves are only read, never reset.
 */
#include "RtspPreviewStats.h"

#include "PlatformName.h"
#include "PreviewTuning.h"

#include <QDebug>

namespace mavo::video {

void RtspPreviewStats::reset()
{
    // The start timer and the jitter settings are left as they are, so a new start has to set
    // those separately.
    decoderName.clear();
    m_baselineDelivered = m_baselineWarnings = m_baselineOverruns = m_baselineStalls = 0;
}

void RtspPreviewStats::takeBaselines(const PreviewPlayerContext& ctx)
{
    // Needed when the context's counters are not at zero, or the first line would report old
    // counts as new.
    m_baselineDelivered = ctx.frames.deliveredFrames.load();
    m_baselineWarnings = ctx.frames.streamWarningCount.load();
    m_baselineOverruns = ctx.flow.recordingQueueOverruns.load();
    m_baselineStalls = ctx.frames.stallCount.load();
}

QString RtspPreviewStats::jitterProfile() const
{
    return rtspJitterProfileName(jitterLatencyMs, dropOnLatency);
}

void RtspPreviewStats::log(const QString& reason, const PreviewPlayerContext& ctx, const QString& cameraId)
{
    // Returning here also leaves the baselines untouched.
    if (ctx.sourceKind.load() != PreviewSourceKind::Rtsp)
        return;
    const bool periodic = reason == QLatin1String("periodic");
    // A periodic line does not measure its interval but takes it as ten seconds, so the caller's
    // timer must match: 250 new frames print as 25.00. Changing that timer alone would skew the
    // rate.
    double window = 10.0;
    // Other reasons average over the whole run since the start timer began. The floor of one
    // millisecond prevents a division by zero, and a timer never started counts as one second.
    if (!periodic)
        window = qMax(0.001, startTimer.isValid() ? startTimer.elapsed() / 1000.0 : 1.0);
    // Each counter is read once, and the same value is printed and kept as the next baseline, so
    // events arriving during the logging fall into the next line instead of being lost.
    const int delivered = ctx.frames.deliveredFrames.load();
    const int warnings = ctx.frames.streamWarningCount.load();
    const int overruns = ctx.flow.recordingQueueOverruns.load();
    const int stalls = ctx.frames.stallCount.load();
    // Clamped at zero in case the counter was set back below its baseline.
    const int frames = periodic ? qMax(0, delivered - m_baselineDelivered) : delivered;
    // A recording that is still stopping counts as recording.
    const bool recording = ctx.recordingActive.load() || ctx.recordingStopping.load();
    const QString yes = QStringLiteral("true"), no = QStringLiteral("false");
    qInfo().noquote() << (QStringLiteral("rtsp-stats cameraId=") + cameraId + QStringLiteral(" profile=")
                          + jitterProfile() + QStringLiteral(" reason=") + reason + QStringLiteral(" deliveredFps=")
                          + QString::number(frames / window, 'f', 2) + QStringLiteral(" deliveredTotal=")
                          + QString::number(delivered) + QStringLiteral(" skipped=")
                          + QString::number(ctx.frames.skippedFrames.load()) + QStringLiteral(" warnings=")
                          + QString::number(warnings) + QStringLiteral(" warningDelta=")
                          + QString::number(qMax(0, warnings - m_baselineWarnings)) + QStringLiteral(" overruns=")
                          + QString::number(overruns) + QStringLiteral(" overrunDelta=")
                          + QString::number(qMax(0, overruns - m_baselineOverruns)) + QStringLiteral(" stalls=")
                          + QString::number(stalls) + QStringLiteral(" stallDelta=")
                          + QString::number(qMax(0, stalls - m_baselineStalls)) + QStringLiteral(" recording=")
                          + (recording ? yes : no) + QStringLiteral(" session=")
                          + QString::number(ctx.recordingSession.load()) + QStringLiteral(" decoder=") + decoderName
                          + QStringLiteral(" os=") + osName() + QStringLiteral(" untimed=")
                          + QString::number(ctx.frames.untimedFrames.load()));
    // Done for every reason, so a line logged between two periodic ones takes its share of the
    // changes out of the next.
    m_baselineDelivered = delivered;
    m_baselineWarnings = warnings;
    m_baselineOverruns = overruns;
    m_baselineStalls = stalls;
}

} // namespace mavo::video

#include "manager/inputmodes/FrameRateMeter.h"

#include "settings/RecordingPresets.h"

namespace mavo::app {

void FrameRateMeter::onFrame(qint64 wallClockMs)
{
    if (m_lastFrameMs >= 0) {
        const qint64 gap = wallClockMs - m_lastFrameMs;
        if (gap < 0) {
            m_timestampDiscontinuity = true;
        } else if (m_expectedFps > 0 && gap > 0) {
            // Whole milliseconds on purpose: a gap counts only once it clearly
            // exceeds one and a half frame intervals.
            const qint64 interval = 1000 / m_expectedFps;
            if (interval > 0 && gap > interval * 3 / 2) {
                const qint64 missing = gap / interval - 1;
                if (missing > 0)
                    m_estimatedSourceDroppedFrames += missing;
            }
        }
    }
    m_lastFrameMs = wallClockMs;
    ++m_receivedFrames;

    // A frame from a clock that went backwards still enters the window; the
    // front is trimmed against the newest time only.
    m_recentFrameTimes.append(wallClockMs);
    while (!m_recentFrameTimes.isEmpty() && m_recentFrameTimes.constFirst() < wallClockMs - kWindowMs)
        m_recentFrameTimes.removeFirst();
}

double FrameRateMeter::measuredFps() const
{
    const qsizetype count = m_recentFrameTimes.size();
    if (count < 2)
        return 0.0;
    const qint64 span = m_recentFrameTimes.constLast() - m_recentFrameTimes.constFirst();
    if (span < 1)
        return 0.0;
    return double(count - 1) * 1000.0 / double(span);
}

QString FrameRateMeter::health() const
{
    return healthLabelForFps(measuredFps(), m_expectedFps);
}

void FrameRateMeter::reset()
{
    *this = FrameRateMeter();
}

} // namespace mavo::app

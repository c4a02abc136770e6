#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// The source frame rate of one wired camera as its frames arrive: frames
// counted, frames estimated missing from the gaps, a clock that went
// backwards, and the rate over the last three seconds. Frame times are
// wall-clock milliseconds handed in by the caller, so the meter holds no
// clock; the wall clock can be set back, which is what the discontinuity
// flag reports.
namespace mavo::app {

class FrameRateMeter
{
public:
    static constexpr qint64 kWindowMs = 3000;

    // One source frame at `wallClockMs` (milliseconds since the epoch).
    void onFrame(qint64 wallClockMs);
    // Frames per second over the window; 0 with fewer than two frames or no span.
    double measuredFps() const;
    // healthLabelForFps of the measured and the expected rate.
    QString health() const;
    void reset();
    void setExpectedFps(int fps) { m_expectedFps = fps; }

    int expectedFps() const { return m_expectedFps; }
    qint64 receivedFrames() const { return m_receivedFrames; }
    qint64 estimatedSourceDroppedFrames() const { return m_estimatedSourceDroppedFrames; }
    qint64 lastFrameMs() const { return m_lastFrameMs; }
    bool timestampDiscontinuity() const { return m_timestampDiscontinuity; }
    const QList<qint64>& recentFrameTimes() const { return m_recentFrameTimes; }

private:
    int m_expectedFps = 0;
    qint64 m_receivedFrames = 0;
    qint64 m_estimatedSourceDroppedFrames = 0;
    qint64 m_lastFrameMs = -1;
    bool m_timestampDiscontinuity = false;
    QList<qint64> m_recentFrameTimes;
};

} // namespace mavo::app

#pragma once

#include <QtGlobal>

#include <atomic>
#include <limits>

namespace mavo::video {

// Decides which delivered frames of one camera are announced to the user
// interface: about 30 notices a second at most, without losing a frame of a
// camera at up to 30 fps to arrival jitter.
//
// A frame is announced when it arrives no more than the tolerance before the
// time the next notice is due; each notice makes the next one due one
// interval after the time this one was due. Measuring the gap from the
// previous arrival instead loses every frame of a 30 fps camera that comes a
// little early. Used by one streaming thread at a time; reset() may come
// from another thread between two pipelines.
class FrameNoticePacer
{
public:
    static constexpr qint64 kIntervalMs = 33;
    static constexpr qint64 kToleranceMs = 8;

    // Whether the frame delivered at `nowMs` (a monotonic clock) is announced.
    bool admit(qint64 nowMs);
    // Forgets the schedule: the next frame is announced.
    void reset();

private:
    static constexpr qint64 kNone = std::numeric_limits<qint64>::min();
    std::atomic<qint64> m_dueMs{kNone};
};

} // namespace mavo::video

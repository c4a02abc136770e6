#include "FrameNoticePacer.h"

#include <algorithm>

namespace mavo::video {

bool FrameNoticePacer::admit(qint64 nowMs)
{
    const qint64 due = m_dueMs.load(std::memory_order_relaxed);
    if (due != kNone && nowMs < due - kToleranceMs)
        return false;
    // The next notice is due one interval after this one was due, so that
    // an early or late arrival does not shift the schedule; but never sooner
    // than one interval less the tolerance after this arrival, so that after
    // a late frame or a stall notices do not bunch up to catch up.
    const qint64 next = due == kNone ? nowMs + kIntervalMs
                                     : std::max(due + kIntervalMs, nowMs + kIntervalMs - kToleranceMs);
    m_dueMs.store(next, std::memory_order_relaxed);
    return true;
}

void FrameNoticePacer::reset()
{
    m_dueMs.store(kNone, std::memory_order_relaxed);
}

} // namespace mavo::video

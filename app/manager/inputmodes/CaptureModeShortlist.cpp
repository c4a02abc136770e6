#include "manager/inputmodes/CaptureModeShortlist.h"

#include <algorithm>

namespace mavo::app {

bool captureModeSortsBefore(const CaptureMode& a, const CaptureMode& b)
{
    if (captureModeBefore(a, b))
        return true;
    if (captureModeBefore(b, a))
        return false;
    return a.width > b.width;
}

CaptureModeShortlist::CaptureModeShortlist(int capacity)
    : m_capacity(std::max(capacity, 0))
{
    m_modes.reserve(m_capacity + 1);
}

bool CaptureModeShortlist::offer(const CaptureMode& mode)
{
    ++m_offered;
    const auto at = std::lower_bound(m_modes.begin(), m_modes.end(), mode, captureModeSortsBefore);
    if (at != m_modes.end() && !captureModeSortsBefore(mode, *at)) {
        // The same mode again: the order is total, so only an equal mode
        // sorts neither before nor after.
        at->verified = at->verified || mode.verified;
        return true;
    }
    if (m_modes.size() >= m_capacity && at == m_modes.end())
        return false;
    m_modes.insert(at, mode);
    if (m_modes.size() > m_capacity)
        m_modes.removeLast();
    return true;
}

} // namespace mavo::app

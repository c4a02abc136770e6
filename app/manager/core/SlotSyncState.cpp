#include "manager/core/SlotSyncState.h"
#include "manager/core/CameraPreviews.h"

namespace mavo::app {

SlotSyncState::SlotSyncState(const CameraPreviews& previews)
    : m_previews(previews)
{
}

bool SlotSyncState::wiredPlayPending() const
{
    // Any camera's start or stop counts, a wireless one's too, as it does
    // where the synchroniser holds back its next wired start.
    return m_waitingForPlay || m_previews.anyInTransition();
}

} // namespace mavo::app

#include "manager/core/SlotSyncState.h"
#include "manager/core/PreviewPlayers.h"

namespace mavo::app {

SlotSyncState::SlotSyncState(const PreviewPlayers& players)
    : m_players(players)
{
}

bool SlotSyncState::wiredPlayPending() const
{
    // Any player's switch counts, a wireless one's too, as it does where the
    // synchroniser holds back its next wired start.
    return m_waitingForPlay || m_players.workersLive();
}

} // namespace mavo::app

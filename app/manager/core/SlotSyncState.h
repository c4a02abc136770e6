#pragma once

namespace mavo::app {

class CameraPreviews;

// Where the slot previews' synchroniser stands: a sync running, another one
// asked for meanwhile, a wired start waiting until its camera's start has
// ended (the camera's state, ShownCameraPreview). The slot previews write it; the device listing and the wireless
// link watch read it, so that neither disturbs a wired start on its way.
// GUI thread.
class SlotSyncState
{
public:
    explicit SlotSyncState(const CameraPreviews& previews);

    bool inProgress() const { return m_inProgress; }
    void setInProgress(bool inProgress) { m_inProgress = inProgress; }
    // The running sync runs once more when it finishes.
    bool pending() const { return m_pending; }
    void setPending(bool pending) { m_pending = pending; }
    bool waitingForPlay() const { return m_waitingForPlay; }
    void setWaitingForPlay(bool waiting) { m_waitingForPlay = waiting; }

    // A wired start is awaited, or some camera's preview is in a transition.
    bool wiredPlayPending() const;

private:
    const CameraPreviews& m_previews;
    bool m_inProgress = false;
    bool m_pending = false;
    bool m_waitingForPlay = false;
};

} // namespace mavo::app

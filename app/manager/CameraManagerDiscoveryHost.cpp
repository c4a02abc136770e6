// What device discovery asks of the manager: the collaborators, the shown
// cameras and the slot synchroniser's state.
#include "manager/CameraManager.h"
#include "manager/slotpreviews/SlotPreviews.h"

#include "registry/CameraRegistry.h"
#include "registry/SlotLayoutController.h"

namespace mavo::app {

// Answers discovery's questions from the manager's current state at each call and caches nothing:
// the registry and layout come from the collaborators, the retry, offer and sync answers from
// SlotPreviews.
CameraRegistry* CameraManager::registry() const
{
    return m_registry.data();
}

bool CameraManager::hasSlotLayout() const
{
    return m_layoutController;
}

// An empty list can mean no layout or a layout without slots; hasSlotLayout tells the two apart.
QVariantList CameraManager::layoutSlots() const
{
    return m_layoutController ? m_layoutController->layoutSlots() : QVariantList();
}

bool CameraManager::wiredPlayTransitionPending() const
{
    return wiredPlayPending();
}

bool CameraManager::offeredForWiredReconnect(const QString& registeredCameraId) const
{
    return m_slotPreviews->isOfferedForWiredReconnect(registeredCameraId);
}

bool CameraManager::previewRetryPending(const QString& deviceId) const
{
    return m_slotPreviews->isPreviewRetryPending(deviceId);
}

bool CameraManager::slotPreviewSyncQueued() const
{
    return m_slotPreviews->syncPending();
}

} // namespace mavo::app

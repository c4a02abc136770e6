// What wired reconnect asks of the manager beyond what discovery asks too:
// the device records, and what a claim sets going in the slot previews.
#include "manager/CameraManager.h"

#include "manager/discovery/DeviceDiscovery.h"
#include "manager/discovery/DeviceRecords.h"
#include "manager/slotpreviews/SlotPreviews.h"
#include "registry/SlotLayoutController.h"

namespace mavo::app {

const QVariantList& CameraManager::discoveredDevices() const
{
    return m_discovery->devices();
}

void CameraManager::syncDeviceRecordsAfterClaim()
{
    DeviceRecords& records = m_discovery->records();
    records.mergeRegisteredWiredCameras();
    records.syncWiredRegistrationState();
    records.refreshDiscoveredRegistrationState();
}

void CameraManager::syncSlotPreviewsAfterClaim()
{
    if (m_layoutController)
        syncSlotPreviews();
}

} // namespace mavo::app

// The facade's side of the slot previews and the first-connect graces: QML's
// calls go to the SlotPreviews, the shown cameras' previews, the graces or,
// for a slot number, the layout.
#include "manager/CameraManager.h"
#include "manager/core/CameraPreviews.h"
#include "manager/core/FirstConnectGraces.h"
#include "manager/core/ShownCameras.h"

#include "manager/slotpreviews/SlotPreviews.h"
#include "manager/wireless/WirelessCameras.h"

namespace mavo::app {

int CameraManager::firstConnectDeferEpoch() const
{
    return m_graces->deferEpoch();
}

void CameraManager::syncSlotPreviews()
{
    m_slotPreviews->syncSlotPreviews();
}

void CameraManager::deactivateCamera(const QString& cameraId)
{
    m_previews->end(cameraId);
}

void CameraManager::toggleCamera(const QString& cameraId)
{
    m_slotPreviews->toggleCamera(cameraId);
}

bool CameraManager::shouldDeferFirstConnectError(const QString& registeredCameraId) const
{
    return m_slotPreviews->shouldDeferFirstConnectError(registeredCameraId);
}

bool CameraManager::wiredAutoActivateSuppressed(const QString& registeredCameraId) const
{
    return !registeredCameraId.isEmpty() && m_graces->isSuppressed(registeredCameraId);
}

int CameraManager::slotIndexForCameraId(const QString& cameraId) const
{
    return m_services.slotNumberOf(m_shown->registrationOf(cameraId));
}

void CameraManager::setFirstConnectGraceTimings(int wiredMs, int wirelessMs)
{
    m_graces->setLengths(wiredMs, wirelessMs);
}

} // namespace mavo::app

// What device discovery asks of the manager: the collaborators, the shown
// cameras and the slot synchroniser, wired reconnect and wireless naming.
#include "manager/CameraManager.h"
#include "manager/core/FirstConnectGraces.h"
#include "manager/wireless/WirelessCameraNaming.h"
#include "manager/wireless/WirelessCameras.h"
#include "manager/slotpreviews/SlotPreviews.h"

#include "manager/slotpreviews/AutoActivateSuppressionRules.h"
#include "manager/discovery/DeviceDiscovery.h"
#include "manager/reconnect/WiredReconnect.h"
#include "registry/CameraRegistry.h"
#include "registry/SlotLayoutController.h"

namespace mavo::app {

CameraRegistry* CameraManager::registry() const
{
    return m_registry.data();
}

bool CameraManager::hasSlotLayout() const
{
    return m_layoutController;
}

QVariantList CameraManager::layoutSlots() const
{
    return m_layoutController ? m_layoutController->layoutSlots() : QVariantList();
}

QStringList CameraManager::shownCameraIds() const
{
    return activeCameraIds();
}

QVariantMap CameraManager::shownCameraEntry(const QString& cameraId) const
{
    const int index = activeIndexOf(cameraId);
    return index < 0 ? QVariantMap() : m_activeCameras.at(index).toMap();
}

bool CameraManager::hasPreviewPlayer(const QString& cameraId) const
{
    return m_players.contains(cameraId);
}

void CameraManager::endPreview(const QString& cameraId)
{
    deactivateCamera(cameraId);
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

void CameraManager::syncSlotPreviewsOrQueue()
{
    if (!m_slotPreviews->syncInProgress())
        syncSlotPreviews();
    else
        m_slotPreviews->markSyncPending();
}

void CameraManager::forgetGoneDevices()
{
    m_slotPreviews->pruneRetriesOfGoneDevices();
    const QStringList dropped = m_graces->dropSuppressionOfGoneDevices(
        [this](const QString& id) { return !wiredDeviceIdFor(id).isEmpty(); });
    for (const QString& id : dropped)
        qCInfo(lcCameraManager).noquote() << suppressionDropLogLine(id);
}

void CameraManager::rebuildWiredReconnectCandidates()
{
    m_wiredReconnect->rebuildCandidates();
}

void CameraManager::promptWiredReconnect()
{
    m_wiredReconnect->maybeAutoPrompt();
}

void CameraManager::syncWirelessNames()
{
    m_wireless->naming()->syncWirelessNameFromSsid();
}

} // namespace mavo::app

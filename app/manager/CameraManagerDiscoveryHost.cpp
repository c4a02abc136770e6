// What device discovery asks of the manager: the collaborators, the shown
// cameras and the slot synchroniser, wired reconnect and wireless naming.
#include "manager/CameraManager.h"

#include "manager/WiredReconnectCandidates.h"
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

void CameraManager::deferFirstConnectErrors()
{
    bumpFirstConnectDeferEpoch();
}

bool CameraManager::wiredAutoActivationSuppressed(const QString& registeredCameraId) const
{
    return wiredAutoActivateSuppressed(registeredCameraId);
}

bool CameraManager::offeredForWiredReconnect(const QString& registeredCameraId) const
{
    return isOfferedForWiredReconnect(registeredCameraId);
}

bool CameraManager::previewRetryPending(const QString& deviceId) const
{
    return m_previewRetryPending.contains(deviceId);
}

bool CameraManager::slotPreviewSyncQueued() const
{
    return m_pendingSlotSync;
}

void CameraManager::syncSlotPreviewsOrQueue()
{
    if (!m_slotSyncInProgress)
        syncSlotPreviews();
    else
        m_pendingSlotSync = true;
}

void CameraManager::forgetGoneDevices()
{
    for (auto it = m_previewRetryAttempts.begin(); it != m_previewRetryAttempts.end();) {
        if (m_discovery->hasDevice(it.key()))
            ++it;
        else
            it = m_previewRetryAttempts.erase(it);
    }
    QSet<QString> pending;
    for (const QString& id : std::as_const(m_previewRetryPending)) {
        if (m_discovery->hasDevice(id))
            pending.insert(id);
        else
            qCInfo(lcCameraManager) << "preview-start-retry-aborted cameraId=" << id.toUtf8().constData()
                                    << "reason=device-gone";
    }
    m_previewRetryPending = pending;

    if (m_wiredAutoActivateSuppression.isEmpty())
        return;
    const QStringList dropped = dropSuppressionOfGoneDevices(
        m_wiredAutoActivateSuppression, [this](const QString& id) { return !wiredDeviceIdFor(id).isEmpty(); });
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
    syncWirelessNameFromSsid();
}

} // namespace mavo::app

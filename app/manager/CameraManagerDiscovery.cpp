// Device discovery as QML and the manager's own registry reactions see it:
// forwards to the DeviceDiscovery this manager owns and its device records.
#include "manager/CameraManager.h"

#include "manager/discovery/DeviceDiscovery.h"
#include "manager/discovery/DeviceRecords.h"

namespace mavo::app {

QVariantList CameraManager::devices() const
{
    return m_discovery->devices();
}

bool CameraManager::refreshing() const
{
    return m_discovery->refreshing();
}

void CameraManager::setDeviceRefreshTimings(int debounceMs, int periodicMs)
{
    m_discovery->setRefreshTimings(debounceMs, periodicMs);
}

void CameraManager::setSysfsRoot(const QString& root)
{
    m_discovery->records().setSysfsRoot(root);
}

void CameraManager::refreshDevices(bool userInitiated)
{
    m_discovery->refresh(userInitiated);
}

void CameraManager::scheduleDeviceRefresh()
{
    m_discovery->scheduleRefresh();
}

void CameraManager::scheduleHotplugDeviceRefresh()
{
    m_discovery->scheduleHotplugRefresh();
}

QString CameraManager::stableKeyForDevice(const QString& deviceId) const
{
    return m_discovery->records().stableKeyForDevice(deviceId);
}

void CameraManager::refreshDiscoveredRegistrationState()
{
    m_discovery->records().refreshDiscoveredRegistrationState();
}

} // namespace mavo::app

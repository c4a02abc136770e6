// The wireless cameras' part of the facade: what QML and the slot previews
// ask of them goes to WirelessCameras.
#include "manager/CameraManager.h"

#include "manager/wireless/WirelessCameras.h"
#include "manager/wireless/WirelessWifiAction.h"

namespace mavo::app {

bool CameraManager::wirelessActive() const
{
    return m_wireless->wirelessActive();
}

bool CameraManager::wirelessConnectFailed() const
{
    return m_wireless->connectFailed();
}

void CameraManager::setWirelessTimings(int rtspCapMs, int linkWatchMs, int firstConnectGraceMs)
{
    m_wireless->setTimings(rtspCapMs, linkWatchMs, firstConnectGraceMs);
}

void CameraManager::connectWirelessCamera()
{
    m_wireless->connectCamera();
}

void CameraManager::activateWirelessCamera(const QString& registeredCameraId, const QString& displayName,
                                           const QString& rtspUrl)
{
    m_wireless->activate(registeredCameraId, displayName, rtspUrl);
}

QString CameraManager::expectedWirelessSsid(const QString& registeredCameraId) const
{
    return m_wireless->expectedSsid(registeredCameraId);
}

bool CameraManager::wirelessSystemLinkOk(const QString& registeredCameraId) const
{
    return m_wireless->systemLinkOk(registeredCameraId);
}

bool CameraManager::registeredCameraLinkOk(const QString& registeredCameraId) const
{
    return m_wireless->registeredCameraLinkOk(registeredCameraId);
}

bool CameraManager::wirelessWifiConnectPending(const QString& registeredCameraId) const
{
    return m_wireless->wifiConnectPending(registeredCameraId);
}

void CameraManager::reconnectWirelessCamera(const QString& cameraId)
{
    m_wireless->reconnectCamera(cameraId);
}

void CameraManager::reconnectWirelessWifi(const QString& registeredCameraId)
{
    m_wireless->wifiAction()->reconnectWifi(registeredCameraId);
}

bool CameraManager::connectWirelessWifiWithPassword(const QString& registeredCameraId, const QString& password)
{
    return m_wireless->wifiAction()->connectWithPassword(registeredCameraId, password);
}

void CameraManager::cancelWirelessWifiPasswordDialog(const QString& registeredCameraId)
{
    m_wireless->wifiAction()->cancelPasswordDialog(registeredCameraId);
}

} // namespace mavo::app

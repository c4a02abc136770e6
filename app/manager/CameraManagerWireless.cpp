// The wireless cameras' part of the facade: what QML asks of them goes to
// WirelessCameras and its Wi-Fi call to action.
#include "manager/CameraManager.h"
#include "manager/core/FirstConnectGraces.h"

#include "manager/wireless/WirelessCameras.h"
#include "manager/wireless/WirelessWifiAction.h"

namespace mavo::app {

// m_wireless is used without a null check here and in the forwarders below, so it must exist
// before QML can call them.
bool CameraManager::wirelessActive() const
{
    return m_wireless->wirelessActive();
}

bool CameraManager::wirelessConnectFailed() const
{
    return m_wireless->wirelessConnectFailed();
}

// The first two values go to the wireless cameras, the third to the first-connect graces, which
// wired cameras share.
void CameraManager::setWirelessTimings(int rtspCapMs, int linkWatchMs, int firstConnectGraceMs)
{
    m_wireless->setWirelessTimings(rtspCapMs, linkWatchMs);
    // setLengths takes both lengths at once, so the current wired one is passed back to keep it.
    // With 3000 wired and 8000 given here, the call is setLengths(3000, 8000).
    m_graces->setLengths(m_graces->wiredMs(), firstConnectGraceMs);
}

void CameraManager::connectWirelessCamera()
{
    m_wireless->connectWirelessCamera();
}

QString CameraManager::expectedWirelessSsid(const QString& registeredCameraId) const
{
    return m_wireless->expectedWirelessSsid(registeredCameraId);
}

bool CameraManager::wirelessSystemLinkOk(const QString& registeredCameraId) const
{
    return m_wireless->wirelessSystemLinkOk(registeredCameraId);
}

bool CameraManager::registeredCameraLinkOk(const QString& registeredCameraId) const
{
    return m_wireless->registeredCameraLinkOk(registeredCameraId);
}

bool CameraManager::wirelessWifiConnectPending(const QString& registeredCameraId) const
{
    return m_wireless->wirelessWifiConnectPending(registeredCameraId);
}

// Takes the camera id, unlike the Wi-Fi calls below, which take the registered camera id.
void CameraManager::reconnectWirelessCamera(const QString& cameraId)
{
    m_wireless->reconnectWirelessCamera(cameraId);
}

void CameraManager::reconnectWirelessWifi(const QString& registeredCameraId)
{
    m_wireless->wifiAction()->reconnectWirelessWifi(registeredCameraId);
}

// The password is only passed on; it is neither checked, kept nor logged here.
bool CameraManager::connectWirelessWifiWithPassword(const QString& registeredCameraId, const QString& password)
{
    return m_wireless->wifiAction()->startWirelessWifiConnect(registeredCameraId, password);
}

void CameraManager::cancelWirelessWifiPasswordDialog(const QString& registeredCameraId)
{
    m_wireless->wifiAction()->cancelWirelessWifiPasswordDialog(registeredCameraId);
}

} // namespace mavo::app

#include "manager/wireless/WirelessLink.h"

#include "camerasettings/CameraSettingsService.h"
#include "manager/wireless/WirelessHost.h"
#include "network/WifiConnectService.h"
#include "registry/CameraRegistry.h"

namespace mavo::app {

WirelessSettingsReading wirelessSettingsReadingOf(const CameraSettingsService* service)
{
    WirelessSettingsReading reading;
    if (!service)
        return reading;
    reading.wifiSsidKnown = service->wifiSsidKnown();
    reading.wifiSsid = service->wifiSsid();
    reading.boundCameraType = service->cameraType();
    reading.boundRegisteredCameraId = service->registeredCameraId();
    return reading;
}

WirelessLink::WirelessLink(WirelessHost* host)
    : m_host(host)
{
}

QString WirelessLink::expectedSsid(const QString& registeredCameraId) const
{
    CameraRegistry* registry = m_host->registry();
    if (!registry || registeredCameraId.isEmpty())
        return {};
    return expectedWirelessSsidOf(registry->cameraById(registeredCameraId), registeredCameraId,
                                  wirelessSettingsReadingOf(m_host->cameraSettingsService()));
}

bool WirelessLink::linkOk(const QString& registeredCameraId) const
{
    WifiConnectService* wifi = m_host->wifiConnectService();
    if (!wifi)
        return true;
    const QString connected = wifi->connectedSsid().trimmed();
    const QString expected = expectedSsid(registeredCameraId);
    if (expected.isEmpty())
        return WifiConnectService::isCameraSsid(connected);
    return !connected.isEmpty() && connected.compare(expected, Qt::CaseInsensitive) == 0;
}

} // namespace mavo::app

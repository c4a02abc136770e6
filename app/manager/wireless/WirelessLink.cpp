/*
 * Derives the network a registration's camera is expected on and compares it with the one the
 * Wi-Fi service reports. linkOk builds on expectedSsid, which hands the registry record and a new
 * settings reading to the naming rules; nothing is cached, so an answer holds just for the moment
 * of the call.
 */
#include "manager/wireless/WirelessLink.h"

#include "camerasettings/CameraSettingsService.h"
#include "manager/core/ManagerServices.h"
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

// Keeps a reference, not a copy, so the services struct must outlive this object.
WirelessLink::WirelessLink(const ManagerServices& services)
    : m_services(services)
{
}

QString WirelessLink::expectedSsid(const QString& registeredCameraId) const
{
    CameraRegistry* registry = m_services.registry;
    if (!registry || registeredCameraId.isEmpty())
        return {};
    return expectedWirelessSsidOf(registry->cameraById(registeredCameraId), registeredCameraId,
                                  wirelessSettingsReadingOf(m_services.cameraSettings));
}

bool WirelessLink::linkOk(const QString& registeredCameraId) const
{
    WifiConnectService* wifi = m_services.wifiConnect;
    if (!wifi)
        return true;
    const QString connected = wifi->connectedSsid().trimmed();
    const QString expected = expectedSsid(registeredCameraId);
    if (expected.isEmpty())
        return WifiConnectService::isCameraSsid(connected);
    // The SSID must match as a whole, though not in case; an empty one, as when not connected,
    // fails.
    return !connected.isEmpty() && connected.compare(expected, Qt::CaseInsensitive) == 0;
}

} // namespace mavo::app

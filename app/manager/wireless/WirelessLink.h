#pragma once

#include "manager/wireless/WirelessNamingRules.h"

#include <QString>

namespace mavo::app {

class CameraSettingsService;
struct ManagerServices;

// What the camera settings service read of the camera it is bound to, which
// the expected network falls back on.
WirelessSettingsReading wirelessSettingsReadingOf(const CameraSettingsService* service);

// The link of a wireless camera: the network (SSID) the PC must be on to
// reach the registration's camera, and whether the Wi-Fi connect service
// reports the PC on it. Holds no state of its own; every part of the
// wireless life cycle asks it. GUI thread only.
class WirelessLink
{
public:
    explicit WirelessLink(const ManagerServices& services);

    // The network the registration's camera is expected on (from its stable
    // key or display name, else what the settings service bound to it read);
    // empty when unknown.
    QString expectedSsid(const QString& registeredCameraId) const;
    // True without a Wi-Fi service; without an expected network any camera
    // network counts.
    bool linkOk(const QString& registeredCameraId) const;

private:
    const ManagerServices& m_services;
};

} // namespace mavo::app

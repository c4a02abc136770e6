// What wired reconnect asks of the manager beyond what discovery asks too:
// the listed devices.
#include "manager/CameraManager.h"

#include "manager/discovery/DeviceDiscovery.h"

namespace mavo::app {

const QVariantList& CameraManager::discoveredDevices() const
{
    return m_discovery->devices();
}

} // namespace mavo::app

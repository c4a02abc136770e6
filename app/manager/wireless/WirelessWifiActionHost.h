#pragma once

#include "manager/wireless/WirelessTileHost.h"

namespace mavo::app {

// What the Wi-Fi call to action asks of the wireless life cycle around it
// besides the link and the tiles: the grace a connect gets and the
// association reconnect a reachable camera leads to. GUI thread only.
class WirelessWifiActionHost : public WirelessTileHost
{
public:
    virtual void armWirelessGrace(const QString& registeredCameraId) = 0;
    virtual void requestWirelessAssociationReconnect() = 0;

protected:
    ~WirelessWifiActionHost() = default;
};

} // namespace mavo::app

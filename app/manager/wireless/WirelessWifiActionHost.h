#pragma once

#include <QString>

namespace mavo::app {

// What the Wi-Fi call to action asks of the wireless life cycle around it:
// the link, the tiles its outcome shows, the grace a connect gets and the
// association reconnect a reachable camera leads to. GUI thread only.
class WirelessWifiActionHost
{
public:
    virtual bool wirelessSystemLinkOk(const QString& registeredCameraId) const = 0;
    virtual QString expectedWirelessSsid(const QString& registeredCameraId) const = 0;
    virtual void ensureWirelessConnectingTile(const QString& registeredCameraId) = 0;
    virtual void ensureWirelessErrorTile(const QString& registeredCameraId) = 0;
    virtual void dropWirelessConnectingOnLinkDown(const QString& registeredCameraId, const QString& previewId,
                                                  bool prevLinkOk) = 0;
    virtual void armWirelessGrace(const QString& registeredCameraId) = 0;
    virtual void requestWirelessAssociationReconnect() = 0;

protected:
    ~WirelessWifiActionHost() = default;
};

} // namespace mavo::app

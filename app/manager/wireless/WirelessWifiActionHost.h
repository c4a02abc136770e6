#pragma once

#include <QString>

namespace mavo::app {

// What the Wi-Fi call to action asks of the wireless life cycle around it:
// the link, the tiles its outcome shows, the grace a connect gets and the
// association reconnect a reachable camera leads to. GUI thread only.
class WirelessWifiActionHost
{
public:
    virtual bool systemLinkOk(const QString& registeredCameraId) const = 0;
    virtual QString expectedSsid(const QString& registeredCameraId) const = 0;
    virtual void ensureConnectingTile(const QString& registeredCameraId) = 0;
    virtual void ensureErrorTile(const QString& registeredCameraId) = 0;
    virtual void dropConnectingOnLinkDown(const QString& registeredCameraId, const QString& previewId,
                                          bool prevLinkOk) = 0;
    virtual void armGrace(const QString& registeredCameraId) = 0;
    virtual void requestAssociationReconnect() = 0;

protected:
    ~WirelessWifiActionHost() = default;
};

} // namespace mavo::app

#pragma once

#include <QString>

namespace mavo::app {

// The link test and the placeholder tiles of the wireless life cycle, which
// each of its parts (readiness queue, link watch, call to action) reaches
// through its own host interface built on this one. GUI thread only.
class WirelessTileHost
{
public:
    virtual bool wirelessSystemLinkOk(const QString& registeredCameraId) const = 0;
    virtual QString expectedWirelessSsid(const QString& registeredCameraId) const = 0;
    virtual void ensureWirelessConnectingTile(const QString& registeredCameraId) = 0;
    virtual void ensureWirelessErrorTile(const QString& registeredCameraId) = 0;
    // The link is down: the preview leaves the readiness wait and its tile
    // shows "error", unless a connect or a first-connect grace holds it.
    virtual void dropWirelessConnectingOnLinkDown(const QString& registeredCameraId, const QString& previewId,
                                                  bool prevLinkOk) = 0;

protected:
    ~WirelessTileHost() = default;
};

} // namespace mavo::app

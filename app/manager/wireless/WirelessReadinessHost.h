#pragma once

#include "manager/wireless/WirelessTileHost.h"

namespace mavo::app {

// What the RTSP readiness queue asks of the wireless life cycle around it
// besides the link and the tiles: the registration's own address and the
// player start a ready camera leads to. GUI thread only.
class WirelessReadinessHost : public WirelessTileHost
{
public:
    // The registration's own RTSP address, trimmed; empty without one.
    virtual QString registeredRtspUrl(const QString& registeredCameraId) const = 0;
    virtual void activateReadyPreview(const QString& registeredCameraId, const QString& rtspUrl) = 0;
    // A failed wait ends the association reconnect it came from.
    virtual void endAssociationReconnect() = 0;

protected:
    ~WirelessReadinessHost() = default;
};

} // namespace mavo::app

#pragma once

#include <QString>

namespace mavo::app {

// What the RTSP readiness queue asks of the wireless life cycle around it:
// the link, the tiles a wait or its failure shows, and the player start a
// ready camera leads to. GUI thread only.
class WirelessReadinessHost
{
public:
    virtual bool wirelessSystemLinkOk(const QString& registeredCameraId) const = 0;
    virtual QString expectedWirelessSsid(const QString& registeredCameraId) const = 0;
    // The registration's own RTSP address, trimmed; empty without one.
    virtual QString registeredRtspUrl(const QString& registeredCameraId) const = 0;
    virtual void ensureWirelessConnectingTile(const QString& registeredCameraId) = 0;
    virtual void ensureWirelessErrorTile(const QString& registeredCameraId) = 0;
    virtual void dropWirelessConnectingOnLinkDown(const QString& registeredCameraId, const QString& previewId,
                                                  bool prevLinkOk) = 0;
    virtual void activateReadyPreview(const QString& registeredCameraId, const QString& rtspUrl) = 0;
    // A failed wait ends the association reconnect it came from.
    virtual void endAssociationReconnect() = 0;

protected:
    ~WirelessReadinessHost() = default;
};

} // namespace mavo::app

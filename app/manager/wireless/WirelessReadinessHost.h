#pragma once

#include <QString>

namespace mavo::app {

// What the RTSP readiness queue asks of the wireless life cycle around it:
// the link, the tiles a wait or its failure shows, and the player start a
// ready camera leads to. GUI thread only.
class WirelessReadinessHost
{
public:
    virtual bool systemLinkOk(const QString& registeredCameraId) const = 0;
    virtual QString expectedSsid(const QString& registeredCameraId) const = 0;
    // The registration's own RTSP address, trimmed; empty without one.
    virtual QString registeredRtspUrl(const QString& registeredCameraId) const = 0;
    virtual void ensureConnectingTile(const QString& registeredCameraId) = 0;
    virtual void ensureErrorTile(const QString& registeredCameraId) = 0;
    virtual void dropConnectingOnLinkDown(const QString& registeredCameraId, const QString& previewId,
                                          bool prevLinkOk) = 0;
    virtual void activateReadyPreview(const QString& registeredCameraId, const QString& rtspUrl) = 0;
    // A failed wait ends the association reconnect it came from.
    virtual void endAssociationReconnect() = 0;

protected:
    ~WirelessReadinessHost() = default;
};

} // namespace mavo::app

#pragma once

#include <QString>

namespace mavo::app {

// What the link watch asks of the wireless life cycle around it: the link and
// the gate a preview passes, the tiles a lost link changes and the graces.
// GUI thread only.
class WirelessLinkHost
{
public:
    virtual bool wirelessSystemLinkOk(const QString& registeredCameraId) const = 0;
    virtual QString expectedWirelessSsid(const QString& registeredCameraId) const = 0;
    // Why a wireless preview may not start now; empty when it may.
    virtual QString wirelessGateReason() const = 0;
    virtual bool wirelessGateHeld() const = 0;
    virtual qint64 cameraAssociationElapsedMs() const = 0;
    virtual bool wirelessTeardownInProgress() const = 0;
    virtual void dropWirelessConnectingOnLinkDown(const QString& registeredCameraId, const QString& previewId,
                                                  bool prevLinkOk) = 0;
    virtual void pruneWirelessGraces() = 0;

protected:
    ~WirelessLinkHost() = default;
};

} // namespace mavo::app

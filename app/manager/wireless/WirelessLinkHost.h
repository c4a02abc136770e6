#pragma once

#include <QString>

namespace mavo::app {

// What the link watch asks of the wireless life cycle around it: the link and
// the gate a preview passes, the tiles a lost link changes and the graces.
// GUI thread only.
class WirelessLinkHost
{
public:
    virtual bool systemLinkOk(const QString& registeredCameraId) const = 0;
    virtual QString expectedSsid(const QString& registeredCameraId) const = 0;
    // Why a wireless preview may not start now; empty when it may.
    virtual QString gateReason() const = 0;
    virtual bool gateHeld() const = 0;
    virtual qint64 associationElapsedMs() const = 0;
    virtual bool teardownInProgress() const = 0;
    virtual void dropConnectingOnLinkDown(const QString& registeredCameraId, const QString& previewId,
                                          bool prevLinkOk) = 0;
    virtual void pruneGraces() = 0;

protected:
    ~WirelessLinkHost() = default;
};

} // namespace mavo::app

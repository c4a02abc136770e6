#pragma once

#include "manager/wireless/WirelessTileHost.h"

namespace mavo::app {

// What the link watch asks of the wireless life cycle around it besides the
// link and the tiles: the gate a preview passes and the graces. GUI thread
// only.
class WirelessLinkHost : public WirelessTileHost
{
public:
    // Why a wireless preview may not start now; empty when it may.
    virtual QString wirelessGateReason() const = 0;
    virtual bool wirelessGateHeld() const = 0;
    virtual qint64 cameraAssociationElapsedMs() const = 0;
    virtual bool wirelessTeardownInProgress() const = 0;
    virtual void pruneWirelessGraces() = 0;

protected:
    ~WirelessLinkHost() = default;
};

} // namespace mavo::app

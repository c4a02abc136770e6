#pragma once

#include "manager/ManagerLog.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace mavo::app {

class CameraRegistry;

// What wired reconnect needs of the rest of the camera manager: the
// registry, the device records of the last listing, the shown cameras, and
// what a claim sets going in the slot previews and the device records. GUI
// thread only.
class WiredReconnectHost
{
public:
    virtual ~WiredReconnectHost() = default;

    // Null when none is attached; may go away while it emits.
    virtual CameraRegistry* registry() const = 0;
    virtual const QVariantList& discoveredDevices() const = 0;


};

} // namespace mavo::app

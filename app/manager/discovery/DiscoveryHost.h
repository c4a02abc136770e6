#pragma once

#include "manager/ManagerLog.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace mavo::app {

class CameraRegistry;

// What device discovery asks of the rest of the camera manager: the
// collaborators, the shown cameras and the slot synchroniser's state. The
// steps an applied listing hands on (wired reconnect, slot previews, wireless
// naming) go out as DeviceDiscovery's signals. GUI thread only.
class DiscoveryHost
{
public:
    virtual ~DiscoveryHost() = default;

    // Null when none is attached; may go away while it emits, so it is asked
    // again after every call that can emit.
    virtual CameraRegistry* registry() const = 0;
    virtual bool hasSlotLayout() const = 0;
    virtual QVariantList layoutSlots() const = 0;


    // A wired preview waits for its switch to PLAYING, or one still runs.
    virtual bool wiredPlayTransitionPending() const = 0;
    virtual bool offeredForWiredReconnect(const QString& registeredCameraId) const = 0;
    virtual bool previewRetryPending(const QString& deviceId) const = 0;
    // A slot preview sync waits behind the running one.
    virtual bool slotPreviewSyncQueued() const = 0;
};

} // namespace mavo::app

#pragma once

#include "manager/ManagerLog.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace mavo::app {

class CameraRegistry;

// What device discovery needs of the rest of the camera manager: the
// collaborators, the shown cameras, and the slot synchroniser, wired
// reconnect and wireless naming that an applied listing hands on to. GUI
// thread only.
class DiscoveryHost
{
public:
    virtual ~DiscoveryHost() = default;

    // Null when none is attached; may go away while it emits, so it is asked
    // again after every call that can emit.
    virtual CameraRegistry* registry() const = 0;
    virtual bool hasSlotLayout() const = 0;
    virtual QVariantList layoutSlots() const = 0;

    // The ids of the cameras being shown, in their order; a shown camera's
    // entry, empty when it is not shown; whether it has a preview player.
    virtual QStringList shownCameraIds() const = 0;
    virtual QVariantMap shownCameraEntry(const QString& cameraId) const = 0;
    virtual bool hasPreviewPlayer(const QString& cameraId) const = 0;
    virtual void endPreview(const QString& cameraId) = 0;

    // A wired preview waits for its switch to PLAYING, or one still runs.
    virtual bool wiredPlayTransitionPending() const = 0;
    virtual bool offeredForWiredReconnect(const QString& registeredCameraId) const = 0;
    virtual bool previewRetryPending(const QString& deviceId) const = 0;
    // A slot preview sync waits behind the running one.
    virtual bool slotPreviewSyncQueued() const = 0;
    // Syncs the slot previews now, or after the sync that is running.
    virtual void syncSlotPreviewsOrQueue() = 0;
    // Drops what the manager keeps of devices no longer listed.
    virtual void forgetGoneDevices() = 0;

    virtual void rebuildWiredReconnectCandidates() = 0;
    virtual void promptWiredReconnect() = 0;
    // The one-time naming of a wireless registration after its camera's network name.
    virtual void syncWirelessNames() = 0;
};

} // namespace mavo::app

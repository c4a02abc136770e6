#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

typedef struct _GstDevice GstDevice;

namespace mavo::video {
class CameraPreviewPlayer;
} // namespace mavo::video

namespace mavo::app {

class CameraRegistry;
class SlotLayoutController;

// What the slot previews ask of the rest of the camera manager: the shared
// players and list of shown cameras, the listed devices and the answers of
// discovery, reconnect and input modes. What a start, a first frame, an error
// or a teardown asks of the other concerns goes out as SlotPreviews' signals.
// GUI thread.
class SlotPreviewsHost
{
public:
    using Player = mavo::video::CameraPreviewPlayer;

    // ---- shared core ----
    virtual QMap<QString, Player*>& slotPreviewPlayers() = 0;
    virtual const QMap<QString, Player*>& slotPreviewPlayers() const = 0;
    // A new player of the camera, owned by the manager and not yet wired.
    virtual Player* newSlotPreviewPlayer(const QString& cameraId) = 0;
    // The player's frame counters (frameTicks, frameSizes, source frames).
    virtual void connectSlotPreviewFrames(Player* player) = 0;
    // Every connection from the player to the manager's own handlers goes.
    virtual void disconnectSlotPreviewPlayer(Player* player) = 0;

    // The camera's frame ticks and size go, each told when it was there.
    virtual void forgetSlotPreviewFrames(const QString& cameraId) = 0;

    virtual CameraRegistry* slotPreviewRegistry() const = 0;
    virtual SlotLayoutController* slotPreviewLayout() const = 0;

    // ---- discovery, wired reconnect and input modes ----
    // The listed device of that id, else null; the manager keeps the reference.
    virtual GstDevice* slotPreviewDevice(const QString& deviceId) const = 0;
    virtual QVariantList slotPreviewDeviceRecords() const = 0;
    // The listed device bound to the registration, else empty.
    virtual QString slotPreviewBoundDevice(const QString& registeredCameraId) const = 0;
    virtual QVariantList slotPreviewReconnectCandidates() const = 0;
    virtual QString slotPreviewSourceCaps(const QString& cameraId, const QString& registeredCameraId) const = 0;

protected:
    ~SlotPreviewsHost() = default;
};

} // namespace mavo::app

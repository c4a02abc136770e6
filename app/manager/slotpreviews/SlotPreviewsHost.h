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

// What the slot previews need of the rest of the camera manager: the shared
// players and list of shown cameras, the status line, the listed devices,
// and the steps of discovery, reconnect, wireless, recording and input modes
// that a start, a first frame, an error or a teardown involves. GUI thread.
class SlotPreviewsHost
{
public:
    using Player = mavo::video::CameraPreviewPlayer;

    // ---- shared core ----
    virtual QMap<QString, Player*>& previewPlayers() = 0;
    virtual const QMap<QString, Player*>& previewPlayers() const = 0;
    // A new player of the camera, owned by the manager and not yet wired.
    virtual Player* newPreviewPlayer(const QString& cameraId) = 0;
    // The player's frame counters (frameTicks, frameSizes, source frames).
    virtual void connectFrameSignals(Player* player) = 0;
    // Every connection from the player to the manager's own handlers goes.
    virtual void disconnectFromHost(Player* player) = 0;

    virtual QVariantList& activeEntries() = 0;
    virtual const QVariantList& activeEntries() const = 0;
    virtual int activeIndex(const QString& cameraId) const = 0;
    virtual QStringList activeIds() const = 0;
    virtual QString registrationOf(const QString& cameraId) const = 0;
    virtual QString cameraType(const QString& cameraId) const = 0;
    virtual QString cameraDisplayName(const QString& cameraId) const = 0;
    virtual void addActiveEntry(const QString& cameraId, const QString& name, const QString& type,
                                const QString& status, const QString& registeredCameraId) = 0;
    virtual void renameEntry(const QString& cameraId, const QString& name) = 0;
    virtual void setEntryStatus(const QString& cameraId, const QString& status) = 0;
    // The camera's frame ticks and size go, each told when it was there.
    virtual void forgetFrames(const QString& cameraId) = 0;
    virtual QString selectedCamera() const = 0;
    virtual void chooseCamera(const QString& cameraId) = 0;
    virtual void showStatus(const char* source, const QStringList& args = {}) = 0;

    virtual CameraRegistry* registry() const = 0;
    virtual SlotLayoutController* layout() const = 0;

    // ---- discovery and wired reconnect ----
    // The listed device of that id, else null; the manager keeps the reference.
    virtual GstDevice* listedDevice(const QString& deviceId) const = 0;
    virtual QVariantList listedDeviceRecords() const = 0;
    virtual void flushDeferredDeviceRefresh() = 0;
    // The listed device bound to the registration, else empty.
    virtual QString boundDeviceIdOf(const QString& registeredCameraId) const = 0;
    virtual QVariantList reconnectCandidates() const = 0;

    // ---- wireless cameras ----
    virtual void activateWireless(const QString& registeredCameraId, const QString& displayName,
                                  const QString& rtspUrl) = 0;
    virtual void dropWirelessPreview(const QString& cameraId) = 0;
    virtual void wirelessPlayerFailed(const QString& cameraId, const QString& registeredCameraId,
                                      const QString& message) = 0;
    virtual void wirelessPlayerStreaming(const QString& cameraId, const QString& registeredCameraId) = 0;
    virtual void updateWirelessWatch() = 0;
    virtual void flushWirelessAssociation() = 0;
    virtual int wirelessGraceMs() const = 0;

    // ---- recording ----
    virtual void connectRecordingSignals(Player* player) = 0;
    virtual void flushProfileResets() = 0;

    // ---- input modes and capture formats ----
    virtual QString sourceCaps(const QString& cameraId, const QString& registeredCameraId) const = 0;
    // A wired start with these caps runs in the registration's stored mode:
    // that mode becomes the camera's applied and requested one.
    virtual void adoptStoredFormat(const QString& cameraId, const QString& registeredCameraId,
                                   const QString& caps) = 0;
    virtual void dropAppliedFormat(const QString& cameraId) = 0;
    virtual void dropPreviousFormat(const QString& cameraId) = 0;
    // The applied and requested modes and the input mode checks go.
    virtual void dropStartedFormats(const QString& cameraId) = 0;
    virtual void pushPreviewOutput(const QString& cameraId) = 0;
    virtual void checkInputMode(const QString& cameraId) = 0;

protected:
    ~SlotPreviewsHost() = default;
};

} // namespace mavo::app

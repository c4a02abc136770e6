#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

typedef struct _GstDevice GstDevice;

namespace mavo::app {

class CameraRegistry;
class SlotLayoutController;

// What the slot previews ask of the rest of the camera manager: the registry
// and layout, the listed devices and the answers of discovery, reconnect and
// input modes (concerns made after the slot previews, which ask these in turn). What a start, a first frame, an error
// or a teardown asks of the other concerns goes out as SlotPreviews' signals.
// GUI thread.
class SlotPreviewsHost
{
public:
    // ---- collaborators ----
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

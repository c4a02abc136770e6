#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

typedef struct _GstDevice GstDevice;

namespace mavo::app {

// What the slot previews ask of discovery, wired reconnect and input modes:
// the listed devices, the reconnect candidates and the capture caps a start
// uses. Those concerns are made after the slot previews and ask them in turn
// (discovery whether a wired switch to PLAYING is pending, input modes for a
// start retry; reconnect through discovery), so the answers come through
// here, which the manager implements. What a start, a first frame, an error
// or a teardown asks of the other concerns goes out as SlotPreviews' signals.
// GUI thread.
class SlotPreviewsHost
{
public:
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

#pragma once

#include <QVariantList>
#include <QVariantMap>

// The map records the settings store keeps. The store normalises only the
// slot records and the pending rejoin; every other record belongs to the
// service that writes it and is stored exactly as handed over.
namespace mavo::app {

// { slotId, registeredCameraId }
using SlotRecord = QVariantMap;
// A registration of the camera registry.
using RegisteredCameraRecord = QVariantMap;
// The last capture format of a camera: pixelFormat, width, height, fps, verified.
using CaptureFormatRecord = QVariantMap;
// The preview output chosen for a camera: resolutionPreset, fpsPreset.
using PreviewOutputSelectionRecord = QVariantMap;
// The image settings of one camera: flip, mirror, focus, shading, sense.
using CameraImageSettingsRecord = QVariantMap;
// { targetSsid, registeredCameraId }: a camera network to join again.
using PendingWifiRejoinRecord = QVariantMap;
// An endpoint of the older wireless list: rtspUrl, displayName, createdAt.
using LegacyWirelessEndpointRecord = QVariantMap;

} // namespace mavo::app

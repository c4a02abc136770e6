/*
 * Decides from values the caller has already read which layer supplies a recording preference,
 * with profile and quality falling back differently when the camera has none of its own.
 */
#include "settings/RecordingPrefsLayers.h"

#include "settings/RecordingPresets.h"
#include "settings/SettingsValues.h"

namespace mavo::app {

RecordingPrefsLayer recordingPrefsLayerFor(const QString& registeredCameraId, int slotIndex)
{
    // The registration is tested first, so a registered camera in slot 2 still gets Camera.
    if (!registeredCameraId.isEmpty())
        return RecordingPrefsLayer::Camera;
    if (slotIndex > 0)
        return RecordingPrefsLayer::Slot;
    return RecordingPrefsLayer::Global;
}

int effectiveRecordingSlot(int slotIndex)
{
    return isSlotNumber(slotIndex) ? slotIndex : 1;
}

QString resolveRecordingOutputProfile(const RecordingPrefsSnapshot& prefs)
{
    if (!prefs.hasStore)
        return QString::fromLatin1(kDefaultRecordingOutputProfileId);
    // Both conditions count: a camera profile in a snapshot without a registration id is ignored.
    if (!prefs.registeredCameraId.isEmpty() && prefs.cameraOutputProfile)
        return *prefs.cameraOutputProfile;
    return prefs.slotOutputProfile;
}

QString resolveRecordingQualityPreset(const RecordingPrefsSnapshot& prefs)
{
    if (!prefs.registeredCameraId.isEmpty()) {
        if (prefs.hasStore && prefs.cameraQuality)
            return *prefs.cameraQuality;
        return QString::fromLatin1(kDefaultEncodingQuality);
    }
    return prefs.hasStore ? prefs.slotQuality : QString::fromLatin1(kDefaultEncodingQuality);
}

} // namespace mavo::app

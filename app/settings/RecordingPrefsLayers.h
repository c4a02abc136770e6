#pragma once

#include <QString>

#include <optional>

// The layers a camera's recording preferences come from (its registration's
// own, its slot's, the selected slot's) and which of them answers. The
// settings drawer and a recording both read through these, so what the
// drawer shows is what the camera records with.
namespace mavo::app {

// Where the recording preferences a camera's settings show and change are
// kept: a registered camera's own, else a slot's (any number above 0), else
// the global ones (those of the selected slot).
enum class RecordingPrefsLayer { Camera, Slot, Global };
RecordingPrefsLayer recordingPrefsLayerFor(const QString& registeredCameraId, int slotIndex);

// The slot whose preferences a shown camera follows where its registration
// holds none: its own slot, slot 1 for a camera in none of the layout's
// slots (0, or a number the layout lacks). Never 0, so a shown camera never
// reads the selected slot's preferences in place of its own slot's.
int effectiveRecordingSlot(int slotIndex);

// What the settings store holds for one camera, as the caller read it.
struct RecordingPrefsSnapshot
{
    bool hasStore = false;
    // The trimmed registration id of the camera; empty without one.
    QString registeredCameraId;
    std::optional<QString> cameraOutputProfile; // set when the store holds one for the id
    std::optional<QString> cameraQuality;       // set when the store holds one for the id
    // The layer below the camera's: the slot's, or the global one.
    QString slotOutputProfile;
    QString slotQuality;
};
// The camera's own profile, else its slot's; "1080p30" without a store.
QString resolveRecordingOutputProfile(const RecordingPrefsSnapshot& prefs);
// The camera's own quality; a registered camera never takes its slot's
// quality ("standard" instead); an unregistered one takes the slot's.
QString resolveRecordingQualityPreset(const RecordingPrefsSnapshot& prefs);

} // namespace mavo::app

#pragma once

#include "settings/RecordingPrefsLayers.h"

#include <QHash>
#include <QObject>
#include <QString>

namespace mavo::app {

class FirstConnectGraces;
class InputModeController;
struct ManagerServices;
class ShownCameras;

// The output profile and encoding quality a camera records with (its own,
// else its slot's, else the defaults), and the reset of a registration's
// profile to what its capture format suggests when it is put in a slot; a
// reset that needs a format not known yet waits for the next formatsChanged
// or a preview that streams. The layers are read through the settings
// store's recordingPrefsFor, as the settings drawer reads them; the reset
// rules live in RecordingProfileRules. GUI
// thread only.
class CameraOutputProfiles : public QObject
{
    Q_OBJECT

public:
    CameraOutputProfiles(const ManagerServices& services, const ShownCameras& shown, FirstConnectGraces& graces,
                         const InputModeController& modes, QObject* parent = nullptr);

    // The global presets of the settings store, else the defaults.
    QString qualityPreset() const;
    QString outputProfile() const;

    QString outputProfileFor(const QString& cameraId) const;
    QString qualityPresetFor(const QString& cameraId) const;
    QString preferredOutputProfileForCamera(const QString& cameraId) const;

    // The layout put a registration in a slot ("slot-1", "slot-2"). Its
    // first-connect grace is armed here as well: the manager hands the
    // layout's assignment on to this one place.
    void onCameraAssignedToSlot(const QString& slotId, const QString& registeredCameraId);
    // Retries the resets that waited for a capture format.
    void flushPendingResets();

private:
    RecordingPrefsSnapshot prefsFor(const QString& cameraId) const;
    void tryReset(int slotIndex, const QString& registeredCameraId);
    QString activeCameraIdForRegistered(const QString& registeredCameraId) const;

    const ManagerServices& m_services;
    const ShownCameras& m_shown;
    FirstConnectGraces& m_graces;
    const InputModeController& m_modes;
    // Slot (1 or 2) to the registration whose default output profile waits
    // for the camera's capture format.
    QHash<int, QString> m_pendingResets;
};

} // namespace mavo::app

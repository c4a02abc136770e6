#pragma once

#include <QString>
#include <QStringList>

namespace mavo::video {
class CameraPreviewPlayer;
} // namespace mavo::video

namespace mavo::app {

class LocalSettingsStore;

// What the input modes and preview output need of the rest of the camera
// manager: the shown cameras and their players and the settings store. The
// listed devices and the preview start retries are asked of discovery and
// slot previews directly.
class InputModeHost
{
public:
    virtual LocalSettingsStore* inputModeSettingsStore() const = 0;

    // The camera's current player, or null.
    virtual mavo::video::CameraPreviewPlayer* inputModePlayer(const QString& cameraId) const = 0;
    // Retires the camera's player, if it has one. False when the camera was
    // started again meanwhile (retiring can run a nested event loop); that
    // start then stands.
    virtual bool retireInputModePlayer(const QString& cameraId) = 0;
    // A new player for the camera, wired and held as its current player.
    virtual mavo::video::CameraPreviewPlayer* addInputModePlayer(const QString& cameraId) = 0;
    // Takes a player that did not start out of the current players and retires it.
    virtual void discardInputModePlayer(const QString& cameraId, mavo::video::CameraPreviewPlayer* player) = 0;

protected:
    ~InputModeHost() = default;
};

} // namespace mavo::app

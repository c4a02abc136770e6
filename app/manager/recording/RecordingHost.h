#pragma once

#include "manager/ManagerLog.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace mavo::video {
class CameraPreviewPlayer;
} // namespace mavo::video

namespace mavo::app {

class CameraRegistry;
class CameraSettingsService;
class LocalSettingsStore;

// What the recording classes need of the camera manager around them: its
// collaborators and the active-camera list and players it keeps. The slot
// index and capture formats are asked of slot previews and input modes
// directly. GUI thread only.
class RecordingHost
{
public:
    virtual ~RecordingHost() = default;

    // The collaborators; each may be null.
    virtual LocalSettingsStore* settingsStore() const = 0;
    virtual CameraRegistry* registry() const = 0;
    virtual CameraSettingsService* cameraSettings() const = 0;

};

} // namespace mavo::app

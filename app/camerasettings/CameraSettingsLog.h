#pragma once

#include <QLoggingCategory>

namespace mavo::app {

// "mavo.camera.settings": every line of the camera settings service and of the
// serial and HTTP helpers it uses. Enabled from the debug level.
const QLoggingCategory& cameraSettingsLog();

// The translation context of every user text of the settings service and its
// helpers.
inline constexpr char kCameraSettingsContext[] = "mavo::app::CameraSettingsService";

// Renders a catalogue text of the settings service in the current language.
QString trCameraSettings(const char* source);
QString trCameraSettings(const QString& source);

} // namespace mavo::app

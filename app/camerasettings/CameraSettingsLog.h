#pragma once

#include <QLoggingCategory>
#include <QStringList>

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

// A catalogue text with its arguments filled in; the arguments are catalogue
// texts themselves when translateArgs is set (an error text kept as a source),
// else shown as they are.
QString renderCameraSettingsText(const QString& source, const QStringList& args, bool translateArgs);

} // namespace mavo::app

#pragma once

#include <QString>

// Which video sources belong in the camera list, judged by their names.
namespace mavo::app {

// The name carries one of the maker's camera or product words.
bool isMakerCameraName(const QString& deviceName);
// Built-in and desktop webcams are left out unless registered or named like
// a maker camera or a capture card.
bool isCandidateCaptureDevice(const QString& deviceName, bool registered);

} // namespace mavo::app

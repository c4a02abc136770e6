#pragma once

#include <QString>

class QQmlApplicationEngine;

namespace mavo::app {
class CameraRegistry;
}

// The small steps of start-up and shutdown that main() strings together.
namespace mavo::app {

// Processes every kind of pending GUI-thread event for at most `ms`, once.
void pumpEvents(int ms);

// Points GStreamer's plug-in search at "lib/gstreamer-1.0" beside the program
// (else "../lib/gstreamer-1.0"); leaves the environment alone when neither exists.
// Returns the folder that was set, or an empty string.
QString configureGstPluginPath(const QString& executableFolder);

// Runs gst_init() on a thread of its own while the GUI thread keeps pumping.
void gstInitWhilePumpingSplash();

void deleteRootObjects(QQmlApplicationEngine& engine);

// For tests of a slow close: with MAVO_TEST_HOLD_SHUTDOWN set to
// "pump:<file>" or "block:<file>", waits while that file exists, as the
// end of a recording on slow storage does: reading events as the wait for a
// recording's close does, or blocked as a write on the GUI thread is.
// Returns at once when the variable is not set.
void holdShutdownForTests();

// After a wireless camera took a new network name: unregisters that camera
// (the trimmed id, or the first wireless registration when the id is empty).
// The name itself is not needed.
void handleWifiSsidApplied(CameraRegistry* registry, const QString& registeredCameraId, const QString& ssid);

} // namespace mavo::app

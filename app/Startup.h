#pragma once

#include <QString>

class QQmlApplicationEngine;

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

} // namespace mavo::app

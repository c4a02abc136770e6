// The test device provider as a loadable GStreamer plug-in: with
// GST_PLUGIN_PATH pointing at its folder, any GStreamer program (the real
// program among them) lists the test cameras that MAVO_TEST_CAMERAS names,
// and reports on its standard error in which format each of them streams.
#include "TestDeviceProvider.h"

#include <gst/gst.h>

#define PACKAGE "mavo-camera-manager"

static gboolean mavo_test_devices_init(GstPlugin* plugin)
{
    if (!TestDeviceProvider::registerProviderIn(plugin))
        return FALSE;
    TestDeviceProvider::setReportStreams(true);
    TestDeviceProvider::addDevicesFromEnvironment();
    return TRUE;
}

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, mavotestdevices,
                  "Test cameras named by MAVO_TEST_CAMERAS", mavo_test_devices_init, "0.1.0", "Proprietary",
                  "mavo-camera-manager", "https://localhost/mavo-camera-manager")

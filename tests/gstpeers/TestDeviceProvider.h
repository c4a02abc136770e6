#pragma once

#include <QList>
#include <QString>

#include <gst/gst.h>

// A GStreamer device provider for tests: "Video/Source" devices with a
// chosen name, caps, "device.api" and "device.path", whose elements are a live
// videotestsrc (JPEG-encoded for image/jpeg caps). Registered statically
// under the name "mavotestdeviceprovider"; the device monitor finds it like a
// real provider, and hot-plug goes through addDevice/removeDevice.
class TestDeviceProvider
{
public:
    struct DeviceConfig
    {
        QString name = QStringLiteral("MAVO Test Camera");
        // "video/x-raw,..." or "image/jpeg,..."; width, height and framerate
        // give the test source's output.
        QString caps = QStringLiteral("video/x-raw,format=YUY2,width=320,height=240,framerate=30/1");
        QString api = QStringLiteral("test");
        QString path;
        // videotestsrc pattern name.
        QString pattern = QStringLiteral("smpte");
        // At buffer number errorAtBuffer the device's element posts this many
        // error messages with the text and debug text below (a failing
        // camera); it keeps streaming.
        int errorsToPost = 0;
        int errorAtBuffer = 10;
        QString errorText = QStringLiteral("Test camera failure");
        QString errorDebug;
        // When set, the device's element refuses to start: going to PLAYING
        // fails with an error message of this text (like a V4L2 camera whose
        // buffers cannot be allocated, or one that cannot be opened).
        QString playFailure;
        // When positive, only the first this many starts of the device fail
        // so (a camera that frees up after a while); 0 fails every start.
        int playFailureCount = 0;
        // The element's change to PAUSED takes this long (a camera slow to
        // open), so the switch to PLAYING stays in flight meanwhile.
        int startDelayMs = 0;
        // When set, that change also waits for as long as starts are held
        // (holdStarts): a start stays in flight until the test lets it end.
        bool startHeld = false;
        // When positive, frames leave the element at about this rate
        // whatever rate its caps give (a camera too slow for its mode).
        int deliveredFps = 0;
        // When set ("WxH"), the stream reaches the pipeline with this size in
        // its caps although the device's caps advertised and negotiated
        // another (a camera that does not deliver the mode it agreed to).
        QString deliveredSize;
        // When set ("WxH"), a stream of this size stops after its first
        // frame: the element stays playing but delivers nothing more (a
        // camera whose picture freezes in that mode).
        QString frozenSize;
        // The openFailureAt-th creation of the device's element (counted
        // from 1) and the openFailures - 1 after it fail, as when the camera
        // is busy or gone at that moment; openFailures < 0 fails every later
        // creation. 0 never fails.
        int openFailureAt = 0;
        int openFailures = 1;
        // When positive, a raw stream reaches the pipeline without a frame
        // rate (framerate 0/1 in its caps, as a decoder gives for an H.264
        // stream without timing), and every this many-th frame leaves the
        // element without a timestamp (as a decoder fed by a network stream
        // may hand one over).
        int untimedEvery = 0;
    };

    // Registers the provider (once per process); gst_init must have run.
    static bool registerProvider();
    // Lowers every other device provider below the device monitor's reach,
    // so that the machine's own cameras stay out of a listing while the
    // installed elements remain usable.
    static void hideOtherProviders();
    // Registers it as a feature of a loadable plug-in instead.
    static bool registerProviderIn(GstPlugin* plugin);

    // The devices the variable MAVO_TEST_CAMERAS names: entries separated by
    // ";", each "name|path|caps|jpeg|playFailure|pattern" where everything
    // after the name may be left out (caps default to 320x240 at 30 fps,
    // several modes are joined by "+";
    // "jpeg" makes the device deliver image/jpeg; pattern is a videotestsrc
    // pattern such as "blue"). Example:
    //   MAVO_TEST_CAMERAS="NOLT CAMERA|/dev/video7;AV.IO HD|/dev/video8||jpeg"
    static QList<DeviceConfig> configsFromText(const QString& text);
    // Adds the devices such a text names; returns how many were added.
    static int addDevicesFromText(const QString& text);
    // Adds the devices of MAVO_TEST_CAMERAS; returns how many were added.
    static int addDevicesFromEnvironment();
    // A provider whose start fails (it can then only be probed), and one
    // whose probe lists nothing, like a camera stack that is not ready; the
    // devices stay remembered.
    static void setStartFails(bool fails);
    static void setListingEmpty(bool empty);

    // A new device, not announced to any monitor (a full reference, caller owns).
    static GstDevice* createDevice(const DeviceConfig& pspec);
    // Creates the device and announces it as plugged in; the provider keeps it
    // until removeDevice. Returns a borrowed pointer.
    static GstDevice* addDevice(const DeviceConfig& pspec);
    static void removeDevice(GstDevice* device);
    static void removeAllDevices();
    // How many devices are plugged in.
    static int deviceCount();
    // When on, every start of a device's element writes one line to the
    // standard error once its first frame leaves it:
    //   mavo-test-device-stream name=<device name> caps=<the frame's caps>
    // so that a test of another program sees what that program asked of
    // the camera.
    static void setReportStreams(bool report);
    // While held, the start of a device made with startHeld waits in its
    // change to PAUSED; letting go lets every waiting start go on.
    static void holdStarts(bool hold);
    // Frames without a timestamp that the elements of all devices made with
    // untimedEvery have sent so far.
    static int untimedFramesSent();
};

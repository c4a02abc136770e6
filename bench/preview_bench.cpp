// Measures what the preview path costs on top of the GStreamer elements it is
// made of: a 1920x1080 30 fps live test source through the USB preview
// player into the image provider, then the same source through the same
// elements into a fakesink, in one run, one after the other.
#include "CameraPreviewPlayer.h"
#include "TestDeviceProvider.h"
#include "VideoImageProvider.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThreadPool>

#include <gst/gst.h>

#include <atomic>
#include <cstdio>
#include <ctime>

using mavo::video::CameraPreviewPlayer;
using mavo::video::VideoImageProvider;

namespace {

const char kSourceCaps[] = "video/x-raw,format=YUY2,width=1920,height=1080,framerate=30/1";

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

struct Result
{
    int frames = 0;
    double cpuSeconds = 0;
    double wallSeconds = 0;
    double cpuPerFrame() const { return frames > 0 ? cpuSeconds / frames : 0; }
    double fps() const { return wallSeconds > 0 ? frames / wallSeconds : 0; }
};

// Waits for the warm-up frames, then measures the next `frames` ones.
template <typename Count>
Result measure(QCoreApplication& app, Count delivered, int warmup, int frames)
{
    Result result;
    QElapsedTimer guard;
    guard.start();
    while (delivered() < warmup && guard.elapsed() < 30000)
        app.processEvents(QEventLoop::AllEvents, 5);
    const int startCount = delivered();
    const double cpu0 = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    while (delivered() - startCount < frames && guard.elapsed() < 120000)
        app.processEvents(QEventLoop::AllEvents, 5);
    result.wallSeconds = wall.nsecsElapsed() / 1e9;
    result.cpuSeconds = processCpuSeconds() - cpu0;
    result.frames = delivered() - startCount;
    return result;
}

Result runPlayer(QCoreApplication& app, int warmup, int frames)
{
    VideoImageProvider provider;
    TestDeviceProvider::DeviceSpec spec;
    spec.caps = QString::fromLatin1(kSourceCaps);
    spec.pattern = QStringLiteral("ball");
    GstDevice* device = TestDeviceProvider::createDevice(spec);
    CameraPreviewPlayer player(&provider, QStringLiteral("cam_bench"));
    if (!player.startDevice(device, QString())) {
        std::fprintf(stderr, "preview start failed: %s\n", qPrintable(player.lastError()));
        gst_object_unref(device);
        return {};
    }
    const Result result = measure(app, [&]() { return player.deliveredFrames(); }, warmup, frames);
    player.stop();
    QThreadPool::globalInstance()->waitForDone();
    gst_object_unref(device);
    return result;
}

GstPadProbeReturn countBuffer(GstPad*, GstPadProbeInfo*, gpointer data)
{
    ++*static_cast<std::atomic_int*>(data);
    return GST_PAD_PROBE_OK;
}

Result runElementsAlone(QCoreApplication& app, int warmup, int frames)
{
    const QString launch = QStringLiteral(
                               "videotestsrc is-live=true pattern=ball ! capsfilter caps=%1 ! decodebin ! tee "
                               "allow-not-linked=true ! queue max-size-buffers=1 max-size-bytes=0 max-size-time=0 "
                               "leaky=downstream ! videoconvert ! videoscale add-borders=false ! videorate "
                               "drop-only=true max-rate=120 ! capsfilter caps=video/x-raw,format=BGRA ! "
                               "fakesink name=sink sync=false")
                               .arg(QString::fromLatin1(kSourceCaps));
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(launch.toUtf8().constData(), &error);
    if (!pipeline) {
        std::fprintf(stderr, "pipeline failed: %s\n", error ? error->message : "?");
        return {};
    }
    std::atomic_int counted{0};
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    GstPad* pad = gst_element_get_static_pad(sink, "sink");
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, countBuffer, &counted, nullptr);
    gst_object_unref(pad);
    gst_object_unref(sink);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    const Result result = measure(app, [&]() { return counted.load(); }, warmup, frames);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return result;
}

void print(const char* name, const Result& r)
{
    std::printf("%-16s frames=%d cpu=%.3fs cpuPerFrame=%.3fms wall=%.2fs fps=%.2f\n", name, r.frames, r.cpuSeconds,
                r.cpuPerFrame() * 1000.0, r.wallSeconds, r.fps());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("CPU cost of the preview path against its elements alone."));
    parser.addHelpOption();
    const QCommandLineOption framesOption(QStringLiteral("frames"), QStringLiteral("Frames to measure per run."),
                                          QStringLiteral("n"), QStringLiteral("300"));
    parser.addOption(framesOption);
    parser.process(app);
    const int frames = qMax(30, parser.value(framesOption).toInt());
    const int warmup = 30;

    gst_init(&argc, &argv);
    TestDeviceProvider::registerProvider();
    qputenv("QT_LOGGING_RULES", "*.info=false");

    const Result player = runPlayer(app, warmup, frames);
    const Result alone = runElementsAlone(app, warmup, frames);
    print("preview-player", player);
    print("elements-alone", alone);
    const double ratio = alone.cpuPerFrame() > 0 ? player.cpuPerFrame() / alone.cpuPerFrame() : 0;
    std::printf("cpu-ratio=%.3f (limit 1.2) delivered-fps=%.2f (at least 29)\n", ratio, player.fps());
    const bool ok = ratio > 0 && ratio <= 1.2 && player.fps() >= 29.0;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}

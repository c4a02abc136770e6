// Measures what the preview path costs on top of the GStreamer elements it is
// made of: a 1920x1080 30 fps live test source through the USB preview
// player into the image provider, then the same source through the same
// elements into a fakesink, in one run, one after the other.
#include "manager/CameraManager.h"
#include "registry/CameraRegistry.h"
#include "registry/SlotLayoutController.h"
#include "settings/LocalSettingsStore.h"

#include "CameraPreviewPlayer.h"
#include "RtspCameraSimulator.h"
#include "TestDeviceProvider.h"
#include "VideoImageProvider.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QThreadPool>

#include <gst/gst.h>

#include <atomic>
#include <functional>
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
    TestDeviceProvider::DeviceConfig pspec;
    pspec.caps = QString::fromLatin1(kSourceCaps);
    pspec.pattern = QStringLiteral("ball");
    GstDevice* device = TestDeviceProvider::createDevice(pspec);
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

void countSinkBuffers(GstElement* pipeline, std::atomic_int* counter)
{
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    GstPad* pad = gst_element_get_static_pad(sink, "sink");
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, countBuffer, counter, nullptr);
    gst_object_unref(pad);
    gst_object_unref(sink);
}

// The preview player's elements from the source to a fakesink in place of the appsink.
QString elementsAloneLaunch()
{
    return QStringLiteral("videotestsrc is-live=true pattern=ball ! capsfilter caps=%1 ! decodebin ! tee "
                          "allow-not-linked=true ! queue max-size-buffers=1 max-size-bytes=0 max-size-time=0 "
                          "leaky=downstream ! videoconvert ! videoscale add-borders=false ! videorate "
                          "drop-only=true max-rate=120 ! capsfilter caps=video/x-raw,format=BGRA ! "
                          "fakesink name=sink sync=false")
        .arg(QString::fromLatin1(kSourceCaps));
}

Result runElementsAlone(QCoreApplication& app, int warmup, int frames)
{
    const QString launch = elementsAloneLaunch();
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(launch.toUtf8().constData(), &error);
    if (!pipeline) {
        std::fprintf(stderr, "pipeline failed: %s\n", error ? error->message : "?");
        return {};
    }
    std::atomic_int counted{0};
    countSinkBuffers(pipeline, &counted);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    const Result result = measure(app, [&]() { return counted.load(); }, warmup, frames);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return result;
}

// CPU seconds per wall second (share of one core) over a stretch of time.
double coreShare(QCoreApplication& app, int ms)
{
    const double cpu0 = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    while (wall.elapsed() < ms)
        app.processEvents(QEventLoop::AllEvents, 10);
    return (processCpuSeconds() - cpu0) / (wall.nsecsElapsed() / 1e9);
}

bool waitFor(QCoreApplication& app, const std::function<bool()>& done, int ms)
{
    QElapsedTimer wall;
    wall.start();
    while (!done() && wall.elapsed() < ms)
        app.processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// The cost a recording adds to a running preview: the preview alone, then
// the same preview while it records, each over the same stretch.
struct RecordingCost
{
    double previewShare = 0;
    double recordingShare = 0;
    int overruns = -1;
    bool ok = false;
};

RecordingCost measureRecording(QCoreApplication& app, CameraPreviewPlayer& player, const QString& profile,
                               const QString& path, int seconds)
{
    RecordingCost cost;
    bool streaming = false;
    QObject::connect(&player, &CameraPreviewPlayer::streaming, [&]() { streaming = true; });
    if (!waitFor(app, [&]() { return streaming; }, 30000))
        return cost;
    coreShare(app, 1000);
    cost.previewShare = coreShare(app, seconds * 1000);
    bool finished = false;
    QObject::connect(&player, &CameraPreviewPlayer::recordingFinished,
                     [&](const QString&, const QString&, bool ok, const QString&) {
                         finished = true;
                         cost.ok = ok;
                     });
    const int overrunsBefore = player.recordingQueueOverruns();
    if (!player.startRecording(path, profile, QStringLiteral("standard"))) {
        std::fprintf(stderr, "recording start failed: %s\n", qPrintable(player.lastError()));
        return cost;
    }
    coreShare(app, 1000);
    cost.recordingShare = coreShare(app, seconds * 1000);
    cost.overruns = player.recordingQueueOverruns() - overrunsBefore;
    player.stopRecording(QStringLiteral("user_stop"));
    waitFor(app, [&]() { return finished; }, 20000);
    return cost;
}

void printCost(const char* name, const RecordingCost& c)
{
    std::printf("%-22s preview=%.1f%% core  with-recording=%.1f%% core  added=%.1f%% core  overruns=%d saved=%s\n",
                name, c.previewShare * 100, c.recordingShare * 100, (c.recordingShare - c.previewShare) * 100,
                c.overruns, c.ok ? "yes" : "no");
}

void print(const char* name, const Result& r)
{
    std::printf("%-16s frames=%d cpu=%.3fs cpuPerFrame=%.3fms wall=%.2fs fps=%.2f\n", name, r.frames, r.cpuSeconds,
                r.cpuPerFrame() * 1000.0, r.wallSeconds, r.fps());
}

long residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong() / 1024;
    }
    return -1;
}

// Two registered 1080p30 test cameras previewing in "dual" through the whole
// camera manager (discovery, slot synchroniser, players, image provider).
struct TwoCameraResult
{
    int frames[2] = {0, 0};
    double cpuSeconds = 0;
    double wallSeconds = 0;
    bool ok = false;
    double fps(int i) const { return wallSeconds > 0 ? frames[i] / wallSeconds : 0; }
    double cpuPerFrame() const
    {
        const int total = frames[0] + frames[1];
        return total > 0 ? cpuSeconds / total : 0;
    }
};

// After a 2 s settle, the frames of each of the two and the process's CPU
// over `seconds`.
void measureTwo(QCoreApplication& app, int seconds, const std::function<qint64(int)>& frames,
                TwoCameraResult& result)
{
    coreShare(app, 2000);
    const qint64 start[2] = {frames(0), frames(1)};
    const double cpu0 = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    while (wall.elapsed() < seconds * 1000)
        app.processEvents(QEventLoop::AllEvents, 10);
    result.wallSeconds = wall.nsecsElapsed() / 1e9;
    result.cpuSeconds = processCpuSeconds() - cpu0;
    for (int i = 0; i < 2; ++i)
        result.frames[i] = int(frames(i) - start[i]);
    result.ok = true;
}

TwoCameraResult runManagerTwoCameras(QCoreApplication& app, int seconds)
{
    using namespace mavo::app;
    TwoCameraResult result;
    for (int i = 0; i < 2; ++i) {
        TestDeviceProvider::DeviceConfig pspec;
        pspec.name = QStringLiteral("NOLT CAMERA %1").arg(i + 1);
        pspec.path = QStringLiteral("/dev/video%1").arg(i + 1);
        pspec.caps = QString::fromLatin1(kSourceCaps);
        pspec.pattern = QStringLiteral("ball");
        TestDeviceProvider::addDevice(pspec);
    }
    VideoImageProvider provider;
    LocalSettingsStore store;
    store.load();
    CameraRegistry registry(&store);
    registry.loadFromSettings();
    SlotLayoutController layout(&store, &registry);
    layout.setLayoutMode(QStringLiteral("dual"));
    CameraManager manager(&provider);
    manager.setSettingsStore(&store);
    manager.setRegistry(&registry);
    manager.setDeviceRefreshTimings(50, 60000);
    manager.refreshDevices(false);
    if (!waitFor(app, [&]() { return manager.devices().size() == 2; }, 10000)) {
        std::fprintf(stderr, "the test cameras were not listed\n");
        return result;
    }
    manager.setLayoutController(&layout);
    QStringList ids;
    for (int i = 0; i < 2; ++i) {
        const QVariantMap device = manager.devices().at(i).toMap();
        const QString id = device.value(QStringLiteral("id")).toString();
        const QString regId = registry.registerWired(device.value(QStringLiteral("stableKey")).toString(),
                                                     device.value(QStringLiteral("name")).toString(), id,
                                                     QStringLiteral("RL9+"), QStringLiteral("9000%1").arg(i));
        layout.assignCamera(QStringLiteral("slot-%1").arg(i + 1), regId);
        ids.append(id);
    }
    auto streaming = [&]() {
        int count = 0;
        for (const QVariant& entry : manager.activeCameras())
            count += entry.toMap().value(QStringLiteral("status")).toString() == QLatin1String("streaming");
        return count == 2;
    };
    if (!waitFor(app, streaming, 30000)) {
        std::fprintf(stderr, "the two cameras did not stream\n");
        return result;
    }
    // Frames reach the provider in the players' streaming threads; the
    // manager's ticks are fewer (at most one per 32 ms is posted).
    measureTwo(app, seconds, [&](int i) { return qint64(provider.storedFrameCount(ids.at(i))); }, result);
    layout.clearSlot(QStringLiteral("slot-1"));
    layout.clearSlot(QStringLiteral("slot-2"));
    waitFor(app, [&]() { return manager.activeCount() == 0; }, 10000);
    QThreadPool::globalInstance()->waitForDone();
    TestDeviceProvider::removeAllDevices();
    return result;
}

// The same two sources through the same elements into fakesinks, side by side.
TwoCameraResult runElementsAloneTwice(QCoreApplication& app, int seconds)
{
    TwoCameraResult result;
    const QString launch = elementsAloneLaunch();
    GstElement* pipelines[2] = {};
    std::atomic_int counted[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        pipelines[i] = gst_parse_launch(launch.toUtf8().constData(), nullptr);
        if (!pipelines[i])
            return result;
        countSinkBuffers(pipelines[i], &counted[i]);
        gst_element_set_state(pipelines[i], GST_STATE_PLAYING);
    }
    measureTwo(app, seconds, [&](int i) { return qint64(counted[i].load()); }, result);
    for (GstElement* pipeline : pipelines) {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }
    return result;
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
    const QCommandLineOption recordOption(QStringLiteral("recording"),
                                          QStringLiteral("Also measure what recordings add to a running preview."));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"),
                                           QStringLiteral("Seconds per recording measurement."), QStringLiteral("s"),
                                           QStringLiteral("10"));
    const QCommandLineOption twoOption(QStringLiteral("two-cameras"),
                                       QStringLiteral("Two 1080p30 cameras in \"dual\" through the camera manager "
                                                      "against the same elements alone, for --seconds (30 unless given)."));
    parser.addOption(twoOption);
    parser.addOption(framesOption);
    parser.addOption(recordOption);
    parser.addOption(secondsOption);
    parser.process(app);
    const int frames = qMax(30, parser.value(framesOption).toInt());
    const int warmup = 30;

    gst_init(&argc, &argv);
    TestDeviceProvider::registerProvider();
    qputenv("QT_LOGGING_RULES", "*.info=false");

    if (parser.isSet(twoOption)) {
        QTemporaryDir home;
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
        QCoreApplication::setOrganizationName(QStringLiteral("MAVO"));
        QCoreApplication::setApplicationName(QStringLiteral("CameraManager"));
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.filePath(QStringLiteral("settings")));
        TestDeviceProvider::hideOtherProviders();
        const int seconds = parser.isSet(secondsOption) ? qMax(2, parser.value(secondsOption).toInt()) : 30;
        const TwoCameraResult managed = runManagerTwoCameras(app, seconds);
        const long rss = residentMb();
        const TwoCameraResult alone = runElementsAloneTwice(app, seconds);
        std::printf("manager-two-cameras fps=%.2f,%.2f cpu=%.3fs cpuPerFrame=%.3fms wall=%.2fs rss=%ldMB\n",
                    managed.fps(0), managed.fps(1), managed.cpuSeconds, managed.cpuPerFrame() * 1000.0,
                    managed.wallSeconds, rss);
        std::printf("elements-alone-two fps=%.2f,%.2f cpu=%.3fs cpuPerFrame=%.3fms\n", alone.fps(0), alone.fps(1),
                    alone.cpuSeconds, alone.cpuPerFrame() * 1000.0);
        const double ratio = alone.cpuPerFrame() > 0 ? managed.cpuPerFrame() / alone.cpuPerFrame() : 0;
        std::printf("cpu-ratio=%.3f (limit 1.2) fps-each at least 29, rss under 300 MB\n", ratio);
        const bool ok = managed.ok && alone.ok && ratio > 0 && ratio <= 1.2 && managed.fps(0) >= 29.0
                        && managed.fps(1) >= 29.0 && rss > 0 && rss < 300;
        std::printf("%s\n", ok ? "PASS" : "FAIL");
        return ok ? 0 : 1;
    }

    const Result player = runPlayer(app, warmup, frames);
    const Result alone = runElementsAlone(app, warmup, frames);
    print("preview-player", player);
    print("elements-alone", alone);
    const double ratio = alone.cpuPerFrame() > 0 ? player.cpuPerFrame() / alone.cpuPerFrame() : 0;
    std::printf("cpu-ratio=%.3f (limit 1.2) delivered-fps=%.2f (at least 29)\n", ratio, player.fps());
    bool ok = ratio > 0 && ratio <= 1.2 && player.fps() >= 29.0;

    if (parser.isSet(recordOption)) {
        const int seconds = qMax(2, parser.value(secondsOption).toInt());
        QTemporaryDir dir;
        {
            VideoImageProvider provider;
            TestDeviceProvider::DeviceConfig pspec;
            pspec.caps = QString::fromLatin1(kSourceCaps);
            pspec.pattern = QStringLiteral("ball");
            GstDevice* device = TestDeviceProvider::createDevice(pspec);
            CameraPreviewPlayer wired(&provider, QStringLiteral("cam_bench"));
            wired.startDevice(device, QString::fromLatin1(kSourceCaps));
            const RecordingCost cost = measureRecording(app, wired, QStringLiteral("1080p30"),
                                                        dir.filePath(QStringLiteral("wired.mp4")), seconds);
            printCost("wired-1080p30-reencode", cost);
            std::printf("reencode-real-time=%s (no queue overruns)\n", cost.overruns == 0 ? "yes" : "no");
            ok = ok && cost.ok && cost.overruns == 0;
            wired.stop();
            QThreadPool::globalInstance()->waitForDone();
            gst_object_unref(device);
        }
        {
            RtspCameraSimulator::Options options;
            options.width = 640;
            options.height = 360;
            RtspCameraSimulator camera(options);
            VideoImageProvider provider;
            CameraPreviewPlayer wireless(&provider, QStringLiteral("cam_wireless_bench"));
            if (camera.start() && wireless.startRtsp(camera.url(), 8000)) {
                // The simulator's own encoder runs in this process too; its
                // share is part of both measurements and cancels out.
                const RecordingCost cost = measureRecording(app, wireless, QStringLiteral("original"),
                                                            dir.filePath(QStringLiteral("wireless.mp4")), seconds);
                printCost("rtsp-stream-copy", cost);
                const double added = cost.recordingShare - cost.previewShare;
                std::printf("stream-copy-added=%.1f%% core (limit 5%%)\n", added * 100);
                ok = ok && cost.ok && added < 0.05;
            }
            wireless.stop();
            QThreadPool::globalInstance()->waitForDone();
        }
    }
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}

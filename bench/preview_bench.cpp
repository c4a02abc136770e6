// What the preview path costs on top of the GStreamer elements it is made of,
// and whether every frame reaches the screen.
//
// Each case (one or two test USB cameras at 720p, 1080p and 4K, the RTSP
// camera simulator at 1080p) is measured in three sides, in alternated rounds
// within one run:
//   elements  the same source, caps and elements as the preview player, into
//             a fakesink instead of the appsink;
//   player    the preview players into the image provider, their notices
//             counted on the GUI thread: the preview path alone;
//   shown     the same, with a Qt Quick window showing each camera's image
//             from the provider the way the camera tile does.
// The GUI thread waits in its event loop for a fixed wall time (a timer ends
// the wait), and the process's CPU time is read from the kernel (getrusage)
// over that time, so a side that does nothing costs nothing. With --record
// the player and shown sides also record every camera while they are
// measured, into a folder on the disk to measure.
//
// The cameras are the test camera plug-in's (MAVO_TEST_CAMERAS, found by a
// device monitor as the program finds a camera) and the simulator is its own
// process, so that no test code runs in this one and the simulator's encoder
// is counted on neither side.
#include "ResidentMemory.h"

#include "CameraPreviewPlayer.h"
#include "PipelineElementChoice.h"
#include "PreviewFrames.h"
#include "PreviewTuning.h"
#include "VideoImageProvider.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <gst/gst.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using mavo::video::CameraPreviewPlayer;
using mavo::video::VideoImageProvider;

namespace {

struct Case
{
    QString name;
    int cameras = 1;
    int width = 1920;
    int height = 1080;
    bool rtsp = false;
};

QString rawCaps(int width, int height)
{
    return QStringLiteral("video/x-raw,format=YUY2,width=%1,height=%2,framerate=30/1").arg(width).arg(height);
}

// The test cameras every case may use, named by their size and number.
QString deviceName(int width, int height, int index)
{
    return QStringLiteral("BENCH %1x%2 %3").arg(width).arg(height).arg(index + 1);
}

double secondsOf(const timeval& tv)
{
    return double(tv.tv_sec) + double(tv.tv_usec) / 1e6;
}

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
}

// Called on the GUI thread: that thread's own CPU time.
double guiThreadCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
}

long residentMb()
{
    return residentMbOfProcess();
}

// The GUI thread waits in its event loop until the time is up.
void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Waits in the event loop until done() holds, looking every 50 ms.
bool waitUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < ms)
        idle(50);
    return done();
}

GstPadProbeReturn countBuffer(GstPad*, GstPadProbeInfo*, gpointer data)
{
    static_cast<std::atomic<qint64>*>(data)->fetch_add(1, std::memory_order_relaxed);
    return GST_PAD_PROBE_OK;
}

void countOnPad(GstElement* element, const char* padName, std::atomic<qint64>* counter)
{
    if (GstPad* pad = gst_element_get_static_pad(element, padName)) {
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, countBuffer, counter, nullptr);
        gst_object_unref(pad);
    }
}

// Per camera: what the source gave, what reached the end of the chain (the
// provider or the fakesink), the notices and the window's frames with a new
// image of it.
struct Counts
{
    qint64 source = 0;
    qint64 stored = 0;
    qint64 notices = 0;
    qint64 rendered = 0;
};

struct Measurement
{
    std::vector<Counts> cameras;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double guiCpuSeconds = 0;
    long rssMb = 0;
    bool ok = false;
    double cores() const { return wallSeconds > 0 ? cpuSeconds / wallSeconds : 0; }
    double guiCores() const { return wallSeconds > 0 ? guiCpuSeconds / wallSeconds : 0; }
    double rate(qint64 n) const { return wallSeconds > 0 ? n / wallSeconds : 0; }
};

// One side of a case while it runs: counters read at the start and the end
// of the measured time.
class Side
{
public:
    virtual ~Side() = default;
    virtual bool start() = 0;
    virtual bool streaming() const = 0;
    virtual std::vector<Counts> counts() const = 0;
    virtual void stop() = 0;
};

Measurement measure(Side& side, int warmupMs, int seconds)
{
    Measurement m;
    if (!side.start() || !waitUntil([&] { return side.streaming(); }, 30000)) {
        side.stop();
        return m;
    }
    idle(warmupMs);
    const std::vector<Counts> before = side.counts();
    const double cpu0 = processCpuSeconds();
    const double gui0 = guiThreadCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    idle(seconds * 1000);
    m.wallSeconds = wall.nsecsElapsed() / 1e9;
    m.cpuSeconds = processCpuSeconds() - cpu0;
    m.guiCpuSeconds = guiThreadCpuSeconds() - gui0;
    const std::vector<Counts> after = side.counts();
    m.rssMb = residentMb();
    for (size_t i = 0; i < after.size(); ++i) {
        Counts c;
        c.source = after[i].source - before[i].source;
        c.stored = after[i].stored - before[i].stored;
        c.notices = after[i].notices - before[i].notices;
        c.rendered = after[i].rendered - before[i].rendered;
        m.cameras.push_back(c);
    }
    m.ok = true;
    side.stop();
    QThreadPool::globalInstance()->waitForDone();
    return m;
}

// ---- the cameras ----

GstDevice* findDevice(const QString& name)
{
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    GstDevice* found = nullptr;
    if (gst_device_monitor_start(monitor)) {
        GList* devices = gst_device_monitor_get_devices(monitor);
        for (GList* l = devices; l; l = l->next) {
            auto* device = GST_DEVICE(l->data);
            gchar* display = gst_device_get_display_name(device);
            if (!found && name == QString::fromUtf8(display))
                found = GST_DEVICE(gst_object_ref(device));
            g_free(display);
        }
        g_list_free_full(devices, gst_object_unref);
        gst_device_monitor_stop(monitor);
    }
    gst_object_unref(monitor);
    return found;
}

// The RTSP camera simulator as a process of its own.
class Simulator
{
public:
    bool start(const QString& program, int width, int height)
    {
        m_process.setProgram(program);
        m_process.setArguments({QStringLiteral("--rtsp"), QStringLiteral("--rtsp-size"),
                                QStringLiteral("%1x%2").arg(width).arg(height), QStringLiteral("--rtsp-pattern"),
                                QStringLiteral("ball")});
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        static const QRegularExpression line(QStringLiteral("^rtsp-port=\\d+ url=(\\S+)"),
                                             QRegularExpression::MultilineOption);
        QByteArray out;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 15000) {
            m_process.waitForReadyRead(200);
            out += m_process.readAllStandardOutput();
            const QRegularExpressionMatch m = line.match(QString::fromUtf8(out));
            if (m.hasMatch()) {
                m_url = m.captured(1);
                return true;
            }
        }
        return false;
    }
    QString url() const { return m_url; }
    ~Simulator()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(3000))
                m_process.kill();
            m_process.waitForFinished(1000);
        }
    }

private:
    QProcess m_process;
    QString m_url;
};

// ---- the elements alone ----

QString chainAfterSource(const Case& c)
{
    const QString tail = QStringLiteral(
        "queue max-size-buffers=1 max-size-bytes=0 max-size-time=0 leaky=downstream ! "
        "videoconvert name=convert n-threads=%1 ! videoscale add-borders=false n-threads=%1 ! "
        "videorate name=rate drop-only=true max-rate=120 ! capsfilter caps=video/x-raw,format=BGRA ! "
        "fakesink name=sink sync=false").arg(mavo::video::previewConversionThreads());
    if (c.rtsp) {
        return QStringLiteral("rtph264depay name=head ! h264parse config-interval=-1 ! tee allow-not-linked=true ! "
                              "queue max-size-buffers=1 max-size-bytes=0 max-size-time=0 leaky=downstream ! %1 ! "
                              "tee allow-not-linked=true ! ")
                   .arg(mavo::video::selectH264Decoder())
            + tail.section(QStringLiteral(" ! "), 1);
    }
    return QStringLiteral("capsfilter name=head caps=\"%1\" ! decodebin ! tee allow-not-linked=true ! ")
               .arg(rawCaps(c.width, c.height))
        + tail;
}

class ElementsSide : public Side
{
public:
    ElementsSide(const Case& c, std::vector<GstDevice*> devices, QString url)
        : m_case(c), m_devices(std::move(devices)), m_url(std::move(url)), m_source(size_t(c.cameras)),
          m_sink(size_t(c.cameras))
    {
    }
    ~ElementsSide() override { stop(); }

    bool start() override
    {
        for (int i = 0; i < m_case.cameras; ++i) {
            GError* error = nullptr;
            GstElement* bin = gst_parse_bin_from_description(chainAfterSource(m_case).toUtf8().constData(), m_case.rtsp,
                                                             &error);
            if (!bin) {
                std::fprintf(stderr, "elements: %s\n", error ? error->message : "?");
                g_clear_error(&error);
                return false;
            }
            GstElement* pipeline = gst_pipeline_new(nullptr);
            gst_bin_add(GST_BIN(pipeline), bin);
            m_pipelines.push_back(pipeline);
            GstElement* head = gst_bin_get_by_name(GST_BIN(bin), "head");
            GstElement* rate = gst_bin_get_by_name(GST_BIN(bin), "rate");
            GstElement* sink = gst_bin_get_by_name(GST_BIN(bin), "sink");
            GstElement* source = nullptr;
            if (m_case.rtsp) {
                source = gst_element_factory_make("rtspsrc", nullptr);
                g_object_set(source, "location", m_url.toUtf8().constData(), "latency",
                             guint(mavo::video::rtspJitterLatencyMs()), "protocols", guint(4),
                             "drop-on-latency", gboolean(mavo::video::rtspDropOnLatency()), nullptr);
                gst_bin_add(GST_BIN(pipeline), source);
                g_signal_connect(source, "pad-added", G_CALLBACK(linkRtspPad), bin);
                // What the decoder gives is what an RTSP camera delivers.
                countOnPad(rate, "sink", &m_source[size_t(i)]);
                // As in the player: buffers of a stream without a rate get
                // a duration before videorate, and ones without a timestamp
                // stay out of it; videorate aborts on either.
                if (GstPad* pad = gst_element_get_static_pad(rate, "sink")) {
                    gst_pad_add_probe(
                        pad, GST_PAD_PROBE_TYPE_BUFFER,
                        [](GstPad*, GstPadProbeInfo* info, gpointer) {
                            return mavo::video::readyForRateLimit(info) ? GST_PAD_PROBE_OK : GST_PAD_PROBE_DROP;
                        },
                        nullptr, nullptr);
                    gst_object_unref(pad);
                }
            } else {
                source = gst_device_create_element(m_devices.at(size_t(i)), nullptr);
                gst_bin_add(GST_BIN(pipeline), source);
                gst_element_link(source, head);
                countOnPad(source, "src", &m_source[size_t(i)]);
            }
            countOnPad(sink, "sink", &m_sink[size_t(i)]);
            gst_object_unref(head);
            gst_object_unref(rate);
            gst_object_unref(sink);
            if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
                return false;
        }
        return true;
    }
    bool streaming() const override
    {
        for (const auto& n : m_sink) {
            if (n.load() == 0)
                return false;
        }
        return true;
    }
    std::vector<Counts> counts() const override
    {
        std::vector<Counts> all;
        for (int i = 0; i < m_case.cameras; ++i) {
            Counts c;
            c.source = m_source[size_t(i)].load();
            c.stored = m_sink[size_t(i)].load();
            all.push_back(c);
        }
        return all;
    }
    void stop() override
    {
        for (GstElement* pipeline : m_pipelines) {
            gst_element_set_state(pipeline, GST_STATE_NULL);
            gst_object_unref(pipeline);
        }
        m_pipelines.clear();
    }

private:
    static void linkRtspPad(GstElement*, GstPad* pad, gpointer bin)
    {
        GstPad* sinkPad = gst_element_get_static_pad(GST_ELEMENT(bin), "sink");
        if (!gst_pad_is_linked(sinkPad))
            gst_pad_link(pad, sinkPad);
        gst_object_unref(sinkPad);
    }

    Case m_case;
    std::vector<GstDevice*> m_devices;
    QString m_url;
    std::vector<GstElement*> m_pipelines;
    std::vector<std::atomic<qint64>> m_source;
    std::vector<std::atomic<qint64>> m_sink;
};

// ---- the preview players, with or without a window ----

// A window with one image per camera, loaded as the camera tile loads it: a
// new "image://preview/<id>?<tick>" address for every notice, no cache,
// loaded at once. A frame of the window counts for a camera when the image
// it synchronises carries a newer address than the last one it drew.
class PreviewWindow
{
public:
    explicit PreviewWindow(VideoImageProvider* provider)
    {
        m_view.engine()->addImageProvider(QStringLiteral("preview"), provider);
        m_view.setResizeMode(QQuickView::SizeRootObjectToView);
        m_view.setColor(Qt::black);
        QQmlComponent component(m_view.engine());
        QByteArray images;
        for (int i = 0; i < 2; ++i)
            images += "        Image { objectName: \"image" + QByteArray::number(i)
                      + "\"; width: 640; height: 360; fillMode: Image.PreserveAspectCrop;"
                        " cache: false; asynchronous: false; smooth: true }\n";
        component.setData("import QtQuick\nItem {\n    width: 1280; height: 360\n    Row {\n" + images
                              + "    }\n}\n",
                          QUrl());
        QObject* root = component.create();
        if (!root)
            qFatal("%s", qPrintable(component.errorString()));
        m_view.setContent(QUrl(), &component, root);
        m_view.resize(1280, 360);
        for (int i = 0; i < 2; ++i)
            m_images[i] = m_view.rootObject()->findChild<QQuickItem*>(QStringLiteral("image%1").arg(i));
        // The GUI thread is blocked while the scene is synchronised, so the
        // images can be read from the render thread there.
        QObject::connect(&m_view, &QQuickWindow::beforeSynchronizing, &m_view, [this] { onSync(); },
                         Qt::DirectConnection);
    }
    void show(const QStringList& ids)
    {
        for (int i = 0; i < 2; ++i) {
            m_ids[i] = ids.value(i);
            m_drawn[i].clear();
            m_images[i]->setProperty("source", QUrl());
        }
        m_view.show();
    }
    void hide()
    {
        m_view.hide();
        for (QQuickItem* image : m_images)
            image->setProperty("source", QUrl());
    }
    void notice(int index, qint64 tick)
    {
        m_images[index]->setProperty(
            "source", QUrl(QStringLiteral("image://preview/%1?%2").arg(m_ids[index]).arg(tick)));
    }
    qint64 rendered(int index) const { return m_rendered[index].load(); }

private:
    void onSync()
    {
        for (int i = 0; i < 2; ++i) {
            const QUrl source = m_images[i]->property("source").toUrl();
            if (!source.isEmpty() && source != m_drawn[i]) {
                m_drawn[i] = source;
                ++m_rendered[i];
            }
        }
    }

    QQuickView m_view;
    QQuickItem* m_images[2] = {};
    QString m_ids[2];
    QUrl m_drawn[2];
    std::atomic<qint64> m_rendered[2] = {0, 0};
};

class PlayerSide : public Side
{
public:
    // With a recording folder, every camera records into it while it is measured.
    PlayerSide(const Case& c, std::vector<GstDevice*> devices, QString url, VideoImageProvider* provider,
               PreviewWindow* window, int round, QString recordFolder)
        : m_case(c), m_devices(std::move(devices)), m_url(std::move(url)), m_provider(provider), m_window(window),
          m_recordFolder(std::move(recordFolder)), m_counts(size_t(c.cameras))
    {
        for (int i = 0; i < c.cameras; ++i)
            m_ids.append(QStringLiteral("cam_bench_%1_%2_%3").arg(c.name).arg(round).arg(i));
    }
    ~PlayerSide() override { stop(); }

    bool start() override
    {
        if (m_window)
            m_window->show(m_ids);
        for (int i = 0; i < m_case.cameras; ++i) {
            auto player = std::make_unique<CameraPreviewPlayer>(m_provider, m_ids.at(i));
            Counts* counts = &m_counts[size_t(i)];
            QObject::connect(player.get(), &CameraPreviewPlayer::sourceFrameReceived, player.get(),
                             [counts] { ++counts->source; });
            QObject::connect(player.get(), &CameraPreviewPlayer::frameReady, player.get(), [this, counts, i] {
                ++counts->notices;
                if (m_window)
                    m_window->notice(i, counts->notices);
            });
            CameraPreviewPlayer* raw = player.get();
            QObject::connect(raw, &CameraPreviewPlayer::streaming, raw, [this, raw, i] {
                if (m_recordFolder.isEmpty()) {
                    ++m_streaming;
                    return;
                }
                const QString file = QDir(m_recordFolder).filePath(m_ids.at(i) + QStringLiteral(".mp4"));
                if (!raw->startRecording(file, QStringLiteral("original"), QStringLiteral("standard")))
                    std::fprintf(stderr, "recording: %s\n", qPrintable(raw->lastError()));
            });
            QObject::connect(raw, &CameraPreviewPlayer::recordingReady, raw, [this] { ++m_streaming; });
            const bool started = m_case.rtsp ? player->startRtsp(m_url, 8000)
                                             : player->startDevice(m_devices.at(size_t(i)),
                                                                   rawCaps(m_case.width, m_case.height));
            if (!started) {
                std::fprintf(stderr, "player: %s\n", qPrintable(player->lastError()));
                return false;
            }
            m_players.push_back(std::move(player));
        }
        return true;
    }
    bool streaming() const override { return m_streaming == m_case.cameras; }
    std::vector<Counts> counts() const override
    {
        std::vector<Counts> all;
        for (int i = 0; i < m_case.cameras; ++i) {
            Counts c = m_counts[size_t(i)];
            c.stored = qint64(m_provider->storedFrameCount(m_ids.at(i)));
            // An RTSP player reports no source frames: what entered its rate
            // limit is what the decoder gave.
            if (m_case.rtsp && size_t(i) < m_players.size())
                c.source = m_players[size_t(i)]->deliveredFrames() + m_players[size_t(i)]->skippedFrames();
            if (m_window)
                c.rendered = m_window->rendered(i);
            all.push_back(c);
        }
        return all;
    }
    void stop() override
    {
        for (auto& player : m_players)
            player->stop();
        m_players.clear();
        for (const QString& id : m_ids) {
            m_provider->removeFrame(id);
            if (!m_recordFolder.isEmpty())
                QFile::remove(QDir(m_recordFolder).filePath(id + QStringLiteral(".mp4")));
        }
        if (m_window)
            m_window->hide();
    }

private:
    Case m_case;
    std::vector<GstDevice*> m_devices;
    QString m_url;
    VideoImageProvider* m_provider;
    PreviewWindow* m_window;
    QString m_recordFolder;
    QStringList m_ids;
    std::vector<Counts> m_counts;
    std::vector<std::unique_ptr<CameraPreviewPlayer>> m_players;
    int m_streaming = 0;
};

// ---- figures ----

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

enum SideKind { Elements, Player, Shown, SideCount };
const char* const kSideNames[SideCount] = {"elements", "player", "shown"};

struct CaseResult
{
    std::vector<Measurement> rounds[SideCount];
};

double medianOf(const std::vector<Measurement>& rounds, const std::function<double(const Measurement&)>& value)
{
    std::vector<double> values;
    for (const Measurement& m : rounds) {
        if (m.ok)
            values.push_back(value(m));
    }
    return median(values);
}

void printCase(const Case& c, const CaseResult& result)
{
    std::printf("%s (%d camera%s, %dx%d%s)\n", qPrintable(c.name), c.cameras, c.cameras > 1 ? "s" : "", c.width,
                c.height, c.rtsp ? " over RTSP" : "");
    for (int s = 0; s < SideCount; ++s) {
        const auto& rounds = result.rounds[s];
        for (int i = 0; i < c.cameras; ++i) {
            auto per = [&](qint64 Counts::*field) {
                return medianOf(rounds, [&](const Measurement& m) {
                    return m.cameras.size() > size_t(i) ? m.rate(m.cameras[size_t(i)].*field) : 0.0;
                });
            };
            std::printf("  %-8s cam%d  source=%6.2f  stored=%6.2f  notices=%6.2f  rendered=%6.2f fps\n",
                        kSideNames[s], i + 1, per(&Counts::source), per(&Counts::stored),
                        s == Elements ? 0.0 : per(&Counts::notices), s == Shown ? per(&Counts::rendered) : 0.0);
        }
        std::printf("  %-8s cpu=%.3f cores  gui-thread=%.3f cores  rss=%.0f MB  (median of %d)\n", kSideNames[s],
                    medianOf(rounds, [](const Measurement& m) { return m.cores(); }),
                    medianOf(rounds, [](const Measurement& m) { return m.guiCores(); }),
                    medianOf(rounds, [](const Measurement& m) { return double(m.rssMb); }),
                    int(std::count_if(rounds.begin(), rounds.end(), [](const Measurement& m) { return m.ok; })));
    }
    // The ratios are taken round by round, between sides measured next to
    // each other, and their median is printed.
    auto ratio = [&](int side) {
        std::vector<double> values;
        for (size_t r = 0; r < result.rounds[side].size() && r < result.rounds[Elements].size(); ++r) {
            const Measurement& a = result.rounds[side][r];
            const Measurement& e = result.rounds[Elements][r];
            if (a.ok && e.ok && e.cores() > 0)
                values.push_back(a.cores() / e.cores());
        }
        return median(values);
    };
    std::printf("  cpu ratio player/elements=%.3f  shown/elements=%.3f\n", ratio(Player), ratio(Shown));
}

QList<Case> allCases()
{
    QList<Case> cases;
    const int sizes[][2] = {{1280, 720}, {1920, 1080}, {3840, 2160}};
    const char* const labels[] = {"720p", "1080p", "4k"};
    for (int s = 0; s < 3; ++s) {
        for (int n = 1; n <= 2; ++n)
            cases.append({QStringLiteral("usb%1-%2").arg(n).arg(QLatin1String(labels[s])), n, sizes[s][0],
                          sizes[s][1], false});
    }
    cases.append({QStringLiteral("rtsp1-1080p"), 1, 1920, 1080, true});
    return cases;
}

// Sets the test cameras and an isolated plug-in registry up before GStreamer
// starts; the plug-in reads MAVO_TEST_CAMERAS when it is loaded.
// The cameras show the test source's default picture: its moving ball takes
// longer to draw at 4K than a frame lasts, and the source alone would then
// set the rate.
void prepareEnvironment(const QTemporaryDir& work)
{
    QStringList cameras;
    const int sizes[][2] = {{1280, 720}, {1920, 1080}, {3840, 2160}};
    for (const auto& size : sizes) {
        for (int i = 0; i < 2; ++i)
            cameras << QStringLiteral("%1|/dev/video%2|%3")
                           .arg(deviceName(size[0], size[1], i))
                           .arg(40 + cameras.size())
                           .arg(rawCaps(size[0], size[1]));
    }
    qputenv("MAVO_TEST_CAMERAS", cameras.join(QLatin1Char(';')).toUtf8());
    QByteArray pluginPath = MAVO_BENCH_PLUGIN_DIR;
    if (!qEnvironmentVariableIsEmpty("GST_PLUGIN_PATH"))
        pluginPath += ':' + qgetenv("GST_PLUGIN_PATH");
    qputenv("GST_PLUGIN_PATH", pluginPath);
    qputenv("GST_REGISTRY_1_0", work.filePath(QStringLiteral("gst-registry.bin")).toUtf8());
    qputenv("QT_LOGGING_RULES", "*.info=false;*.debug=false");
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir work;
    prepareEnvironment(work);
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The preview path against its elements alone, and the frames a window shows, in alternated rounds."));
    parser.addHelpOption();
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("Measured seconds per side."),
                                           QStringLiteral("s"), QStringLiteral("6"));
    const QCommandLineOption warmupOption(QStringLiteral("warmup"),
                                          QStringLiteral("Milliseconds each side streams before it is measured."),
                                          QStringLiteral("ms"), QStringLiteral("2000"));
    const QCommandLineOption roundsOption(QStringLiteral("rounds"), QStringLiteral("Rounds per case."),
                                          QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption casesOption(QStringLiteral("cases"),
                                         QStringLiteral("Cases to run, a regular expression over usb1-720p, "
                                                        "usb2-720p, usb1-1080p, usb2-1080p, usb1-4k, usb2-4k, "
                                                        "rtsp1-1080p (all unless given)."),
                                         QStringLiteral("regex"), QStringLiteral("."));
    const QCommandLineOption recordOption(QStringLiteral("record"),
                                          QStringLiteral("The player and shown sides record every camera into this "
                                                         "folder while they are measured (files removed after)."),
                                          QStringLiteral("folder"));
    parser.addOptions({secondsOption, warmupOption, roundsOption, casesOption, recordOption});
    parser.process(app);
    const int seconds = qMax(1, parser.value(secondsOption).toInt());
    const int warmupMs = qMax(0, parser.value(warmupOption).toInt());
    const int rounds = qMax(1, parser.value(roundsOption).toInt());
    const QRegularExpression wanted(parser.value(casesOption));
    const QString recordFolder =
        parser.isSet(recordOption) ? QDir(parser.value(recordOption)).absolutePath() : QString();
    if (!recordFolder.isEmpty() && !QDir().mkpath(recordFolder)) {
        std::printf("the recording folder %s cannot be made\n", qPrintable(recordFolder));
        return 1;
    }

    gst_init(&argc, &argv);
    auto* provider = new VideoImageProvider;
    // The window's engine owns the provider.
    PreviewWindow window(provider);

    std::printf("platform=%s seconds=%d warmup=%dms rounds=%d%s\n", qPrintable(QGuiApplication::platformName()),
                seconds, warmupMs, rounds, recordFolder.isEmpty() ? "" : qPrintable(" recording into " + recordFolder));
    bool complete = true;
    for (const Case& c : allCases()) {
        if (!wanted.match(c.name).hasMatch())
            continue;
        std::vector<GstDevice*> devices;
        std::unique_ptr<Simulator> simulator;
        QString url;
        if (c.rtsp) {
            simulator = std::make_unique<Simulator>();
            if (!simulator->start(QStringLiteral(MAVO_BENCH_SIMULATOR), c.width, c.height)) {
                std::printf("%s: the camera simulator did not start\n", qPrintable(c.name));
                complete = false;
                continue;
            }
            url = simulator->url();
        } else {
            for (int i = 0; i < c.cameras; ++i) {
                if (GstDevice* device = findDevice(deviceName(c.width, c.height, i)))
                    devices.push_back(device);
            }
            if (int(devices.size()) != c.cameras) {
                std::printf("%s: the test cameras were not found (is the test camera plug-in built?)\n",
                            qPrintable(c.name));
                complete = false;
                for (GstDevice* device : devices)
                    gst_object_unref(device);
                continue;
            }
        }
        CaseResult result;
        for (int r = 0; r < rounds; ++r) {
            // Every other round runs the sides in the opposite order, so that
            // a load that grows or shrinks during the run falls on each alike.
            int order[SideCount] = {Elements, Player, Shown};
            if (r % 2)
                std::reverse(std::begin(order), std::end(order));
            for (int kind : order) {
                std::unique_ptr<Side> side;
                if (kind == Elements)
                    side = std::make_unique<ElementsSide>(c, devices, url);
                else
                    side = std::make_unique<PlayerSide>(c, devices, url, provider,
                                                        kind == Shown ? &window : nullptr, r, recordFolder);
                const Measurement m = measure(*side, warmupMs, seconds);
                if (!m.ok) {
                    std::printf("%s: %s side did not stream in round %d\n", qPrintable(c.name), kSideNames[kind],
                                r + 1);
                    complete = false;
                }
                result.rounds[kind].push_back(m);
            }
        }
        printCase(c, result);
        std::fflush(stdout);
        for (GstDevice* device : devices)
            gst_object_unref(device);
    }
    return complete ? 0 : 1;
}

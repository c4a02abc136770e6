/*
 * Streams an encoded test picture over RTSP from a GLib main loop on a private thread. start()
 * builds the context, loop, server and listening source on the caller's thread and then hands them
 * to run(). stop() queues its teardown on that loop, waits for it, joins the thread and only then
 * releases the objects. m_running decides whether either call has work to do, and m_clients is
 * atomic because the server thread raises it while others read it.
 */
#include "RtspCameraSimulator.h"

#include <gst/gst.h>
#include <gst/rtsp-server/rtsp-server.h>

#include <condition_variable>

namespace {

GstRTSPFilterResult removeClient(GstRTSPServer*, GstRTSPClient*, gpointer)
{
    return GST_RTSP_FILTER_REMOVE;
}

} // namespace

RtspCameraSimulator::RtspCameraSimulator()
    : RtspCameraSimulator(Options())
{
}

RtspCameraSimulator::RtspCameraSimulator(const Options& options)
    : m_options(options)
{
}

RtspCameraSimulator::~RtspCameraSimulator()
{
    // Destroying a std::thread that is still joinable ends the program, so the thread has to be
    // joined first.
    stop();
}

QString RtspCameraSimulator::url() const
{
    return QStringLiteral("rtsp://127.0.0.1:%1%2").arg(m_port).arg(m_options.path);
}

bool RtspCameraSimulator::start()
{
    if (m_running.load())
        return true;
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    // x264enc where openh264enc is missing (or hidden from the program
    // under test, which looks for openh264enc only).
    QString encoder;
    // The order is the preference. The lookup returns a reference of its own, which is released
    // because only the name is needed.
    for (const char* name : {"openh264enc", "x264enc"}) {
        if (GstElementFactory* factory = gst_element_factory_find(name)) {
            gst_object_unref(factory);
            encoder = QString::fromLatin1(name);
            break;
        }
    }
    if (encoder.isEmpty())
        return false;
    // At 30 fps an unset interval becomes 30 frames, which is one key frame a second.
    const int keyFrameInterval = m_options.keyFrameInterval > 0 ? m_options.keyFrameInterval : m_options.fps;
    const QString encoderStep = encoder == QLatin1String("openh264enc")
        ? QStringLiteral("openh264enc gop-size=%1 complexity=low usage-type=camera").arg(keyFrameInterval)
        : QStringLiteral("x264enc key-int-max=%1 tune=zerolatency speed-preset=ultrafast").arg(keyFrameInterval);

    // A separate context keeps the server's events apart from any GLib loop the rest of the
    // program runs.
    m_context = g_main_context_new();
    m_loop = g_main_loop_new(m_context, FALSE);
    m_server = gst_rtsp_server_new();
    gst_rtsp_server_set_address(m_server, "127.0.0.1");
    gst_rtsp_server_set_service(m_server, QByteArray::number(m_options.port).constData());

    // The RTSP server finds the stream to offer by the payloader name pay0, so that name must
    // stay. config-interval=1 repeats the H.264 parameter sets every second, which a decoder needs
    // before it can show a picture.
    const QString launch =
        QStringLiteral("( videotestsrc is-live=true pattern=%5 ! video/x-raw,width=%1,height=%2,framerate=%3/1 "
                       "! videoconvert ! %4 "
                       "! video/x-h264,profile=constrained-baseline ! h264parse "
                       "! rtph264pay name=pay0 pt=96 config-interval=1 )")
            .arg(m_options.width)
            .arg(m_options.height)
            .arg(m_options.fps)
            .arg(encoderStep)
            .arg(m_options.pattern);
    GstRTSPMediaFactory* factory = gst_rtsp_media_factory_new();
    gst_rtsp_media_factory_set_launch(factory, launch.toUtf8().constData());
    // Every connection gets a stream of its own, as a camera serves each
    // client. A shared stream is torn down when its last client leaves, and
    // a client that comes in meanwhile (the player right after a readiness
    // probe's DESCRIBE) is given the dying one and answered 503.
    gst_rtsp_media_factory_set_shared(factory, FALSE);
    // Media travels inside the RTSP connection itself; a client that asks for UDP transport is
    // turned down.
    gst_rtsp_media_factory_set_protocols(factory, GST_RTSP_LOWER_TRANS_TCP);
    GstRTSPMountPoints* mounts = gst_rtsp_server_get_mount_points(m_server);
    // The mount points take over the factory, so it is not released here, while the reference to
    // the mount points is.
    gst_rtsp_mount_points_add_factory(mounts, m_options.path.toUtf8().constData(), factory);
    g_object_unref(mounts);

    g_signal_connect(m_server, "client-connected",
                     G_CALLBACK(+[](GstRTSPServer*, GstRTSPClient*, gpointer self) {
                         ++static_cast<RtspCameraSimulator*>(self)->m_clients;
                     }),
                     this);

    GError* error = nullptr;
    // This is where the port gets bound, so a port already in use shows up here. The thread does
    // not exist yet, and everything made so far can be released directly.
    GSource* source = gst_rtsp_server_create_source(m_server, nullptr, &error);
    if (!source) {
        if (error)
            g_error_free(error);
        g_object_unref(m_server);
        m_server = nullptr;
        g_main_loop_unref(m_loop);
        m_loop = nullptr;
        g_main_context_unref(m_context);
        m_context = nullptr;
        return false;
    }
    m_sourceId = g_source_attach(source, m_context);
    g_source_unref(source);
    // Known only after the source was created; with port 0 in the options this is the port the
    // system chose.
    m_port = gst_rtsp_server_get_bound_port(m_server);
    m_running.store(true);
    m_thread = std::thread([this]() { run(); });
    return true;
}

void RtspCameraSimulator::run()
{
    // Sources that code on this thread attaches to the thread's default context then land in the
    // loop that runs here.
    g_main_context_push_thread_default(m_context);
    g_main_loop_run(m_loop);
    g_main_context_pop_thread_default(m_context);
}

void RtspCameraSimulator::stop()
{
    // The exchange lets one caller through; a repeated call, or one without a successful start(),
    // returns at once.
    if (!m_running.exchange(false))
        return;
    // Runs on the server's own thread so that clients and the listening
    // socket go away in its order.
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    struct Job
    {
        RtspCameraSimulator* self;
        std::mutex* lock;
        std::condition_variable* done;
        bool* finished;
    };
    auto* job = new Job{this, &lock, &done, &finished};
    // This thread does not own the context, so the job is queued. It also works right after
    // start(), since the job waits until the loop runs. The second callback frees the job once it
    // is done.
    g_main_context_invoke_full(
        m_context, G_PRIORITY_DEFAULT,
        +[](gpointer data) -> gboolean {
            auto* job = static_cast<Job*>(data);
            RtspCameraSimulator* self = job->self;
            gst_rtsp_server_client_filter(self->m_server, &removeClient, nullptr);
            if (GSource* source = g_main_context_find_source_by_id(self->m_context, self->m_sourceId))
                g_source_destroy(source);
            g_main_loop_quit(self->m_loop);
            std::lock_guard<std::mutex> guard(*job->lock);
            *job->finished = true;
            job->done->notify_all();
            return G_SOURCE_REMOVE;
        },
        job, +[](gpointer data) { delete static_cast<Job*>(data); });
    {
        std::unique_lock<std::mutex> guard(lock);
        // The flag covers a job that finishes before the wait begins, whose notification would
        // otherwise be missed.
        done.wait(guard, [&]() { return finished; });
    }
    // run() uses the loop and context until it returns, so the join must come before the releases.
    // It also keeps the mutex and condition on this stack alive until the job has let go of them.
    if (m_thread.joinable())
        m_thread.join();
    g_object_unref(m_server);
    m_server = nullptr;
    g_main_loop_unref(m_loop);
    m_loop = nullptr;
    g_main_context_unref(m_context);
    m_context = nullptr;
}

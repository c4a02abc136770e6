#pragma once

#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;
typedef struct _GstRTSPServer GstRTSPServer;

// The wireless camera's RTSP stream on loopback: H.264 (openh264enc or x264enc, a key
// frame every second unless told otherwise) at rtsp://127.0.0.1:<port>/live from a live test
// source. The server runs its own GLib main loop on a thread of its own.
class RtspCameraSimulator
{
public:
    struct Options
    {
        int width = 640;
        int height = 360;
        int fps = 30;
        // Frames from one key frame to the next; 0 gives one a second.
        int keyFrameInterval = 0;
        // A videotestsrc pattern nick ("ball", "smpte", "colors", ...).
        QString pattern = QStringLiteral("ball");
        QString path = QStringLiteral("/live");
        // 0 picks a free port.
        int port = 0;
    };

    RtspCameraSimulator();
    explicit RtspCameraSimulator(const Options& options);
    ~RtspCameraSimulator();

    RtspCameraSimulator(const RtspCameraSimulator&) = delete;
    RtspCameraSimulator& operator=(const RtspCameraSimulator&) = delete;

    // Binds 127.0.0.1 and starts serving; false when GStreamer or the port fails.
    bool start();
    // Drops every client (their streams end at once) and closes the port.
    void stop();
    bool isRunning() const { return m_running.load(); }

    int port() const { return m_port; }
    QString url() const;
    // The number of clients that have connected so far.
    int clientCount() const { return m_clients.load(); }

private:
    void run();

    Options m_options;
    GMainContext* m_context = nullptr;
    GMainLoop* m_loop = nullptr;
    GstRTSPServer* m_server = nullptr;
    unsigned m_sourceId = 0;
    std::thread m_thread;
    std::atomic_bool m_running{false};
    std::atomic_int m_clients{0};
    int m_port = 0;
};

// The RTSP preview against the wireless camera's stream simulator.
#include "CameraPreviewPlayer.h"
#include "LogCapture.h"
#include "RtspCameraSimulator.h"
#include "TestEnvironment.h"
#include "VideoImageProvider.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>
#include <QtTest>

#include <gst/gst.h>

using mavo::video::CameraPreviewPlayer;
using mavo::video::VideoImageProvider;

// An H.264 decoder as a network camera's stream may leave it: avdec_h264
// whose output carries no frame rate (framerate 0/1, as for a stream
// without timing) and every third frame of which comes without a timestamp.
typedef struct
{
    // GObject casts one pointer between this struct and GstBin, so the parent instance has to stay
    // the first member.
    GstBin parent;
    // Number of buffers that have reached the probe on the source side. It is raised before it is
    // tested, so the first frame counts as 1.
    int framesSeen;
} MavoUntimedDecoder;

// The class struct follows the same layout rule: the parent class comes first, so that a
// GstElementClass pointer and this one share an address.
typedef struct
{
    GstBinClass parent_class;
} MavoUntimedDecoderClass;

// Generates mavo_untimed_decoder_get_type, which the test hands to gst_element_register, and ties
// in the class_init and init functions below through their name prefix.
G_DEFINE_TYPE(MavoUntimedDecoder, mavo_untimed_decoder, GST_TYPE_BIN)

static GstStaticPadTemplate untimedDecoderSink =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-h264"));
// The templates only advertise what the element accepts and gives. The real pads are the ghost
// pads that the instance init adds under the same names, sink and src.
static GstStaticPadTemplate untimedDecoderSrc =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-raw"));

// Runs for each buffer leaving the bin and lets all of them through; a chosen frame loses its
// times but is not dropped here. Dropping is left to the player, which is what the test measures.
static GstPadProbeReturn takeEveryThirdTimestamp(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    auto* self = static_cast<MavoUntimedDecoder*>(data);
    // Frames 1 and 2 pass untouched, frame 3 is stripped, 4 and 5 pass, 6 is stripped, and so on.
    if (++self->framesSeen % 3 != 0)
        return GST_PAD_PROBE_OK;
    // The buffer may be shared, and its times can only be written on a writable one. The call
    // takes over the old reference and may return a copy, so the old pointer must not be used
    // afterwards.
    GstBuffer* buffer = gst_buffer_make_writable(gst_pad_probe_info_get_buffer(info));
    GST_BUFFER_PTS(buffer) = GST_CLOCK_TIME_NONE;
    GST_BUFFER_DTS(buffer) = GST_CLOCK_TIME_NONE;
    // Puts the possibly new buffer back into the probe info. Without this the pad would go on with
    // a pointer whose reference was already given away.
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    return GST_PAD_PROBE_OK;
}

static void mavo_untimed_decoder_class_init(MavoUntimedDecoderClass* klass)
{
    GstElementClass* element = GST_ELEMENT_CLASS(klass);
    gst_element_class_add_static_pad_template(element, &untimedDecoderSink);
    gst_element_class_add_static_pad_template(element, &untimedDecoderSrc);
    gst_element_class_set_static_metadata(element, "Untimed H.264 decoder", "Codec/Decoder/Video",
                                          "avdec_h264 whose frames lose their rate and some their timestamps", "MAVO");
}

// Builds the inner chain avdec_h264 -> capssetter and exposes its two ends as the pads of the bin,
// so that the player can use it like a single decoder element.
static void mavo_untimed_decoder_init(MavoUntimedDecoder* self)
{
    self->framesSeen = 0;
    GstElement* decoder = gst_element_factory_make("avdec_h264", nullptr);
    GstElement* rateless = gst_element_factory_make("capssetter", nullptr);
    // If either plugin is not installed the bin stays without pads, and nothing can be linked to
    // it.
    if (!decoder || !rateless)
        return;
    // capssetter merges these caps into the incoming ones by default, so format, width and height
    // survive and only the frame rate is replaced by 0/1.
    g_autoptr(GstCaps) noRate = gst_caps_from_string("video/x-raw,framerate=0/1");
    g_object_set(rateless, "caps", noRate, nullptr);
    gst_bin_add_many(GST_BIN(self), decoder, rateless, nullptr);
    gst_element_link(decoder, rateless);
    // Each of these calls returns a new reference, which g_autoptr gives up at the end of the
    // function. The ghost pads keep their targets by themselves.
    g_autoptr(GstPad) in = gst_element_get_static_pad(decoder, "sink");
    g_autoptr(GstPad) out = gst_element_get_static_pad(rateless, "src");
    // The probe sits behind capssetter, at the last pad inside the bin, so it counts decoded
    // frames and not H.264 packets.
    gst_pad_add_probe(out, GST_PAD_PROBE_TYPE_BUFFER, takeEveryThirdTimestamp, self, nullptr);
    // Elements outside a bin cannot link straight to pads of its children, hence the ghost pads.
    gst_element_add_pad(GST_ELEMENT(self), gst_ghost_pad_new("sink", in));
    gst_element_add_pad(GST_ELEMENT(self), gst_ghost_pad_new("src", out));
}

class TestRtspPreview : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_env;
    // Shared by all tests: the player is created with it, the provider is asked for frames under
    // it, and the log lines and errors must carry it.
    const QString m_id = QStringLiteral("cam_wireless_0123456789ab");

private Q_SLOTS:
    void initTestCase()
    {
        // Comes before gst_init so that the settings are in place when GStreamer reads its
        // environment.
        m_env.applyToCurrentProcess();
        gst_init(nullptr, nullptr);
    }

    // Qt Test calls this after each test, also after one that left early through a failed check,
    // so an override cannot leak into the next test. The wait gives jobs in the global thread pool
    // up to 15 seconds to end.
    void cleanup()
    {
        qunsetenv("MAVO_RTSP_PREVIEW_QUEUE_BUFFERS");
        qunsetenv("MAVO_H264_DECODER");
        QThreadPool::globalInstance()->waitForDone(15000);
    }

    void streamsAndLogsItsTuning()
    {
        RtspCameraSimulator camera;
        QVERIFY(camera.start());
        LogCapture log;
        VideoImageProvider provider;
        // Declared after the provider it points to, and therefore destroyed before it.
        CameraPreviewPlayer player(&provider, m_id);
        QSignalSpy streaming(&player, &CameraPreviewPlayer::streaming);
        QSignalSpy ready(&player, &CameraPreviewPlayer::frameReady);
        QSignalSpy errors(&player, &CameraPreviewPlayer::errorOccurred);
        QSignalSpy sourceFrames(&player, &CameraPreviewPlayer::sourceFrameReceived);
        QVERIFY(player.startRtsp(QStringLiteral("rtsp://127.0.0.1:%1/live").arg(camera.port()), 8000));
        QTRY_COMPARE_WITH_TIMEOUT(streaming.size(), 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(ready.size() >= 5, 20000);
        // Asked with a suffix behind the id here and with the bare id in the next test; both must
        // find the frame.
        QCOMPARE(provider.frameSize(m_id + QStringLiteral("?1")), QSize(640, 360));
        QCOMPARE(errors.size(), 0);
        // Wired pipelines only.
        QCOMPARE(sourceFrames.size(), 0);

        const QString active = log.waitFor(QRegularExpression(QStringLiteral("^rtsp-profile-active ")), 1000);
        QVERIFY(active.contains(QStringLiteral("cameraId=") + m_id));
        // The spaces around each part make it match a whole field: " latency_ms=200 " would not
        // accept 2000. The last part has no closing space, so it may end the line.
        for (const char* part : {" profile=B1 ", " latency_ms=200 ", " dropOnLatency=true ", " protocols=TCP ",
                                 " os=linux ", " decoder=avdec_h264 ", " decoderOverride=false"})
            QVERIFY2(active.contains(QLatin1String(part)), qPrintable(active));
        const QString queue = log.waitFor(QRegularExpression(QStringLiteral("^rtsp-preview-queue ")), 1000);
        QVERIFY2(queue.contains(QStringLiteral("queueProfile=Q1 maxBuffers=1 leaky=downstream")), qPrintable(queue));
        const QString start = log.waitFor(QRegularExpression(QStringLiteral("^startRtsp rtspsrc ")), 1000);
        QVERIFY2(start.contains(QStringLiteral(" host=127.0.0.1 profile=\"B1\" latency_ms=200 drop-on-latency=TRUE")),
                 qPrintable(start));
        const QString first = log.waitFor(QRegularExpression(QStringLiteral("^rtsp-first-frame ")), 1000);
        QVERIFY2(first.contains(QStringLiteral("size=640x360")) && first.contains(QStringLiteral("os=linux")),
                 qPrintable(first));
        const QVariantMap format = player.sourceFormat();
        QCOMPARE(format.value(QStringLiteral("pixelFormat")).toString(), QStringLiteral("BGRA"));
        QCOMPARE(format.value(QStringLiteral("media")).toString(), QStringLiteral("video/x-raw"));

        // The statistics line with this reason is tied to stopping, so stop has to come before the
        // wait for it.
        player.stop();
        const QString stats = log.waitFor(QRegularExpression(QStringLiteral("^rtsp-stats .* reason=pipeline-stop ")), 1000);
        QVERIFY2(stats.contains(QStringLiteral(" decoder=avdec_h264 os=linux")), qPrintable(stats));
        // After the stop the provider answers for this id with a 16x16 image instead of the last
        // 640x360 frame.
        QCOMPARE(provider.requestImage(m_id, nullptr, QSize()).size(), QSize(16, 16));
    }

    void decodedFramesWithoutTimestampsAreDroppedAndCounted()
    {
        // The registration holds for the whole process. Rank NONE keeps automatic decoder
        // selection from picking the element, so it is used only where it is named, as in the
        // variable set next.
        QVERIFY(gst_element_register(nullptr, "mavountimeddecoder", GST_RANK_NONE, mavo_untimed_decoder_get_type()));
        qputenv("MAVO_H264_DECODER", "mavountimeddecoder");
        RtspCameraSimulator camera;
        QVERIFY(camera.start());
        LogCapture log;
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, m_id);
        QSignalSpy streaming(&player, &CameraPreviewPlayer::streaming);
        QSignalSpy errors(&player, &CameraPreviewPlayer::errorOccurred);
        QVERIFY(player.startRtsp(camera.url(), 8000));
        QTRY_COMPARE_WITH_TIMEOUT(streaming.size(), 1, 30000);
        // With one frame in three stripped, ten untimed frames go along with about twenty timed
        // ones.
        QTRY_VERIFY_WITH_TIMEOUT(player.untimedFrames() >= 10, 20000);
        // The frames with a timestamp keep coming.
        const int delivered = player.deliveredFrames();
        QTRY_VERIFY_WITH_TIMEOUT(player.deliveredFrames() >= delivered + 10, 20000);
        QCOMPARE(provider.frameSize(m_id), QSize(640, 360));
        QCOMPARE(errors.size(), 0);

        // Read while the stream still runs. More frames may be counted before stop takes effect,
        // so the logged total may be higher and is compared with >= below.
        const int untimed = player.untimedFrames();
        player.stop();
        const QString stats = log.waitFor(QRegularExpression(QStringLiteral("^rtsp-stats .* reason=pipeline-stop ")), 1000);
        const QRegularExpressionMatch counted =
            QRegularExpression(QStringLiteral(" decoder=mavountimeddecoder os=linux untimed=(\\d+)$")).match(stats);
        QVERIFY2(counted.hasMatch(), qPrintable(stats));
        QVERIFY(counted.captured(1).toInt() >= untimed);
    }

    void deepQueueFromTheEnvironment()
    {
        qputenv("MAVO_RTSP_PREVIEW_QUEUE_BUFFERS", "8");
        RtspCameraSimulator camera;
        QVERIFY(camera.start());
        LogCapture log;
        // No provider is needed, since only the queue line written during the start is looked at.
        CameraPreviewPlayer player(nullptr, m_id);
        QVERIFY(player.startRtsp(camera.url(), 8000));
        const QString queue = log.waitFor(QRegularExpression(QStringLiteral("^rtsp-preview-queue ")), 1000);
        // The value 8 from the environment gives Qdeep with 8 buffers, where the first test gets
        // Q1 with 1.
        QVERIFY2(queue.contains(QStringLiteral("queueProfile=Qdeep maxBuffers=8")), qPrintable(queue));
        player.stop();
    }

    void serverGoneMidStreamReportsOnce()
    {
        RtspCameraSimulator camera;
        QVERIFY(camera.start());
        LogCapture log;
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, m_id);
        QSignalSpy streaming(&player, &CameraPreviewPlayer::streaming);
        QSignalSpy errors(&player, &CameraPreviewPlayer::errorOccurred);
        QVERIFY(player.startRtsp(camera.url(), 3000));
        QTRY_COMPARE_WITH_TIMEOUT(streaming.size(), 1, 30000);
        // Stopping only after streaming was signalled makes this a loss during playback and not a
        // failed connection.
        camera.stop();
        QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, 20000);
        QCOMPARE(errors.at(0).at(0).toString(), m_id);
        QVERIFY2(errors.at(0).at(1).toString().contains(QStringLiteral("Could not read from resource")),
                 qPrintable(errors.at(0).at(1).toString()));
        // Leaves time for a second error to show up, for instance from the 3000 ms connection
        // limit, before the count is checked again.
        QTest::qWait(1500);
        QCOMPARE(errors.size(), 1);
        player.stop();
    }

    void noFirstFrameTimesOut()
    {
        // Without a provider the player takes no samples, so the stream
        // flows but the first frame never comes.
        RtspCameraSimulator camera;
        QVERIFY(camera.start());
        CameraPreviewPlayer player(nullptr, m_id);
        QSignalSpy errors(&player, &CameraPreviewPlayer::errorOccurred);
        QSignalSpy played(&player, &CameraPreviewPlayer::playTransitionFinished);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(player.startRtsp(camera.url(), 1500));
        QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, 15000);
        QCOMPARE(errors.at(0).at(1).toString(), QStringLiteral("연결 시간 초과"));
        // Shows that the error came from waiting and not from an early failure; 100 ms of slack
        // are left below the 1500 ms limit.
        QVERIFY(timer.elapsed() >= 1400);
        QCOMPARE(player.lastError(), QStringLiteral("연결 시간 초과"));
        QTest::qWait(300);
        QCOMPARE(errors.size(), 1);
        player.stop();
    }

    void silentServerReportsOnce()
    {
        // Accepts the connection and never answers: either the connection
        // time-out or rtspsrc's own read time-out, but only one of them.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QList<QTcpSocket*> held;
        connect(&server, &QTcpServer::newConnection, this, [&]() {
            while (QTcpSocket* s = server.nextPendingConnection())
                held << s;
        });
        CameraPreviewPlayer player(nullptr, m_id);
        QSignalSpy errors(&player, &CameraPreviewPlayer::errorOccurred);
        QVERIFY(player.startRtsp(QStringLiteral("rtsp://127.0.0.1:%1/live").arg(server.serverPort()), 1000));
        QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, 15000);
        QTest::qWait(1500);
        QCOMPARE(errors.size(), 1);
        player.stop();
        // The sockets are children of the server, and deleting them first takes them off its list,
        // so the server does not delete them again. If a check above fails, the server's
        // destructor frees them.
        qDeleteAll(held);
    }

    void decoderThatCannotLink()
    {
        // A fakesink has no source pad, so nothing can be linked behind it. The start fails while
        // the pipeline is being built, and no server has to listen on the port.
        qputenv("MAVO_H264_DECODER", "fakesink");
        CameraPreviewPlayer player(nullptr, m_id);
        QVERIFY(!player.startRtsp(QStringLiteral("rtsp://127.0.0.1:9/live"), 1000));
        QCOMPARE(player.lastError(), QStringLiteral("Failed to link tee -> preview decode chain"));
        qunsetenv("MAVO_H264_DECODER");
    }
};

QTEST_GUILESS_MAIN(TestRtspPreview)
#include "tst_rtsppreview.moc"

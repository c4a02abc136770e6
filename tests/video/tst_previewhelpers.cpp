// The pure pieces of the preview: environment readings, profile
// names, text and frame bounds.
#include "PipelineElementChoice.h"
#include "PipelineMessageText.h"
#include "PreviewFrames.h"
#include "PreviewTuning.h"
#include "SourceCaps.h"

#include <QtTest>

class TestPreviewHelpers : public QObject
{
    Q_OBJECT

private:
    static void setEnv(const char* name, const QString& value, bool unset)
    {
        if (unset)
            qunsetenv(name);
        else
            qputenv(name, value.toUtf8());
    }

private Q_SLOTS:
    void initTestCase() { gst_init(nullptr, nullptr); }

    void queueBuffers_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("unset");
        QTest::addColumn<int>("expected");
        QTest::newRow("unset") << "" << true << 1;
        QTest::newRow("empty") << "" << false << 1;
        QTest::newRow("zero") << "0" << false << 1;
        QTest::newRow("not a number") << "many" << false << 1;
        QTest::newRow("too many") << "500" << false << 120;
        QTest::newRow("blanks") << "  8 " << false << 8;
    }
    void queueBuffers()
    {
        QFETCH(QString, value);
        QFETCH(bool, unset);
        QFETCH(int, expected);
        setEnv("MAVO_RTSP_PREVIEW_QUEUE_BUFFERS", value, unset);
        QCOMPARE(mavo::video::previewQueueMaxBuffers(), expected);
        qunsetenv("MAVO_RTSP_PREVIEW_QUEUE_BUFFERS");
    }

    void queueLeaky_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("unset");
        QTest::addColumn<int>("expected");
        QTest::newRow("unset") << "" << true << 2;
        QTest::newRow("NO") << "NO" << false << 0;
        QTest::newRow("Yes") << " Yes " << false << 2;
        QTest::newRow("none") << "none" << false << 0;
        QTest::newRow("upstream") << "Upstream" << false << 1;
        QTest::newRow("one") << "1" << false << 1;
        QTest::newRow("three") << "3" << false << 2;
        QTest::newRow("word") << "sideways" << false << 2;
    }
    void queueLeaky()
    {
        QFETCH(QString, value);
        QFETCH(bool, unset);
        QFETCH(int, expected);
        setEnv("MAVO_RTSP_PREVIEW_QUEUE_LEAKY", value, unset);
        QCOMPARE(mavo::video::previewQueueLeakyMode(), expected);
        qunsetenv("MAVO_RTSP_PREVIEW_QUEUE_LEAKY");
    }

    void jitterTuning_data()
    {
        QTest::addColumn<QString>("latency");
        QTest::addColumn<QString>("drop");
        QTest::addColumn<int>("expectedLatency");
        QTest::addColumn<bool>("expectedDrop");
        QTest::addColumn<QString>("profile");
        QTest::newRow("defaults") << "" << "" << 200 << true << "B1";
        QTest::newRow("negative") << "-5" << "" << 200 << true << "B1";
        QTest::newRow("too long") << "5000" << "" << 2000 << true << "custom";
        QTest::newRow("zero") << "0" << "" << 0 << true << "baseline";
        QTest::newRow("zero no drop") << "0" << "no" << 0 << false << "custom";
        QTest::newRow("100") << "100" << "" << 100 << true << "B3";
        QTest::newRow("100 OFF") << "100" << "OFF" << 100 << false << "custom";
        QTest::newRow("200 No") << " 200 " << "No" << 200 << false << "B2";
        QTest::newRow("maybe") << "junk" << "maybe" << 200 << true << "B1";
    }
    void jitterTuning()
    {
        QFETCH(QString, latency);
        QFETCH(QString, drop);
        QFETCH(int, expectedLatency);
        QFETCH(bool, expectedDrop);
        QFETCH(QString, profile);
        setEnv("MAVO_RTSP_JITTER_LATENCY_MS", latency, latency.isEmpty());
        setEnv("MAVO_RTSP_DROP_ON_LATENCY", drop, drop.isEmpty());
        QCOMPARE(mavo::video::rtspJitterLatencyMs(), expectedLatency);
        QCOMPARE(mavo::video::rtspDropOnLatency(), expectedDrop);
        QCOMPARE(mavo::video::rtspJitterProfileName(expectedLatency, expectedDrop), profile);
        qunsetenv("MAVO_RTSP_JITTER_LATENCY_MS");
        qunsetenv("MAVO_RTSP_DROP_ON_LATENCY");
    }

    void queueProfiles_data()
    {
        QTest::addColumn<int>("buffers");
        QTest::addColumn<int>("leaky");
        QTest::addColumn<QString>("profile");
        QTest::newRow("Q1") << 1 << 2 << "Q1";
        QTest::newRow("Qblock") << 1 << 0 << "Qblock";
        QTest::newRow("1 upstream") << 1 << 1 << "Qcustom";
        QTest::newRow("Qdeep") << 8 << 2 << "Qdeep";
        QTest::newRow("7 downstream") << 7 << 2 << "Qcustom";
        QTest::newRow("8 none") << 8 << 0 << "Qcustom";
    }
    void queueProfiles()
    {
        QFETCH(int, buffers);
        QFETCH(int, leaky);
        QFETCH(QString, profile);
        QCOMPARE(mavo::video::rtspQueueProfileName(buffers, leaky), profile);
    }

    void decoderOverride()
    {
        qputenv("MAVO_H264_DECODER", "no_such_decoder");
        QTest::ignoreMessage(QtWarningMsg, "h264-decoder-override-unavailable name=no_such_decoder fallingBack=auto");
        QCOMPARE(mavo::video::selectH264Decoder(), QStringLiteral("avdec_h264"));
        qputenv("MAVO_H264_DECODER", " identity ");
        QCOMPARE(mavo::video::selectH264Decoder(), QStringLiteral("identity"));
        qunsetenv("MAVO_H264_DECODER");
        QCOMPARE(mavo::video::selectH264Decoder(), QStringLiteral("avdec_h264"));
    }

    void fpsFromFraction_data()
    {
        QTest::addColumn<int>("num");
        QTest::addColumn<int>("den");
        QTest::addColumn<int>("expected");
        QTest::newRow("ntsc") << 30000 << 1001 << 30;
        QTest::newRow("half") << 1 << 2 << 1;
        QTest::newRow("29.5 rounds up") << 59 << 2 << 30;
        QTest::newRow("zero") << 0 << 1 << 0;
        QTest::newRow("negative") << -30 << 1 << 0;
        QTest::newRow("fifteen") << 15 << 1 << 15;
    }
    void fpsFromFraction()
    {
        QFETCH(int, num);
        QFETCH(int, den);
        QFETCH(int, expected);
        GValue value = G_VALUE_INIT;
        g_value_init(&value, GST_TYPE_FRACTION);
        gst_value_set_fraction(&value, num, den);
        QCOMPARE(mavo::video::fpsFromFraction(&value), expected);
        g_value_unset(&value);
    }
    void fpsFromNonFraction()
    {
        GValue value = G_VALUE_INIT;
        g_value_init(&value, G_TYPE_INT);
        g_value_set_int(&value, 30);
        QCOMPARE(mavo::video::fpsFromFraction(&value), 0);
        QCOMPARE(mavo::video::fpsFromFraction(nullptr), 0);
        g_value_unset(&value);
    }

    void gcharToQString()
    {
        QVERIFY(mavo::video::gcharToQString(nullptr).isEmpty());
        QVERIFY(mavo::video::gcharToQString("").isEmpty());
        QCOMPARE(mavo::video::gcharToQString("카메라"), QStringLiteral("카메라"));
        const QByteArray exact(4096, 'a');
        QCOMPARE(mavo::video::gcharToQString(exact.constData()), QString::fromLatin1(exact));
        const QByteArray longText(5000, 'x');
        const QString cut = mavo::video::gcharToQString(longText.constData());
        QCOMPARE(cut.size(), 4097);
        QCOMPARE(cut.at(4096), QChar(0x2026));
    }

    void copyBounds_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("stride");
        QTest::addColumn<bool>("copied");
        QTest::newRow("1080p padded") << 1920 << 1080 << 7744 << true;
        QTest::newRow("1080p tight") << 1920 << 1080 << 7680 << true;
        QTest::newRow("stride too short") << 1920 << 4 << 7676 << false;
        QTest::newRow("too wide") << 9000 << 100 << 36000 << false;
        QTest::newRow("too tall") << 4 << 8193 << 16 << false;
        QTest::newRow("zero width") << 0 << 10 << 64 << false;
        QTest::newRow("bottom-up") << 16 << 8 << -64 << true;
    }
    void copyBounds()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, stride);
        QFETCH(bool, copied);
        const qint64 absStride = qAbs(qint64(stride));
        QByteArray plane(int(qMax<qint64>(absStride * height, 16)), '\0');
        for (int row = 0; row < height && absStride >= 4; ++row) {
            // First pixel of each row: B, G, R, A = row, 1, 2, 255.
            uchar* p = reinterpret_cast<uchar*>(plane.data()) + row * absStride;
            p[0] = uchar(row);
            p[1] = 1;
            p[2] = 2;
            p[3] = 255;
        }
        const uchar* first = reinterpret_cast<const uchar*>(plane.constData());
        if (stride < 0)
            first += absStride * (height - 1);
        const QImage image = mavo::video::copyBgraFrame(first, width, height, stride);
        QCOMPARE(!image.isNull(), copied);
        if (!copied)
            return;
        QCOMPARE(image.size(), QSize(width, height));
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        for (int row : {0, height / 2, height - 1}) {
            const int expectedRow = stride < 0 ? height - 1 - row : row;
            QCOMPARE(image.pixel(0, row), qRgba(2, 1, uchar(expectedRow), 255));
        }
    }

    void sourceCaps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("raw") << "video/x-raw,width=320,height=240" << true;
        QTest::newRow("jpeg") << "image/jpeg,width=1280,height=720,framerate=30/1" << true;
        QTest::newRow("word") << "foo" << false;
        QTest::newRow("empty caps") << "EMPTY" << false;
        QTest::newRow("bad value") << "video/x-raw,width=(int)abc" << false;
        QTest::newRow("garbage") << "foo bar" << false;
    }
    void sourceCaps()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        GstCaps* caps = mavo::video::parseSourceCaps(text);
        QCOMPARE(caps != nullptr, valid);
        if (caps)
            gst_caps_unref(caps);
    }

    void v4l2Path_data()
    {
        QTest::addColumn<QString>("structure");
        QTest::addColumn<QString>("path");
        QTest::newRow("api path") << "p, api.v4l2.path=/dev/video2, device.path=v4l2:/dev/video9" << "/dev/video2";
        QTest::newRow("api path not dev") << "p, api.v4l2.path=video2, device.path=v4l2:/dev/video9" << "/dev/video9";
        QTest::newRow("device.path dev") << "p, device.path=/dev/video1" << "/dev/video1";
        QTest::newRow("object.path") << "p, object.path=v4l2:/dev/video3" << "/dev/video3";
        QTest::newRow("case matters") << "p, device.path=V4L2:/dev/video3" << "";
        QTest::newRow("nothing") << "p, device.api=test" << "";
    }
    void v4l2Path()
    {
        QFETCH(QString, structure);
        QFETCH(QString, path);
        GstStructure* s = gst_structure_from_string(structure.toUtf8().constData(), nullptr);
        QVERIFY(s);
        QCOMPARE(mavo::video::v4l2DevicePath(s), path);
        gst_structure_free(s);
    }

    void streamWarnings_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("counted");
        QTest::newRow("rtspsrc") << "rtspsrc" << "anything" << true;
        QTest::newRow("rtpjitterbuffer") << "rtpjitterbuffer0" << "" << true;
        QTest::newRow("decoder") << "decoder" << "x" << true;
        QTest::newRow("late text") << "q_preview" << "A lot of buffers are being dropped: LATE" << true;
        QTest::newRow("plain q_preview") << "q_preview" << "something else" << false;
        QTest::newRow("discont") << "convert" << "Discont detected" << true;
    }
    void streamWarnings()
    {
        QFETCH(QString, source);
        QFETCH(QString, text);
        QFETCH(bool, counted);
        QCOMPARE(mavo::video::isRtspStreamWarning(source, text), counted);
    }

    void credentialsScrubbed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("rtsp") << "Could not open rtsp://admin:secret@127.0.0.1:8554/live"
                              << "Could not open rtsp://127.0.0.1:8554/live";
        QTest::newRow("user only") << "rtsp://admin@127.0.0.1/live" << "rtsp://127.0.0.1/live";
        QTest::newRow("two urls") << "a http://u:p@h/x b rtsp://v:q@k/y" << "a http://h/x b rtsp://k/y";
        QTest::newRow("no credentials") << "rtsp://127.0.0.1/live failed" << "rtsp://127.0.0.1/live failed";
        QTest::newRow("mail-like text") << "write to dev@example" << "write to dev@example";
    }
    void credentialsScrubbed()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(mavo::video::scrubCredentials(text), expected);
    }

    void missingRecordingElementsOnThisMachine()
    {
        QVERIFY(mavo::video::missingRecordingElements().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPreviewHelpers)
#include "tst_previewhelpers.moc"

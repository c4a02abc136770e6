/*
 * Runs short pipelines through the registered encoder peers and checks how each run ends, how many
 * buffers were taken and that none came out. initTestCase() registers the peers first, and later
 * slots rely on those factory names. runThrough() builds and tears down a pipeline per call, so
 * slots share registrations but no pipeline.
 */
#include "EncoderPeers.h"
#include "H264Encoder.h"

#include <QTest>

#include <gst/gst.h>

namespace {

// Outcome of one run. If sawEos is false and error is empty, the wait timed out.
struct RunResult
{
    bool sawEos = false;
    QString error;
    guint64 received = 0;
    bool sinkGotBuffer = false;
};

// Feeds ten raw frames through the named encoder into a sink and reports how
// the run ended.
RunResult runThrough(const char* encoderName, bool flowError = true)
{
    RunResult result;
    const QByteArray description = QByteArray("videotestsrc num-buffers=10 ! video/x-raw,width=160,height=120 ! "
                                              "videoconvert ! ")
        + encoderName + " name=enc ! h264parse ! fakesink name=sink enable-last-sample=true";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.constData(), &error);
    if (!pipeline) {
        result.error = QString::fromUtf8(error ? error->message : "no pipeline");
        g_clear_error(&error);
        return result;
    }
    GstElement* encoder = gst_bin_get_by_name(GST_BIN(pipeline), "enc");
    // Both peers have this property through their base type; on the starving one it changes
    // nothing.
    g_object_set(encoder, "flow-error", gboolean(flowError), nullptr);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    // Returns the first error or end of stream and discards other messages before it; null after
    // 20 s.
    GstMessage* message = gst_bus_timed_pop_filtered(bus, 20 * GST_SECOND,
                                                     GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    if (message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* err = nullptr;
        gst_message_parse_error(message, &err, nullptr);
        result.error = QString::fromUtf8(err->message);
        g_clear_error(&err);
    } else if (message) {
        result.sawEos = true;
    }
    if (message)
        gst_message_unref(message);
    // The variable must be a guint64, because g_object_get() writes the property's full width
    // through the pointer.
    g_object_get(encoder, "received-buffers", &result.received, nullptr);
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    GstSample* last = nullptr;
    // Read before the pipeline goes to NULL, since a sink drops its last sample when it shuts
    // down. Null means that no buffer arrived.
    g_object_get(sink, "last-sample", &last, nullptr);
    result.sinkGotBuffer = last != nullptr;
    if (last)
        gst_sample_unref(last);
    gst_object_unref(sink);
    gst_object_unref(encoder);
    gst_object_unref(bus);
    // An element must be in NULL before its last reference goes.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return result;
}

} // namespace

class TestEncoderPeers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        gst_init(nullptr, nullptr);
        QVERIFY(mavo::testpeers::registerEncoderPeers());
        // Registering again is harmless; a name held by the other peer is refused.
        QVERIFY(mavo::testpeers::registerEncoderPeers());
        QVERIFY(!mavo::testpeers::registerFailingH264Encoder("qsvh264enc"));
    }

    void peersAreFoundAsEncoders()
    {
        // The order counts too. openh264enc is not registered here, so it has to come from the
        // installed GStreamer plugins.
        QCOMPARE(mavo::video::availablePreferredH264Encoders(),
                 QStringList({"qsvh264enc", "nvh264enc", "openh264enc"}));
        QVERIFY(mavo::video::hardwareH264EncoderAvailable());
    }

    void starvingEncoderTakesFramesAndGivesNone()
    {
        const RunResult run = runThrough("qsvh264enc");
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
        QVERIFY(run.sawEos);
        // Matches num-buffers=10 in the pipeline: each buffer was accepted, none refused.
        QCOMPARE(run.received, guint64(10));
        QVERIFY(!run.sinkGotBuffer);
    }

    void failingEncoderPostsAnError()
    {
        const RunResult run = runThrough("nvh264enc");
        // The source may post its own error after GST_FLOW_ERROR, but the encoder's is on the bus
        // first.
        QCOMPARE(run.error, QStringLiteral("Encoding failed in test encoder"));
        QVERIFY(!run.sinkGotBuffer);
    }

    // With flow-error off, chain() returns GST_FLOW_OK after its message, so the source sees no
    // failure.
    void failingEncoderCanDropInsteadOfStoppingTheFlow()
    {
        // One error on the bus, then the stream runs to its end without output.
        const RunResult run = runThrough("nvh264enc", false);
        QCOMPARE(run.error, QStringLiteral("Encoding failed in test encoder"));
        QVERIFY(!run.sinkGotBuffer);
    }

    // The new name gets the same GType as qsvh264enc: one type can serve several factories.
    void otherNamesCanBeRegistered()
    {
        QVERIFY(mavo::testpeers::registerStarvingH264Encoder("mavoteststarveenc"));
        const RunResult run = runThrough("mavoteststarveenc");
        QVERIFY(run.sawEos);
        QCOMPARE(run.received, guint64(10));
    }
};

// Needs no display, as it creates a QCoreApplication.
QTEST_GUILESS_MAIN(TestEncoderPeers)
#include "tst_encoderpeers.moc"

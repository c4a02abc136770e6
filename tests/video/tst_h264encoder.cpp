#include "EncoderPeers.h"
#include "H264Encoder.h"
#include "TestEnvironment.h"

#include <QTemporaryDir>
#include <QTest>

#include <gst/gst.h>

using namespace mavo::video;

Q_DECLARE_METATYPE(EncodingQualitySettings)

namespace {

// Set when this binary runs a second time with no GStreamer plug-ins at all.
bool noPluginsRun()
{
    return qEnvironmentVariableIntValue("MAVO_TEST_NO_GST_PLUGINS") == 1;
}

qint64 propertyOf(GstElement* element, const char* name)
{
    GParamSpec* pspec = g_object_class_find_property(G_OBJECT_GET_CLASS(element), name);
    if (!pspec)
        return -12345;
    GValue value = G_VALUE_INIT;
    g_value_init(&value, pspec->value_type);
    g_object_get_property(G_OBJECT(element), name, &value);
    qint64 result = -12345;
    if (G_TYPE_IS_ENUM(pspec->value_type))
        result = g_value_get_enum(&value);
    else if (pspec->value_type == G_TYPE_BOOLEAN)
        result = g_value_get_boolean(&value);
    else if (pspec->value_type == G_TYPE_UINT)
        result = g_value_get_uint(&value);
    else if (pspec->value_type == G_TYPE_INT)
        result = g_value_get_int(&value);
    g_value_unset(&value);
    return result;
}

struct ElementHolder
{
    explicit ElementHolder(const char* factory) : element(gst_element_factory_make(factory, nullptr))
    {
        if (element)
            gst_object_ref_sink(element);
    }
    ~ElementHolder()
    {
        if (element)
            gst_object_unref(element);
    }
    GstElement* element;
};

QVariant unsupported()
{
    return QString::fromLatin1(kUnsupportedEncoderSetting);
}

// An element whose encoder properties use other value types than the
// stand-ins: uint, int64, enum and flags, a narrow "max-bitrate" range, and
// all three key-frame property names.
enum PropsEncProperty {
    kKeyIntMax = 1,
    kGopSize,
    kKeyframePeriod,
    kBitrate,
    kMaxBitrate,
    kZeroLatency,
    kTargetUsage,
    kTrellis,
    kPropertyEnd,
};

struct PropsEnc
{
    GstElement parent;
    GValue values[kPropertyEnd];
};

struct PropsEncClass
{
    GstElementClass parentClass;
};

G_DEFINE_TYPE(PropsEnc, props_enc, GST_TYPE_ELEMENT)

GType targetUsageType()
{
    static GType type = 0;
    if (!type) {
        static const GEnumValue values[] = {{1, "best-quality", "best-quality"},
                                            {4, "balanced", "balanced"},
                                            {7, "best-speed", "best-speed"},
                                            {0, nullptr, nullptr}};
        type = g_enum_register_static("MavoTestTargetUsage", values);
    }
    return type;
}

GType trellisType()
{
    static GType type = 0;
    if (!type) {
        static const GFlagsValue values[] = {{1, "i", "i"}, {2, "p", "p"}, {0, nullptr, nullptr}};
        type = g_flags_register_static("MavoTestTrellis", values);
    }
    return type;
}

void props_enc_set(GObject* object, guint id, const GValue* value, GParamSpec*)
{
    g_value_copy(value, &reinterpret_cast<PropsEnc*>(object)->values[id]);
}

void props_enc_get(GObject* object, guint id, GValue* value, GParamSpec*)
{
    g_value_copy(&reinterpret_cast<PropsEnc*>(object)->values[id], value);
}

void props_enc_finalize(GObject* object)
{
    for (guint id = 1; id < kPropertyEnd; ++id)
        g_value_unset(&reinterpret_cast<PropsEnc*>(object)->values[id]);
    G_OBJECT_CLASS(props_enc_parent_class)->finalize(object);
}

void props_enc_class_init(PropsEncClass* klass)
{
    GObjectClass* objectClass = G_OBJECT_CLASS(klass);
    objectClass->set_property = props_enc_set;
    objectClass->get_property = props_enc_get;
    objectClass->finalize = props_enc_finalize;
    constexpr auto rw = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
    g_object_class_install_property(objectClass, kKeyIntMax, g_param_spec_uint("key-int-max", "", "", 0, 1000, 250, rw));
    g_object_class_install_property(objectClass, kGopSize, g_param_spec_int("gop-size", "", "", -1, 1000, 60, rw));
    g_object_class_install_property(objectClass, kKeyframePeriod,
                                    g_param_spec_uint64("keyframe-period", "", "", 0, 1000, 0, rw));
    g_object_class_install_property(objectClass, kBitrate, g_param_spec_uint64("bitrate", "", "", 0, 1000000, 1000, rw));
    g_object_class_install_property(objectClass, kMaxBitrate, g_param_spec_int("max-bitrate", "", "", 0, 10000, 0, rw));
    g_object_class_install_property(objectClass, kZeroLatency, g_param_spec_boolean("zerolatency", "", "", FALSE, rw));
    g_object_class_install_property(objectClass, kTargetUsage,
                                    g_param_spec_enum("target-usage", "", "", targetUsageType(), 4, rw));
    g_object_class_install_property(objectClass, kTrellis, g_param_spec_flags("trellis", "", "", trellisType(), 0, rw));
    gst_element_class_set_static_metadata(GST_ELEMENT_CLASS(klass), "Property test encoder", "Codec/Encoder/Video",
                                          "Only holds properties", "MAVO tests");
}

void props_enc_init(PropsEnc* self)
{
    guint count = 0;
    GParamSpec** pspecs = g_object_class_list_properties(G_OBJECT_GET_CLASS(self), &count);
    for (guint i = 0; i < count; ++i) {
        const guint id = pspecs[i]->param_id;
        if (pspecs[i]->owner_type != props_enc_get_type() || id == 0 || id >= kPropertyEnd)
            continue;
        g_value_init(&self->values[id], pspecs[i]->value_type);
        g_param_value_set_default(pspecs[i], &self->values[id]);
    }
    g_free(pspecs);
}

qint64 flagsOrEnumOf(GstElement* element, const char* name)
{
    GValue value = G_VALUE_INIT;
    GParamSpec* pspec = g_object_class_find_property(G_OBJECT_GET_CLASS(element), name);
    g_value_init(&value, pspec->value_type);
    g_object_get_property(G_OBJECT(element), name, &value);
    qint64 result = -1;
    if (G_VALUE_HOLDS_FLAGS(&value))
        result = g_value_get_flags(&value);
    else if (G_VALUE_HOLDS_ENUM(&value))
        result = g_value_get_enum(&value);
    else if (G_VALUE_HOLDS_UINT64(&value))
        result = qint64(g_value_get_uint64(&value));
    g_value_unset(&value);
    return result;
}

} // namespace

// The registry checks come first: the stand-in hardware encoders are
// registered part-way through them and stay registered for the rest.
class TestH264Encoder : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;
    QTemporaryDir m_emptyPluginDir;

private Q_SLOTS:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnvironment>();
        QVERIFY(m_env->isValid());
        m_env->applyToCurrentProcess();
        // Set after applying, so these reach this process too.
        if (noPluginsRun()) {
            for (const char* name : {"GST_PLUGIN_SYSTEM_PATH_1_0", "GST_PLUGIN_PATH_1_0", "GST_PLUGIN_PATH"})
                m_env->set(QString::fromLatin1(name), m_emptyPluginDir.path());
        }
        gst_init(nullptr, nullptr);
    }

    void candidatesAreFixedAndOrdered()
    {
        QCOMPARE(preferredH264EncoderCandidates(), QStringList({"qsvh264enc", "nvh264enc", "openh264enc"}));
    }

    void noEncoderInstalled()
    {
        if (!noPluginsRun())
            QSKIP("needs the run without plug-ins");
        QVERIFY(availablePreferredH264Encoders().isEmpty());
        QVERIFY(preferredH264Encoder().isEmpty());
        QVERIFY(!hardwareH264EncoderAvailable());
    }

    void availabilityFollowsTheRegistry()
    {
        if (noPluginsRun())
            QSKIP("needs the installed plug-ins");
        QCOMPARE(availablePreferredH264Encoders(), QStringList({"openh264enc"}));
        QCOMPARE(preferredH264Encoder(), QStringLiteral("openh264enc"));
        QVERIFY(!hardwareH264EncoderAvailable());

        QVERIFY(mavo::testpeers::registerFailingH264Encoder("nvh264enc"));
        QCOMPARE(availablePreferredH264Encoders(), QStringList({"nvh264enc", "openh264enc"}));
        QCOMPARE(preferredH264Encoder(), QStringLiteral("nvh264enc"));
        QVERIFY(hardwareH264EncoderAvailable());

        QVERIFY(mavo::testpeers::registerEncoderPeers());
        QCOMPARE(availablePreferredH264Encoders(), QStringList({"qsvh264enc", "nvh264enc", "openh264enc"}));
        QCOMPARE(preferredH264Encoder(), QStringLiteral("qsvh264enc"));
    }

    void qualityTable_data()
    {
        QTest::addColumn<QString>("presetId");
        QTest::addColumn<EncodingQualitySettings>("expected");
        const EncodingQualitySettings standard{8000, 16000, 30, -1, true, false, "superfast", "zerolatency"};
        QTest::newRow("standard") << "standard" << standard;
        QTest::newRow("lossless") << "lossless"
                                  << EncodingQualitySettings{20000, 40000, 10, 15, false, true, "medium", "none"};
        QTest::newRow("high_performance")
            << "high_performance" << EncodingQualitySettings{2500, 0, 30, -1, true, false, "ultrafast", "zerolatency"};
        // Ids arrive normalised; anything else is the standard row.
        QTest::newRow("other case") << "Lossless" << standard;
        QTest::newRow("padded") << " lossless" << standard;
        QTest::newRow("empty") << "" << standard;
        QTest::newRow("unknown") << "ultra" << standard;
    }

    void qualityTable()
    {
        QFETCH(QString, presetId);
        QFETCH(EncodingQualitySettings, expected);
        const EncodingQualitySettings s = encodingQualitySettings(presetId);
        QCOMPARE(s.bitrateKbps, expected.bitrateKbps);
        QCOMPARE(s.maxBitrateKbps, expected.maxBitrateKbps);
        QCOMPARE(s.keyIntMax, expected.keyIntMax);
        QCOMPARE(s.quantizer, expected.quantizer);
        QCOMPARE(s.zeroLatency, expected.zeroLatency);
        QCOMPARE(s.qualityFirst, expected.qualityFirst);
        QCOMPARE(s.speedPreset, expected.speedPreset);
        QCOMPARE(s.tune, expected.tune);
    }

    void plannedSettings_data()
    {
        QTest::addColumn<QString>("presetId");
        QTest::addColumn<QVariant>("bitrate");
        QTest::addColumn<QVariant>("quantizer");
        QTest::addColumn<QString>("speedPreset");
        QTest::addColumn<QString>("tune");
        QTest::addColumn<QVariant>("keyIntMax");
        QTest::newRow("standard") << "standard" << QVariant(8000) << QVariant() << "superfast" << "zerolatency"
                                  << QVariant(30);
        QTest::newRow("high_performance") << "high_performance" << QVariant(2500) << QVariant() << "ultrafast"
                                          << "zerolatency" << QVariant(30);
        QTest::newRow("lossless") << "lossless" << QVariant(20000) << QVariant(15) << "medium" << "none"
                                  << QVariant(10);
    }

    void plannedSettings()
    {
        QFETCH(QString, presetId);
        QFETCH(QVariant, bitrate);
        QFETCH(QVariant, quantizer);
        QFETCH(QString, speedPreset);
        QFETCH(QString, tune);
        QFETCH(QVariant, keyIntMax);
        const EncoderSettingValues planned = plannedEncoderSettings(presetId);
        QCOMPARE(planned.bitrateKbps, bitrate);
        QCOMPARE(planned.quantizer.isValid(), quantizer.isValid());
        if (quantizer.isValid())
            QCOMPARE(planned.quantizer, quantizer);
        QCOMPARE(planned.speedPreset.toString(), speedPreset);
        QCOMPARE(planned.tune.toString(), tune);
        QCOMPARE(planned.keyIntMax, keyIntMax);
    }

    void openh264Configuration_data()
    {
        QTest::addColumn<QString>("presetId");
        QTest::addColumn<qint64>("bitrate");
        QTest::addColumn<qint64>("maxBitrate");
        QTest::addColumn<qint64>("gopSize");
        QTest::addColumn<qint64>("complexity");
        QTest::addColumn<qint64>("qpMin");
        QTest::addColumn<qint64>("qpMax");
        QTest::addColumn<QVariant>("appliedBitrate");
        QTest::addColumn<QVariant>("appliedQuantizer");
        // Untouched max-bitrate and quantizer range keep the element's defaults (0; 0..51).
        QTest::newRow("standard") << "standard" << qint64(8000000) << qint64(16000000) << qint64(30) << qint64(1)
                                  << qint64(0) << qint64(51) << QVariant(8000) << unsupported();
        QTest::newRow("high_performance") << "high_performance" << qint64(2500000) << qint64(0) << qint64(30)
                                          << qint64(0) << qint64(0) << qint64(51) << QVariant(2500) << unsupported();
        QTest::newRow("lossless") << "lossless" << qint64(20000000) << qint64(40000000) << qint64(10) << qint64(2)
                                  << qint64(15) << qint64(15) << QVariant(20000) << QVariant(15);
        QTest::newRow("unknown id as standard") << "archive" << qint64(8000000) << qint64(16000000) << qint64(30)
                                                << qint64(1) << qint64(0) << qint64(51) << QVariant(8000)
                                                << unsupported();
    }

    void openh264Configuration()
    {
        if (noPluginsRun())
            QSKIP("needs the installed plug-ins");
        QFETCH(QString, presetId);
        QFETCH(qint64, bitrate);
        QFETCH(qint64, maxBitrate);
        QFETCH(qint64, gopSize);
        QFETCH(qint64, complexity);
        QFETCH(qint64, qpMin);
        QFETCH(qint64, qpMax);
        QFETCH(QVariant, appliedBitrate);
        QFETCH(QVariant, appliedQuantizer);

        ElementHolder enc("openh264enc");
        QVERIFY(enc.element);
        const EncoderSettingValues applied = configureH264Encoder(enc.element, "openh264enc", presetId);
        QCOMPARE(propertyOf(enc.element, "rate-control"), qint64(1));
        QCOMPARE(propertyOf(enc.element, "bitrate"), bitrate);
        QCOMPARE(propertyOf(enc.element, "max-bitrate"), maxBitrate);
        QCOMPARE(propertyOf(enc.element, "gop-size"), gopSize);
        QCOMPARE(propertyOf(enc.element, "complexity"), complexity);
        QCOMPARE(propertyOf(enc.element, "qp-min"), qpMin);
        QCOMPARE(propertyOf(enc.element, "qp-max"), qpMax);

        QCOMPARE(applied.bitrateKbps, appliedBitrate);
        QCOMPARE(applied.keyIntMax, QVariant(int(gopSize)));
        QCOMPARE(applied.quantizer, appliedQuantizer);
        QCOMPARE(applied.speedPreset, unsupported());
        QCOMPARE(applied.tune, unsupported());
    }

    void hardwareConfiguration_data()
    {
        QTest::addColumn<QString>("factory");
        QTest::addColumn<QString>("presetId");
        QTest::addColumn<qint64>("gopSize");
        QTest::addColumn<bool>("zeroLatency");
        QTest::addColumn<qint64>("bitrate");
        QTest::addColumn<qint64>("maxBitrate");
        QTest::addColumn<qint64>("targetUsage");
        QTest::addColumn<bool>("trellis");
        // The stand-ins start at gop-size 75, bitrate 2000, max-bitrate 0,
        // target-usage 4, zerolatency and trellis off.
        QTest::newRow("qsv standard") << "qsvh264enc" << "standard" << qint64(30) << true << qint64(8000)
                                      << qint64(16000) << qint64(4) << false;
        QTest::newRow("qsv lossless") << "qsvh264enc" << "lossless" << qint64(10) << false << qint64(20000)
                                      << qint64(40000) << qint64(1) << true;
        QTest::newRow("qsv high_performance") << "qsvh264enc" << "high_performance" << qint64(30) << true
                                              << qint64(2500) << qint64(0) << qint64(4) << false;
        QTest::newRow("nv lossless") << "nvh264enc" << "lossless" << qint64(10) << false << qint64(20000)
                                     << qint64(40000) << qint64(4) << false;
        QTest::newRow("nv standard") << "nvh264enc" << "standard" << qint64(30) << true << qint64(8000)
                                     << qint64(16000) << qint64(4) << false;
    }

    void hardwareConfiguration()
    {
        QFETCH(QString, factory);
        QFETCH(QString, presetId);
        QFETCH(qint64, gopSize);
        QFETCH(bool, zeroLatency);
        QFETCH(qint64, bitrate);
        QFETCH(qint64, maxBitrate);
        QFETCH(qint64, targetUsage);
        QFETCH(bool, trellis);
        QVERIFY(mavo::testpeers::registerEncoderPeers());

        ElementHolder enc(factory.toLatin1().constData());
        QVERIFY(enc.element);
        const EncoderSettingValues applied = configureH264Encoder(enc.element, factory, presetId);
        QCOMPARE(propertyOf(enc.element, "gop-size"), gopSize);
        QCOMPARE(propertyOf(enc.element, "zerolatency"), qint64(zeroLatency));
        QCOMPARE(propertyOf(enc.element, "bitrate"), bitrate);
        QCOMPARE(propertyOf(enc.element, "max-bitrate"), maxBitrate);
        QCOMPARE(propertyOf(enc.element, "target-usage"), targetUsage);
        QCOMPARE(propertyOf(enc.element, "trellis"), qint64(trellis));

        QCOMPARE(applied.bitrateKbps, QVariant(int(bitrate)));
        QCOMPARE(applied.keyIntMax, QVariant(int(gopSize)));
        QCOMPARE(applied.quantizer, unsupported());
        QVERIFY(!applied.speedPreset.isValid());
        QVERIFY(!applied.tune.isValid());
    }

    void propertyTypesAndRanges_data()
    {
        QTest::addColumn<QString>("presetId");
        QTest::addColumn<bool>("zeroLatency");
        QTest::addColumn<qint64>("keyIntMax");
        QTest::addColumn<qint64>("bitrate");
        QTest::addColumn<qint64>("targetUsage");
        QTest::newRow("standard") << "standard" << true << qint64(30) << qint64(8000) << qint64(4);
        QTest::newRow("lossless") << "lossless" << false << qint64(10) << qint64(20000) << qint64(1);
    }

    void propertyTypesAndRanges()
    {
        QFETCH(QString, presetId);
        QFETCH(bool, zeroLatency);
        QFETCH(qint64, keyIntMax);
        QFETCH(qint64, bitrate);
        QFETCH(qint64, targetUsage);
        GstElement* element = GST_ELEMENT(g_object_new(props_enc_get_type(), nullptr));
        gst_object_ref_sink(element);
        const EncoderSettingValues applied = configureH264Encoder(element, "qsvh264enc", presetId);
        // "key-int-max" comes first; the other two key-frame names stay as they were.
        QCOMPARE(propertyOf(element, "key-int-max"), keyIntMax);
        QCOMPARE(propertyOf(element, "gop-size"), qint64(60));
        QCOMPARE(flagsOrEnumOf(element, "keyframe-period"), qint64(0));
        QCOMPARE(flagsOrEnumOf(element, "bitrate"), bitrate);
        // Both peaks are above what this element takes: kept at its limit.
        QCOMPARE(propertyOf(element, "max-bitrate"), qint64(10000));
        QCOMPARE(propertyOf(element, "zerolatency"), qint64(zeroLatency));
        QCOMPARE(flagsOrEnumOf(element, "target-usage"), targetUsage);
        // A flags-typed trellis is not one the set-up knows how to switch on.
        QCOMPARE(flagsOrEnumOf(element, "trellis"), qint64(0));
        QCOMPARE(applied.keyIntMax, QVariant(int(keyIntMax)));
        QCOMPARE(applied.bitrateKbps, QVariant(int(bitrate)));
        gst_object_unref(element);
    }

    void elementWithoutTheProperties()
    {
        if (noPluginsRun())
            QSKIP("needs the installed plug-ins");
        // identity has none of the encoder properties: nothing set, nothing read back.
        ElementHolder identity("identity");
        QVERIFY(identity.element);
        const EncoderSettingValues applied = configureH264Encoder(identity.element, "nvh264enc", "lossless");
        QVERIFY(!applied.bitrateKbps.isValid());
        QVERIFY(!applied.keyIntMax.isValid());
        QCOMPARE(applied.quantizer, unsupported());

        QVariant bitrate = 7;
        applyEncoderBitrate(identity.element, encodingQualitySettings("standard"), &bitrate);
        QVERIFY(!bitrate.isValid());
        applyEncoderKeyframeInterval(identity.element, 30, nullptr);
    }

    void outOfTheListAndNullElements()
    {
        if (noPluginsRun())
            QSKIP("needs the installed plug-ins");
        // A name outside the candidates configures nothing, even on a real encoder.
        ElementHolder enc("openh264enc");
        QVERIFY(enc.element);
        const EncoderSettingValues applied = configureH264Encoder(enc.element, "mfh264enc", "lossless");
        QVERIFY(!applied.bitrateKbps.isValid());
        QVERIFY(!applied.quantizer.isValid());
        QCOMPARE(propertyOf(enc.element, "bitrate"), qint64(128000));
        QCOMPARE(propertyOf(enc.element, "gop-size"), qint64(90));

        const EncoderSettingValues none = configureH264Encoder(nullptr, "openh264enc", "standard");
        QVERIFY(!none.bitrateKbps.isValid() && !none.quantizer.isValid() && !none.speedPreset.isValid());
        applyEncoderBitrate(nullptr, encodingQualitySettings("standard"));
        applyEncoderKeyframeInterval(nullptr, 30);
    }

    void inputFormatLabels()
    {
        QCOMPARE(encoderInputFormatFor("openh264enc"), QStringLiteral("I420"));
        QCOMPARE(encoderInputFormatFor("qsvh264enc"), QStringLiteral("NV12"));
        QCOMPARE(encoderInputFormatFor("nvh264enc"), QStringLiteral("NV12"));
        QCOMPARE(encoderInputFormatFor(""), QStringLiteral("NV12"));
    }

    void h264Caps_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("caps");
        const QString base = "video/x-h264,stream-format=avc,alignment=au";
        QTest::newRow("1080p") << 1920 << 1080 << base + ",width=1920,height=1080";
        QTest::newRow("no width") << 0 << 1080 << base;
        QTest::newRow("no height") << 1280 << 0 << base;
        QTest::newRow("negative") << -1 << 720 << base;
        QTest::newRow("smallest") << 1 << 1 << base + ",width=1,height=1";
    }

    void h264Caps()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, caps);
        QCOMPARE(recordingH264Caps(width, height), caps);
    }

    void configuredOpenH264EncodesIntoTheRecordingCaps()
    {
        if (noPluginsRun())
            QSKIP("needs the installed plug-ins");
        // The configured encoder and the forced caps negotiate and give AVC
        // access units of the planned size.
        const QByteArray description =
            "videotestsrc num-buffers=15 ! video/x-raw,width=320,height=240,framerate=30/1 ! videoconvert ! "
            "openh264enc name=enc ! h264parse ! capsfilter name=caps ! appsink name=sink sync=false";
        GError* error = nullptr;
        GstElement* pipeline = gst_parse_launch(description.constData(), &error);
        QVERIFY2(pipeline, error ? error->message : "no pipeline");
        GstElement* enc = gst_bin_get_by_name(GST_BIN(pipeline), "enc");
        const EncoderSettingValues applied = configureH264Encoder(enc, "openh264enc", "lossless");
        QCOMPARE(applied.quantizer, QVariant(15));
        GstElement* capsFilter = gst_bin_get_by_name(GST_BIN(pipeline), "caps");
        GstCaps* caps = gst_caps_from_string(recordingH264Caps(320, 240).toUtf8().constData());
        QVERIFY(caps);
        g_object_set(capsFilter, "caps", caps, nullptr);
        gst_caps_unref(caps);
        GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
        gst_element_set_state(pipeline, GST_STATE_PLAYING);

        GstSample* sample = nullptr;
        g_signal_emit_by_name(sink, "try-pull-sample", GstClockTime(20 * GST_SECOND), &sample);
        QVERIFY(sample);
        const GstStructure* s = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
        int width = 0;
        int height = 0;
        gst_structure_get_int(s, "width", &width);
        gst_structure_get_int(s, "height", &height);
        const QString format = QString::fromUtf8(gst_structure_get_string(s, "stream-format"));
        gst_sample_unref(sample);
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(sink);
        gst_object_unref(capsFilter);
        gst_object_unref(enc);
        gst_object_unref(pipeline);
        QCOMPARE(width, 320);
        QCOMPARE(height, 240);
        QCOMPARE(format, QStringLiteral("avc"));
    }
};

QTEST_GUILESS_MAIN(TestH264Encoder)
#include "tst_h264encoder.moc"

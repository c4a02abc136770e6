/*
 * Checks the JSON document that describes a recording: where it is stored, what its fields hold
 * and what happens when it cannot be written. Two builders supply filled RecordingMetadata values,
 * the stream copy being an altered wired recording, and the tests change fields as needed.
 * recordingMetadataJson is called where only the values matter, writeRecordingMetadataFile where
 * the path, the file on disk or a failure matters too; written documents are read back through
 * readJson. Before each test init makes a new TestEnvironment and applies it to the process, and
 * the folder helpers depend on it.
 */
#include "H264Encoder.h"
#include "RecordingMetadata.h"
#include "TestEnvironment.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace mavo::video;

namespace {

// Creates the parent folders first, so tests can name files in day folders that do not exist yet.
// A failed mkpath shows up as a failed open, and a short write counts as failure too.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Returns an empty array for a file that cannot be opened; readJson relies on this to treat a
// missing document like an unparsable one.
QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Empty input is a parse error, so a missing, empty or broken document gives an empty object.
// Checks for expected values then fail in the test instead of needing an error path of their own.
QJsonObject readJson(const QString& path)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(contentOf(path), &error);
    return error.error == QJsonParseError::NoError ? doc.object() : QJsonObject();
}

// Gives the local date in the form of the day folders, such as 2024-05-01, for documents whose
// recording does not lie in a dated folder.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// A wired 720p30 "standard" re-encode with openh264enc as the player keeps it.
RecordingMetadata wiredRecording(const QString& filePath)
{
    RecordingMetadata m;
    m.cameraId = QStringLiteral("usb-1");
    m.cameraType = QStringLiteral("wired");
    // Five seconds in the past gives the written document a duration that can be checked, as its
    // end is later than this call.
    m.startedAt = QDateTime::currentDateTime().addSecs(-5);
    m.filePath = filePath;
    m.encoderName = QStringLiteral("openh264enc");
    m.requestedQualityPreset = QStringLiteral("standard");
    m.appliedQualityPreset = QStringLiteral("standard");
    // Derived from the encoder name rather than typed in; for openh264enc the document is expected
    // to show I420.
    m.encoderInputFormat = encoderInputFormatFor(m.encoderName);
    m.droppedRecordingFrames = 3;
    m.ok = true;
    m.stopReason = QStringLiteral("user_stop");
    m.sourceFormat = {{"media", "video/x-raw"}, {"pixelFormat", "YUY2"}, {"width", 1280}, {"height", 720},
                      {"fps", 30.0}};
    // These preview limits differ from the planned output below, 960x540 at 15 against 1280x720 at
    // 30, so a document that mixes up the two groups fails the comparison.
    m.maxWidth = 960;
    m.maxHeight = 540;
    m.targetFps = 15;
    m.preserveSourceSize = false;
    m.preserveSourceFps = false;
    m.requestedOutputProfileId = QStringLiteral("720p30");
    m.appliedOutputProfileId = QStringLiteral("720p30");
    m.plannedOutputWidth = 1280;
    m.plannedOutputHeight = 720;
    m.plannedOutputFps = 30;
    m.plannedEncoderCandidates = QStringList{"openh264enc"};
    m.plannedEncoder = QStringLiteral("openh264enc");
    // Follows the applied preset at this moment only. A test that changes the preset afterwards
    // has to compute the planned settings again, as fallbackAndLosslessValues does.
    m.planned = plannedEncoderSettings(m.appliedQualityPreset);
    m.applied.bitrateKbps = 8000;
    m.applied.keyIntMax = 30;
    // Marks a setting that the encoder does not offer. It reaches the document as the text
    // "unsupported", which is different from the null of a recording without an encoder element.
    m.applied.quantizer = QString::fromLatin1(kUnsupportedEncoderSetting);
    m.applied.speedPreset = QString::fromLatin1(kUnsupportedEncoderSetting);
    m.applied.tune = QString::fromLatin1(kUnsupportedEncoderSetting);
    return m;
}

// A wireless "original" stream copy: no encoder element took any setting.
RecordingMetadata wirelessStreamCopy(const QString& filePath)
{
    // Whatever is not replaced below keeps its wired value, among others the start time, the
    // planned 1280x720 output and the settings planned for the standard preset. A field added to
    // wiredRecording therefore shows up here too.
    RecordingMetadata m = wiredRecording(filePath);
    m.cameraId = QStringLiteral("wifi-NOLT_A1");
    m.cameraType = QStringLiteral("wireless");
    m.encoderName = QStringLiteral("stream-copy");
    m.encoderInputFormat = QStringLiteral("H264");
    m.requestedOutputProfileId = QStringLiteral("original");
    m.appliedOutputProfileId = QStringLiteral("original");
    m.streamCopy = true;
    // The empty name is expected as null in the document, the empty candidate list as an empty
    // array.
    m.plannedEncoder.clear();
    m.plannedEncoderCandidates.clear();
    // Drops the wired values, 8000 kbps included; values left at their defaults have to come out
    // as null.
    m.applied = EncoderSettingValues();
    // The player keeps an empty pixel format for H.264 caps; the rate is not known yet.
    m.sourceFormat = {{"media", "video/x-h264"}, {"pixelFormat", ""}, {"width", 1920}, {"height", 1080}};
    // Only this builder fills the rtsp part. The key list of the wired test has no "rtsp", so the
    // document may carry that key only when the part is set.
    RecordingRtspMetadata rtsp;
    rtsp.jitterLatencyMs = 200;
    rtsp.dropOnLatency = true;
    rtsp.jitterProfile = QStringLiteral("B1");
    // The counters all have different values (2, 1, 900 and 12), so two of them swapped in the
    // document would be noticed.
    rtsp.streamWarningCount = 2;
    rtsp.previewDecoderName = QStringLiteral("avdec_h264");
    rtsp.stallCount = 1;
    rtsp.deliveredFrames = 900;
    rtsp.skippedFrames = 12;
    m.rtsp = rtsp;
    return m;
}

} // namespace

class TestRecordingMetadata : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that each test function can have a new one. It is null outside init and
    // cleanup, and the two folder helpers below dereference it without a check.
    std::unique_ptr<TestEnvironment> m_env;

    // Built from the test's own environment and not from the code under test, so the expected
    // document paths are independent of the ones it returns.
    QString metaFolder() const { return QDir(m_env->appDataDir()).filePath(QStringLiteral("recording-meta")); }
    // Only names the folder; writeBytes creates it when a test puts a recording there.
    QString recordingsDir() const { return QDir(m_env->root()).filePath(QStringLiteral("Videos")); }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        // A failure inside init makes Qt Test skip the test function, so no test body runs with an
        // unusable environment.
        QVERIFY(m_env->isValid());
        m_env->applyToCurrentProcess();
    }

    void cleanup() { m_env.reset(); }

    // Compares the whole document of an ordinary re-encode, field by field, after a trip through
    // the disk.
    void wiredDocumentBesideTheRecording()
    {
        const QString file = QDir(recordingsDir()).filePath("2024-05-01/usb-1_120000.mp4");
        QVERIFY(writeBytes(file, QByteArray(4096, 'm')));
        QString written;
        QString error;
        QVERIFY(writeRecordingMetadataFile(wiredRecording(file), &written, &error));
        QVERIFY(error.isEmpty());
        // The output folder's date names the day folder, whatever today is.
        QCOMPARE(written, QDir(metaFolder()).filePath("2024-05-01/usb-1_120000.mp4.json"));

        const QJsonObject doc = readJson(written);
        // The full set of top-level keys, compared without regard to order: a key added to the
        // document fails the test just like one that is lost, so a new field has to be entered
        // here.
        const QStringList expectedKeys{
            "cameraId", "cameraType", "startedAt", "endedAt", "durationSec", "filePath", "codec", "encoder",
            "preset", "requestedPreset", "fallback", "pixelFormat", "queue_dropped_frame_count",
            "droppedRecordingFrames", "ok", "stop_reason", "stopReason", "fileSizeBytes", "captureSource",
            "decode", "preview", "recording"};
        const QStringList keys = doc.keys();
        QCOMPARE(QSet<QString>(keys.cbegin(), keys.cend()),
                 QSet<QString>(expectedKeys.cbegin(), expectedKeys.cend()));
        QCOMPARE(doc["cameraId"].toString(), QStringLiteral("usb-1"));
        QCOMPARE(doc["cameraType"].toString(), QStringLiteral("wired"));
        QCOMPARE(doc["filePath"].toString(), file);
        QCOMPARE(doc["codec"].toString(), QStringLiteral("h264"));
        QCOMPARE(doc["encoder"].toString(), QStringLiteral("openh264enc"));
        QCOMPARE(doc["pixelFormat"].toString(), QStringLiteral("I420"));
        QCOMPARE(doc["fileSizeBytes"].toInteger(), 4096);
        QCOMPARE(doc["ok"].toBool(), true);
        QCOMPARE(doc["stop_reason"].toString(), QStringLiteral("user_stop"));
        // The reason is stored under two spellings that must stay equal, and the dropped frame
        // count below likewise.
        QCOMPARE(doc["stopReason"], doc["stop_reason"]);
        QCOMPARE(doc["queue_dropped_frame_count"].toInteger(), 3);
        QCOMPARE(doc["droppedRecordingFrames"], doc["queue_dropped_frame_count"]);
        // The start lies five seconds back and the end is taken while writing, so 5 is the least
        // possible. The upper limit leaves room for a slow run and still catches milliseconds,
        // which would give 5000 or more.
        QVERIFY(doc["durationSec"].toInteger() >= 5 && doc["durationSec"].toInteger() < 60);
        // The parentheses around the object are needed wherever its braces contain commas, since
        // the preprocessor would otherwise split it into several macro arguments.
        QCOMPARE(doc["decode"].toObject(), (QJsonObject{{"outputFormat", "BGRA"}}));

        const QJsonObject capture = doc["captureSource"].toObject();
        QCOMPARE(capture["media"].toString(), QStringLiteral("video/x-raw"));
        QCOMPARE(capture["format"].toString(), QStringLiteral("YUY2"));
        QCOMPARE(capture["width"].toInt(), 1280);
        QCOMPARE(capture["fps"].toDouble(), 30.0);
        const QJsonObject preview = doc["preview"].toObject();
        QCOMPARE(preview, (QJsonObject{{"outputFormat", "BGRA"}, {"maxWidth", 960}, {"maxHeight", 540},
                                       {"targetFps", 15}, {"preserveSourceSize", false},
                                       {"preserveSourceFps", false}}));

        const QJsonObject rec = doc["recording"].toObject();
        // Planned and actual input format differ here, NV12 against I420, so neither may simply be
        // filled from the other.
        QCOMPARE(rec["planned_input_format"].toString(), QStringLiteral("NV12"));
        QCOMPARE(rec["actual_input_format"].toString(), QStringLiteral("I420"));
        QCOMPARE(rec["requested_output_profile"].toString(), QStringLiteral("720p30"));
        QCOMPARE(rec["stream_copy"].toBool(), false);
        QCOMPARE(rec["planned_encoder_candidates"].toArray(), QJsonArray({"openh264enc"}));
        QCOMPARE(rec["planned_encoder"].toString(), QStringLiteral("openh264enc"));
        QCOMPARE(rec["planned_bitrate_kbps"].toInt(), 8000);
        // The standard preset has no fixed quantizer.
        QVERIFY(rec["planned_quantizer"].isNull());
        // isNull is false for a key that is absent, which Qt reports as undefined, so this demands
        // that the key is present with an explicit null.
        QVERIFY(rec["planned_qp"].isNull());
        QCOMPARE(rec["planned_speed_preset"].toString(), QStringLiteral("superfast"));
        QCOMPARE(rec["planned_tune"].toString(), QStringLiteral("zerolatency"));
        QCOMPARE(rec["planned_key_int_max"].toInt(), 30);
        QCOMPARE(rec["actual_bitrate_kbps"].toInt(), 8000);
        QCOMPARE(rec["actual_quantizer"].toString(), QStringLiteral("unsupported"));
        // The qp keys repeat the quantizer under a second name; the line above has already fixed
        // its value, so two absent keys cannot pass as equal.
        QCOMPARE(rec["actual_qp"], rec["actual_quantizer"]);
        QCOMPARE(rec["actual_key_int_max"].toInt(), 30);
        QCOMPARE(rec["encoderSettings"].toObject(),
                 (QJsonObject{{"bitrateKbps", 8000}, {"keyIntMax", 30}, {"quantizer", "unsupported"},
                              {"speedPreset", "unsupported"}, {"tune", "unsupported"}}));
        // Without a fallback the nested object holds an empty text for its origin, while the flat
        // key checked next holds null. Both forms are part of the document.
        QCOMPARE(rec["encoder"].toObject(),
                 (QJsonObject{{"actual", "openh264enc"}, {"fallback", false}, {"fallbackFrom", ""}}));
        QVERIFY(rec["actual_fallback_from"].isNull());
        QCOMPARE(rec["input"].toObject(), (QJsonObject{{"pixelFormat", "I420"}}));
        QCOMPARE(rec["output"].toObject(), (QJsonObject{{"codec", "H.264"}, {"width", 1280}, {"height", 720},
                                                        {"fps", 30}, {"profileId", "720p30"}}));
        QCOMPARE(rec["output_codec"].toString(), QStringLiteral("H.264"));
        // The recording part repeats the capture and preview objects, so they are compared with
        // the ones already checked above instead of being listed again.
        QCOMPARE(rec["planned_capture_source"].toObject(), capture);
        QCOMPARE(rec["planned_preview_policy"].toObject(), preview);
    }

    // Covers what differs when the camera's H.264 is stored unchanged: the additional rtsp object
    // and nulls where a re-encode has encoder values.
    void wirelessStreamCopyDocument()
    {
        const QString file = QDir(recordingsDir()).filePath("wifi/NOLT_A1_0900.mp4");
        QVERIFY(writeBytes(file, QByteArray(3000, 'm')));
        QString written;
        QVERIFY(writeRecordingMetadataFile(wirelessStreamCopy(file), &written));
        // A folder that is no date gives today's.
        QCOMPARE(written, QDir(metaFolder()).filePath(today() + "/NOLT_A1_0900.mp4.json"));

        const QJsonObject doc = readJson(written);
        // An exact comparison of the object. Several keys are named differently from their fields,
        // for instance streamWarningCount becomes pipeline_warning_count, and "os" is added by the
        // writing code, as the metadata has no such field.
        QCOMPARE(doc["rtsp"].toObject(),
                 (QJsonObject{{"latency_ms", 200}, {"drop_on_latency", true}, {"jitter_profile", "B1"},
                              {"pipeline_warning_count", 2}, {"decoder", "avdec_h264"},
                              {"preview_stall_count", 1}, {"preview_delivered_frames", 900},
                              {"preview_skipped_frames", 12}, {"os", "linux"}}));
        const QJsonObject rec = doc["recording"].toObject();
        QCOMPARE(rec["planned_input_format"].toString(), QStringLiteral("H.264"));
        QCOMPARE(rec["stream_copy"].toBool(), true);
        QVERIFY(rec["planned_encoder"].isNull());
        QCOMPARE(rec["planned_encoder_candidates"].toArray(), QJsonArray());
        // No encoder element took any setting.
        for (const char* key : {"actual_bitrate_kbps", "actual_quantizer", "actual_qp", "actual_speed_preset",
                                "actual_tune", "actual_key_int_max"})
            QVERIFY2(rec[key].isNull(), key);
        const QJsonObject settings = rec["encoderSettings"].toObject();
        for (const QString& key : settings.keys())
            QVERIFY2(settings[key].isNull(), qPrintable(key));
        // Makes the loop above count: over an empty object it would pass without having looked at
        // a single setting.
        QCOMPARE(settings.size(), 5);
        const QJsonObject capture = doc["captureSource"].toObject();
        QCOMPARE(capture["media"].toString(), QStringLiteral("video/x-h264"));
        // An empty pixel format and a frame rate missing from the source description are both
        // written as null, so a reader need not tell the two cases apart.
        QVERIFY(capture["format"].isNull());
        QVERIFY(capture["fps"].isNull());
        QCOMPARE(capture["width"].toInt(), 1920);
        QCOMPARE(rec["planned_capture_source"].toObject(), capture);
    }

    // Builds the document in memory only. It combines an active fallback, the lossless preset and
    // a failed recording, as the fields do not influence one another in what is checked here.
    void fallbackAndLosslessValues()
    {
        RecordingMetadata m = wiredRecording(QDir(recordingsDir()).filePath("a.mp4"));
        m.appliedQualityPreset = QStringLiteral("lossless");
        m.requestedQualityPreset = QStringLiteral("lossless");
        // Needed after the preset change: the builder computed the planned values for "standard",
        // which has no fixed quantizer, and the 15 expected below would be missing.
        m.planned = plannedEncoderSettings(m.appliedQualityPreset);
        // The same field that held the text "unsupported" takes a number here, and it has to
        // arrive in the document as a number.
        m.applied.quantizer = 15;
        m.fallbackActive = true;
        m.fallbackFrom = QStringLiteral("qsvh264enc");
        m.plannedEncoderCandidates = QStringList{"qsvh264enc", "openh264enc"};
        m.ok = false;
        m.stopReason = QStringLiteral("recording_error");
        const QJsonObject doc = recordingMetadataJson(m, QDateTime::currentDateTime());
        QCOMPARE(doc["fallback"].toBool(), true);
        QCOMPARE(doc["preset"].toString(), QStringLiteral("lossless"));
        const QJsonObject rec = doc["recording"].toObject();
        QCOMPARE(rec["planned_quantizer"].toInt(), 15);
        QCOMPARE(rec["planned_qp"].toInt(), 15);
        // These three values tell the presets apart: lossless plans medium, none and a key
        // interval of 10, where standard plans superfast, zerolatency and 30.
        QCOMPARE(rec["planned_speed_preset"].toString(), QStringLiteral("medium"));
        QCOMPARE(rec["planned_tune"].toString(), QStringLiteral("none"));
        QCOMPARE(rec["planned_key_int_max"].toInt(), 10);
        QCOMPARE(rec["actual_quantizer"].toInt(), 15);
        QCOMPARE(rec["fallback"].toBool(), true);
        QCOMPARE(rec["actual_fallback_from"].toString(), QStringLiteral("qsvh264enc"));
        QCOMPARE(rec["encoder"].toObject()["fallbackFrom"].toString(), QStringLiteral("qsvh264enc"));
        QCOMPARE(rec["planned_encoder_candidates"].toArray(), QJsonArray({"qsvh264enc", "openh264enc"}));
        // Not published: described all the same, with no size.
        QCOMPARE(doc["ok"].toBool(), false);
        // No file a.mp4 is ever written in this test, so there is no size to find.
        QCOMPARE(doc["fileSizeBytes"].toInteger(), 0);
        QCOMPARE(doc["stopReason"].toString(), QStringLiteral("recording_error"));
    }

    // Offsets are seconds relative to a fixed end: -75 starts before it and lasts 75 seconds, 30
    // starts after it and must give 0 instead of -30. Without a valid start the offset is not
    // used.
    void timesAndDuration_data()
    {
        QTest::addColumn<int>("startOffsetSec");
        QTest::addColumn<bool>("validStart");
        QTest::addColumn<qint64>("duration");
        QTest::newRow("75 s") << -75 << true << qint64(75);
        QTest::newRow("no start") << 0 << false << qint64(0);
        QTest::newRow("start after end") << 30 << true << qint64(0);
    }

    void timesAndDuration()
    {
        QFETCH(int, startOffsetSec);
        QFETCH(bool, validStart);
        QFETCH(qint64, duration);
        // A fixed end keeps the result independent of the clock. The 250 milliseconds are there to
        // be dropped, as Qt::ISODate writes whole seconds.
        const QDateTime end(QDate(2024, 5, 1), QTime(12, 0, 30, 250));
        RecordingMetadata m = wiredRecording(QStringLiteral("/nonexistent/x.mp4"));
        m.startedAt = validStart ? end.addSecs(startOffsetSec) : QDateTime();
        const QJsonObject doc = recordingMetadataJson(m, end);
        QCOMPARE(doc["durationSec"].toInteger(), duration);
        // An invalid start turns into an empty text on the expected side, so the "no start" row
        // passes without a special case.
        QCOMPARE(doc["startedAt"].toString(), m.startedAt.toString(Qt::ISODate));
        QCOMPARE(doc["endedAt"].toString(), end.toString(Qt::ISODate));
        // Checks against a literal as well, because the comparison above uses the same conversion
        // on its expected side.
        QVERIFY(doc["endedAt"].toString().startsWith(QStringLiteral("2024-05-01T12:00:30")));
    }

    // Writes twice for one recording path and expects the later document to take the place of the
    // earlier one. The video itself is never created, so a document does not depend on it.
    void secondRecordingReplacesTheDocument()
    {
        const QString file = QDir(recordingsDir()).filePath("2024-05-01/same.mp4");
        RecordingMetadata first = wiredRecording(file);
        // Differs from the second reason, so the text read back shows which of the two documents
        // survived.
        first.stopReason = QStringLiteral("disk_full");
        QString written;
        QVERIFY(writeRecordingMetadataFile(first, &written));
        RecordingMetadata second = wiredRecording(file);
        second.stopReason = QStringLiteral("user_stop");
        QString again;
        QVERIFY(writeRecordingMetadataFile(second, &again));
        QCOMPARE(again, written);
        QCOMPARE(readJson(written)["stop_reason"].toString(), QStringLiteral("user_stop"));
        // Nothing else is left in the day folder (no temporary file).
        QCOMPARE(QDir(QFileInfo(written).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"same.mp4.json"});
    }

    // Without a recording path there is no name for the document; the call has to fail with an
    // error text before it creates a folder.
    void emptyFilePathWritesNothing()
    {
        RecordingMetadata m = wiredRecording(QString());
        // Starts out filled to prove that a failed call clears the returned path, so a caller
        // cannot mistake an old value for a written document.
        QString written = QStringLiteral("stale");
        QString error;
        QVERIFY(!writeRecordingMetadataFile(m, &written, &error));
        QVERIFY(written.isEmpty());
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFileInfo::exists(metaFolder()));
    }

    void dataFolderUnderARegularFile()
    {
        // The whole data folder lies under a regular file: nothing can be created.
        const QString blocker = QDir(m_env->root()).filePath("blocker");
        QVERIFY(writeBytes(blocker, "not a folder"));
        // Has to be set before the write call, which then looks for its data folder at a place
        // where mkpath cannot succeed.
        qputenv("XDG_DATA_HOME", QFile::encodeName(QDir(blocker).filePath("data")));
        const QString file = QDir(recordingsDir()).filePath("2024-05-01/kept.mp4");
        const QByteArray recording(5000, 'r');
        QVERIFY(writeBytes(file, recording));

        // Must be registered before the call that logs. Qt Test also fails the test if the warning
        // never comes, so this demands the message, with both paths and a non-empty error.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^recording metadata write failed path=\".*kept"
                                                              "\\.mp4\\.json\" file=\".*kept\\.mp4\" error=\".+\"$"));
        QString written = QStringLiteral("stale");
        QString error;
        QVERIFY(!writeRecordingMetadataFile(wiredRecording(file), &written, &error));
        QVERIFY(written.isEmpty());
        QVERIFY(!error.isEmpty());
        // A failed document must not cost the user the recording: its bytes are compared in full,
        // and so are those of the blocking file.
        QCOMPARE(contentOf(file), recording);
        QCOMPARE(contentOf(blocker), QByteArray("not a folder"));
    }

    // Here the data folder is usable and only the folder of one day is blocked, by a regular file
    // of the same name.
    void dayFolderTakenByAFile()
    {
        // Another document stays as it is; the recording stays as it is.
        const QString dayFile = QDir(metaFolder()).filePath("2024-05-01");
        QVERIFY(writeBytes(dayFile, "someone else's"));
        const QString file = QDir(recordingsDir()).filePath("2024-05-01/kept.mp4");
        const QByteArray recording(5000, 'r');
        QVERIFY(writeBytes(file, recording));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^recording metadata write failed "));
        // Called without the two output pointers, so the failure path has to work when the caller
        // wants neither the path nor the error text.
        QVERIFY(!writeRecordingMetadataFile(wiredRecording(file)));
        QCOMPARE(contentOf(dayFile), QByteArray("someone else's"));
        QCOMPARE(contentOf(file), recording);

        // Another day still works.
        const QString other = QDir(recordingsDir()).filePath("2024-05-02/next.mp4");
        // The failure is limited to its day: the 2024-05-02 folder can still be created beside the
        // file that blocks 2024-05-01.
        QString written;
        QVERIFY(writeRecordingMetadataFile(wiredRecording(other), &written));
        QCOMPARE(readJson(written)["filePath"].toString(), other);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestRecordingMetadata)
#include "tst_recordingmetadata.moc"

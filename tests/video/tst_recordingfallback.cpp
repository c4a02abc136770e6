// An encoder that fails in the middle of a recording while another one is
// there to fall back to. The first choice of the recording is the real
// OpenH264 encoder registered under the name of a preferred hardware
// encoder, so that the real one is left as the fallback; a process of its
// own, since the name stays taken for the rest of it.
#include "BranchElementWatch.h"
#include "CameraPreviewPlayer.h"
#include "FragmentedMp4.h"
#include "LogCapture.h"
#include "RecordingFileFacts.h"
#include "TestDeviceProvider.h"
#include "TestEnvironment.h"
#include "VideoImageProvider.h"
#include "AppFolders.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>
#include <QtTest>

using mavo::video::CameraPreviewPlayer;
using mavo::video::VideoImageProvider;

namespace {

// The real OpenH264 encoder under another factory name.
bool registerOpenH264As(const char* factoryName)
{
    g_autoptr(GstElementFactory) factory = gst_element_factory_find("openh264enc");
    if (!factory)
        return false;
    g_autoptr(GstPluginFeature) loaded = gst_plugin_feature_load(GST_PLUGIN_FEATURE(factory));
    if (!loaded)
        return false;
    const GType type = gst_element_factory_get_element_type(GST_ELEMENT_FACTORY(loaded));
    return type != 0 && gst_element_register(nullptr, factoryName, GST_RANK_NONE, type) == TRUE;
}

QJsonObject readJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

class TestRecordingFallback : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_env;
    const QString m_id = QStringLiteral("cam_0123456789ab");

private Q_SLOTS:
    void initTestCase()
    {
        m_env.applyToCurrentProcess();
        gst_init(nullptr, nullptr);
        QVERIFY(TestDeviceProvider::registerProvider());
        QVERIFY(registerOpenH264As("nvh264enc"));
    }

    void cleanup() { QThreadPool::globalInstance()->waitForDone(15000); }

    // The frames written before the error are the recording: they are
    // published whole, and the recording ends there rather than starting
    // over in the staging file's place.
    void anEncoderErrorAfterSeveralFragmentsKeepsThem()
    {
        BranchElementWatch branch;
        LogCapture log;
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, m_id);
        TestDeviceProvider::DeviceConfig pspec;
        pspec.caps = QStringLiteral("video/x-raw,format=I420,width=320,height=240,framerate=30/1");
        GstDevice* device = TestDeviceProvider::createDevice(pspec);
        auto unref = qScopeGuard([device] { gst_object_unref(device); });
        QSignalSpy streaming(&player, &CameraPreviewPlayer::streaming);
        QVERIFY(player.startDevice(device, pspec.caps));
        QVERIFY(streaming.wait(20000) || streaming.size() > 0);
        QSignalSpy ready(&player, &CameraPreviewPlayer::recordingReady);
        QSignalSpy finished(&player, &CameraPreviewPlayer::recordingFinished);
        const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        const QString path = m_env.root() + QStringLiteral("/recordings/Camera/%1/mid-fallback.mp4").arg(day);
        const QString staging = path + QStringLiteral(".part");
        QVERIFY(player.startRecording(path, QStringLiteral("original"), QStringLiteral("standard")));
        QCOMPARE(player.recordingEncoderName(), QStringLiteral("nvh264enc"));
        QVERIFY(ready.wait(10000) || ready.size() == 1);
        // The recording runs until the error ends it; it is posted only once
        // three fragments are in the file.
        QTRY_VERIFY_WITH_TIMEOUT(mavo::video::inspectMp4File(staging).completeFragments >= 3, 20000);
        const qint64 storedFrames = mavo::video::inspectMp4File(staging).frames;
        QVERIFY(branch.postError(QStringLiteral("rec_enc"), QStringLiteral("Encoder gave up in test")));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(player.lastStopReason(), QStringLiteral("recording_error"));
        QCOMPARE(finished.at(0).at(1).toString(), path);
        QCOMPARE(finished.at(0).at(2).toBool(), false);
        QCOMPARE(finished.at(0).at(3).toString(), QStringLiteral("Encoder gave up in test"));
        QVERIFY(!log.matching(QRegularExpression(QStringLiteral("^recording encoder-fallback refused camera=%1 "
                                                               "from=nvh264enc reason=frames-stored ")
                                                     .arg(m_id)))
                     .isEmpty());
        QVERIFY(log.matching(QRegularExpression(QStringLiteral("^recording encoder-fallback camera="))).isEmpty());
        QVERIFY(!QFile::exists(staging));
        const RecordingFileFacts facts = readRecordingFile(path);
        QVERIFY(facts.readable);
        QVERIFY(facts.playsToEnd);
        QVERIFY(facts.firstSampleHasIdr);
        QCOMPARE(facts.leadingDeltaSamples, 0);
        QVERIFY2(facts.samples >= storedFrames, qPrintable(QStringLiteral("%1 of %2").arg(facts.samples).arg(storedFrames)));
        const QJsonObject meta = readJson(mavo::base::recordingMetaPathFor(path));
        QCOMPARE(meta.value(QStringLiteral("filePath")).toString(), path);
        QCOMPARE(meta.value(QStringLiteral("ok")).toBool(true), false);
        QCOMPARE(meta.value(QStringLiteral("stop_reason")).toString(), QStringLiteral("recording_error"));
        player.stop();
    }
};

QTEST_GUILESS_MAIN(TestRecordingFallback)
#include "tst_recordingfallback.moc"

// The camera manager's recording: base folders and slot overrides, profiles
// and recording information, the refusals, real MP4 recordings of test
// cameras read back with GStreamer, bulk start and stop, a full disk across
// cameras, opening folders, and cameras that vanish during a start.
#include "camerasettings/CameraSettingsService.h"
#include "manager/CameraManager.h"
#include "manager/RecordingPaths.h"
#include "registry/CameraRegistry.h"
#include "registry/SlotLayoutController.h"
#include "settings/LocalSettingsStore.h"

#include "CameraPreviewPlayer.h"
#include "H264Encoder.h"
#include "HttpCameraSimulator.h"
#include "LogCapture.h"
#include "TestDeviceProvider.h"
#include "TestEnvironment.h"
#include "VideoImageProvider.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include <memory>

using namespace mavo::app;
using mavo::video::CameraPreviewPlayer;

namespace mavo::app {

// Puts a camera on screen the way activation does, with the manager's own
// player map and active list, so that recording can be driven before and
// apart from the slot previews.
class CameraManagerTestAccess
{
public:
    static void addEntry(CameraManager* m, const QString& id, const QString& name, const QString& type,
                         const QString& status, const QString& regId)
    {
        m->appendActiveCamera(id, name, type, status, regId);
        Q_EMIT m->activeCamerasChanged();
    }
    static CameraPreviewPlayer* addPlayer(CameraManager* m, const QString& id)
    {
        auto* player = new CameraPreviewPlayer(m->m_imageProvider, id, m);
        m->m_players.insert(id, player);
        m->wireRecordingSignals(player);
        QObject::connect(player, &CameraPreviewPlayer::frameReady, m, &CameraManager::onFrameReady);
        QObject::connect(player, &CameraPreviewPlayer::streaming, m,
                         [m](const QString& cameraId) { m->setCameraStatus(cameraId, QStringLiteral("streaming")); });
        return player;
    }
    static bool startDevicePreview(CameraManager* m, const QString& id)
    {
        GstDevice* device = m->m_deviceObjects.value(id, nullptr);
        auto* player = m->m_players.value(id, nullptr);
        return device && player && player->startDevice(device, QString());
    }
    static CameraPreviewPlayer* player(CameraManager* m, const QString& id) { return m->m_players.value(id, nullptr); }
    static QString buildPath(CameraManager* m, const QString& id) { return m->buildRecordingFilePath(id); }
    static void emitFormatsChanged(CameraManager* m) { Q_EMIT m->formatsChanged(); }
};

} // namespace mavo::app

namespace {

using Access = CameraManagerTestAccess;
using Spec = TestDeviceProvider::DeviceSpec;

struct FileFacts
{
    bool readable = false;
    QString videoCaps;
    qint64 durationMs = 0;
};

FileFacts readRecording(const QString& path)
{
    FileFacts facts;
    GError* error = nullptr;
    GstDiscoverer* discoverer = gst_discoverer_new(10 * GST_SECOND, &error);
    if (!discoverer)
        return facts;
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, uri.constData(), &error);
    if (info && gst_discoverer_info_get_result(info) == GST_DISCOVERER_OK) {
        facts.readable = true;
        facts.durationMs = qint64(gst_discoverer_info_get_duration(info) / GST_MSECOND);
        GList* videos = gst_discoverer_info_get_video_streams(info);
        if (videos) {
            GstCaps* caps = gst_discoverer_stream_info_get_caps(GST_DISCOVERER_STREAM_INFO(videos->data));
            if (caps) {
                facts.videoCaps = QString::fromUtf8(gst_structure_get_name(gst_caps_get_structure(caps, 0)));
                gst_caps_unref(caps);
            }
        }
        gst_discoverer_stream_info_list_free(videos);
    }
    if (info)
        gst_discoverer_info_unref(info);
    if (error)
        g_error_free(error);
    g_object_unref(discoverer);
    return facts;
}

QVariantMap storedWired(const QString& id, const QString& key, const QString& name)
{
    return {{"registeredCameraId", id}, {"type", "wired"}, {"stableKey", key}, {"serialNumber", id.toUpper()},
            {"displayName", name},      {"nameUserEdited", true}};
}

QVariantMap entryOf(CameraManager* manager, const QString& id)
{
    for (const QVariant& value : manager->activeCameras()) {
        if (value.toMap().value("id").toString() == id)
            return value.toMap();
    }
    return {};
}

QString deviceIdNamed(CameraManager* manager, const QString& name)
{
    for (const QVariant& value : manager->devices()) {
        if (value.toMap().value("name").toString() == name)
            return value.toMap().value("id").toString();
    }
    return {};
}

// Captures the URLs handed to the desktop services.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl& url) { urls.append(url); }
};

} // namespace

class TestCameraManagerRecording : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<mavo::video::VideoImageProvider> m_images;
    std::unique_ptr<LocalSettingsStore> m_store;
    std::unique_ptr<CameraRegistry> m_registry;
    std::unique_ptr<SlotLayoutController> m_layout;
    std::unique_ptr<CameraSettingsService> m_settings;
    std::unique_ptr<CameraManager> m_manager;
    std::unique_ptr<QTemporaryDir> m_base;

    CameraManager* newManager(const QVariantList& stored = {})
    {
        m_manager.reset();
        m_layout.reset();
        m_registry.reset();
        m_store = std::make_unique<LocalSettingsStore>();
        m_store->load();
        if (!stored.isEmpty())
            m_store->setRegisteredCameras(stored);
        // Small recordings keep the encoder's share of the machine low.
        m_store->setRecordingOutputProfileForSlot(1, QStringLiteral("240p30"));
        m_store->setRecordingOutputProfileForSlot(2, QStringLiteral("240p30"));
        m_registry = std::make_unique<CameraRegistry>(m_store.get());
        m_registry->loadFromSettings();
        m_layout = std::make_unique<SlotLayoutController>(m_store.get(), m_registry.get());
        m_layout->loadFromSettings();
        m_manager = std::make_unique<CameraManager>(m_images.get());
        m_manager->setSettingsStore(m_store.get());
        m_manager->setRegistry(m_registry.get());
        m_manager->setLayoutController(m_layout.get());
        return m_manager.get();
    }

    static bool refreshAndWait(CameraManager* manager)
    {
        QSignalSpy spy(manager, &CameraManager::devicesChanged);
        manager->refreshDevices(false);
        return spy.wait(5000);
    }

    // A discovered test camera shown and streaming under its registration.
    QString streamingCamera(const QString& deviceName, const QString& regId, const QString& tileName,
                            const QString& type = QStringLiteral("wired"))
    {
        CameraManager* manager = m_manager.get();
        const QString id = deviceIdNamed(manager, deviceName);
        if (id.isEmpty())
            return {};
        Access::addEntry(manager, id, tileName, type, QStringLiteral("connecting"), regId);
        Access::addPlayer(manager, id);
        if (!Access::startDevicePreview(manager, id))
            return {};
        if (!QTest::qWaitFor([&] { return entryOf(manager, id).value("status").toString() == "streaming"; }, 10000))
            return {};
        return id;
    }

    static bool waitIdle(CameraManager* manager, const QString& id, int timeoutMs = 15000)
    {
        return QTest::qWaitFor(
            [&] {
                const QVariantMap e = entryOf(manager, id);
                return !e.value("recording").toBool() && !e.value("recordingPending").toBool();
            },
            timeoutMs);
    }

    static bool waitRecording(CameraManager* manager, const QString& id)
    {
        return QTest::qWaitFor(
            [&] {
                const QVariantMap e = entryOf(manager, id);
                return e.value("recordingStatus").toString() == "recording" && !e.value("recordingPending").toBool();
            },
            10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnvironment>();
        QDir(m_env->root()).mkpath(QStringLiteral("no-plugins"));
        m_env->applyToCurrentProcess();
        QCoreApplication::setOrganizationName(QStringLiteral("MAVO"));
        QCoreApplication::setApplicationName(QStringLiteral("CameraManager"));
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_env->settingsDir());
        gst_init(nullptr, nullptr);
        QVERIFY(TestDeviceProvider::registerProvider());
        m_images = std::make_unique<mavo::video::VideoImageProvider>();
    }

    void init()
    {
        m_base = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/rec-XXXXXX"));
        QVERIFY(m_base->isValid());
    }

    void cleanup()
    {
        m_manager.reset();
        m_settings.reset();
        m_layout.reset();
        m_registry.reset();
        m_store.reset();
        TestDeviceProvider::removeAllDevices();
        QSettings().clear();
        QFile::remove(QDir(m_env->configHome()).filePath(QStringLiteral("MAVO/CameraManager/settings.json")));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }

    void cleanupTestCase()
    {
        m_images.reset();
        m_env.reset();
    }

    // ---- base folder ----

    void baseFolderChangesAndRefusals()
    {
        CameraManager* manager = newManager();
        QCOMPARE(manager->recordingBasePath(), defaultRecordingBasePath());
        QSignalSpy changed(manager, &CameraManager::recordingBasePathChanged);
        LogCapture log;

        const QString folder = m_base->path() + QStringLiteral("/rec");
        QVERIFY(manager->setRecordingBasePath(QUrl::fromLocalFile(folder).toString()));
        QCOMPARE(m_store->recordingBasePath(), folder);
        QCOMPARE(manager->recordingBasePath(), folder);
        QCOMPARE(manager->recordingBasePathUrl(), QUrl::fromLocalFile(folder));
        QCOMPARE(manager->statusMessage(), QStringLiteral("녹화 경로가 변경되었습니다"));
        QCOMPARE(changed.count(), 1);

        // The same folder again, spelled differently.
        QVERIFY(manager->setRecordingBasePath(folder + QStringLiteral("/./")));
        QCOMPARE(manager->statusMessage(), QStringLiteral("녹화 경로가 설정되어 있습니다"));
        QCOMPARE(changed.count(), 1);

        QVERIFY(!manager->setRecordingBasePath(QStringLiteral("/proc")));
        QCOMPARE(manager->statusMessage(), QStringLiteral("녹화 경로 변경 실패"));
        QVERIFY(!manager->setRecordingBasePath(QStringLiteral("/dev/null/x")));
        QCOMPARE(manager->statusMessage(), QStringLiteral("녹화 경로 변경 실패"));
        QCOMPARE(log.count(QRegularExpression(
                     QStringLiteral("^set-recording-base-path failed path= /dev/null/x error= 폴더를 만들 수 없습니다$"))),
                 1);
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^set-recording-base-path failed path= /proc error= 쓰기 권한이 없습니다$"))), 1);
        QVERIFY(!manager->setRecordingBasePath(QStringLiteral("   ")));
        QCOMPARE(manager->statusMessage(), QStringLiteral("녹화 경로가 비어 있습니다"));
        QCOMPARE(manager->recordingBasePath(), folder);
        QCOMPARE(changed.count(), 1);

        // The default folder chosen explicitly is stored as "no choice".
        QVERIFY(manager->setRecordingBasePath(defaultRecordingBasePath()));
        QCOMPARE(m_store->recordingBasePath(), QString());
        QCOMPARE(manager->recordingBasePath(), defaultRecordingBasePath());
    }

    void baseFolderLoad_data()
    {
        QTest::addColumn<QString>("storeValue");
        QTest::addColumn<QString>("fallbackValue");
        QTest::addColumn<bool>("usable");
        QTest::newRow("store") << QStringLiteral("store") << QString() << true;
        QTest::newRow("fallback moved into the store") << QString() << QStringLiteral("fallback") << true;
        QTest::newRow("unusable store value forgotten") << QStringLiteral("/proc/x") << QString() << false;
    }

    void baseFolderLoad()
    {
        QFETCH(QString, storeValue);
        QFETCH(QString, fallbackValue);
        QFETCH(bool, usable);
        const auto resolve = [&](const QString& v) { return v.startsWith('/') ? v : m_base->path() + '/' + v; };
        {
            LocalSettingsStore store;
            store.load();
            store.setRecordingBasePath(storeValue.isEmpty() ? QString() : resolve(storeValue));
        }
        if (!fallbackValue.isEmpty())
            QSettings().setValue(QStringLiteral("recording/basePath"), resolve(fallbackValue));
        CameraManager* manager = newManager();
        const QString expected = usable ? resolve(storeValue.isEmpty() ? fallbackValue : storeValue)
                                        : defaultRecordingBasePath();
        QCOMPARE(manager->recordingBasePath(), expected);
        QCOMPARE(m_store->recordingBasePath(), usable ? expected : QString());
        QCOMPARE(manager->statusMessage(), QString());
    }

    void slotOverrides()
    {
        CameraManager* manager = newManager();
        QVERIFY(!manager->setRecordingBasePathForSlot(3, m_base->path()));
        QCOMPARE(manager->statusMessage(), QStringLiteral("잘못된 슬롯입니다"));
        manager->setRecordingBasePath(m_base->path());
        QVERIFY(manager->setRecordingBasePathForSlot(1, QString()));
        QCOMPARE(manager->statusMessage(), QStringLiteral("녹화 경로가 변경되었습니다"));

        QSignalSpy relayed(manager, &CameraManager::recordingSlotBasePathsChanged);
        const QString slotFolder = m_base->path() + QStringLiteral("/slot1");
        QVERIFY(manager->setRecordingBasePathForSlot(1, QUrl::fromLocalFile(slotFolder).toString()));
        QCOMPARE(manager->statusMessage(), QStringLiteral("슬롯 1 녹화 경로가 변경되었습니다"));
        QVERIFY(relayed.count() >= 1);
        QCOMPARE(manager->recordingBasePathForSlot(1), slotFolder);
        QCOMPARE(manager->recordingBasePathUrlForSlot(1), QUrl::fromLocalFile(slotFolder));
        QCOMPARE(manager->recordingBasePathForSlot(2), m_base->path());
        QVERIFY(manager->setRecordingBasePathForSlot(1, slotFolder));
        QCOMPARE(manager->statusMessage(), QStringLiteral("녹화 경로가 설정되어 있습니다"));
        QVERIFY(!manager->setRecordingBasePathForSlot(2, QStringLiteral("/proc")));
        QCOMPARE(manager->statusMessage(), QStringLiteral("녹화 경로 변경 실패"));

        // The override never moves a recording: paths are built under the global folder.
        const QString path = Access::buildPath(manager, QStringLiteral("cam_x"));
        QVERIFY2(path.startsWith(m_base->path() + QStringLiteral("/cam_x/")), qPrintable(path));

        manager->clearRecordingBasePathForSlot(1);
        QCOMPARE(manager->statusMessage(), QStringLiteral("슬롯 1 녹화 경로를 기본값으로 되돌렸습니다"));
        QCOMPARE(manager->recordingBasePathForSlot(1), m_base->path());
        QVERIFY(!manager->tryPickRecordingBasePath());
        QVERIFY(!manager->tryPickRecordingBasePathForSlot(1));
    }

    void filePathsAndNames()
    {
        CameraManager* manager = newManager({storedWired("reg_a", "/dev/video7", "Cam A")});
        manager->setRecordingBasePath(m_base->path());
        Access::addEntry(manager, QStringLiteral("cam_a"), QStringLiteral("  Front? cam.. "), QStringLiteral("wired"),
                         QStringLiteral("streaming"), QStringLiteral("reg_a"));
        const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        const QString first = Access::buildPath(manager, QStringLiteral("cam_a"));
        QCOMPARE(QFileInfo(first).absolutePath(), m_base->path() + QStringLiteral("/Front cam/") + day);
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{8}-\\d{6}_wired\\.mp4$")).match(QFileInfo(first).fileName()).hasMatch(),
                 qPrintable(first));

        // With stored image settings the name carries their tag.
        m_store->setWiredImageSettingsFor(QStringLiteral("reg_a"), QVariantMap{{"flip", 0}, {"mirror", 1}, {"focus", 0},
                                                                                {"shading", 5}, {"sense", 3}});
        const QString tagged = Access::buildPath(manager, QStringLiteral("cam_a"));
        QVERIFY2(tagged.endsWith(QStringLiteral("_wired_Flip-Off_Mirror-On_FocusAssist-Off_Shading-5_Sense-3.mp4")),
                 qPrintable(tagged));
    }

    // ---- profiles and recording information ----

    void profilesAndQuality()
    {
        CameraManager* manager =
            newManager({storedWired("reg_a", "/dev/video7", "Cam A"), storedWired("reg_b", "/dev/video8", "Cam B")});
        m_layout->setLayoutMode(QStringLiteral("dual"));
        QVERIFY(m_layout->assignCamera(QStringLiteral("slot-1"), QStringLiteral("reg_a")));
        QVERIFY(m_layout->assignCamera(QStringLiteral("slot-2"), QStringLiteral("reg_b")));
        m_store->setRecordingEncodingQualityForSlot(1, QStringLiteral("lossless"));
        m_store->setRecordingEncodingQualityForSlot(2, QStringLiteral("high_performance"));
        m_store->setRecordingOutputProfileForSlot(2, QStringLiteral("720p30"));
        Access::addEntry(manager, QStringLiteral("cam_a"), QStringLiteral("Cam A"), QStringLiteral("wired"),
                         QStringLiteral("connecting"), QStringLiteral("reg_a"));
        Access::addEntry(manager, QStringLiteral("cam_b"), QStringLiteral("Cam B"), QStringLiteral("wired"),
                         QStringLiteral("connecting"), QStringLiteral("reg_b"));
        Access::addEntry(manager, QStringLiteral("cam_u"), QStringLiteral("Loose"), QStringLiteral("wired"),
                         QStringLiteral("connecting"), QString());

        // A registered camera never takes its slot's quality; its profile falls back to the slot's.
        QVariantMap info = manager->recordingInfo(QStringLiteral("cam_a"));
        QCOMPARE(info.value("encodingQualityPreset").toString(), QStringLiteral("standard"));
        QCOMPARE(info.value("slotIndex").toInt(), 1);
        info = manager->recordingInfo(QStringLiteral("cam_b"));
        QCOMPARE(info.value("recordingOutputProfile").toString(), QStringLiteral("720p30"));
        QCOMPARE(info.value("encodingQualityPreset").toString(), QStringLiteral("standard"));
        QCOMPARE(info.value("slotIndex").toInt(), 2);
        QCOMPARE(info.value("name").toString(), QStringLiteral("Cam B"));
        QCOMPARE(info.value("resolution").toString(), QStringLiteral("프로필 기본"));
        // An unregistered camera is in no slot and takes slot 1's quality.
        QCOMPARE(manager->recordingInfo(QStringLiteral("cam_u")).value("encodingQualityPreset").toString(),
                 QStringLiteral("lossless"));

        m_store->setRecordingEncodingQualityForCamera(QStringLiteral("reg_b"), QStringLiteral("lossless"));
        m_store->setRecordingOutputProfileForCamera(QStringLiteral("reg_b"), QStringLiteral("360p30"));
        info = manager->recordingInfo(QStringLiteral("cam_b"));
        QCOMPARE(info.value("encodingQualityPreset").toString(), QStringLiteral("lossless"));
        QCOMPARE(info.value("recordingOutputProfile").toString(), QStringLiteral("360p30"));

        // Neither an entry nor a player: the defaults only.
        info = manager->recordingInfo(QStringLiteral("cam_none"));
        QCOMPARE(info.value("recordingStatus").toString(), QStringLiteral("idle"));
        QCOMPARE(info.value("slotIndex").toInt(), 1);
        QCOMPARE(info.value("resolution").toString(), QStringLiteral("\u2014"));
        QCOMPARE(info.value("usesGlobalBasePath").toBool(), true);
        QCOMPARE(info.value("basePath").toString(), manager->recordingBasePath());
        QVERIFY(!info.contains("name"));
        QVERIFY(!info.contains("plannedOutputWidth"));
        QCOMPARE(manager->preferredRecordingOutputProfileForCamera(QStringLiteral("cam_a")), QString());
        QCOMPARE(manager->recordingOutputProfileIdForSource(1920, 1080, 30), QStringLiteral("1080p30"));
    }

    void slotAssignmentGivesDefaultProfile()
    {
        QVariantMap wireless{{"registeredCameraId", "reg_w"}, {"type", "wireless"}, {"stableKey", "wireless:ssid:NOLT_X#sn:W1"},
                             {"serialNumber", "W1"},           {"displayName", "Air"}, {"wifiSsid", "NOLT_X"}};
        CameraManager* manager = newManager({wireless, storedWired("reg_a", "/dev/video7", "Cam A")});
        m_layout->setLayoutMode(QStringLiteral("dual"));
        LogCapture log;
        QVERIFY(m_layout->assignCamera(QStringLiteral("slot-2"), QStringLiteral("reg_w")));
        QCOMPARE(m_store->recordingOutputProfileForCamera(QStringLiteral("reg_w")), QStringLiteral("1080p30"));
        QVERIFY(m_store->hasRecordingOutputProfileForCamera(QStringLiteral("reg_w")));

        // A wired camera before its format is known waits; a user's choice is never overwritten.
        QVERIFY(m_layout->assignCamera(QStringLiteral("slot-1"), QStringLiteral("reg_a")));
        QVERIFY(!m_store->hasRecordingOutputProfileForCamera(QStringLiteral("reg_a")));
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^recording-profile-reset-pending slot= 1 regId= reg_a$"))), 1);
        m_store->setRecordingOutputProfileForCamera(QStringLiteral("reg_a"), QStringLiteral("480p30"));
        Access::emitFormatsChanged(manager);
        QCOMPARE(m_store->recordingOutputProfileForCamera(QStringLiteral("reg_a")), QStringLiteral("480p30"));
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^recording-profile-reset camera= reg_a"))), 0);
    }

    // ---- refusals ----

    void startRefusals()
    {
        CameraManager* manager = newManager({storedWired("reg_a", "/dev/video7", "Cam A")});
        LogCapture log;
        manager->startRecording(QStringLiteral("cam_a"));
        QCOMPARE(manager->statusMessage(), QStringLiteral("녹화할 카메라가 없습니다"));

        Access::addEntry(manager, QStringLiteral("cam_a"), QStringLiteral("Cam A"), QStringLiteral("wired"),
                         QStringLiteral("connecting"), QStringLiteral("reg_a"));
        Access::addPlayer(manager, QStringLiteral("cam_a"));
        manager->startRecording(QStringLiteral("cam_a"));
        QCOMPARE(manager->statusMessage(), QStringLiteral("스트리밍 중인 카메라만 녹화할 수 있습니다"));
        QCOMPARE(entryOf(manager, QStringLiteral("cam_a")).value("recordingPending").toBool(), false);
        QCOMPARE(log.count(QRegularExpression(
                     QStringLiteral("^recording-start-failed cameraId= cam_a reason=not-streaming status= connecting$"))),
                 1);

        QCOMPARE(manager->startRecordingAllEligible(), 0);
        QCOMPARE(manager->statusMessage(), QStringLiteral("녹화 가능한 슬롯이 없습니다"));
        QVERIFY(!manager->canStopRecordingAll());
        QCOMPARE(manager->stopRecordingAll(), 0);
        QVERIFY(!manager->isRegisteredCameraRecording(QStringLiteral("  ")));
        QVERIFY(!manager->isRegisteredCameraRecording(QStringLiteral("reg_none")));
        QVERIFY(!manager->isRecording(QStringLiteral("cam_none")));

        // A player that refuses (no preview running) leaves the entry in "error".
        Access::addEntry(manager, QStringLiteral("cam_s"), QStringLiteral("S"), QStringLiteral("wired"),
                         QStringLiteral("streaming"), QString());
        Access::addPlayer(manager, QStringLiteral("cam_s"));
        manager->startRecording(QStringLiteral("cam_s"));
        const QVariantMap entry = entryOf(manager, QStringLiteral("cam_s"));
        QCOMPARE(entry.value("recording").toBool(), false);
        QCOMPARE(entry.value("recordingPending").toBool(), false);
        QCOMPARE(entry.value("recordingStatus").toString(), QStringLiteral("error"));
        QVERIFY2(manager->statusMessage().startsWith(QStringLiteral("녹화 시작 실패: ")), qPrintable(manager->statusMessage()));

        const QString reason = manager->h264EncoderUnavailableReason();
        QVERIFY2(reason.startsWith(QStringLiteral("platform=linux probeOrder=qsvh264enc,nvh264enc,openh264enc available=")),
                 qPrintable(reason));
        QCOMPARE(manager->h264EncoderAvailable(), !mavo::video::availablePreferredH264Encoders().isEmpty());
    }
};

QTEST_MAIN(TestCameraManagerRecording)
#include "tst_cameramanagerrecording.moc"

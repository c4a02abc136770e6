// The wireless life cycle over the real platform adapter: NetworkManager
// mocked on a private system bus, the camera simulated on loopback. The PC
// is associated with the camera's network, loses the association and gets
// it back; the slot's preview follows without any user action.
#include "manager/CameraManager.h"
#include "network/WifiConnectService.h"
#include "registry/CameraRegistry.h"
#include "registry/SlotLayoutController.h"
#include "settings/LocalSettingsStore.h"

#include "HttpCameraSimulator.h"
#include "LogCapture.h"
#include "NetworkManagerMock.h"
#include "NetworkManagerPlatformAdapter.h"
#include "RtspCameraSimulator.h"
#include "TestEnvironment.h"
#include "VideoImageProvider.h"

#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gst/gst.h>

#include <memory>

using namespace mavo::app;
using mavo::platform::NetworkManagerPlatformAdapter;
using mavo::platform::NetworkManagerTimings;

// Both tests share the mock bus, the two simulators and the image provider, while each builds its
// own Rig. Qt Test runs them in declaration order, so the second one first resets what the first
// left on the mock and in the settings.
class TestWirelessOnNetworkManager : public QObject
{
    Q_OBJECT

    TestEnvironment m_env;
    NetworkManagerMock m_nm;
    // The managers get this as a raw pointer, so it has to outlive every Rig. Like the RTSP
    // simulator it is created in initTestCase, after gst_init, and not together with the test
    // object.
    std::unique_ptr<mavo::video::VideoImageProvider> m_images;
    HttpCameraSimulator m_http;
    std::unique_ptr<RtspCameraSimulator> m_rtsp;

    // Looks the tile up by its preview id. An id that no active camera carries gives an empty
    // string, which matches none of the statuses the tests wait for.
    QString tileStatus(CameraManager& manager, const QString& id) const
    {
        for (const QVariant& v : manager.activeCameras()) {
            if (v.toMap().value("id").toString() == id)
                return v.toMap().value("status").toString();
        }
        return {};
    }

    bool waitForTile(CameraManager& manager, const QString& id, const QString& status, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        // qWait keeps the event loop running between two reads, so timers and queued signals are
        // still served. The status is read once more after the loop, so a change during the last
        // wait still counts.
        while (clock.elapsed() < timeoutMs && tileStatus(manager, id) != status)
            QTest::qWait(20);
        return tileStatus(manager, id) == status;
    }

    // The PC associated with the camera's network on the mock, and the
    // camera registered, its slot not yet assigned, on the real manager whose
    // link watch ticks every linkWatchMs.
    struct Rig
    {
        // The mock's object paths are kept so that a test can drop this very device and later give
        // it the same active connection back.
        QString device;
        QString active;
        // Members are destroyed in reverse order: the manager goes before the Wi-Fi service, the
        // adapter, the layout, the registry and the store it was handed pointers to. Keep that
        // order when adding members.
        LocalSettingsStore store;
        CameraRegistry registry{&store};
        std::unique_ptr<SlotLayoutController> layout;
        NetworkManagerPlatformAdapter adapter{quickTimings()};
        WifiConnectService wifi;
        std::unique_ptr<CameraManager> manager;
        // Two ids for one camera: regId is its key in the registry, id is the preview id derived
        // from it, under which the manager lists the tile.
        QString regId;
        QString id;
    };

    static NetworkManagerTimings quickTimings()
    {
        NetworkManagerTimings timings;
        timings.scanWaitMs = 20;
        timings.connectIntervalMs = 50;
        timings.radioIntervalMs = 50;
        return timings;
    }

    // A failing QVERIFY only returns from this function, not from the test that called it, and may
    // leave the manager null. Callers therefore check currentTestFailed before they touch the rig.
    void setUp(Rig& rig, const QString& ssid, const QString& serial, const QString& hwAddress, int linkWatchMs)
    {
        // The mock is built from the device upwards, since each later object refers to the paths
        // returned before it. The association is thus already up when the manager is created.
        rig.device = m_nm.addWifiDevice("wlan0", "wlan0", NetworkManagerMock::Activated);
        const QString ap = m_nm.addAccessPoint(rig.device, "cam", ssid, hwAddress, 2437, 70,
                                               NetworkManagerMock::kSecurityWpa2Psk);
        const QString connection = m_nm.addWifiConnection(rig.device, "cam", ssid);
        rig.active = m_nm.addActiveConnection({rig.device}, connection, ap, "cam", 2);
        QVERIFY(!rig.active.isEmpty());

        rig.store.load();
        rig.registry.loadFromSettings();
        rig.regId = rig.registry.registerWireless(serial, ssid, m_rtsp->url(), {}, QStringLiteral("RKA510"), ssid);
        QVERIFY2(!rig.regId.isEmpty(), qPrintable(rig.registry.statusMessage()));
        rig.layout = std::make_unique<SlotLayoutController>(&rig.store, &rig.registry);
        rig.wifi.setPlatformAdapter(&rig.adapter);
        rig.manager = std::make_unique<CameraManager>(m_images.get());
        // Only the middle value differs between the tests: 300 ms lets the link watch notice
        // changes by itself, a whole day keeps it silent.
        rig.manager->setWirelessTimings(5000, linkWatchMs, 10000);
        rig.manager->setSettingsStore(&rig.store);
        rig.manager->setRegistry(&rig.registry);
        rig.manager->setWifiConnectService(&rig.wifi);
        rig.manager->setLayoutController(rig.layout.get());
        rig.id = rig.registry.previewCameraId(rig.regId);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_env.applyToCurrentProcess();
        QVERIFY2(m_nm.start(), qPrintable(m_nm.lastError()));
        // These names and the path decide where a default QSettings reads and writes, so they are
        // set before any is created. That keeps the test inside its own settings directory.
        QCoreApplication::setOrganizationName(QStringLiteral("MAVO"));
        QCoreApplication::setApplicationName(QStringLiteral("CameraManager"));
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_env.settingsDir());
        qputenv("MAVO_CAMERA_ADDRESS", "127.0.0.1");
        gst_init(nullptr, nullptr);
        m_images = std::make_unique<mavo::video::VideoImageProvider>();
        // The port is read and exported only once the simulator has started, and before any
        // manager exists.
        QVERIFY(m_http.start());
        qputenv("MAVO_CAMERA_HTTP_PORT", QByteArray::number(m_http.port()));
        m_rtsp = std::make_unique<RtspCameraSimulator>();
        QVERIFY(m_rtsp->start());
    }

    void cleanupTestCase()
    {
        // No manager uses the provider any more, as each Rig lives inside its test function.
        m_rtsp.reset();
        m_images.reset();
    }

    // The slot is assigned once and the manager is not told anything afterwards. The error and the
    // return to streaming have to come from the 300 ms link watch and the adapter alone.
    void associationLossAndReturn()
    {
        Rig rig;
        setUp(rig, QStringLiteral("NOLT_TEST01"), QStringLiteral("20240001"), QStringLiteral("00:11:22:33:44:01"), 300);
        if (QTest::currentTestFailed())
            return;
        CameraManager& manager = *rig.manager;
        CameraRegistry& registry = rig.registry;
        const QString& regId = rig.regId;
        const QString& id = rig.id;

        LogCapture log;
        QVERIFY(rig.layout->assignCamera(QStringLiteral("slot-1"), regId));
        QVERIFY2(waitForTile(manager, id, "streaming", 15000), qPrintable(log.lines().join('\n')));
        QVERIFY(manager.wirelessSystemLinkOk(regId));
        QVERIFY(registry.cameraById(regId).value("online").toBool());

        // NetworkManager drops the association.
        m_nm.setDeviceDisconnected(rig.device);
        QVERIFY2(waitForTile(manager, id, "error", 10000), qPrintable(tileStatus(manager, id)));
        QVERIFY(!manager.wirelessSystemLinkOk(regId));
        QVERIFY(manager.wirelessConnectFailed());
        QVERIFY(!registry.cameraById(regId).value("online").toBool());

        // And brings it back.
        m_nm.setProperty(rig.device, "org.freedesktop.NetworkManager.Device", "ActiveConnection",
                         QVariant::fromValue(QDBusObjectPath(rig.active)));
        m_nm.setProperty(rig.device, "org.freedesktop.NetworkManager.Device", "State",
                         uint(NetworkManagerMock::Activated));
        QVERIFY2(waitForTile(manager, id, "streaming", 15000),
                 qPrintable(rig.wifi.connectedSsid() + " | " + m_nm.callLog().right(1500)));
        // Streaming alone would not tell why the preview started. This line shows that it was
        // started for the returned association, and for this tile.
        QVERIFY(!log.matching(QRegularExpression("^wireless-preview-start reason=association-reconnect previewId= " + id))
                     .isEmpty());
    }

    // An answer that changes the network and the reachability at once is
    // judged once, when it is complete: the lost link is told once for it.
    // The link watch never ticks here, so the one answer the test asks for
    // is the only one.
    void oneAnswerJudgesTheLinkOnce()
    {
        QVERIFY2(m_nm.restartService(), qPrintable(m_nm.lastError()));
        // The earlier test registered a camera and assigned slot-1. Both the QSettings values and
        // the settings file go before the new Rig loads its store.
        QSettings().clear();
        QFile::remove(QDir(m_env.configHome()).filePath(QStringLiteral("MAVO/CameraManager/settings.json")));
        Rig rig;
        setUp(rig, QStringLiteral("NOLT_TEST02"), QStringLiteral("20240002"), QStringLiteral("00:11:22:33:44:02"),
              24 * 3600 * 1000);
        if (QTest::currentTestFailed())
            return;
        CameraManager& manager = *rig.manager;
        WifiConnectService& wifi = rig.wifi;
        const QString ssid = QStringLiteral("NOLT_TEST02");
        const QString& regId = rig.regId;
        const QString& id = rig.id;

        LogCapture log;
        QVERIFY(rig.layout->assignCamera(QStringLiteral("slot-1"), regId));
        // The spy exists before the request, so the answer cannot slip past it.
        QSignalSpy answered(&wifi, &WifiConnectService::connectionStatusRefreshed);
        wifi.refreshConnectionStatus();
        QVERIFY(answered.wait(10000));
        QCOMPARE(wifi.connectedSsid(), ssid);
        QVERIFY2(waitForTile(manager, id, "streaming", 15000), qPrintable(log.lines().join('\n')));

        m_nm.setDeviceDisconnected(rig.device);
        answered.clear();
        // Cleared after the drop and right before the request, with no event loop in between, so
        // the lines counted below belong to this one answer.
        log.clear();
        wifi.refreshConnectionStatus();
        QVERIFY(answered.wait(10000));
        QVERIFY(wifi.connectedSsid().isEmpty());
        const QStringList told = log.matching(QRegularExpression("^wireless-link-down-drop-connecting regId= " + regId));
        QCOMPARE(told.size(), 1);
        // The single line must record the step from a good link to a lost one.
        QVERIFY2(told.first().contains("prevLinkOk= true"), qPrintable(told.first()));
        QCOMPARE(tileStatus(manager, id), QString("error"));
    }
};

QTEST_GUILESS_MAIN(TestWirelessOnNetworkManager)
#include "tst_wirelessonnetworkmanager.moc"

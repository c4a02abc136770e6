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
#include <QElapsedTimer>
#include <QSettings>
#include <QTest>

#include <gst/gst.h>

#include <memory>

using namespace mavo::app;
using mavo::platform::NetworkManagerPlatformAdapter;
using mavo::platform::NetworkManagerTimings;

class TestWirelessOnNetworkManager : public QObject
{
    Q_OBJECT

    TestEnvironment m_env;
    NetworkManagerMock m_nm;
    std::unique_ptr<mavo::video::VideoImageProvider> m_images;
    HttpCameraSimulator m_http;
    std::unique_ptr<RtspCameraSimulator> m_rtsp;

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
        while (clock.elapsed() < timeoutMs && tileStatus(manager, id) != status)
            QTest::qWait(20);
        return tileStatus(manager, id) == status;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_env.applyToCurrentProcess();
        QVERIFY2(m_nm.start(), qPrintable(m_nm.lastError()));
        QCoreApplication::setOrganizationName(QStringLiteral("MAVO"));
        QCoreApplication::setApplicationName(QStringLiteral("CameraManager"));
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_env.settingsDir());
        qputenv("MAVO_CAMERA_ADDRESS", "127.0.0.1");
        gst_init(nullptr, nullptr);
        m_images = std::make_unique<mavo::video::VideoImageProvider>();
        QVERIFY(m_http.start());
        qputenv("MAVO_CAMERA_HTTP_PORT", QByteArray::number(m_http.port()));
        m_rtsp = std::make_unique<RtspCameraSimulator>();
        QVERIFY(m_rtsp->start());
    }

    void cleanupTestCase()
    {
        m_rtsp.reset();
        m_images.reset();
    }

    void associationLossAndReturn()
    {
        const QString ssid = QStringLiteral("NOLT_TEST01");
        const QString device = m_nm.addWifiDevice("wlan0", "wlan0", NetworkManagerMock::Activated);
        const QString ap = m_nm.addAccessPoint(device, "cam", ssid, "00:11:22:33:44:01", 2437, 70,
                                               NetworkManagerMock::kSecurityWpa2Psk);
        const QString connection = m_nm.addWifiConnection(device, "cam", ssid);
        const QString active = m_nm.addActiveConnection({device}, connection, ap, "cam", 2);
        QVERIFY(!active.isEmpty());

        LocalSettingsStore store;
        store.load();
        CameraRegistry registry(&store);
        registry.loadFromSettings();
        const QString regId =
            registry.registerWireless("20240001", ssid, m_rtsp->url(), {}, QStringLiteral("RKA510"), ssid);
        QVERIFY2(!regId.isEmpty(), qPrintable(registry.statusMessage()));
        SlotLayoutController layout(&store, &registry);
        NetworkManagerTimings timings;
        timings.scanWaitMs = 20;
        timings.connectIntervalMs = 50;
        timings.radioIntervalMs = 50;
        NetworkManagerPlatformAdapter adapter(timings);
        WifiConnectService wifi;
        wifi.setPlatformAdapter(&adapter);
        CameraManager manager(m_images.get());
        manager.setWirelessTimings(5000, 300, 10000);
        manager.setSettingsStore(&store);
        manager.setRegistry(&registry);
        manager.setWifiConnectService(&wifi);
        manager.setLayoutController(&layout);
        const QString id = registry.previewCameraId(regId);

        LogCapture log;
        QVERIFY(layout.assignCamera(QStringLiteral("slot-1"), regId));
        QVERIFY2(waitForTile(manager, id, "streaming", 15000), qPrintable(log.lines().join('\n')));
        QVERIFY(manager.wirelessSystemLinkOk(regId));
        QVERIFY(registry.cameraById(regId).value("online").toBool());

        // NetworkManager drops the association.
        m_nm.setDeviceDisconnected(device);
        QVERIFY2(waitForTile(manager, id, "error", 10000), qPrintable(tileStatus(manager, id)));
        QVERIFY(!manager.wirelessSystemLinkOk(regId));
        QVERIFY(manager.wirelessConnectFailed());
        QVERIFY(!registry.cameraById(regId).value("online").toBool());

        // And brings it back.
        m_nm.setProperty(device, "org.freedesktop.NetworkManager.Device", "ActiveConnection",
                         QVariant::fromValue(QDBusObjectPath(active)));
        m_nm.setProperty(device, "org.freedesktop.NetworkManager.Device", "State", uint(NetworkManagerMock::Activated));
        QVERIFY2(waitForTile(manager, id, "streaming", 15000),
                 qPrintable(wifi.connectedSsid() + " | " + m_nm.callLog().right(1500)));
        QVERIFY(!log.matching(QRegularExpression("^wireless-preview-start reason=association-reconnect previewId= " + id))
                     .isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestWirelessOnNetworkManager)
#include "tst_wirelessonnetworkmanager.moc"

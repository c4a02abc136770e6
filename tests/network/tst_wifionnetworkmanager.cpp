/*
 * Drives the Wi-Fi connect and channel survey services through the NetworkManager adapter, from
 * the public call down to the D-Bus requests a mock receives. One mock object serves the whole
 * run, while init() restarts its service and adds wlan0 again before each case. A case stages
 * access points or failures on the mock, builds the adapter and then the service, arms its signal
 * spies, starts the operation and compares signals, service state and the mock's call log. The
 * adapter is declared before the service that holds its address, so it is destroyed after it.
 */
#include "HttpCameraSimulator.h"
#include "LogCapture.h"
#include "NetworkManagerMock.h"
#include "NetworkManagerPlatformAdapter.h"
#include "TestEnvironment.h"
#include "network/WifiChannelSurveyService.h"
#include "network/WifiConnectService.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using mavo::app::WifiChannelSurveyService;
using mavo::app::WifiConnectService;
using mavo::platform::NetworkManagerPlatformAdapter;
using mavo::platform::NetworkManagerTimings;

namespace {

// Every message of the process while the test case runs.
LogCapture* g_log = nullptr;

// Valid only between initTestCase() and cleanupTestCase(), because g_log is null outside that span
// and is not checked here.
QStringList collectedLines()
{
    return g_log->lines();
}

// Every argument of every process on the machine.
QList<QByteArray> allProcessArguments()
{
    QList<QByteArray> arguments;
    // The filter keeps entries that start with a digit, which in /proc are the process
    // directories.
    const QStringList pids = QDir("/proc").entryList({"[0-9]*"}, QDir::Dirs);
    for (const QString& pid : pids) {
        QFile cmdline("/proc/" + pid + "/cmdline");
        // A process can end between the listing and this open, so a file that does not open is
        // skipped. The kernel separates arguments with NUL bytes, so splitting there gives whole
        // arguments even when they contain spaces.
        if (cmdline.open(QIODevice::ReadOnly))
            arguments += cmdline.readAll().split('\0');
    }
    return arguments;
}

// Shortens the waits between polls so that a case ends in well under its 10 or 20 second signal
// timeouts. Fields not set here keep the adapter's defaults.
NetworkManagerTimings fastTimings()
{
    NetworkManagerTimings timings;
    timings.scanWaitMs = 20;
    timings.connectIntervalMs = 50;
    timings.radioIntervalMs = 50;
    return timings;
}

} // namespace

// The Wi-Fi services over the NetworkManager adapter, with NetworkManager
// mocked on a private system bus and the camera simulated on loopback.
class TestWifiOnNetworkManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test skips the cases when a QVERIFY2 fails here, so none of them runs without a mock.
    void initTestCase()
    {
        m_env.applyToCurrentProcess();
        QVERIFY2(m_nm.start(), qPrintable(m_nm.lastError()));
        m_log = std::make_unique<LogCapture>();
        g_log = m_log.get();
    }

    // The device path is stored anew because the restart comes first and the device is added
    // afterwards. The log is cleared last, so messages from this preparation are not counted
    // against the case.
    void init()
    {
        QVERIFY2(m_nm.restartService(), qPrintable(m_nm.lastError()));
        m_device = m_nm.addWifiDevice("wlan0", "wlan0", NetworkManagerMock::Disconnected);
        g_log->clear();
    }

    // Qt Test calls this after a failed case too, so a service frozen by the shutdown case is
    // resumed before init() restarts it.
    void cleanup()
    {
        m_nm.resumeService();
    }

    void cleanupTestCase()
    {
        // The pointer is cleared before its owner frees the capture, so it never refers to a
        // destroyed object.
        g_log = nullptr;
        m_log.reset();
        m_nm.stop();
    }

    void scanShowsCameraNetworkOnly()
    {
        m_nm.addAccessPoint(m_device, "cam", "NOLT_ABCDEFGH", "00:11:22:33:44:01", 2437, 70,
                            NetworkManagerMock::kSecurityWpa2Psk);
        // The stronger signal, 90 against 70, makes sure the other network is left out because of
        // its name and not because of its rank.
        m_nm.addAccessPoint(m_device, "home", "Home", "00:11:22:33:44:02", 2412, 90,
                            NetworkManagerMock::kSecurityNone);
        NetworkManagerPlatformAdapter adapter(fastTimings());
        WifiConnectService service;
        service.setPlatformAdapter(&adapter);
        QSignalSpy rows(&service, &WifiConnectService::noltNetworksChanged);
        service.scanNetworks();
        QVERIFY(rows.wait(10000));
        // The rows may be announced before the scan is marked finished, so the flag is polled
        // instead of read once.
        QTRY_VERIFY(!service.scanning());
        QCOMPARE(service.noltNetworks().size(), 1);
        const QVariantMap row = service.noltNetworks().constFirst().toMap();
        QCOMPARE(row.value("ssid").toString(), QString("NOLT_ABCDEFGH"));
        QCOMPARE(row.value("signalQuality").toInt(), 70);
        QCOMPARE(row.value("securityEnabled").toBool(), true);
        QCOMPARE(service.statusTrSource(), QString("wifi_select_network"));
    }

    // NetworkManager refuses a scan while the radio is off (and shortly after
    // another scan). With nothing heard that is a failed scan, which must not
    // read as "no camera around"; with cells known the list still counts.
    void refusedScanRequest_data()
    {
        QTest::addColumn<bool>("cellKnown");
        QTest::newRow("radio off, nothing heard") << false;
        QTest::newRow("cells known") << true;
    }
    void refusedScanRequest()
    {
        QFETCH(bool, cellKnown);
        // Replaces the mock's scan method with Python code that raises the D-Bus error NotAllowed.
        // The message text matters, as the case without cells expects it again inside the status
        // message.
        QVERIFY2(m_nm.addMethod(m_device, "org.freedesktop.NetworkManager.Device.Wireless", "RequestScan", "a{sv}", "",
                                "raise dbus.exceptions.DBusException('Scanning not allowed while unavailable', "
                                "name='org.freedesktop.NetworkManager.Device.NotAllowed')"),
                 qPrintable(m_nm.lastError()));
        if (cellKnown) {
            m_nm.addAccessPoint(m_device, "cam", "NOLT_ABCDEFGH", "00:11:22:33:44:01", 2437, 70,
                                NetworkManagerMock::kSecurityWpa2Psk);
        } else {
            m_nm.setProperty("/org/freedesktop/NetworkManager", "org.freedesktop.NetworkManager", "WirelessEnabled",
                             false);
        }
        NetworkManagerPlatformAdapter adapter(fastTimings());
        WifiConnectService service;
        service.setPlatformAdapter(&adapter);
        service.scanNetworks();
        QTRY_VERIFY_WITH_TIMEOUT(!service.scanning(), 10000);
        // Shows that the request really went out and was refused. Without this check, a service
        // that gave up before asking would pass the radio-off row too.
        QVERIFY(m_nm.callLog().contains("RequestScan"));
        if (cellKnown) {
            QCOMPARE(service.noltNetworks().size(), 1);
            QCOMPARE(service.statusTrSource(), QString("wifi_select_network"));
        } else {
            QVERIFY(service.noltNetworks().isEmpty());
            QCOMPARE(service.statusTrSource(), QString("wifi_scan_error"));
            QCOMPARE(service.statusMessage(),
                     QString("Wi-Fi 검색을 시작하지 못했습니다. (Scanning not allowed while unavailable)"));
        }
    }

    void joinsCameraNetworkAndFindsCamera()
    {
        HttpCameraSimulator camera;
        QVERIFY(camera.start());
        camera.setReply("/httpapi/system", 200, R"({"model":"RKA510"})");
        // The port is chosen at run time, so it is handed over through the environment before the
        // service is built.
        qputenv("MAVO_CAMERA_HTTP_PORT", QByteArray::number(camera.port()));
        m_nm.addAccessPoint(m_device, "cam", "NOLT_ABCDEFGH12", "00:11:22:33:44:01", 2437, 70,
                            NetworkManagerMock::kSecurityWpa2Psk);

        NetworkManagerPlatformAdapter adapter(fastTimings());
        WifiConnectService service;
        service.setPlatformAdapter(&adapter);
        // Records the status at each change, so the later comparison also catches a repeated,
        // missing or reordered step, not just a wrong final one.
        QStringList statuses;
        connect(&service, &WifiConnectService::statusMessageChanged, this,
                [&] { statuses << service.statusTrSource(); });
        QSignalSpy osConnect(&service, &WifiConnectService::osConnectFinished);
        QSignalSpy reachable(&service, &WifiConnectService::cameraReachabilityFinished);

        // The name is given without its prefix, yet the join must end on NOLT_ABCDEFGH12. The
        // shutdown case passes the full name instead, so both spellings are in use.
        QVERIFY(service.connectToNetwork("ABCDEFGH12", "pw"));
        QVERIFY(osConnect.wait(20000));
        QCOMPARE(osConnect.constFirst().constFirst().toBool(), true);
        QVERIFY(reachable.wait(20000));
        QCOMPARE(reachable.constFirst().constFirst().toBool(), true);
        QCOMPARE(statuses, QStringList({"wifi_connecting", "wifi_checking_camera", "wifi_camera_ready"}));
        QCOMPARE(service.connectedSsid(), QString("NOLT_ABCDEFGH12"));
        QCOMPARE(camera.requestCount("/httpapi/system"), 1);

        // NetworkManager now reports the PC on the camera's network.
        QSignalSpy refreshed(&service, &WifiConnectService::connectionStatusRefreshed);
        // The name was already right after the join. Reading it again after a refresh checks that
        // the status query agrees and does not reset the reachable flag.
        service.refreshConnectionStatus();
        QVERIFY(refreshed.wait(10000));
        QCOMPARE(service.connectedSsid(), QString("NOLT_ABCDEFGH12"));
        QVERIFY(service.cameraReachable());

        // The pass phrase reached NetworkManager in the settings map only.
        QVERIFY(m_nm.callLog().contains("\"psk\": \"pw\""));
        for (const QString& line : collectedLines())
            QVERIFY2(!line.contains("pw"), qPrintable(line));
        // The pass phrase is compared with whole arguments, since two letters such as "pw" also
        // occur inside unrelated ones like "pwd". The setting name "psk" is distinctive enough to
        // be searched for as a substring.
        for (const QByteArray& argument : allProcessArguments())
            QVERIFY2(argument != "pw" && !argument.contains("psk"), argument.constData());
    }

    // Shutdown waits for a running join; a NetworkManager stopped with its bus
    // still up must not hold it past the join's own limit.
    void shutdownDuringFrozenJoinEndsWithinItsLimit()
    {
        m_nm.addAccessPoint(m_device, "cam", "NOLT_ABCDEFGH12", "00:11:22:33:44:01", 2437, 70,
                            NetworkManagerMock::kSecurityWpa2Psk);
        QVERIFY2(m_nm.takeJoinsWithoutAssociating(), qPrintable(m_nm.lastError()));
        NetworkManagerTimings timings = fastTimings();
        // Thirty checks at the 50 ms interval of fastTimings() come to about 1500 ms, and a single
        // call may take 1000 ms. The 2500 ms limit is the bound the case measures.
        timings.connectChecks = 30;
        timings.callTimeoutMs = 1000;
        timings.connectLimitMs = 2500;
        NetworkManagerPlatformAdapter adapter(timings);
        auto service = std::make_unique<WifiConnectService>();
        service->setPlatformAdapter(&adapter);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(service->connectToNetwork("NOLT_ABCDEFGH12", "pw"));
        // The freeze must hit a join that is already under way, so the activation call has to be
        // in the log first. The short wait after it lets the join move on to its follow-up
        // polling.
        QVERIFY(QTest::qWaitFor([this] { return m_nm.callLog().contains("AddAndActivateConnection"); }, 2000));
        QTest::qWait(150);
        QVERIFY(m_nm.freezeService());
        // Destroying the service is the shutdown being measured. The clock started before the
        // join, so the elapsed time includes the waits above, and 3200 ms leaves 700 ms of slack
        // over the 2500 ms limit.
        service.reset();
        const qint64 elapsed = clock.elapsed();
        QVERIFY2(elapsed < 3200, qPrintable(QString::number(elapsed)));
    }

    void radioSwitchedOnThroughService()
    {
        // init() has already started the service with its default properties, so it is restarted
        // with the radio off and the device is added once more.
        QVERIFY(m_nm.restartService({{"WirelessEnabled", false}}));
        m_nm.addWifiDevice("wlan0", "wlan0", NetworkManagerMock::Disconnected);
        NetworkManagerPlatformAdapter adapter(fastTimings());
        WifiConnectService service;
        service.setPlatformAdapter(&adapter);
        QSignalSpy finished(&service, &WifiConnectService::wifiRadioEnableFinished);
        QVERIFY(service.enableWifiRadio());
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.constFirst().constFirst().toBool(), true);
        QVERIFY(service.wifiRadioOn());
        QVERIFY(service.statusTrSource().isEmpty());
    }

    void surveyOverNetworkManager()
    {
        // Three cells with distinct BSSIDs share one name on 2437 MHz, which is channel 6: (2437 -
        // 2407) / 5 = 6.
        for (int i = 0; i < 3; ++i)
            m_nm.addAccessPoint(m_device, QString("six%1").arg(i), "Six", QString("00:11:22:33:44:1%1").arg(i), 2437,
                                50, NetworkManagerMock::kSecurityNone);
        // 5180 MHz is in the 5 GHz band and 2484 MHz is channel 14. Neither may be counted, so
        // five cells give a total of 3.
        m_nm.addAccessPoint(m_device, "five", "Five", "00:11:22:33:44:21", 5180, 50, NetworkManagerMock::kSecurityNone);
        m_nm.addAccessPoint(m_device, "ch14", "Fourteen", "00:11:22:33:44:22", 2484, 50,
                            NetworkManagerMock::kSecurityNone);
        NetworkManagerPlatformAdapter adapter(fastTimings());
        WifiChannelSurveyService survey;
        survey.setPlatformAdapter(&adapter);
        QSignalSpy finished(&survey, &WifiChannelSurveyService::refreshFinished);
        survey.refresh();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.constFirst().constFirst().toBool(), true);
        int total = 0;
        for (const QVariant& row : survey.rows())
            total += row.toMap().value("apCount").toInt();
        QCOMPARE(total, 3);
        // Rows start at channel 1, so index 5 is channel 6.
        const QVariantMap six = survey.rows().at(5).toMap();
        QCOMPARE(six.value("apCount").toInt(), 3);
        QCOMPARE(six.value("score").toInt(), 2);
        QCOMPARE(six.value("level").toString(), QString("low"));
        QCOMPARE(six.value("levelColor").toString(), QString("#65b950"));
        // Cells with the same name are folded into one entry with their number in brackets.
        QCOMPARE(six.value("ssids").toStringList(), QStringList{"Six (3)"});
    }

private:
    TestEnvironment m_env;
    NetworkManagerMock m_nm;
    // Object path of the current wlan0, renewed by init() and needed by each call that adds an
    // access point to it.
    QString m_device;
    std::unique_ptr<LogCapture> m_log;
};

QTEST_GUILESS_MAIN(TestWifiOnNetworkManager)
#include "tst_wifionnetworkmanager.moc"

/*
 * Runs the NetworkManager adapter against a mocked NetworkManager service and checks its scan,
 * survey, join, status and radio results. One mock and one log capture serve the whole class; the
 * service is restarted and the capture cleared before each test, so a test first adds the devices
 * and cells it needs. Each test except the factory one then builds its own adapter with short
 * timings and compares exact result values and message texts. The mock's call log shows what
 * reached the service, and the captured messages show what was logged. Failure paths are reached
 * by stopping or freezing the service or by replacing one of its methods with Python code.
 */
#include "LogCapture.h"
#include "NetworkManagerMock.h"
#include "NetworkManagerPlatformAdapter.h"
#include "WifiScanRules.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

using namespace mavo::platform;

namespace {

// Every message of the process while the test case runs.
LogCapture* g_log = nullptr;

// Joins the captured lines so that one contains() call searches them all. It dereferences g_log,
// so it may only be called between initTestCase() and cleanupTestCase().
QString collectedLog()
{
    return g_log->lines().join('\n');
}

// Every process argument vector on the machine that contains the text.
QStringList processesWithArgument(const QByteArray& text)
{
    QStringList hits;
    // Process directories are the entries under /proc whose names begin with a digit.
    const QStringList pids = QDir("/proc").entryList({"[0-9]*"}, QDir::Dirs);
    for (const QString& pid : pids) {
        QFile cmdline("/proc/" + pid + "/cmdline");
        // A process may exit between the listing and this open; it then fails to open and is
        // skipped. The arguments in cmdline are separated by zero bytes, so the text has to lie
        // within one argument to match.
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(text))
            hits << pid;
    }
    return hits;
}

NetworkManagerTimings fastTimings()
{
    // Fields not set here keep their defaults; tests that need tighter limits change their own
    // copy.
    NetworkManagerTimings timings;
    timings.scanWaitMs = 20;
    timings.connectIntervalMs = 50;
    // 40 checks at 50 ms apart leave a join about 2000 ms to succeed, while one that works ends
    // much sooner.
    timings.connectChecks = 40;
    timings.radioIntervalMs = 50;
    return timings;
}

} // namespace

// Qt Test runs the private slots as tests, treats the init and cleanup names as hooks, and feeds
// each slot from the one of the same name ending in _data.
class TestNetworkManagerAdapter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A failure returns from here with g_log still null. Qt Test then runs no test function,
        // so collectedLog() is not reached without a capture.
        QVERIFY2(m_nm.start(), qPrintable(m_nm.lastError()));
        m_log = std::make_unique<LogCapture>();
        g_log = m_log.get();
    }

    void init()
    {
        // Tests rely on starting without a device: scanFailures() and statusCombinations() expect
        // none at first. Clearing the capture afterwards makes the "must not contain" checks speak
        // only for the current test or data row.
        QVERIFY2(m_nm.restartService(), qPrintable(m_nm.lastError()));
        g_log->clear();
    }

    void cleanup()
    {
        // Runs after a failed test as well, so a service frozen by freezeService() is running
        // again before the next init() restarts it.
        m_nm.resumeService();
    }

    void cleanupTestCase()
    {
        // The raw pointer is dropped before its owner deletes the capture, so it never dangles.
        g_log = nullptr;
        m_log.reset();
        m_nm.stop();
    }

    void scanKeepsStrongestEntryPerName()
    {
        // Two of the three cells share a name. The entry that remains must carry both the quality
        // and the security of the stronger one: 70 and secured from ap2, not 40 and open from ap1.
        const QString dev = m_nm.addWifiDevice("wlan0", "wlan0", NetworkManagerMock::Disconnected);
        m_nm.addAccessPoint(dev, "ap1", "NOLT_ABCDEFGH", "00:11:22:33:44:01", 2437, 40,
                            NetworkManagerMock::kSecurityNone);
        m_nm.addAccessPoint(dev, "ap2", "NOLT_ABCDEFGH", "00:11:22:33:44:02", 2437, 70,
                            NetworkManagerMock::kSecurityWpa2Psk);
        m_nm.addAccessPoint(dev, "ap3", "Home", "00:11:22:33:44:03", 2412, 90, NetworkManagerMock::kSecurityNone);

        NetworkManagerPlatformAdapter adapter(fastTimings());
        QString error;
        const auto networks = adapter.scanWifiNetworks(&error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(networks.size(), 2);
        // The order of the result is not part of the check, so entries are told apart by name.
        for (const WifiNetworkInfo& info : networks) {
            if (info.ssid == "NOLT_ABCDEFGH") {
                QCOMPARE(info.signalQuality, 70);
                QVERIFY(info.securityEnabled);
            } else {
                QCOMPARE(info.ssid, QString("Home"));
                QCOMPARE(info.signalQuality, 90);
                QVERIFY(!info.securityEnabled);
            }
        }
        // Shows that a new scan was requested, not just the list of known access points read.
        QVERIFY(m_nm.callLog().contains("RequestScan"));
    }

    void scanFailures()
    {
        // The same adapter is used with the service up and then down, so it has to notice the
        // change by itself. A missing device and a missing service give different texts.
        NetworkManagerPlatformAdapter adapter(fastTimings());
        QString error;
        QVERIFY(adapter.scanWifiNetworks(&error).isEmpty());
        QCOMPARE(error, QString("사용 가능한 Wi-Fi 어댑터가 없습니다."));

        m_nm.stopService();
        error.clear();
        QVERIFY(adapter.scanWifiNetworks(&error).isEmpty());
        QCOMPARE(error, QString("Wi-Fi 검색에 실패했습니다. NetworkManager(nmcli)를 확인하세요."));
        // The error pointer is optional; a failing scan without one still returns an empty list.
        QVERIFY(adapter.scanWifiNetworks(nullptr).isEmpty());
    }

    void surveyListsEveryCellWithItsChannel()
    {
        // Unlike the scan, the survey does not merge cells by name, so both "Six" cells count.
        // Channels follow from the frequency: (2437 - 2407) / 5 = 6 and (2412 - 2407) / 5 = 1. The
        // 5180 and 2484 MHz cells are listed too, but with channel 0.
        const QString dev = m_nm.addWifiDevice("wlan0", "wlan0", NetworkManagerMock::Disconnected);
        m_nm.addAccessPoint(dev, "a", "Six", "aa:bb:cc:00:00:01", 2437, 50, NetworkManagerMock::kSecurityNone);
        m_nm.addAccessPoint(dev, "b", "Six", "aa:bb:cc:00:00:02", 2437, 50, NetworkManagerMock::kSecurityNone);
        m_nm.addAccessPoint(dev, "c", "Five", "aa:bb:cc:00:00:03", 5180, 50, NetworkManagerMock::kSecurityNone);
        m_nm.addAccessPoint(dev, "d", "Fourteen", "aa:bb:cc:00:00:04", 2484, 50, NetworkManagerMock::kSecurityNone);
        m_nm.addAccessPoint(dev, "e", "", "aa:bb:cc:00:00:05", 2412, 50, NetworkManagerMock::kSecurityNone);

        NetworkManagerPlatformAdapter adapter(fastTimings());
        QString code;
        const auto cells = adapter.surveyWifiBss(&code);
        QVERIFY2(code.isEmpty(), qPrintable(code));
        QCOMPARE(cells.size(), 5);
        // Keyed by address because names repeat and one is empty. The cells were added with
        // lower-case addresses and are looked up in upper case, the form the survey reports.
        QMap<QString, int> channelByBssid;
        for (const WifiBssInfo& cell : cells)
            channelByBssid.insert(cell.bssid, cell.channel);
        QCOMPARE(channelByBssid.value("AA:BB:CC:00:00:01"), 6);
        QCOMPARE(channelByBssid.value("AA:BB:CC:00:00:02"), 6);
        QCOMPARE(channelByBssid.value("AA:BB:CC:00:00:03"), 0);
        QCOMPARE(channelByBssid.value("AA:BB:CC:00:00:04"), 0);
        QCOMPARE(channelByBssid.value("AA:BB:CC:00:00:05"), 1);
        for (const WifiBssInfo& cell : cells) {
            // The cell without a name is reported under the placeholder, not with an empty string.
            if (cell.bssid == "AA:BB:CC:00:00:05")
                QCOMPARE(cell.ssid, QString(kHiddenSsidPlaceholder));
        }
    }

    void surveyCodes()
    {
        // The out parameter carries either a full sentence or a short code: a sentence when there
        // is no device, "empty" for a device that hears nothing, and "failed" when the service is
        // gone.
        NetworkManagerPlatformAdapter adapter(fastTimings());
        QString code;
        adapter.surveyWifiBss(&code);
        QCOMPARE(code, QString("사용 가능한 Wi-Fi 어댑터가 없습니다."));

        m_nm.addWifiDevice("wlan0", "wlan0", NetworkManagerMock::Disconnected);
        code.clear();
        QVERIFY(adapter.surveyWifiBss(&code).isEmpty());
        QCOMPARE(code, QString("empty"));

        m_nm.stopService();
        code.clear();
        adapter.surveyWifiBss(&code);
        QCOMPARE(code, QString("failed"));
    }

    void connectJoinsWithPassphraseOnlyInSettingsMap()
    {
        // Distinctive enough that a hit in the log or in a process argument can only come from
        // this test.
        const QByteArray secret = "Zq7-secret-passphrase-4411";
        addCameraCell();

        NetworkManagerPlatformAdapter adapter(fastTimings());
        QCOMPARE(adapter.wifiStatus().connected, false);
        QString error;
        // The name is passed with blanks around it; the status below has to report it trimmed, so
        // the join used the trimmed form.
        QVERIFY2(adapter.connectWifi("  NOLT_ABCDEFGH12 ", QString::fromLatin1(secret), &error), qPrintable(error));
        QVERIFY(error.isEmpty());

        const WifiStatus status = adapter.wifiStatus();
        QVERIFY(status.connected);
        QVERIFY(status.statusKnown);
        QVERIFY(status.radioOn);
        QCOMPARE(status.ssid, QString("NOLT_ABCDEFGH12"));

        // The pass phrase went to NetworkManager inside the settings map ...
        const QString calls = m_nm.callLog();
        const int add = calls.indexOf("AddAndActivateConnection");
        QVERIFY(add >= 0);
        // The search starts at the call's own position. A missing pass phrase gives -1, which is
        // never greater than add, so this one comparison covers both presence and order.
        QVERIFY(calls.indexOf(QString::fromLatin1(secret), add) > add);
        // ... and nowhere else: no log line, no process argument.
        QVERIFY(!collectedLog().contains(QString::fromLatin1(secret)));
        QVERIFY(processesWithArgument(secret).isEmpty());
    }

    void blankPassphraseJoinsOpenNetwork()
    {
        const QString dev = m_nm.addWifiDevice("wlan0", "wlan0", NetworkManagerMock::Disconnected);
        m_nm.addAccessPoint(dev, "cam", "NOLT_OPENCAM01", "00:11:22:33:44:55", 2412, 60,
                            NetworkManagerMock::kSecurityNone);
        NetworkManagerPlatformAdapter adapter(fastTimings());
        QString error;
        // A pass phrase of blanks only counts as none. The settings map must then lack the whole
        // security section, not carry one with an empty key.
        QVERIFY2(adapter.connectWifi("NOLT_OPENCAM01", "   ", &error), qPrintable(error));
        const QString calls = m_nm.callLog();
        QVERIFY(calls.contains("AddAndActivateConnection"));
        QVERIFY(!calls.contains("802-11-wireless-security"));
        QCOMPARE(adapter.wifiStatus().ssid, QString("NOLT_OPENCAM01"));
    }

    void connectTimesOutWhenNeverAssociated()
    {
        addCameraCell();
        // NetworkManager takes the request but the device never gets there.
        QVERIFY2(m_nm.takeJoinsWithoutAssociating(), qPrintable(m_nm.lastError()));
        NetworkManagerTimings timings = fastTimings();
        // Three checks at 50 ms bring the expected time-out down to about 150 ms.
        timings.connectChecks = 3;
        NetworkManagerPlatformAdapter adapter(timings);
        QString error;
        QVERIFY(!adapter.connectWifi("NOLT_ABCDEFGH12", "Zq7-timeout-secret", &error));
        QCOMPARE(error, QString("Wi-Fi 연결 시간이 초과되었습니다."));
        // The log line names the network, so the time-out can be traced, but leaves out the pass
        // phrase.
        QVERIFY(collectedLog().contains("Wi-Fi connect timed out for \"NOLT_ABCDEFGH12\""));
        QVERIFY(!collectedLog().contains("Zq7-timeout-secret"));
    }

    void networkNamedInOtherLetterCaseIsNoJoin()
    {
        const QString dev = addCameraCell();
        m_nm.addAccessPoint(dev, "low", "nolt_abcdefgh12", "00:11:22:33:44:56", 2437, 70,
                            NetworkManagerMock::kSecurityWpa2Psk);
        // NetworkManager ends up on the cell whose name differs in letter case.
        QVERIFY2(m_nm.addMethod("/org/freedesktop/NetworkManager", "org.freedesktop.NetworkManager",
                                "AddAndActivateConnection", "a{sa{sv}}oo", "oo",
                                "ret = self.add_and_activate_connection(self, args[0], args[1], "
                                "dbus.ObjectPath('/org/freedesktop/NetworkManager/AccessPoint/low'))"),
                 qPrintable(m_nm.lastError()));
        NetworkManagerTimings timings = fastTimings();
        timings.connectChecks = 3;
        NetworkManagerPlatformAdapter adapter(timings);
        QString error;
        QVERIFY(!adapter.connectWifi("NOLT_ABCDEFGH12", "pw", &error));
        QCOMPARE(error, QString("Wi-Fi 연결 시간이 초과되었습니다."));
        // The device really is joined, only to the other name. The time-out above therefore comes
        // from the case-sensitive comparison of names and not from a missing association.
        QCOMPARE(adapter.wifiStatus().ssid, QString("nolt_abcdefgh12"));
    }

    void connectFailures()
    {
        // The steps below fail at successive stages, each with its own text: blank name, no
        // device, refused request, unreachable service.
        NetworkManagerPlatformAdapter adapter(fastTimings());
        QString error;
        QVERIFY(!adapter.connectWifi("   ", "pw", &error));
        QCOMPARE(error, QString("Wi-Fi 네트워크 이름이 비어 있습니다."));
        // A blank name is turned down before NetworkManager is asked for anything.
        QVERIFY(!m_nm.callLog().contains("GetDevices"));

        error.clear();
        QVERIFY(!adapter.connectWifi("NOLT_ABCDEFGH12", "pw", &error));
        QCOMPARE(error, QString("사용 가능한 Wi-Fi 어댑터가 없습니다."));

        // NetworkManager refuses a network it cannot find.
        m_nm.addWifiDevice("wlan0", "wlan0", NetworkManagerMock::Disconnected);
        error.clear();
        QVERIFY(!adapter.connectWifi("NOLT_Missing12345", "Zq7-other-secret", &error));
        QCOMPARE(error, QString("Wi-Fi 연결 요청을 시작하지 못했습니다."));
        QVERIFY(collectedLog().contains("AddAndActivateConnection failed for"));
        QVERIFY(!collectedLog().contains("Zq7-other-secret"));

        m_nm.stopService();
        error.clear();
        // Without an error pointer the join still just returns false.
        QVERIFY(!adapter.connectWifi("NOLT_ABCDEFGH12", "pw", nullptr));
        QVERIFY(!adapter.connectWifi("NOLT_ABCDEFGH12", "pw", &error));
        QCOMPARE(error, QString("Wi-Fi API를 열지 못했습니다."));
    }

    // NetworkManager refuses the join with a text that quotes the pass phrase
    // back, escaped the way its error texts can carry a string.
    void refusedJoinQuotingPassphraseKeepsItOutOfTheLog_data()
    {
        // A Python expression that the mock evaluates with the pass phrase in the variable psk.
        QTest::addColumn<QString>("quoting");
        // In the values below the literal is split before "end" because e is a hex digit: written
        // in one piece, \x01e would be read as a single escape.
        QTest::addColumn<QString>("secret");
        // Quotes, a backslash, a line break, a control character and letters
        // beyond ASCII: every escaping changes some of them. The pieces Zq7,
        // Wd and X9k survive every escaping, so they show any form of it.
        const QString secret = QStringLiteral("Zq7\"Pa\\ss'Wd\nX9k\u00e9\x01" "end");
        QTest::newRow("literal") << "psk" << secret;
        // Leaves the accented letter as it is, but escapes the double quote, the backslash, the
        // line break and the control character.
        QTest::newRow("json") << "json.dumps(psk, ensure_ascii=False)" << secret;
        QTest::newRow("json ascii only") << "json.dumps(psk)" << secret;
        QTest::newRow("python repr") << "repr(psk)" << secret;
        // repr quotes a text with only single quotes in double quotes.
        QTest::newRow("python repr in double quotes") << "repr(psk)" << QStringLiteral("Zq7's Wd\nX9k\x01" "end");
        QTest::newRow("gvariant") << "GLib.Variant('s', psk).print_(False)" << secret;
        // Works on UTF-8 bytes and writes them in octal: the accented letter becomes \303\251 and
        // the control character \001.
        QTest::newRow("g_strescape") << "GLib.strescape(psk, None)" << secret;
    }
    void refusedJoinQuotingPassphraseKeepsItOutOfTheLog()
    {
        QFETCH(QString, quoting);
        QFETCH(QString, secret);
        addCameraCell();
        // The quoting expression is spliced into the Python source, so the escaping happens inside
        // the mock when the call arrives. The result travels back as the text of a D-Bus error,
        // the text the adapter goes on to log.
        QVERIFY2(m_nm.addMethod("/org/freedesktop/NetworkManager", "org.freedesktop.NetworkManager",
                                "AddAndActivateConnection", "a{sa{sv}}oo", "oo",
                                "import json\n"
                                "from gi.repository import GLib\n"
                                "psk = str(args[0]['802-11-wireless-security']['psk'])\n"
                                "raise dbus.exceptions.DBusException("
                                "'802-11-wireless-security.psk: invalid value ' + " + quoting + ", "
                                "name='org.freedesktop.NetworkManager.Settings.Connection.InvalidProperty')"),
                 qPrintable(m_nm.lastError()));
        NetworkManagerPlatformAdapter adapter(fastTimings());
        QString error;
        QVERIFY(!adapter.connectWifi("NOLT_ABCDEFGH12", secret, &error));
        QCOMPARE(error, QString("Wi-Fi 연결 요청을 시작하지 못했습니다."));
        const QString log = collectedLog();
        // The rest of the error must stay readable, with *** in place of the pass phrase. This
        // also proves that the error was logged at all; without it, the search below would pass on
        // an empty log.
        QVERIFY2(log.contains("InvalidProperty") && log.contains("invalid value") && log.contains("***"),
                 qPrintable(log));
        for (const char* piece : {"Zq7", "Wd", "X9k"})
            QVERIFY2(!log.contains(QLatin1String(piece)), qPrintable(log));
    }

    // A NetworkManager stopped with its bus still up answers no request; each
    // operation still ends within its own limit, however long one request
    // may wait.
    void frozenNetworkManagerEndsEachOperationWithinItsLimit_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("scan") << "scan";
        QTest::newRow("survey") << "survey";
        QTest::newRow("connect") << "connect";
        QTest::newRow("status") << "status";
        QTest::newRow("radio") << "radio";
    }
    void frozenNetworkManagerEndsEachOperationWithinItsLimit()
    {
        QFETCH(QString, operation);
        m_nm.addWifiDevice("wlan0", "wlan0", NetworkManagerMock::Disconnected);
        NetworkManagerTimings timings = fastTimings();
        // All four limits are equal, so one pair of time bounds fits each row. The time-out of a
        // single request keeps its default.
        timings.scanLimitMs = timings.connectLimitMs = timings.radioLimitMs = timings.statusLimitMs = 1500;
        NetworkManagerPlatformAdapter adapter(timings);
        // The device is added and the adapter built first, since a frozen service would no longer
        // answer the mock's own set-up calls.
        QVERIFY(m_nm.freezeService());
        QElapsedTimer clock;
        clock.start();
        QString error;
        if (operation == "scan") {
            QVERIFY(adapter.scanWifiNetworks(&error).isEmpty());
            QCOMPARE(error, QString("Wi-Fi 검색에 실패했습니다. NetworkManager(nmcli)를 확인하세요."));
        } else if (operation == "survey") {
            QVERIFY(adapter.surveyWifiBss(&error).isEmpty());
            QCOMPARE(error, QString("failed"));
        } else if (operation == "connect") {
            QVERIFY(!adapter.connectWifi("NOLT_ABCDEFGH12", "pw", &error));
            // The service was frozen before the join was requested, so the text is that of an
            // unreachable service and not that of a timed-out join.
            QCOMPARE(error, QString("Wi-Fi API를 열지 못했습니다."));
        } else if (operation == "status") {
            // wifiStatus() has no error parameter; an unanswered request shows only as an unknown
            // status.
            QVERIFY(!adapter.wifiStatus().statusKnown);
        } else {
            QVERIFY(!adapter.enableWifiRadio(&error));
        }
        const qint64 elapsed = clock.elapsed();
        // The lower bound shows that the operation waited out its 1500 ms instead of failing at
        // once, with 100 ms of tolerance. The upper bound leaves one second for overhead.
        QVERIFY2(elapsed >= 1400 && elapsed < 2500, qPrintable(QString::number(elapsed)));
    }

    // Frozen once the join has been asked for: the association checks that
    // follow must not each wait out a request's time-out.
    void frozenDuringJoinEndsItWithinItsLimit()
    {
        addCameraCell();
        QVERIFY2(m_nm.takeJoinsWithoutAssociating(), qPrintable(m_nm.lastError()));
        NetworkManagerTimings timings = fastTimings();
        timings.connectChecks = 30;
        timings.connectIntervalMs = 50;
        // If each of the 30 checks waited out its own 1000 ms, the join would take about 30
        // seconds; connectLimitMs has to end it at 2500 ms.
        timings.callTimeoutMs = 1000;
        timings.connectLimitMs = 2500;
        NetworkManagerPlatformAdapter adapter(timings);
        QElapsedTimer clock;
        clock.start();
        // connectWifi() blocks, so it runs on a pool thread while this one watches the call log
        // and freezes the service. The lambda refers to the local adapter, which must therefore
        // outlive it.
        QFuture<QPair<bool, QString>> join = QtConcurrent::run([&adapter] {
            QString error;
            const bool ok = adapter.connectWifi("NOLT_ABCDEFGH12", "pw", &error);
            return qMakePair(ok, error);
        });
        // The outcome is kept and verified only after waitForFinished(). A failing QVERIFY here
        // would return at once and destroy the adapter while the pool thread still uses it.
        const bool asked = QTest::qWaitFor([this] { return m_nm.callLog().contains("AddAndActivateConnection"); }, 2000);
        QTest::qWait(150); // a few association checks are answered
        const bool frozen = m_nm.freezeService();
        join.waitForFinished();
        const qint64 elapsed = clock.elapsed();
        QVERIFY(asked && frozen);
        // The clock started before the join, so this is the 2500 ms limit plus 700 ms of
        // tolerance.
        QVERIFY2(elapsed < 3200, qPrintable(QString::number(elapsed)));
        QCOMPARE(join.result().first, false);
        // The request had been accepted before the freeze, so the result is a time-out and not the
        // unreachable-service text.
        QCOMPARE(join.result().second, QString("Wi-Fi 연결 시간이 초과되었습니다."));
    }

    void statusCombinations()
    {
        NetworkManagerPlatformAdapter adapter(fastTimings());
        WifiStatus status = adapter.wifiStatus();
        QVERIFY(!status.connected && status.statusKnown && !status.radioOn); // no device

        const QString dev = m_nm.addWifiDevice("wlan0", "wlan0", NetworkManagerMock::Disconnected);
        status = adapter.wifiStatus();
        QVERIFY(!status.connected && status.statusKnown && status.radioOn);

        // The radio is switched off in the service while the device stays, so this result depends
        // on the property and not on a missing device.
        m_nm.setProperty("/org/freedesktop/NetworkManager", "org.freedesktop.NetworkManager", "WirelessEnabled",
                         false);
        status = adapter.wifiStatus();
        QVERIFY(!status.connected && status.statusKnown && !status.radioOn);

        m_nm.stopService();
        status = adapter.wifiStatus();
        // With no service the status is unknown, yet radioOn stays true, so an unreachable service
        // is not mistaken for a radio that is switched off.
        QVERIFY(!status.connected && !status.statusKnown && status.radioOn);
        QVERIFY(status.ssid.isEmpty());
    }

    void enableRadioSwitchesItOn()
    {
        // init() has already started the service with its default properties; this second restart
        // brings it up with the radio off.
        QVERIFY(m_nm.restartService({{"WirelessEnabled", false}}));
        m_nm.addWifiDevice("wlan0", "wlan0", NetworkManagerMock::Disconnected);
        NetworkManagerPlatformAdapter adapter(fastTimings());
        QVERIFY(!adapter.wifiStatus().radioOn);
        QString error;
        QVERIFY2(adapter.enableWifiRadio(&error), qPrintable(error));
        // Read from the mock itself, so the change is seen in the service as well as through the
        // adapter.
        QCOMPARE(m_nm.property("/org/freedesktop/NetworkManager", "org.freedesktop.NetworkManager",
                               "WirelessEnabled").toBool(), true);
        QVERIFY(adapter.wifiStatus().radioOn);
    }

    void enableRadioRefusesWithHardwareSwitchOff()
    {
        QVERIFY(m_nm.restartService({{"WirelessEnabled", false}, {"WirelessHardwareEnabled", false}}));
        m_nm.addWifiDevice("wlan0", "wlan0", NetworkManagerMock::Disconnected);
        NetworkManagerPlatformAdapter adapter(fastTimings());
        QString error;
        QVERIFY(!adapter.enableWifiRadio(&error));
        QCOMPARE(error, QString("PC에서 Wi-Fi를 켜세요."));
        // With the hardware switch off the adapter must not even try to write the property; a
        // write would appear in the call log under this name.
        QVERIFY(!m_nm.callLog().contains("NetworkManager.WirelessEnabled"));
    }

    void factoryGivesNetworkManagerAdapter()
    {
        // Needs no device: only the type chosen by the factory and the two reserved queries, which
        // answer empty here, are checked.
        const auto adapter = createPlatformAdapter(QStringLiteral("127.0.0.1"));
        QCOMPARE(adapter->name(), QString("NetworkManagerPlatformAdapter"));
        QVERIFY(adapter->reservedQueryA().isEmpty());
        QVERIFY(adapter->reservedQueryB().isEmpty());
    }

private:
    // A Wi-Fi device that hears one camera network; returns the device.
    QString addCameraCell()
    {
        // The device starts out disconnected, so a connected status later can only come from the
        // test's own join.
        const QString dev = m_nm.addWifiDevice("wlan0", "wlan0", NetworkManagerMock::Disconnected);
        m_nm.addAccessPoint(dev, "cam", "NOLT_ABCDEFGH12", "00:11:22:33:44:55", 2437, 70,
                            NetworkManagerMock::kSecurityWpa2Psk);
        return dev;
    }

    NetworkManagerMock m_nm;
    // Owns the capture that g_log points to.
    std::unique_ptr<LogCapture> m_log;
};

// Runs on a core application without a GUI, so no display is needed. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestNetworkManagerAdapter)
#include "tst_networkmanageradapter.moc"

/*
 * Drives a WifiConnectService against a fake platform adapter and checks its status keys, texts,
 * signals, session state and log lines. A test prepares the adapter's networks, status or outcome,
 * hands the adapter to the service, starts an operation and then waits for a signal or flag,
 * because results arrive through the event loop. Gates and held joins stop the adapter midway, so
 * that resets, second requests and destruction can be checked at that moment. Adapters are
 * declared before the service, so they outlive it on the stack, which matters because the
 * service's destructor waits for a running join. The settings location and the log capture are
 * shared by the whole run.
 */
#include "FakePlatformAdapter.h"
#include "LogCapture.h"
#include "settings/LocalSettingsStore.h"
#include "SignalRecorder.h"
#include "TestEnvironment.h"
#include "network/WifiConnectService.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include <chrono>
#include <optional>
#include <thread>

using mavo::app::WifiConnectService;
using mavo::platform::WifiNetworkInfo;
using mavo::platform::WifiStatus;

namespace {

// Renders every text of the service's context as "EN:" + source, like a
// loaded English catalogue would, except the two texts without an entry.
class TaggingTranslator : public QTranslator
{
public:
    // Returning a null string tells Qt that this translator has no entry, so the lookup ends at
    // the Korean source text. Both exceptions are compared in full, including the "…" character,
    // so a change to either text in the service has to be repeated here.
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        const QString text = QString::fromUtf8(source);
        if (qstrcmp(context, "mavo::app::WifiConnectService") != 0 || text == "Wi-Fi를 켜는 중…"
            || text == "PC에서 Wi-Fi를 켜세요.")
            return {};
        return "EN:" + text;
    }
    // No catalogue is loaded, so the base class would report empty; installTranslator() would then
    // return false and send no LanguageChange event.
    bool isEmpty() const override { return false; }
};

// Keeps the order of the rows, so comparing the result checks the sorting as well as the names. A
// row without an "ssid" entry gives an empty string instead of being skipped.
QStringList ssidsOf(const QVariantList& rows)
{
    QStringList names;
    for (const QVariant& row : rows)
        names << row.toMap().value("ssid").toString();
    return names;
}

} // namespace

// Qt Test finds and calls the private slots itself, and a slot ending in _data supplies the rows
// for the test of the same name. A failing QVERIFY or QCOMPARE returns from its function at once,
// so later lines are skipped and only destructors and scope guards still run.
class TestWifiConnectService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_env.applyToCurrentProcess();
        QCoreApplication::setOrganizationName("MAVO");
        QCoreApplication::setApplicationName("CameraManager");
        QSettings::setDefaultFormat(QSettings::IniFormat);
        // setPath() has no effect on QSettings objects that already exist, so it has to run before
        // a test creates a settings store. It keeps user-scope INI files in the test's own
        // directory.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_env.settingsDir());
        // Qt Test installs its own handler when the run starts.
        m_log.emplace();
    }

    // Runs before each test function and each data row, so a log check sees only lines written
    // since the current one began.
    void init() { m_log->clear(); }

    // Ends the capture within the run, mirroring its creation in initTestCase(), instead of
    // leaving it to the destructor of the test object.
    void cleanupTestCase() { m_log.reset(); }

    // The same adapter is set twice and one signal is expected: setting an adapter that is already
    // in place does not count as a change.
    void availabilityFollowsAdapter()
    {
        FakePlatformAdapter adapter;
        WifiConnectService service;
        QVERIFY(!service.available());
        QSignalSpy changed(&service, &WifiConnectService::availableChanged);
        service.setPlatformAdapter(&adapter);
        service.setPlatformAdapter(&adapter);
        QVERIFY(service.available());
        QCOMPARE(changed.size(), 1);
    }

    // Scan, radio and connect are turned down without leaving a status; only the refresh reports
    // the missing adapter. The network name is a valid one, so the refusal cannot come from the
    // name check.
    void withoutAdapter()
    {
        WifiConnectService service;
        QSignalSpy refreshed(&service, &WifiConnectService::connectionStatusRefreshed);
        service.scanNetworks();
        QVERIFY(!service.scanning());
        QVERIFY(!service.enableWifiRadio());
        QVERIFY(!service.connectToNetwork("NOLT_ABCDEFGH12", "pw"));
        QVERIFY(service.statusTrSource().isEmpty());
        service.refreshConnectionStatus();
        QCOMPARE(service.statusTrSource(), QString("wifi_unavailable"));
        QCOMPARE(service.statusMessage(), QString("Wi-Fi 제어를 사용할 수 없습니다."));
        // The refresh has set its status but did not announce a refreshed connection, so a caller
        // cannot take that signal as the end of a refresh when there is no adapter.
        QCOMPARE(refreshed.size(), 0);
    }

    // Each row pairs the networks the adapter reports (name, signal, secured) with the camera
    // rows, signals and status key the service must make of them.
    void scanBuildsCameraRows_data()
    {
        QTest::addColumn<QList<WifiNetworkInfo>>("networks");
        QTest::addColumn<QStringList>("ssids");
        QTest::addColumn<QList<int>>("signals");
        QTest::addColumn<QString>("status");
        QTest::newRow("issue-example") << QList<WifiNetworkInfo>{{"NOLT_ABCDEFGH", 70, true}, {"Home", 90, false}}
                                       << QStringList{"NOLT_ABCDEFGH"} << QList<int>{70} << "wifi_select_network";
        // Two entries of one name become one row with the stronger signal: of 40 and 70, 70 stays
        // although it comes second.
        QTest::newRow("stronger-duplicate") << QList<WifiNetworkInfo>{{"NOLT_A", 40, false}, {"NOLT_A", 70, true}}
                                            << QStringList{"NOLT_A"} << QList<int>{70} << "wifi_select_network";
        // "Other" is dropped in spite of its signal of 90; the camera rows then go from strong to
        // weak, 80 before 30.
        QTest::newRow("sorted") << QList<WifiNetworkInfo>{{"NOLT_A", 30, true}, {"Other", 90, true}, {"NOLT_B", 80, true}}
                                << QStringList{"NOLT_B", "NOLT_A"} << QList<int>{80, 30} << "wifi_select_network";
        // The prefix is case-sensitive: "nolt_x" is no camera network, so the list stays empty and
        // the status says so.
        QTest::newRow("no-camera") << QList<WifiNetworkInfo>{{"Home", 90, true}, {"nolt_x", 50, true}} << QStringList{}
                                   << QList<int>{} << "wifi_no_nolt_networks";
    }
    void scanBuildsCameraRows()
    {
        QFETCH(QList<WifiNetworkInfo>, networks);
        QFETCH(QStringList, ssids);
        QFETCH(QList<int>, signals);
        QFETCH(QString, status);
        FakePlatformAdapter adapter;
        adapter.setNetworks(networks);
        WifiConnectService service;
        service.setPlatformAdapter(&adapter);
        QSignalSpy rows(&service, &WifiConnectService::noltNetworksChanged);
        service.scanNetworks();
        // The flag and the status must be set within the call itself, before an event is
        // processed, so a user interface can react at once.
        QVERIFY(service.scanning());
        QCOMPARE(service.statusTrSource(), QString("wifi_scanning"));
        QTRY_VERIFY(!service.scanning());
        // One signal covers the whole new list; starting the scan does not send another one.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(ssidsOf(service.noltNetworks()), ssids);
        // The names were compared first and a mismatch returns there, so the service has as many
        // rows as the expected lists and at(i) stays in range.
        for (int i = 0; i < signals.size(); ++i)
            QCOMPARE(service.noltNetworks().at(i).toMap().value("signalQuality").toInt(), signals.at(i));
        QCOMPARE(service.statusTrSource(), status);
    }

    // With 70 against 70 the later duplicate does not replace the earlier row. The security flag
    // is the only difference between the two entries, so true shows that the first was kept.
    void equalSignalKeepsFirstRow()
    {
        FakePlatformAdapter adapter;
        adapter.setNetworks({{"NOLT_A", 70, true}, {"NOLT_A", 70, false}});
        WifiConnectService service;
        service.setPlatformAdapter(&adapter);
        service.scanNetworks();
        QTRY_VERIFY(!service.scanning());
        QCOMPARE(service.noltNetworks().size(), 1);
        QCOMPARE(service.noltNetworks().constFirst().toMap().value("securityEnabled").toBool(), true);
    }

    void scanErrorShownUnchangedAndNotRetranslated()
    {
        FakePlatformAdapter adapter;
        // The second argument is the adapter's error text. The network still comes with it, and
        // the test expects both results: the error as the status and one row in the list.
        adapter.setNetworks({{"NOLT_A", 30, true}}, "Wi-Fi 검색에 실패했습니다: busy");
        WifiConnectService service;
        service.setPlatformAdapter(&adapter);
        service.scanNetworks();
        QTRY_VERIFY(!service.scanning());
        QCOMPARE(service.statusTrSource(), QString("wifi_scan_error"));
        QCOMPARE(service.statusMessage(), QString("Wi-Fi 검색에 실패했습니다: busy"));
        QCOMPARE(service.noltNetworks().size(), 1);

        TaggingTranslator translator;
        QCoreApplication::installTranslator(&translator);
        // The text came from the adapter and has no translatable source. Had it been looked up
        // again in the service's context, the translator would have put "EN:" in front of it.
        service.retranslateStatus();
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(service.statusMessage(), QString("Wi-Fi 검색에 실패했습니다: busy"));
    }

    void secondScanWhileRunningDoesNothing()
    {
        FakePlatformAdapter adapter;
        adapter.setGated(FakePlatformAdapter::Scan, true);
        WifiConnectService service;
        service.setPlatformAdapter(&adapter);
        service.scanNetworks();
        service.scanNetworks();
        // Two permits are released although one scan is expected. A second scan started by mistake
        // would then get through the gate and show up in the count, instead of hanging in the
        // adapter.
        adapter.release(FakePlatformAdapter::Scan, 2);
        QTRY_VERIFY(!service.scanning());
        // There is no signal for a scan that does not happen, so a short wait gives a stray one
        // time to reach the adapter.
        QTest::qWait(50);
        QCOMPARE(adapter.scanCalls.load(), 1);
    }

    void retranslatesOnLanguageChange()
    {
        FakePlatformAdapter adapter;
        WifiConnectService service;
        service.setPlatformAdapter(&adapter);
        service.scanNetworks();
        QTRY_VERIFY(!service.scanning());
        QCOMPARE(service.statusTrSource(), QString("wifi_no_nolt_networks"));

        QSignalSpy changed(&service, &WifiConnectService::statusMessageChanged);
        // If a check below returns early, the translator's destructor still takes it out of the
        // application, so it does not leak into later tests.
        TaggingTranslator translator;
        QCoreApplication::installTranslator(&translator);
        service.retranslateStatus();
        // The second call produces the same text as the first, and an unchanged text must not be
        // signalled again; hence the count of 1.
        service.retranslateStatus();
        QCOMPARE(changed.size(), 1);
        QVERIFY(service.statusMessage().startsWith("EN:카메라 Wi-Fi는 NOLT_로 시작합니다."));

        // The radio texts have no catalogue entry and stay Korean.
        adapter.setStatus({false, true, false, {}, {}});
        // The radio is off and switching has no effect, so the attempt must end with the text
        // asking the user to turn Wi-Fi on at the PC.
        adapter.setRadioSwitchWorks(false);
        QVERIFY(service.enableWifiRadio());
        QCOMPARE(service.statusMessage(), QString("Wi-Fi를 켜는 중…"));
        // Attaching the spy after the call loses nothing, because the finished signal is delivered
        // only when wait() runs the event loop.
        QSignalSpy radio(&service, &WifiConnectService::wifiRadioEnableFinished);
        QVERIFY(radio.wait(5000));
        QCOMPARE(service.statusMessage(), QString("PC에서 Wi-Fi를 켜세요."));
        QCoreApplication::removeTranslator(&translator);
        service.retranslateStatus();
        QCOMPARE(service.statusMessage(), QString("PC에서 Wi-Fi를 켜세요."));
    }

    void storeLanguageChangeRetranslates()
    {
        // The translated texts below come from catalogues built in as resources; without them the
        // comparisons could not succeed, so the test is skipped.
        if (!QFile::exists(":/i18n/mavocameramanager_en.qm"))
            QSKIP("built without catalogues");
        mavo::app::LocalSettingsStore store;
        store.load();
        WifiConnectService service;
        service.setSettingsStore(&store);
        // With no adapter set, the refresh puts a translatable text in place at once, so the test
        // needs neither a fake nor a wait.
        service.refreshConnectionStatus();
        QCOMPARE(service.statusMessage(), QString("Wi-Fi 제어를 사용할 수 없습니다."));
        QVERIFY(store.setLanguageAndRetranslate("en"));
        QCOMPARE(service.statusMessage(), QString("Wi-Fi control is not available."));
        QVERIFY(store.setLanguageAndRetranslate("ja"));
        QCOMPARE(service.statusMessage(), QString("Wi-Fi制御を使用できません。"));

        // A store given up no longer reaches the service.
        mavo::app::LocalSettingsStore other;
        service.setSettingsStore(&other);
        QVERIFY(store.setLanguageAndRetranslate("en"));
        QCOMPARE(service.statusMessage(), QString("Wi-Fi制御を使用できません。"));
        // Later tests compare against Korean texts, so the language goes back to Korean before
        // this one ends.
        QVERIFY(store.setLanguageAndRetranslate("ko"));
        // The second store was declared after the service and is destroyed before it, so the
        // service has to let go of it first.
        service.setSettingsStore(nullptr);
    }

    // "Cam1" has no prefix, which alone is no reason to refuse: "ABCDEFGH12" is accepted elsewhere
    // and completed to a full name. The last row has the right prefix but is 5 + 21 = 26
    // characters long, so the prefix alone is not enough either.
    void invalidNamesRefused_data()
    {
        QTest::addColumn<QString>("ssid");
        QTest::newRow("MyNetwork") << "MyNetwork";
        QTest::newRow("short-suffix") << "Cam1";
        QTest::newRow("space") << "my camera 1";
        QTest::newRow("long-prefixed") << "NOLT_" + QString(21, 'a');
    }
    void invalidNamesRefused()
    {
        QFETCH(QString, ssid);
        FakePlatformAdapter adapter;
        WifiConnectService service;
        service.setPlatformAdapter(&adapter);
        QVERIFY(!service.connectToNetwork(ssid));
        // The refusal is complete when the call returns: status, text and log line are there
        // without an event being processed.
        QCOMPARE(service.statusTrSource(), QString("wifi_invalid_ssid"));
        QCOMPARE(service.statusMessage(), QString("이 앱에서는 NOLT_로 시작하는 카메라 Wi-Fi만 연결할 수 있습니다."));
        QVERIFY(!service.connecting());
        QVERIFY(collectedLog().contains("wifi-invalid-ssid ssid= " + ssid));
        // Gives a wrongly started join time to reach the adapter before the calls are counted.
        QTest::qWait(20);
        QCOMPARE(adapter.connectCalls.load(), 0);
        // A name of blanks only is refused too.
        QVERIFY(!service.connectToNetwork("   "));
    }

    void successfulConnectSignalOrder()
    {
        FakePlatformAdapter adapter;
        WifiConnectService service;
        service.setPlatformAdapter(&adapter);
        SignalRecorder recorder(&service);
        QSignalSpy finished(&service, &WifiConnectService::osConnectFinished);
        // The blanks are trimmed and the missing prefix is added, so " ABCDEFGH12 " reaches the
        // adapter as "NOLT_ABCDEFGH12".
        QVERIFY(service.connectToNetwork(" ABCDEFGH12 ", "pw"));
        QVERIFY(service.connecting());
        QCOMPARE(service.statusTrSource(), QString("wifi_connecting"));
        // Drops the signals sent while the join was being started, so the recorded order begins
        // with its result.
        recorder.names.clear();
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.constFirst().constFirst().toBool(), true);
        QCOMPARE(adapter.connectedWith(), QString("NOLT_ABCDEFGH12"));
        QCOMPARE(adapter.passphraseUsed(), QString("pw"));
        QCOMPARE(service.connectedSsid(), QString("NOLT_ABCDEFGH12"));
        QCOMPARE(service.lastSessionPassword(), QString("pw"));
        QVERIFY(service.cameraSsidSinceMs() > 0);
        QTRY_VERIFY(!service.connecting());
        // Password, network name and status are announced before osConnectFinished, so a handler
        // of that signal can already read the new values. The connecting flag falls only after it.
        const QStringList expected{"lastSessionPasswordChanged", "connectedSsidChanged", "statusMessageChanged",
                                   "osConnectFinished", "verifyingCameraChanged", "connectingChanged"};
        // Just the first six names are compared, because the camera check that starts here may add
        // further signals.
        QCOMPARE(recorder.names.mid(0, expected.size()), expected);
        QCOMPARE(service.statusTrSource(), QString("wifi_checking_camera"));
        QVERIFY(service.verifyingCamera());
        // A successful join starts polling for the camera; stopping it keeps the poll from running
        // on through the remaining checks.
        service.stopReachabilityPoll();
        // A QString written through Qt's debug stream appears in quotes, so a logged password
        // would show up as text ending in pw and a quote mark.
        QVERIFY(!collectedLog().contains("pw\""));
    }

    // The user sees a general failure text, while the adapter's own reason goes to the log with
    // the network name. The password of a failed join is not kept for the session.
    void failedConnectKeepsDetailInLog()
    {
        FakePlatformAdapter adapter;
        adapter.setConnectOutcome(false, "Wi-Fi 연결 시간이 초과되었습니다.");
        WifiConnectService service;
        service.setPlatformAdapter(&adapter);
        QSignalSpy finished(&service, &WifiConnectService::osConnectFinished);
        QVERIFY(service.connectToNetwork("NOLT_ABCDEFGH12", "pw"));
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.constFirst().constFirst().toBool(), false);
        QVERIFY(!service.connecting());
        QCOMPARE(service.statusTrSource(), QString("wifi_connect_failed"));
        QCOMPARE(service.statusMessage(), QString("Wi-Fi 연결에 실패했습니다."));
        QVERIFY(service.lastSessionPassword().isEmpty());
        QVERIFY(collectedLog().contains("wifi-os-connect-fail ssid= \"NOLT_ABCDEFGH12\" detail= \"Wi-Fi 연결 시간이 초과되었습니다.\""));
    }

    void connectWhileConnectingRefusedAndScanWaits()
    {
        FakePlatformAdapter adapter;
        adapter.setGated(FakePlatformAdapter::Connect, true);
        // A failing outcome is enough here and avoids the camera check that follows a successful
        // join.
        adapter.setConnectOutcome(false);
        WifiConnectService service;
        service.setPlatformAdapter(&adapter);
        QVERIFY(service.connectToNetwork("NOLT_ABCDEFGH12"));
        QVERIFY(!service.connectToNetwork("NOLT_OTHER12345"));
        // A scan requested during a join is dropped, not queued: the scanning flag stays false.
        service.scanNetworks();
        QVERIFY(!service.scanning());
        QSignalSpy finished(&service, &WifiConnectService::osConnectFinished);
        adapter.release(FakePlatformAdapter::Connect);
        QVERIFY(finished.wait(5000));
        // A single call proves that the refused second network never reached the adapter.
        QCOMPARE(adapter.connectCalls.load(), 1);
    }

    // A join may start while a scan is already running, the reverse of which is refused. The scan
    // result then overwrites "wifi_connecting" with its own status, even though the join is still
    // held in the adapter.
    void scanResultReplacesConnectingStatus()
    {
        FakePlatformAdapter adapter;
        adapter.setNetworks({{"NOLT_ABCDEFGH12", 50, true}});
        adapter.setGated(FakePlatformAdapter::Scan, true);
        adapter.setGated(FakePlatformAdapter::Connect, true);
        WifiConnectService service;
        service.setPlatformAdapter(&adapter);
        service.scanNetworks();
        // Waits until the scan is really inside the adapter, so that the join below meets a
        // running scan and not one that is about to start.
        QTRY_COMPARE(adapter.scanCalls.load(), 1);
        QVERIFY(service.connectToNetwork("NOLT_ABCDEFGH12"));
        QTRY_COMPARE(adapter.connectCalls.load(), 1);
        QCOMPARE(service.statusTrSource(), QString("wifi_connecting"));
        adapter.release(FakePlatformAdapter::Scan);
        QTRY_VERIFY(!service.scanning());
        QCOMPARE(service.statusTrSource(), QString("wifi_select_network"));
        adapter.setConnectOutcome(false);
        adapter.release(FakePlatformAdapter::Connect);
        QTRY_VERIFY(!service.connecting());
    }

    void radioAlreadyOnNeedsNoSwitch()
    {
        FakePlatformAdapter adapter;
        WifiConnectService service;
        service.setPlatformAdapter(&adapter);
        SignalRecorder recorder(&service);
        // The call returns true even though the radio is on already; the service finds that out
        // from the adapter's status and finishes without touching the switch.
        QVERIFY(service.enableWifiRadio());
        QCOMPARE(service.statusTrSource(), QString("wifi_enabling_radio"));
        QSignalSpy refreshed(&service, &WifiConnectService::connectionStatusRefreshed);
        QVERIFY(refreshed.wait(5000));
        QCOMPARE(adapter.radioCalls.load(), 0);
        QVERIFY(service.statusTrSource().isEmpty());
        QVERIFY(service.statusMessage().isEmpty());
        const int radio = recorder.names.indexOf("wifiRadioEnableFinished");
        // indexOf() gives -1 for a missing name, which would pass the "less than" check below, so
        // presence is checked first.
        QVERIFY(radio >= 0);
        QVERIFY(radio < recorder.names.indexOf("connectionStatusRefreshed"));
        QVERIFY(collectedLog().contains("wifi-radio-enable-ok radioOn= true ssid="));
    }

    void radioSwitchedOn()
    {
        FakePlatformAdapter adapter;
        // The second field says that the status could be read and the third that the radio is on;
        // here it is readable and off, which is the case that calls for a switch.
        adapter.setStatus({false, true, false, {}, {}});
        WifiConnectService service;
        service.setPlatformAdapter(&adapter);
        QSignalSpy finished(&service, &WifiConnectService::wifiRadioEnableFinished);
        QVERIFY(service.enableWifiRadio());
        QVERIFY(!service.enableWifiRadio()); // one switch at a time
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.constFirst().constFirst().toBool(), true);
        QCOMPARE(adapter.radioCalls.load(), 1);
        QVERIFY(service.wifiRadioOn());
    }

    void unreadableStatusKeepsSsid()
    {
        FakePlatformAdapter adapter;
        WifiConnectService service;
        service.setPlatformAdapter(&adapter);
        QSignalSpy finished(&service, &WifiConnectService::osConnectFinished);
        QVERIFY(service.connectToNetwork("NOLT_ABCDEFGH12"));
        QVERIFY(finished.wait(5000));
        service.stopReachabilityPoll();

        // A status that could not be read says nothing about the network. It must not be taken for
        // "not connected", so the network name from the join is kept.
        adapter.setStatus({false, false, true, {}, {}});
        QSignalSpy refreshed(&service, &WifiConnectService::connectionStatusRefreshed);
        service.refreshConnectionStatus();
        QVERIFY(service.statusRefreshPending());
        QVERIFY(refreshed.wait(5000));
        QCOMPARE(service.connectedSsid(), QString("NOLT_ABCDEFGH12"));
        QVERIFY(collectedLog().contains("wifi-status-unknown keep-ssid= NOLT_ABCDEFGH12 radioOn= true"));

        // Radio switch with an unreadable status: success without switching.
        QSignalSpy radio(&service, &WifiConnectService::wifiRadioEnableFinished);
        QVERIFY(service.enableWifiRadio());
        QVERIFY(radio.wait(5000));
        QCOMPARE(radio.constFirst().constFirst().toBool(), true);
        QCOMPARE(adapter.radioCalls.load(), 0);
        QCOMPARE(service.connectedSsid(), QString("NOLT_ABCDEFGH12"));
    }

    void otherNetworkDuringPollEndsIt()
    {
        FakePlatformAdapter adapter;
        WifiConnectService service;
        service.setPlatformAdapter(&adapter);
        QSignalSpy finished(&service, &WifiConnectService::osConnectFinished);
        QVERIFY(service.connectToNetwork("NOLT_ABCDEFGH12"));
        QVERIFY(finished.wait(5000));
        QVERIFY(service.verifyingCamera());
        QCOMPARE(service.statusTrSource(), QString("wifi_checking_camera"));

        // The PC now reports a different network. The camera can no longer be reached through the
        // joined one, so the running poll must end with false and the name must be cleared.
        adapter.setStatus({true, true, true, "Home", {}});
        SignalRecorder recorder(&service);
        QSignalSpy reach(&service, &WifiConnectService::cameraReachabilityFinished);
        service.refreshConnectionStatus();
        QVERIFY(reach.wait(5000));
        QCOMPARE(reach.constFirst().constFirst().toBool(), false);
        QVERIFY(service.connectedSsid().isEmpty());
        QCOMPARE(service.statusTrSource(), QString("wifi_select_network"));
        // The new status has to be in place before the poll reports its end, so that a handler of
        // that signal reads the final text.
        QVERIFY(recorder.names.indexOf("statusMessageChanged") < recorder.names.indexOf("cameraReachabilityFinished"));
        QVERIFY(!collectedLog().contains("clear-ssid prior="));
    }

    // While a join is still running, the PC is normally not connected yet. Such a status must
    // therefore not clear or end anything; apart from the refresh signal itself, nothing may be
    // sent.
    void notConnectedDuringEarlyConnectChangesNothing()
    {
        FakePlatformAdapter adapter;
        adapter.setStatus({false, true, true, {}, {}});
        adapter.setGated(FakePlatformAdapter::Connect, true);
        WifiConnectService service;
        service.setPlatformAdapter(&adapter);
        QVERIFY(service.connectToNetwork("NOLT_ABCDEFGH12"));
        QTRY_COMPARE(adapter.connectCalls.load(), 1);
        QSignalSpy refreshed(&service, &WifiConnectService::connectionStatusRefreshed);
        SignalRecorder recorder(&service);
        service.refreshConnectionStatus();
        QVERIFY(refreshed.wait(5000));
        QCOMPARE(recorder.names, QStringList{"connectionStatusRefreshed"});
        QVERIFY(service.connecting());
        QCOMPARE(service.statusTrSource(), QString("wifi_connecting"));
        QSignalSpy finished(&service, &WifiConnectService::osConnectFinished);
        adapter.setConnectOutcome(false);
        // The service's destructor waits for a running join, so one still held here would block
        // the end of the test.
        adapter.release(FakePlatformAdapter::Connect);
        QVERIFY(finished.wait(5000));
    }

    void resetsAndSessionClearing()
    {
        FakePlatformAdapter adapter;
        WifiConnectService service;
        service.setPlatformAdapter(&adapter);
        QSignalSpy nets(&service, &WifiConnectService::noltNetworksChanged);
        QSignalSpy status(&service, &WifiConnectService::statusMessageChanged);
        // Resetting a fresh service announces the network list even though it was empty, but sends
        // no status signal because the text does not change.
        service.reset();
        QCOMPARE(nets.size(), 1);
        QCOMPARE(status.size(), 0);

        QSignalSpy finished(&service, &WifiConnectService::osConnectFinished);
        QVERIFY(service.connectToNetwork("NOLT_ABCDEFGH12", "secret-1"));
        QVERIFY(finished.wait(5000));
        service.stopReachabilityPoll();

        QSignalSpy refreshed(&service, &WifiConnectService::connectionStatusRefreshed);
        QSignalSpy password(&service, &WifiConnectService::lastSessionPasswordChanged);
        // Ends the wizard's session but not the connection: password and status text are cleared
        // and the network name stays. A status refresh follows by itself, which the wait below
        // relies on.
        service.resetWizardSession();
        QCOMPARE(password.size(), 1);
        QVERIFY(service.lastSessionPassword().isEmpty());
        QCOMPARE(service.connectedSsid(), QString("NOLT_ABCDEFGH12"));
        QVERIFY(service.statusMessage().isEmpty());
        QVERIFY(refreshed.wait(5000));

        service.clearLastSessionPassword();
        // The password was empty already, so the count stays at 1 and no second signal is sent.
        QCOMPARE(password.size(), 1);

        status.clear();
        // The full reset goes further than the wizard reset and also forgets the network and the
        // time since it was joined.
        service.reset();
        QVERIFY(service.connectedSsid().isEmpty());
        QCOMPARE(service.cameraSsidSinceMs(), 0);
    }

    void clearSessionConnectLeavesReadyState()
    {
        FakePlatformAdapter adapter;
        WifiConnectService service;
        service.setPlatformAdapter(&adapter);
        service.refreshConnectionStatus();
        QSignalSpy refreshed(&service, &WifiConnectService::connectionStatusRefreshed);
        // Lets the refresh finish first, so that its result cannot arrive after the session has
        // been cleared.
        QVERIFY(refreshed.wait(5000));
        service.clearSessionConnect();
        QVERIFY(service.statusTrSource().isEmpty());
    }

    void connectedSsidSinceKeepsFirstTime()
    {
        FakePlatformAdapter adapter;
        adapter.setStatus({true, true, true, "NOLT_ABCDEFGH12", {}});
        WifiConnectService service;
        service.setPlatformAdapter(&adapter);
        QSignalSpy refreshed(&service, &WifiConnectService::connectionStatusRefreshed);
        service.refreshConnectionStatus();
        QVERIFY(refreshed.wait(5000));
        const qint64 since = service.cameraSsidSinceMs();
        QVERIFY(since > 0);
        // Without a pause both refreshes could fall into the same millisecond, and a time that was
        // wrongly set anew would look unchanged.
        QTest::qWait(20);
        service.refreshConnectionStatus();
        QVERIFY(refreshed.wait(5000));
        QCOMPARE(service.cameraSsidSinceMs(), since);

        // Radio off with a readable status is certain knowledge, unlike an unreadable one, so the
        // name and its time are cleared and the log names the network lost.
        adapter.setStatus({false, true, false, {}, {}});
        service.refreshConnectionStatus();
        QVERIFY(refreshed.wait(5000));
        QVERIFY(service.connectedSsid().isEmpty());
        QCOMPARE(service.cameraSsidSinceMs(), 0);
        QVERIFY(!service.wifiRadioOn());
        QVERIFY(collectedLog().contains("wifi-radio-off clear-ssid prior= NOLT_ABCDEFGH12"));
    }

    void resultAfterResetIsDiscarded()
    {
        FakePlatformAdapter adapter;
        adapter.setNetworks({{"NOLT_ABCDEFGH12", 50, true}});
        adapter.setGated(FakePlatformAdapter::Scan, true);
        WifiConnectService service;
        service.setPlatformAdapter(&adapter);
        service.scanNetworks();
        QTRY_COMPARE(adapter.scanCalls.load(), 1);
        service.reset();
        // Attached after the reset, because the reset itself announces the network list and would
        // be counted.
        QSignalSpy nets(&service, &WifiConnectService::noltNetworksChanged);
        adapter.release(FakePlatformAdapter::Scan);
        // The expected outcome is silence, so there is no signal to wait for; the fixed time lets
        // a late result arrive if it is going to.
        QTest::qWait(200);
        QCOMPARE(nets.size(), 0);
        QVERIFY(service.noltNetworks().isEmpty());
        QVERIFY(!service.scanning());
    }

    // Unlike a scan result, a join result still counts after a reset when no newer join has been
    // started, because the PC really is on that network then.
    void connectResultSurvivesReset()
    {
        FakePlatformAdapter adapter;
        adapter.setGated(FakePlatformAdapter::Connect, true);
        WifiConnectService service;
        service.setPlatformAdapter(&adapter);
        QVERIFY(service.connectToNetwork("NOLT_ABCDEFGH12", "pw"));
        QTRY_COMPARE(adapter.connectCalls.load(), 1);
        service.reset();
        QVERIFY(!service.connecting());
        QSignalSpy finished(&service, &WifiConnectService::osConnectFinished);
        adapter.release(FakePlatformAdapter::Connect);
        QVERIFY(finished.wait(5000));
        QCOMPARE(service.connectedSsid(), QString("NOLT_ABCDEFGH12"));
        service.stopReachabilityPoll();
    }

    void destructionWaitsForRunningConnect()
    {
        FakePlatformAdapter adapter;
        adapter.setGated(FakePlatformAdapter::Connect, true);
        // Declared outside the inner block, because it has to outlive the service whose destructor
        // it unblocks.
        std::thread releaser;
        {
            WifiConnectService service;
            service.setPlatformAdapter(&adapter);
            QVERIFY(service.connectToNetwork("NOLT_ABCDEFGH12", "pw"));
            QTRY_COMPARE(adapter.connectCalls.load(), 1);
            // Proves that the join is still inside the adapter, so the final count of 1 can only
            // come from a destructor that waited.
            QCOMPARE(adapter.connectsFinished.load(), 0);
            // The destructor blocks this thread, so the release comes from another one.
            releaser = std::thread([&adapter] {
                // The delay gives this thread time to enter the destructor before the gate opens.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                adapter.release(FakePlatformAdapter::Connect);
            });
        }
        releaser.join();
        // Start-up deletes the adapter right after the service; no join may
        // still be using it then.
        QCOMPARE(adapter.connectsFinished.load(), 1);
    }

    // The wizard is reset (closed, reopened or switched) while a join still
    // runs, and the user joins again: the older join's result stays out of
    // the new session, and the new join waits for its turn.
    void olderJoinStaysOutOfTheNewSession()
    {
        FakePlatformAdapter adapter;
        // Joins are held by network name, so each can be let go on its own; the second must stay
        // held while the first one's result is handled.
        adapter.holdJoin(kFirstNetwork);
        adapter.holdJoin(kSecondNetwork);
        WifiConnectService service;
        // However the checks end, no join stays held while the service goes.
        const auto letAllGo = qScopeGuard([&adapter] {
            adapter.letJoinGo(kFirstNetwork);
            adapter.letJoinGo(kSecondNetwork);
        });
        service.setPlatformAdapter(&adapter);
        QVERIFY(service.connectToNetwork(kFirstNetwork, "pw-first"));
        QTRY_COMPARE(adapter.connectCalls.load(), 1);
        service.resetWizardSession();
        QVERIFY(service.connectToNetwork(kSecondNetwork, "pw-second"));
        QSignalSpy finished(&service, &WifiConnectService::osConnectFinished);
        // Time for the second join to enter the adapter too early; the count must stay at 1 while
        // the first is still inside.
        QTest::qWait(100);
        QCOMPARE(adapter.connectCalls.load(), 1);

        adapter.letJoinGo(kFirstNetwork);
        QTRY_COMPARE(adapter.connectCalls.load(), 2);
        QTest::qWait(100);
        // The first join has left the adapter and its result had time to arrive, yet the new
        // session must not hear of it.
        QCOMPARE(finished.size(), 0);
        QVERIFY(service.connecting());
        QCOMPARE(service.statusTrSource(), QString("wifi_connecting"));
        QVERIFY(service.connectedSsid() != kFirstNetwork);
        QVERIFY(service.lastSessionPassword().isEmpty());
        // The older join succeeded in the adapter, so it is dropped for being older and not for
        // having failed; the log is the one place that records it.
        QVERIFY(collectedLog().contains(QString("wifi-os-connect-superseded ssid= \"%1\" ok= true").arg(kFirstNetwork)));

        adapter.letJoinGo(kSecondNetwork);
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QCOMPARE(service.connectedSsid(), QString(kSecondNetwork));
        QCOMPARE(service.lastSessionPassword(), QString("pw-second"));
        service.stopReachabilityPoll();
    }

    // Start-up deletes the adapter right after the service: when the service
    // is gone, no join it started may still be inside the adapter, the one
    // begun before a reset included.
    void destructionWaitsForTheJoinBeforeAReset()
    {
        FakePlatformAdapter adapter;
        adapter.holdJoin(kFirstNetwork);
        // Declared after the adapter, so the thread is joined before the adapter it uses is
        // destroyed, even on an early return.
        JoiningThread releaser;
        // No real count can be -1, so a value that was never taken cannot pass for a result.
        int stillInAdapter = -1;
        int callsAtReturn = -1;
        {
            WifiConnectService service;
            // Runs before the service's destructor, which blocks this thread.
            const auto letGoLater = qScopeGuard([&] {
                releaser.thread = std::thread([&adapter] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    adapter.letJoinGo(kFirstNetwork);
                });
            });
            service.setPlatformAdapter(&adapter);
            QVERIFY(service.connectToNetwork(kFirstNetwork, "pw-first"));
            QTRY_COMPARE(adapter.connectCalls.load(), 1);
            service.reset();
            // This join waits behind the held one, so the destructor meets one join that is
            // running and one that may not have begun.
            QVERIFY(service.connectToNetwork(kSecondNetwork, "pw-second"));
        }
        // Both counts are read right after the service is gone. Joining the releaser first would
        // give a leftover join time to finish and hide it.
        stillInAdapter = adapter.connectsRunning.load();
        callsAtReturn = adapter.connectCalls.load();
        releaser.join();
        QCOMPARE(stillInAdapter, 0);
        // Nothing reaches the adapter once the service is gone.
        QTest::qWait(100);
        // The number may be 1 or 2, depending on whether the waiting join was still started. What
        // matters is that it no longer grows and that each started join has finished.
        QCOMPARE(adapter.connectCalls.load(), callsAtReturn);
        QCOMPARE(adapter.connectsFinished.load(), callsAtReturn);
    }

private:
    static constexpr const char* kFirstNetwork = "NOLT_ABCDEFGH12";
    static constexpr const char* kSecondNetwork = "NOLT_QRSTUVWX34";

    // A thread that is always joined, also when a check returns early.
    struct JoiningThread
    {
        // Destroying a std::thread that is still joinable ends the program, which is what the
        // destructor below prevents.
        std::thread thread;
        void join()
        {
            // Makes join() harmless when the thread was never started or was joined before, as
            // happens when the destructor follows an explicit call.
            if (thread.joinable())
                thread.join();
        }
        ~JoiningThread() { join(); }
    };

    // Valid only between initTestCase() and cleanupTestCase(), as m_log is empty outside them.
    // Searched fragments need the space after "=" that Qt's debug stream puts between its items.
    QString collectedLog() const { return m_log->lines().join('\n'); }

    TestEnvironment m_env;
    std::optional<LogCapture> m_log;
};

// Creates a QCoreApplication without GUI support, which is enough for the event loop that the
// spies and waits need.
QTEST_GUILESS_MAIN(TestWifiConnectService)
#include "tst_wificonnectservice.moc"

#include "manager/wireless/WirelessNamingRules.h"
#include "manager/wireless/WirelessRtspRules.h"
#include "settings/CameraAddress.h"

#include <QTest>

using namespace mavo::app;

Q_DECLARE_METATYPE(mavo::app::RtspProbeResultAction)
Q_DECLARE_METATYPE(mavo::app::RtspReturnAction)
Q_DECLARE_METATYPE(mavo::app::WirelessSsidFetchResult)
Q_DECLARE_METATYPE(mavo::app::WirelessNameSyncStep)
Q_DECLARE_METATYPE(mavo::app::SettleFlushAction)

namespace {

constexpr qint64 kNow = 1'700'000'000'000;

QVariantMap wirelessRecord(const QString& stableKey, const QString& displayName, bool userEdited = false)
{
    return {{QStringLiteral("registeredCameraId"), QStringLiteral("reg_w")},
            {QStringLiteral("type"), QStringLiteral("wireless")},
            {QStringLiteral("stableKey"), stableKey},
            {QStringLiteral("displayName"), displayName},
            {QStringLiteral("nameUserEdited"), userEdited}};
}

// service, connecting, refresh, reachable, verifying, pendingReg, teardown
WirelessGateInputs gateInputsOf(const QList<int>& flags, qint64 elapsed)
{
    WirelessGateInputs inputs;
    inputs.hasWifiService = flags.at(0);
    inputs.connecting = flags.at(1);
    inputs.statusRefreshPending = flags.at(2);
    inputs.cameraReachable = flags.at(3);
    inputs.verifyingCamera = flags.at(4);
    inputs.pendingRegIdSet = flags.at(5);
    inputs.teardownInProgress = flags.at(6);
    inputs.associationElapsedMs = elapsed;
    return inputs;
}

} // namespace

class TestWirelessRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void associationAndSettle_data()
    {
        QTest::addColumn<bool>("hasService");
        QTest::addColumn<qint64>("since");
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<int>("settleLeft");
        QTest::newRow("joined 300 ms ago") << true << kNow - 300 << qint64(300) << 700;
        QTest::newRow("just joined") << true << kNow << qint64(0) << 1000;
        QTest::newRow("999 ms") << true << kNow - 999 << qint64(999) << 1;
        QTest::newRow("1000 ms: settled") << true << kNow - 1000 << qint64(1000) << 0;
        QTest::newRow("clock ahead of the join time") << true << kNow + 50 << qint64(0) << 1000;
        QTest::newRow("not on a camera network") << true << qint64(0) << qint64(-1) << 0;
        QTest::newRow("no Wi-Fi service") << false << kNow - 300 << qint64(-1) << 0;
    }
    void associationAndSettle()
    {
        QFETCH(bool, hasService);
        QFETCH(qint64, since);
        QFETCH(qint64, elapsed);
        QFETCH(int, settleLeft);
        QCOMPARE(cameraAssociationElapsedMs(hasService, since, kNow), elapsed);
        QCOMPARE(settleLeftMs(elapsed), settleLeft);
    }

    void gateReason_data()
    {
        QTest::addColumn<QList<int>>("flags"); // service, connecting, refresh, reachable, verifying, pendingReg, teardown
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<QString>("reason");
        QTest::newRow("all clear") << QList<int>{1, 0, 0, 1, 0, 0, 0} << qint64(5000) << "";
        QTest::newRow("connecting first") << QList<int>{1, 1, 1, 0, 1, 1, 1} << qint64(10) << "connecting";
        QTest::newRow("status query") << QList<int>{1, 0, 1, 0, 1, 0, 1} << qint64(10) << "refresh-pending";
        QTest::newRow("reachability check") << QList<int>{1, 0, 0, 0, 1, 0, 1} << qint64(10) << "http-hold";
        QTest::newRow("password prompt pending") << QList<int>{1, 0, 0, 0, 0, 1, 0} << qint64(5000) << "http-hold";
        QTest::newRow("reachable camera is not held") << QList<int>{1, 0, 0, 1, 1, 1, 0} << qint64(5000) << "";
        QTest::newRow("teardown") << QList<int>{1, 0, 0, 1, 0, 0, 1} << qint64(10) << "teardown";
        QTest::newRow("settle window") << QList<int>{1, 0, 0, 1, 0, 0, 0} << qint64(300) << "settle-left";
        // Without a service only a pending registration and the teardown hold.
        QTest::newRow("no service") << QList<int>{0, 1, 1, 0, 1, 0, 0} << qint64(-1) << "";
        QTest::newRow("no service, pending registration") << QList<int>{0, 0, 0, 0, 0, 1, 0} << qint64(-1)
                                                          << "http-hold";
    }
    void gateReason()
    {
        QFETCH(QList<int>, flags);
        QFETCH(qint64, elapsed);
        QFETCH(QString, reason);
        const WirelessGateInputs inputs = gateInputsOf(flags, elapsed);
        QCOMPARE(wirelessGateReason(inputs), reason);
    }

    // The association reconnect is held by a running connect or an awaited
    // HTTP check even when another reason comes first, and only by those.
    void gateHeld_data()
    {
        QTest::addColumn<QList<int>>("flags"); // service, connecting, refresh, reachable, verifying, pendingReg, teardown
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<QStringList>("reasons");
        QTest::addColumn<bool>("held");
        QTest::newRow("all clear") << QList<int>{1, 0, 0, 1, 0, 0, 0} << qint64(5000) << QStringList() << false;
        QTest::newRow("connecting") << QList<int>{1, 1, 0, 1, 0, 0, 0} << qint64(5000) << QStringList{"connecting"}
                                    << true;
        QTest::newRow("http check behind a status query")
            << QList<int>{1, 0, 1, 0, 1, 0, 0} << qint64(5000) << QStringList{"refresh-pending", "http-hold"} << true;
        QTest::newRow("status query alone") << QList<int>{1, 0, 1, 1, 0, 0, 0} << qint64(5000)
                                            << QStringList{"refresh-pending"} << false;
        QTest::newRow("teardown in the settle window")
            << QList<int>{1, 0, 0, 1, 0, 0, 1} << qint64(300) << QStringList{"teardown", "settle-left"} << false;
        QTest::newRow("everything") << QList<int>{1, 1, 1, 0, 1, 1, 1} << qint64(10)
                                    << QStringList{"connecting", "refresh-pending", "http-hold", "teardown", "settle-left"}
                                    << true;
        QTest::newRow("no service, pending registration") << QList<int>{0, 0, 0, 0, 0, 1, 0} << qint64(-1)
                                                          << QStringList{"http-hold"} << true;
    }
    void gateHeld()
    {
        QFETCH(QList<int>, flags);
        QFETCH(qint64, elapsed);
        QFETCH(QStringList, reasons);
        QFETCH(bool, held);
        const WirelessGateInputs inputs = gateInputsOf(flags, elapsed);
        QCOMPARE(wirelessGateReasons(inputs), reasons);
        QCOMPARE(wirelessGateReason(inputs), reasons.value(0));
        QCOMPARE(wirelessGateHeld(inputs), held);
    }

    void holdReason()
    {
        QCOMPARE(wirelessActivationHoldReason("settle-left", false, false), QStringLiteral("settle-left"));
        QCOMPARE(wirelessActivationHoldReason("settle-left", true, false), QString());
        QCOMPARE(wirelessActivationHoldReason("http-hold", true, false), QStringLiteral("http-hold"));
        for (const char* reason : {"connecting", "refresh-pending", "http-hold", "settle-left"})
            QCOMPARE(wirelessActivationHoldReason(QLatin1String(reason), false, true), QString());
        QCOMPARE(wirelessActivationHoldReason("teardown", false, true), QStringLiteral("teardown"));
        QCOMPARE(wirelessActivationHoldReason("", false, false), QString());
    }

    // An activation 300 ms after joining: held for the rest of the settle
    // window, with one flush timer of 700 ms.
    void settleHold()
    {
        WirelessGateInputs inputs;
        inputs.hasWifiService = true;
        inputs.cameraReachable = true;
        inputs.associationElapsedMs = cameraAssociationElapsedMs(true, kNow - 300, kNow);
        const QString reason = wirelessActivationHoldReason(wirelessGateReason(inputs), false, false);
        const int left = settleLeftMs(inputs.associationElapsedMs);
        QCOMPARE(wirelessPreviewHeldLogLine(reason, "cam_wireless_0a1b", "reg_w", "NOLT_TEST01", left,
                                            inputs.associationElapsedMs, false),
                 QStringLiteral("wireless-preview-skip reason= settle-left previewId= cam_wireless_0a1b regId= reg_w "
                                "ssid= NOLT_TEST01 settleLeftMs= 700 elapsedMs= 300 hadPlayer= false"));
        const SettleFlushPlan first = planSettleFlush(left, false);
        QCOMPARE(first.action, SettleFlushAction::StartTimer);
        QCOMPARE(first.delayMs, 700);
        QCOMPARE(planSettleFlush(650, true).action, SettleFlushAction::None);
        QCOMPARE(planSettleFlush(0, true).action, SettleFlushAction::PostNow);
    }

    void waitRequests()
    {
        RtspProbeWaitUpdate update = planRtspProbeWait(std::nullopt, false, kNow);
        QCOMPARE(update.deadlineMs, kNow + 30000);
        QVERIFY(update.reset);
        QCOMPARE(rtspProbeElapsedMs(kNow, update.deadlineMs), qint64(0));

        // Asked again 5 s later without reset: the deadline stays and the elapsed time grows.
        update = planRtspProbeWait(kNow + 30000, false, kNow + 5000);
        QCOMPARE(update.deadlineMs, kNow + 30000);
        QVERIFY(!update.reset);
        QCOMPARE(rtspProbeElapsedMs(kNow + 5000, update.deadlineMs), qint64(5000));
        QCOMPARE(rtspProbeWaitLogLine("cam_wireless_0a1b", "reg_w", "NOLT_TEST01", "rtsp://127.0.0.1/live",
                                      rtspProbeElapsedMs(kNow + 5000, update.deadlineMs), update.reset),
                 QStringLiteral("wireless-rtsp-probe-wait previewId= cam_wireless_0a1b regId= reg_w ssid= NOLT_TEST01 "
                                "url= rtsp://127.0.0.1/live elapsedMs= 5000 capMs= 30000 reset= false"));

        update = planRtspProbeWait(kNow + 30000, true, kNow + 5000);
        QCOMPARE(update.deadlineMs, kNow + 35000);
        QVERIFY(update.reset);

        QCOMPARE(rtspCapRemainingMs(kNow + 30000, kNow + 1000), qint64(29000));
        QCOMPARE(rtspCapRemainingMs(kNow + 30000, kNow + 30000), qint64(0));
        QCOMPARE(rtspCapRemainingMs(kNow + 30000, kNow + 31000), qint64(0));

        // Re-arming makes the earlier timer harmless; a cancelled wait is not failed.
        QVERIFY(rtspCapTimerFires(2, 2, kNow + 30000, kNow + 30000));
        QVERIFY(!rtspCapTimerFires(3, 2, kNow + 30000, kNow + 30000));
        QVERIFY(!rtspCapTimerFires(2, 2, std::nullopt, kNow + 30000));
        QVERIFY(!rtspCapTimerFires(2, 2, kNow + 35000, kNow + 30000));
    }

    void probeResults_data()
    {
        QTest::addColumn<bool>("ready");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<RtspProbeResultAction>("action");
        QTest::newRow("ready") << true << kNow + 40000 << RtspProbeResultAction::Activate;
        QTest::newRow("refused within the cap") << false << kNow + 29999 << RtspProbeResultAction::RetryLater;
        QTest::newRow("refused at the cap") << false << kNow + 30000 << RtspProbeResultAction::Fail;
    }
    void probeResults()
    {
        QFETCH(bool, ready);
        QFETCH(qint64, now);
        QFETCH(RtspProbeResultAction, action);
        QCOMPARE(planRtspProbeResult(ready, kNow + 30000, now), action);
    }

    void probeLogLines()
    {
        QCOMPARE(rtspProbeResultLogLine("cam_wireless_0a1b", "reg_w", "NOLT_TEST01", "rtsp://127.0.0.1/live", true,
                                        200, "ok-200", 1250),
                 QStringLiteral("wireless-rtsp-probe previewId= cam_wireless_0a1b regId= reg_w ssid= NOLT_TEST01 url= "
                                "rtsp://127.0.0.1/live ready= true status= 200 detail= ok-200 elapsedMs= 1250 capMs= "
                                "30000"));
        QCOMPARE(rtspProbeCapFailLogLine("cam_wireless_0a1b", "reg_w", "NOLT_TEST01"),
                 QStringLiteral("wireless-rtsp-probe-fail previewId= cam_wireless_0a1b regId= reg_w ssid= NOLT_TEST01 "
                                "reason=cap capMs= 30000"));
        QCOMPARE(rtspProbeCapAfterFailureLogLine("cam_wireless_0a1b", "reg_w", "NOLT_TEST01", "forbidden-403"),
                 QStringLiteral("wireless-rtsp-probe-fail previewId= cam_wireless_0a1b regId= reg_w ssid= NOLT_TEST01 "
                                "reason=cap-after-403 class= forbidden-403"));
        QCOMPARE(rtspProbeLinkDownSkipLogLine("cam_wireless_0a1b", "reg_w", ""),
                 QStringLiteral("wireless-rtsp-probe-skip reason=link-down previewId= cam_wireless_0a1b regId= reg_w "
                                "ssid= "));
        QCOMPARE(rtspProbeReturnLogLine("cam_wireless_0a1b", "reg_w", "NOLT_TEST01", "rtsp://127.0.0.1/live",
                                        "rtsp-open-failed", "Could not open resource for reading and writing."),
                 QStringLiteral("wireless-rtsp-probe-return previewId= cam_wireless_0a1b regId= reg_w ssid= "
                                "NOLT_TEST01 url= rtsp://127.0.0.1/live class= rtsp-open-failed message= Could not "
                                "open resource for reading and writing."));
        QCOMPARE(rtspProbeCancelLogLine("cam_wireless_0a1b", ""),
                 QStringLiteral("wireless-rtsp-probe-cancel previewId= cam_wireless_0a1b regId= "));
    }

    void errorClass_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("errorClass");
        QTest::addColumn<bool>("returns");
        QTest::newRow("forbidden") << "Unauthorized or Forbidden (rtspsrc)" << "forbidden-403" << true;
        QTest::newRow("FORBIDDEN") << "FORBIDDEN" << "forbidden-403" << true;
        QTest::newRow("403 inside a number") << "status 14030" << "forbidden-403" << true;
        QTest::newRow("open failed") << "could not OPEN resource for reading and writing" << "rtsp-open-failed"
                                     << true;
        QTest::newRow("read failed, title case") << "Could Not Read From Resource." << "mid-stream-read" << false;
        QTest::newRow("playing failed") << "failed to set pipeline to playing" << "pipeline-playing-failed" << true;
        QTest::newRow("unhandled") << "Unhandled error" << "rtsp-unhandled" << false;
        QTest::newRow("timeout, source") << "연결 시간 초과" << "rtsp-timeout" << false;
        QTest::newRow("timeout, translated") << "Connection timeout" << "rtsp-timeout" << false;
        QTest::newRow("timeout text compared with its case") << "connection timeout" << "other" << false;
        QTest::newRow("other") << "Internal data stream error." << "other" << false;
        QTest::newRow("forbidden wins over open failed")
            << "Could not open resource for reading and writing (403)" << "forbidden-403" << true;
    }
    void errorClass()
    {
        QFETCH(QString, text);
        QFETCH(QString, errorClass);
        QFETCH(bool, returns);
        const QString cls = wirelessErrorClass(text, QStringLiteral("Connection timeout"));
        QCOMPARE(cls, errorClass);
        QCOMPARE(wirelessErrorReturnsToProbe(cls), returns);
    }

    void returnToProbe_data()
    {
        QTest::addColumn<QString>("errorClass");
        QTest::addColumn<bool>("linkOk");
        QTest::addColumn<qint64>("deadline"); // 0: not waiting
        QTest::addColumn<RtspReturnAction>("action");
        QTest::addColumn<bool>("resetCap");
        QTest::newRow("mid-stream read") << "mid-stream-read" << true << kNow + 1000 << RtspReturnAction::NotReturned
                                         << false;
        QTest::newRow("link down") << "rtsp-open-failed" << false << kNow + 1000
                                   << RtspReturnAction::CancelLinkDown << false;
        QTest::newRow("within the cap keeps the deadline") << "rtsp-open-failed" << true << kNow + 1000
                                                           << RtspReturnAction::Return << false;
        QTest::newRow("not waiting gets a new cap") << "forbidden-403" << true << qint64(0)
                                                    << RtspReturnAction::Return << true;
        QTest::newRow("after the cap") << "forbidden-403" << true << kNow << RtspReturnAction::CapPassed << false;
    }
    void returnToProbe()
    {
        QFETCH(QString, errorClass);
        QFETCH(bool, linkOk);
        QFETCH(qint64, deadline);
        QFETCH(RtspReturnAction, action);
        QFETCH(bool, resetCap);
        const RtspReturnPlan plan = planReturnToRtspProbe(
            errorClass, linkOk, deadline > 0 ? std::optional<qint64>(deadline) : std::nullopt, kNow);
        QCOMPARE(plan.action, action);
        QCOMPARE(plan.resetCap, resetCap);
        QCOMPARE(plan.errorClass, errorClass);
    }

    void expectedSsid_data()
    {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("settingsBound");
        QTest::addColumn<QString>("ssid");
        QTest::newRow("from the key, whatever the name")
            << wirelessRecord("wireless:ssid:NOLT_TEST01#sn:123", "Garden") << "reg_w" << false << "NOLT_TEST01";
        QTest::newRow("from the name") << wirelessRecord("wireless:rtsp://127.0.0.1/live", "NOLT_NAME01") << "reg_w"
                                       << false << "NOLT_NAME01";
        QTest::newRow("from the settings service bound to it")
            << wirelessRecord("wireless:rtsp://127.0.0.1/live", "MyNetwork") << "reg_w" << true << "NOLT_SVC0001";
        QTest::newRow("settings service bound to another one")
            << wirelessRecord("wireless:rtsp://127.0.0.1/live", "MyNetwork") << "reg_x" << false << "";
        QTest::newRow("unknown id") << QVariantMap() << "reg_w" << true << "";
        QTest::newRow("empty id") << wirelessRecord("wireless:ssid:NOLT_TEST01#sn:123", "") << "" << true << "";
    }
    void expectedSsid()
    {
        QFETCH(QVariantMap, record);
        QFETCH(QString, id);
        QFETCH(bool, settingsBound);
        QFETCH(QString, ssid);
        WirelessSettingsReading settings;
        settings.wifiSsidKnown = true;
        settings.wifiSsid = QStringLiteral("NOLT_SVC0001");
        settings.boundCameraType = QStringLiteral("wireless");
        settings.boundRegisteredCameraId = settingsBound ? id : QStringLiteral("reg_other");
        QCOMPARE(expectedWirelessSsidOf(record, id, settings), ssid);
    }

    void nameNeedsSsid()
    {
        QVERIFY(wirelessDisplayNameNeedsSsidOf(wirelessRecord("wireless:x", "무선 카메라")));
        QVERIFY(!wirelessDisplayNameNeedsSsidOf(wirelessRecord("wireless:x", "NOLT_TEST01")));
        QVERIFY(!wirelessDisplayNameNeedsSsidOf(wirelessRecord("wireless:x", "Garden", true)));
        QVariantMap wired = wirelessRecord("/dev/video0", "Camera 1");
        wired.insert(QStringLiteral("type"), QStringLiteral("wired"));
        QVERIFY(!wirelessDisplayNameNeedsSsidOf(wired));
        QVERIFY(!wirelessDisplayNameNeedsSsidOf({}));

        QCOMPARE(planWirelessNameSync(wirelessRecord("wireless:x", "Garden", true)), WirelessNameSyncStep::MarkDone);
        QCOMPARE(planWirelessNameSync(wirelessRecord("wireless:x", "NOLT_TEST01")),
                 WirelessNameSyncStep::MarkDoneAndRefresh);
        QCOMPARE(planWirelessNameSync(wirelessRecord("wireless:x", "무선 카메라")), WirelessNameSyncStep::RequestSsid);
    }

    void requestTarget()
    {
        const QVariantList active{QVariantMap{{"type", "wired"}, {"registeredCameraId", "reg_1"}},
                                  QVariantMap{{"type", "wireless"}, {"registeredCameraId", "reg_active"}}};
        const QVariantList registry{QVariantMap{{"type", "wireless"}, {"registeredCameraId", "reg_listed"}}};
        QCOMPARE(wirelessRegistrationForSsidRequest(active, registry), QStringLiteral("reg_active"));
        const QVariantList unregistered{QVariantMap{{"type", "wireless"}, {"registeredCameraId", ""}}};
        QCOMPARE(wirelessRegistrationForSsidRequest(unregistered, registry), QStringLiteral("reg_listed"));
        QCOMPARE(wirelessRegistrationForSsidRequest({}, {}), QString());

        // The RTSP address's host replaces the fixed address.
        QCOMPARE(wirelessSsidRequestUrl(QStringLiteral("rtsp://127.0.0.1:8554/live")).host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(wirelessSsidRequestUrl(QStringLiteral("rtsp://127.0.0.1:8554/live")).path(), QStringLiteral("/httpapi/wifi"));
        QCOMPARE(wirelessSsidRequestUrl(QString()), cameraHttpUrl(QStringLiteral("/httpapi/wifi")));
        QCOMPARE(wirelessSsidRequestUrl(QStringLiteral("not a url")), cameraHttpUrl(QStringLiteral("/httpapi/wifi")));
    }

    void fetchOutcome_data()
    {
        QTest::addColumn<bool>("networkError");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<WirelessSsidFetchResult>("result");
        QTest::addColumn<QString>("canonical");
        QTest::newRow("SSID in upper case") << false << 200 << QByteArray(R"({"SSID":"NOLT_NEW"})")
                                            << WirelessSsidFetchResult::Apply << "NOLT_NEW";
        QTest::newRow("no status attribute") << false << 0 << QByteArray(R"({"ssid":" NOLT_TEST01 "})")
                                             << WirelessSsidFetchResult::Apply << "NOLT_TEST01";
        QTest::newRow("404") << false << 404 << QByteArray(R"({"ssid":"NOLT_TEST01"})")
                             << WirelessSsidFetchResult::Failed << "";
        QTest::newRow("network error") << true << 0 << QByteArray() << WirelessSsidFetchResult::Failed << "";
        QTest::newRow("empty reply") << false << 200 << QByteArray("{}") << WirelessSsidFetchResult::Empty << "";
        QTest::newRow("garbage") << false << 200 << QByteArray("\xff\xfe not json") << WirelessSsidFetchResult::Empty
                                 << "";
        QTest::newRow("not a camera network") << false << 200 << QByteArray(R"({"ssid":"MyNetwork"})")
                                              << WirelessSsidFetchResult::NotUsable << "";
    }
    void fetchOutcome()
    {
        QFETCH(bool, networkError);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(WirelessSsidFetchResult, result);
        QFETCH(QString, canonical);
        const WirelessSsidFetchOutcome outcome = classifyWirelessSsidFetch(networkError, status, body);
        QCOMPARE(outcome.result, result);
        QCOMPARE(outcome.canonical, canonical);
    }

    void networkSettingsChange()
    {
        WirelessSettingsReading settings{true, QStringLiteral("NOLT_NEW0001"), QStringLiteral("wireless"),
                                         QStringLiteral("reg_w")};
        QCOMPARE(changedSsidFromNetworkSettings(settings, QStringLiteral("NOLT_OLD0001")), QStringLiteral("NOLT_NEW0001"));
        QCOMPARE(changedSsidFromNetworkSettings(settings, QStringLiteral("NOLT_NEW0001")), QString());
        settings.boundCameraType = QStringLiteral("wired");
        QCOMPARE(changedSsidFromNetworkSettings(settings, QString()), QString());
        settings.boundCameraType = QStringLiteral("wireless");
        settings.wifiSsidKnown = false;
        QCOMPARE(changedSsidFromNetworkSettings(settings, QString()), QString());
    }

    void namingLogLines()
    {
        QCOMPARE(wirelessSsidFetchFailedLogLine("reg_w", "Connection refused", 0),
                 QStringLiteral("wireless SSID fetch failed registeredCameraId= reg_w error= Connection refused "
                                "httpStatus= 0"));
        QCOMPARE(wirelessSsidFetchEmptyLogLine("reg_w"),
                 QStringLiteral("wireless SSID fetch returned empty registeredCameraId= reg_w"));
        QCOMPARE(wirelessSsidNotUsedLogLine("reg_w", "MyNetwork"),
                 QStringLiteral("wireless SSID not used as display name registeredCameraId= reg_w ssid= MyNetwork"));
        QCOMPARE(wirelessSsidCanonicalizedLogLine("reg_w", " NOLT_NEW", "NOLT_NEW"),
                 QStringLiteral("wireless SSID canonicalized registeredCameraId= reg_w raw=  NOLT_NEW ssid= NOLT_NEW"));
        QCOMPARE(wirelessIdentityFromSsidLogLine("reg_w", "NOLT_NEW", "wireless:ssid:NOLT_NEW#sn:123"),
                 QStringLiteral("wireless identity from SSID registeredCameraId= reg_w name= NOLT_NEW stableKey= "
                                "wireless:ssid:NOLT_NEW#sn:123"));
    }
};

QTEST_GUILESS_MAIN(TestWirelessRules)
#include "tst_wirelessrules.moc"

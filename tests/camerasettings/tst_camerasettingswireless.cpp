/*
 * Runs CameraSettingsService against an HTTP camera simulator and checks the requests it sends,
 * the state it shows and what it logs. Before a test, init() starts the simulator, puts its
 * address and port in the environment and opens a settings store in the test's own directory. The
 * test then creates the service through service() or loadedService(), scripts the simulator's
 * replies, starts an operation and usually waits until busy() turns false. After that it compares
 * the recorded requests with the service's getters. Replies must be scripted before the operation
 * that should meet them, and cleanup() takes the objects down in dependency order.
 */
#include "LogCapture.h"
#include "HttpCameraSimulator.h"
#include "TestEnvironment.h"

#include "registry/CameraRegistry.h"
#include "camerasettings/CameraSettingsService.h"
#include "shell/Startup.h"
#include "settings/LocalSettingsStore.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace mavo::app;

namespace {

// Expected on the requests of a load, of an apply and of a recording fetch alike, so the three
// paths have to identify themselves the same way.
constexpr char kUserAgent[] = "MAVOCameraManager/0.1";

// Flattens requests to strings such as "GET /httpapi/disp" in the order of the list, so that one
// QCOMPARE checks number, method, path and sequence together.
QStringList paths(const QList<HttpCameraSimulator::Request>& requests)
{
    QStringList out;
    for (const auto& r : requests)
        out << QString::fromLatin1(r.method) + QLatin1Char(' ') + r.path;
    return out;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data supplies rows to the slot of the
// same name, and init() and cleanup() run around each row, so rows share no camera or service
// state.
class TestCameraSettingsWireless : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    // The service and, in some tests, a registry get this as a raw pointer, so the store has to
    // outlive them.
    std::unique_ptr<LocalSettingsStore> m_store;
    std::unique_ptr<HttpCameraSimulator> m_sim;
    // Destroyed and replaced by each call of service(), which leaves references from an earlier
    // call dangling. A test should call service() or loadedService() once and keep that reference.
    std::unique_ptr<CameraSettingsService> m_service;

    CameraSettingsService& service()
    {
        // The callback stands in for serial port discovery and reports no ports, so the outcome
        // does not depend on hardware attached to the machine running the test.
        m_service = std::make_unique<CameraSettingsService>(nullptr, [] { return QList<SerialPortDescriptor>{}; });
        m_service->setSettingsStore(m_store.get());
        return *m_service;
    }

    // A bound wireless camera whose settings were loaded.
    CameraSettingsService& loadedService()
    {
        // Leaves the service idle with flip 0, mirror 0, focus 0, shading 3, sense 4 and channel
        // 1, unless the test scripted other replies first. The registered id "reg-w" is the one
        // wifiSsidApplied later carries.
        auto& s = service();
        s.bindCamera("cam_wireless_1", "wireless", {{"registeredCameraId", "reg-w"}});
        if (!QTest::qWaitFor([&s] { return !s.busy(); }, 10000))
            qWarning("load did not finish");
        // Drops the requests of the load, so index 0 in a test is the first request of the
        // operation under test, and an empty list means that a refusal sent nothing.
        m_sim->clearRequests();
        return s;
    }

    // qWaitFor() keeps processing events while it polls, which lets replies and timers come in.
    // The result is false if the service is still busy after ms. Since busy() spans a whole chain
    // of requests, one wait covers all its steps.
    static bool waitIdle(CameraSettingsService& s, int ms = 10000)
    {
        return QTest::qWaitFor([&s] { return !s.busy(); }, ms);
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_sim = std::make_unique<HttpCameraSimulator>();
        // The simulator has to be listening before its port is read below. A failed QVERIFY in
        // init() also keeps the test function from running.
        QVERIFY(m_sim->start());
        m_env->set("MAVO_CAMERA_ADDRESS", "127.0.0.1");
        m_env->set("MAVO_CAMERA_HTTP_PORT", QString::number(m_sim->port()));
        m_env->applyToCurrentProcess();
        // INI format makes the setPath() redirection work on every platform, since native settings
        // on Windows and macOS ignore it. Both calls must come before the store is created,
        // because existing QSettings objects keep their path.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_env->settingsDir());
        m_store = std::make_unique<LocalSettingsStore>();
        m_store->load();
        // The baseline camera. "bright" is a key the service does not show, which lets a test see
        // whether it survives a write. "showgrid" is the camera's key for what the service shows
        // as "focus".
        m_sim->setIdentity("RL9+", "NOLT_Camera1234");
        m_sim->setDisplaySettings(QJsonObject{{"flip", 0}, {"mirror", 0}, {"showgrid", 0}, {"focus", 0},
                                              {"shading", 3}, {"sense", 4}, {"bright", 50}});
        m_sim->setWifiSettings("NOLT_Camera1234", 1);
    }
    void cleanup()
    {
        // Users go before what they use: the service first, since it holds the store's raw pointer
        // and may have requests open to the simulator, and the environment last.
        m_service.reset();
        m_sim.reset();
        m_store.reset();
        m_env.reset();
    }

    void bindReadsDisplayWifiAndSystem()
    {
        auto& s = service();
        // Attached before the bind so that changes signalled during bindCamera() itself are
        // counted too.
        QSignalSpy network(&s, &CameraSettingsService::networkSettingsChanged);
        s.bindCamera("cam_wireless_1", "wireless", {{"registeredCameraId", "reg-w"}});
        // busy() and the status text must change inside bindCamera(), before control returns to
        // the event loop. Otherwise waitIdle() could return at once, before the load had begun.
        QVERIFY(s.busy());
        QCOMPARE(s.statusMessage(), QStringLiteral("설정 조회 중"));
        QVERIFY(waitIdle(s));
        // The reads run one after the other in this order, and a failed display read ends the
        // chain before the other two.
        QCOMPARE(paths(m_sim->requests()),
                 QStringList({"GET /httpapi/disp", "GET /httpapi/wifi", "GET /httpapi/system"}));
        for (const auto& r : m_sim->requests())
            QCOMPARE(r.headers.value("user-agent"), QByteArray(kUserAgent));
        QCOMPARE(s.statusMessage(), QStringLiteral("조회 완료"));
        QCOMPARE(s.lastError(), QString());
        QVERIFY(s.settingsReady());
        // "showgrid" arrives as "focus", and "bright" is left out of the map although the camera
        // sent it.
        QCOMPARE(s.imageSettings(),
                 QVariantMap({{"flip", 0}, {"mirror", 0}, {"focus", 0}, {"shading", 3}, {"sense", 4}}));
        QCOMPARE(s.wifiSsid(), QStringLiteral("NOLT_Camera1234"));
        QVERIFY(s.wifiChannelKnown());
        QCOMPARE(s.wifiChannel(), 1);
        QCOMPARE(s.modelName(), QStringLiteral("RL9+"));
        QCOMPARE(s.imageSettingsSource(), QStringLiteral("manualDefault"));
        QVERIFY(network.count() >= 2);
        // The loaded values are known for a recording without another request.
        s.ensureRecordingImageSettings("cam_wireless_1", "reg-w", "wireless");
        // The count stays at the one display read made by the bind, and the values can then be
        // looked up by registered id alone.
        QCOMPARE(m_sim->requestCount("/httpapi/disp"), 1);
        QCOMPARE(s.imageSettingsFor(QString(), "reg-w").value("shading").toInt(), 3);
    }

    // Whole numbers beyond int from the camera still count (on, clamped).
    void displayNumbersBeyondIntAreClamped()
    {
        // Both 3000000000 and -3000000000 lie outside a 32-bit int. For switches, nonzero means
        // on, so even the negative mirror value becomes 1. The levels are limited to 0 to 9: 1e10
        // becomes 9 and -1e10 becomes 0. A plain cast to int could not be relied on for this.
        m_sim->setDisplaySettings(QJsonObject{{"flip", 3000000000.0}, {"mirror", -3000000000.0}, {"showgrid", 1e12},
                                              {"shading", 1e10}, {"sense", -1e10}});
        auto& s = service();
        s.bindCamera("cam_wireless_1", "wireless", {{"registeredCameraId", "reg-w"}});
        QVERIFY(waitIdle(s));
        QCOMPARE(s.lastError(), QString());
        QCOMPARE(s.imageSettings(),
                 QVariantMap({{"flip", 1}, {"mirror", 1}, {"focus", 1}, {"shading", 9}, {"sense", 0}}));
    }

    void wifiEndpointFailureFallsBackToPage()
    {
        // A failed JSON read is not an error by itself. The service reads name and channel from
        // /wifi.esp instead, before going on to the model, and ends with an empty lastError().
        m_sim->setReply("/httpapi/wifi", 500, "oops");
        auto& s = service();
        s.bindCamera("cam_wireless_1", "wireless", {});
        QVERIFY(waitIdle(s));
        QCOMPARE(paths(m_sim->requests()), QStringList({"GET /httpapi/disp", "GET /httpapi/wifi", "GET /wifi.esp",
                                                        "GET /httpapi/system"}));
        QCOMPARE(s.lastError(), QString());
        QCOMPARE(s.statusMessage(), QStringLiteral("조회 완료"));
        QCOMPARE(s.wifiSsid(), QStringLiteral("NOLT_Camera1234"));
        QCOMPARE(s.wifiChannel(), 1);
    }

    void nameWithoutChannelKeepsName()
    {
        // A reply with a name but no channel still causes the page to be read. The name differs
        // from the simulator's own, so finding it afterwards proves that the JSON value was kept
        // and that the page without data did not overwrite it.
        m_sim->setReply("/httpapi/wifi", 200, R"({"ssid":"NOLT_FromJson01"})");
        m_sim->setReply("/wifi.esp", 200, "<html>nothing here</html>");
        auto& s = service();
        s.bindCamera("cam_wireless_1", "wireless", {});
        QVERIFY(waitIdle(s));
        QCOMPARE(m_sim->requestCount("/wifi.esp"), 1);
        QVERIFY(s.wifiSsidKnown());
        QCOMPARE(s.wifiSsid(), QStringLiteral("NOLT_FromJson01"));
        QVERIFY(!s.wifiChannelKnown());
    }

    void badDisplayReplies_data()
    {
        // Each row gives the reply to the display read and the exact message it must produce.
        // Parse errors carry a prefix naming the display settings, while a status or connection
        // error stands alone.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("closeConnection");
        QTest::addColumn<QString>("error");
        QTest::newRow("not json") << 200 << QByteArray("<html>hello</html>") << false
                                  << "디스플레이 설정 파싱 실패: 카메라 응답을 해석할 수 없습니다";
        QTest::newRow("array") << 200 << QByteArray("[1,2,3]") << false
                               << "디스플레이 설정 파싱 실패: 카메라 응답을 해석할 수 없습니다";
        QTest::newRow("empty") << 200 << QByteArray() << false << "디스플레이 설정 파싱 실패: 카메라에서 응답이 없습니다";
        QTest::newRow("404") << 404 << QByteArray("nope") << false << "카메라 HTTP 상태 404";
        QTest::newRow("503") << 503 << QByteArray() << false << "카메라 HTTP 상태 503";
        // A 204 is a success in HTTP terms, yet it is reported by its number like 404 and 503,
        // because settings cannot be read without a body.
        QTest::newRow("204") << 204 << QByteArray() << false << "카메라 HTTP 상태 204";
        // This is well-formed JSON of 1048595 bytes: 1048576 for the padding and 19 around it. It
        // carries a usable flip value, so the expected parse error can come only from its size.
        QByteArray huge = "{\"flip\":1,\"pad\":\"" + QByteArray(1 << 20, 'x') + "\"}";
        QTest::newRow("huge body") << 200 << huge << false << "디스플레이 설정 파싱 실패: 카메라 응답을 해석할 수 없습니다";
        QTest::newRow("connection closed") << 200 << QByteArray() << true
                                           << "카메라에 연결할 수 없습니다 (시간 초과/미연결)";
    }
    void badDisplayReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, closeConnection);
        QFETCH(QString, error);
        HttpCameraSimulator::Reply reply;
        reply.status = status;
        reply.body = body;
        // The hanging reply keeps the request open. The handler below then drops the connection 50
        // ms after the request arrives, so the failure is a closed connection and not the request
        // timeout. Both lambdas use the simulator as context object and so cannot run after it is
        // destroyed.
        reply.hang = closeConnection;
        m_sim->setReply("/httpapi/disp", reply);
        if (closeConnection)
            connect(m_sim.get(), &HttpCameraSimulator::requestReceived, m_sim.get(),
                    [this] { QTimer::singleShot(50, m_sim.get(), [this] { m_sim->dropConnections(); }); });
        auto& s = service();
        s.bindCamera("cam_wireless_1", "wireless", {});
        QVERIFY(waitIdle(s));
        QCOMPARE(s.lastError(), error);
        QCOMPARE(s.statusMessage(), error);
        QVERIFY(!s.settingsReady());
        // The chain stops at the failed display read and sends no Wi-Fi request.
        QCOMPARE(m_sim->requestCount("/httpapi/wifi"), 0);
        // Applying is refused until a load succeeds.
        s.setFlip(true);
        QCOMPARE(s.lastError(), QStringLiteral("설정을 먼저 불러오세요"));
    }

    void silentCameraTimesOut()
    {
        HttpCameraSimulator::Reply reply;
        reply.hang = true;
        m_sim->setReply("/httpapi/disp", reply);
        auto& s = service();
        // Set before the bind so that it already applies to the first request. The expected
        // message is the same as for a dropped connection; the user is not told which of the two
        // happened.
        s.setCameraRequestTimeoutMs(300);
        s.bindCamera("cam_wireless_1", "wireless", {});
        QVERIFY(waitIdle(s));
        QCOMPARE(s.lastError(), QStringLiteral("카메라에 연결할 수 없습니다 (시간 초과/미연결)"));
    }

    void redirectToAnotherHostIsNotFollowed_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("another host name") << "localhost";
        QTest::newRow("another port on the same host") << "127.0.0.1";
    }
    void redirectToAnotherHostIsNotFollowed()
    {
        QFETCH(QString, host);
        HttpCameraSimulator other;
        QVERIFY(other.start());
        m_sim->setReply("/httpapi/disp",
                        HttpCameraSimulator::Reply::redirect(
                            QUrl(QStringLiteral("http://%1:%2/httpapi/disp").arg(host).arg(other.port()))));
        auto& s = service();
        s.bindCamera("cam_wireless_1", "wireless", {});
        QVERIFY(waitIdle(s));
        // The second simulator would have answered, so zero requests show that the redirect was
        // not followed. The 302 then surfaces as an ordinary status error.
        QCOMPARE(other.requests().size(), 0);
        QCOMPARE(s.lastError(), QStringLiteral("카메라 HTTP 상태 302"));
        QVERIFY(!s.settingsReady());
    }

    void rebindAbortsTheLoad()
    {
        HttpCameraSimulator::Reply slow;
        // The reply is held back long enough for the unbind to happen while it is pending. Its
        // values, 9 and 9, differ from those of an unbound service, so a late reply that got
        // through would show.
        slow.delayMs = 400;
        slow.body = R"({"flip":1,"mirror":1,"shading":9,"sense":9})";
        m_sim->setReply("/httpapi/disp", slow);
        auto& s = service();
        s.bindCamera("cam_wireless_1", "wireless", {});
        // Waits until the request has reached the simulator. Unbinding earlier might cancel it
        // before it was sent and would not test a reply in flight.
        QVERIFY(QTest::qWaitFor([this] { return m_sim->requestCount("/httpapi/disp") == 1; }, 5000));
        s.bindCamera(QString(), QString(), {});
        QVERIFY(!s.busy());
        // 700 ms is well past the 400 ms delay, so the old reply would have arrived by now had the
        // load not been aborted.
        QTest::qWait(700);
        QCOMPARE(s.imageSettings(), QVariantMap({{"shading", 0}, {"sense", 0}}));
        QCOMPARE(s.statusMessage(), QStringLiteral("카메라를 선택하세요"));
        QCOMPARE(m_sim->requestCount("/httpapi/wifi"), 0);
    }

    void setFlipPostsMergedDisplay()
    {
        auto& s = loadedService();
        LogCapture log("mavo.camera.settings");
        // A change is made in three steps: read the current settings, post them with the change
        // merged in, then read again to verify. The request list below shows exactly this
        // sequence.
        s.setFlip(true);
        QVERIFY(s.busy());
        QVERIFY(waitIdle(s));
        const auto requests = m_sim->requests();
        QCOMPARE(paths(requests), QStringList({"GET /httpapi/disp", "POST /httpapi/disp", "GET /httpapi/disp"}));
        const auto& post = requests.at(1);
        QCOMPARE(post.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(post.headers.value("user-agent"), QByteArray(kUserAgent));
        // Only flip was asked for, but bright, mirror, sense and shading are sent back as read, so
        // the write does not lose them. Neither "showgrid" nor "focus" is in the body here, as
        // focus was not part of the change. QJsonObject sorts its keys, which makes a byte
        // comparison possible.
        QCOMPARE(post.body, QByteArray(R"({"bright":50,"flip":1,"mirror":0,"sense":4,"shading":3})"));
        QCOMPARE(s.statusMessage(), QStringLiteral("설정 저장 완료"));
        QCOMPARE(s.imageSettings().value("flip").toInt(), 1);
        QVERIFY(log.contains("result= \"ok\""));
        QVERIFY(log.contains("transport= \"http\""));
        // The simulated camera took the value.
        QCOMPARE(m_sim->displaySettings().value("flip").toInt(), 1);
    }

    void focusTravelsAsShowgrid()
    {
        auto& s = loadedService();
        // The two keys contradict each other on purpose. "showgrid" wins with 1, the body has no
        // "focus", and the verified value is shown as focus 1.
        s.applyImageSettings({{"showgrid", 1}, {"focus", 0}});
        QVERIFY(waitIdle(s));
        // Index 1 is the POST; index 0 is the read that comes before it.
        const QJsonObject posted = QJsonDocument::fromJson(m_sim->requests("/httpapi/disp").value(1).body).object();
        QCOMPARE(posted.value("showgrid").toInt(), 1);
        QVERIFY(!posted.contains("focus"));
        QCOMPARE(s.imageSettings().value("focus").toInt(), 1);
    }

    // A failed POST ends the chain. The new shading 7 is not shown ahead of confirmation, so the
    // getter still returns the loaded 3.
    void applyPostAnswered500()
    {
        auto& s = loadedService();
        m_sim->setReplySequence("/httpapi/disp", {});
        HttpCameraSimulator::Reply failed;
        failed.status = 500;
        m_sim->setPostReply("/httpapi/disp", failed);
        LogCapture log("mavo.camera.settings");
        s.setShading(7);
        QVERIFY(waitIdle(s));
        QCOMPARE(s.lastError(), QStringLiteral("설정을 저장하지 못했습니다. 카메라 HTTP 상태 500"));
        QCOMPARE(s.statusMessage(), s.lastError());
        QVERIFY(!log.contains("transport= \"http\""));
        QCOMPARE(s.imageSettings().value("shading").toInt(), 3);
        QCOMPARE(m_sim->requests("/httpapi/disp").size(), 2); // no verify read
    }

    void applyChainFailures_data()
    {
        QTest::addColumn<QByteArray>("preGetBody");
        QTest::addColumn<bool>("verifyHangs");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("audit");
        // Here the first read already fails, so neither the POST nor the verifying read takes
        // place and verifyHangs has no effect.
        QTest::newRow("pre-get not json") << QByteArray("<html/>") << false
                                          << "설정을 저장하지 못했습니다. 적용 전 조회 실패: 카메라 응답을 해석할 수 없습니다"
                                          << "result= \"pre-get-fail\"";
        // Here the first read and the POST succeed and only the verifying read hangs. The audit
        // result is "http-fail", which keeps it apart from a failure before the write.
        QTest::newRow("verify never answers") << QByteArray(R"({"flip":0,"mirror":0,"shading":1,"sense":1})") << true
                                              << "설정을 저장하지 못했습니다. 카메라에 연결할 수 없습니다 (시간 초과/미연결)"
                                              << "result= \"http-fail\"";
    }
    void applyChainFailures()
    {
        QFETCH(QByteArray, preGetBody);
        QFETCH(bool, verifyHangs);
        QFETCH(QString, error);
        QFETCH(QString, audit);
        auto& s = loadedService();
        // Lowered after the load, so only the requests of the apply have to meet the short limit.
        s.setCameraRequestTimeoutMs(300);
        HttpCameraSimulator::Reply preGet;
        preGet.body = preGetBody;
        HttpCameraSimulator::Reply verify;
        verify.hang = verifyHangs;
        // The first GET of the apply takes preGet and the second takes verify. The POST between
        // them has its own reply and uses up no entry of the sequence.
        m_sim->setReplySequence("/httpapi/disp", {preGet, verify});
        m_sim->setPostReply("/httpapi/disp", HttpCameraSimulator::Reply{});
        LogCapture log("mavo.camera.settings");
        s.setMirror(true);
        QVERIFY(waitIdle(s));
        QCOMPARE(s.lastError(), error);
        QVERIFY2(log.contains(audit), qPrintable(log.lines().join('\n')));
        // Even when the POST was answered, mirror stays 0 as long as the verifying read has not
        // confirmed it.
        QCOMPARE(s.imageSettings().value("mirror").toInt(), 0);
    }

    void modelReadFailureEndsTheLoad()
    {
        // The model is read last. Its failure sets lastError() but does not discard the display
        // and Wi-Fi values already taken over, so the settings remain usable.
        m_sim->setReply("/httpapi/system", 500, "");
        auto& s = service();
        s.bindCamera("cam_wireless_1", "wireless", {});
        QVERIFY(waitIdle(s));
        QCOMPARE(s.lastError(), QStringLiteral("카메라 HTTP 상태 500"));
        QVERIFY(s.settingsReady()); // the display settings were read
        QCOMPARE(s.wifiSsid(), QStringLiteral("NOLT_Camera1234"));
    }

    void applyWifiChannel()
    {
        auto& s = loadedService();
        LogCapture log("mavo.camera.settings");
        s.applyWifiChannel(6);
        // Checked before the event loop runs again: the applying state is set by the call itself,
        // not by the reply.
        QVERIFY(s.wifiChannelApplying());
        QCOMPARE(s.wifiChannelApplyState(), QStringLiteral("applying"));
        QVERIFY(waitIdle(s));
        const auto requests = m_sim->requests();
        // An accepted channel is followed by a reboot request, and there is no read in between.
        // The 6 shown below is therefore the value that was posted, not one read back from the
        // camera.
        QCOMPARE(paths(requests), QStringList({"POST /wifi.esp", "POST /httpapi/system"}));
        QCOMPARE(requests.at(0).body, QByteArray("id=wifi-settings&input-channel=6"));
        QCOMPARE(requests.at(0).headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(requests.at(1).body, QByteArray(R"({"cmd":"reboot"})"));
        QCOMPARE(requests.at(1).headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(s.wifiChannel(), 6);
        QCOMPARE(s.wifiChannelApplyState(), QStringLiteral("success"));
        QCOMPARE(s.wifiChannelApplyMessage(), QStringLiteral("채널이 적용되었습니다. 카메라를 재시작합니다."));
        QCOMPARE(s.statusMessage(), QStringLiteral("카메라 재시작 중…"));
        QCOMPARE(m_sim->rebootCount(), 1);
        QCOMPARE(m_sim->wifiChannel(), 6);
        QVERIFY(log.contains("reboot requested via /httpapi/system"));
    }

    void channelRefusals_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("setsError");
        // The loaded channel is 1, so asking for 1 changes nothing. It is reported in the
        // channel's own message but leaves lastError() empty, whereas values outside 0 to 11 set
        // both.
        QTest::newRow("same") << 1 << "이미 선택된 채널입니다" << false;
        QTest::newRow("12") << 12 << "채널은 AUTO(0) 또는 1–11만 사용할 수 있습니다" << true;
        QTest::newRow("-1") << -1 << "채널은 AUTO(0) 또는 1–11만 사용할 수 있습니다" << true;
    }
    void channelRefusals()
    {
        QFETCH(int, channel);
        QFETCH(QString, message);
        QFETCH(bool, setsError);
        auto& s = loadedService();
        s.applyWifiChannel(channel);
        QCOMPARE(s.wifiChannelApplyState(), QStringLiteral("failed"));
        QCOMPARE(s.wifiChannelApplyMessage(), message);
        QCOMPARE(s.lastError(), setsError ? message : QString());
        QVERIFY(!s.busy());
        // Refusals are decided locally and at once, so no wait is needed before looking at the
        // request list.
        QVERIFY(m_sim->requests().isEmpty());
    }

    void channelUnknown()
    {
        // The JSON lacks a channel and the page is missing, so the load ends without one.
        m_sim->setReply("/httpapi/wifi", 200, R"({"ssid":"NOLT_Camera1234"})");
        m_sim->setReply("/wifi.esp", 404, "");
        auto& s = loadedService();
        // 12 is out of range as well, yet the message is about the unknown channel, which shows
        // that this check comes before the range check.
        s.applyWifiChannel(12);
        QCOMPARE(s.wifiChannelApplyMessage(), QStringLiteral("현재 채널을 확인할 수 없어 변경할 수 없습니다"));
    }

    void channelPostRejected()
    {
        auto& s = loadedService();
        // The status is 200, so the refusal can be recognised only from the page text. A check of
        // the status alone would go on to reboot the camera.
        m_sim->setPostReply("/wifi.esp", {200, "<html>An error occurred</html>", {}, "text/html", 0, false});
        LogCapture log("mavo.camera.settings");
        s.applyWifiChannel(3);
        QVERIFY(waitIdle(s));
        QCOMPARE(s.wifiChannelApplyState(), QStringLiteral("failed"));
        QCOMPARE(s.wifiChannelApplyMessage(), QStringLiteral("채널 변경에 실패했습니다. 채널 값을 확인하세요."));
        QCOMPARE(s.wifiChannel(), 1);
        // The log keeps the text about the name even for a channel change, while the user sees the
        // hint about the channel.
        QVERIFY(log.contains("SSID 변경에 실패했습니다. SSID 형식이나 길이를 확인하세요."));
        QCOMPARE(m_sim->rebootCount(), 0);
    }

    void applyWifiSsid()
    {
        auto& s = loadedService();
        bool rebootInFlight = false;
        QSignalSpy applied(&s, &CameraSettingsService::wifiSsidApplied);
        // Taken at the moment of the signal: busy() is still true, while the simulator has not yet
        // received the reboot request.
        connect(&s, &CameraSettingsService::wifiSsidApplied, this,
                [&] { rebootInFlight = s.busy() && m_sim->requestCount("/httpapi/system") == 0; });
        // Surrounding blanks are trimmed and the fixed prefix is removed before posting, so "
        // NOLT_cam-01_ab  " goes out as "cam-01_ab". The signal and the camera still carry the
        // full name.
        s.applyWifiSsid("  NOLT_cam-01_ab  ", "ignored-password");
        QCOMPARE(s.wifiSsidApplyState(), QStringLiteral("applying"));
        QVERIFY(waitIdle(s));
        const auto requests = m_sim->requests();
        QCOMPARE(paths(requests), QStringList({"POST /wifi.esp", "POST /httpapi/system"}));
        QCOMPARE(requests.at(0).body, QByteArray("id=wifi-settings&inputSsid=cam-01_ab"));
        QVERIFY(!requests.at(0).body.contains("ignored-password"));
        QCOMPARE(requests.at(1).body, QByteArray(R"({"cmd":"reboot"})"));
        QCOMPARE(applied.count(), 1);
        QCOMPARE(applied.at(0).at(0).toString(), QStringLiteral("reg-w"));
        QCOMPARE(applied.at(0).at(1).toString(), QStringLiteral("NOLT_cam-01_ab"));
        QVERIFY(rebootInFlight); // the reboot request was out before the signal
        QCOMPARE(s.wifiSsidApplyState(), QStringLiteral("success"));
        QCOMPARE(s.wifiSsid(), QStringLiteral("NOLT_Camera1234")); // only a later load reads the new name
        QCOMPARE(m_sim->wifiSsid(), QStringLiteral("NOLT_cam-01_ab"));
    }

    // Start-up's handler: the camera that took the new name is unregistered.
    void acceptedNameEndsTheRegistration()
    {
        // Local to the test, so it is destroyed before the fixture's service. As sender or context
        // object of the connections below, it takes them with it.
        CameraRegistry registry(m_store.get());
        const QString id = registry.registerWireless("12345678", "Cam", QString(), QString(), "RL9+", "NOLT_Camera1234");
        QVERIFY(!id.isEmpty());
        auto& s = service();
        connect(&s, &CameraSettingsService::wifiSsidApplied, &registry,
                [&registry](const QString& reg, const QString& ssid) { handleWifiSsidApplied(&registry, reg, ssid); });
        // The drawer lets go of the camera once its registration is gone.
        connect(&registry, &CameraRegistry::cameraUnregistered, &s,
                [&s] { s.bindCamera(QString(), QString(), QVariantMap()); });
        // The blanks around the id must not stop the handler from finding the registration.
        s.bindCamera("cam_wireless_1", "wireless", {{"registeredCameraId", "  " + id + " "}});
        QVERIFY(waitIdle(s));
        // The acceptance signal removes the registration, and that in turn unbinds the camera
        // while the service is still handling its own reply. The service has to cope with
        // bindCamera() being called from inside its signal. The reboot request must survive this
        // unbind, unlike the reads of a load, which an unbind aborts.
        s.applyWifiSsid("NOLT_newname01");
        QVERIFY(QTest::qWaitFor([&registry, &id] { return registry.cameraById(id).isEmpty(); }, 10000));
        QVERIFY(!s.busy());
        QCOMPARE(s.statusMessage(), QStringLiteral("카메라를 선택하세요"));
        // The reboot still reached the camera.
        QVERIFY(QTest::qWaitFor([this] { return m_sim->rebootCount() == 1; }, 10000));
    }

    void handlerWithoutIdTakesTheWirelessCamera()
    {
        CameraRegistry registry(m_store.get());
        handleWifiSsidApplied(&registry, QString(), "NOLT_whatever1"); // nothing registered: nothing happens
        const QString id = registry.registerWireless("12345678", "Cam", QString(), QString(), "RL9+", "NOLT_Camera1234");
        QVERIFY(!id.isEmpty());
        // A blank id counts as no id, so the registered wireless camera is removed although the
        // new name does not match the one it was registered with.
        handleWifiSsidApplied(&registry, "  ", "NOLT_whatever1");
        QVERIFY(registry.cameraById(id).isEmpty());
    }

    void ssidRefusals_data()
    {
        QTest::addColumn<QString>("ssid");
        QTest::addColumn<QString>("message");
        const QString format = QStringLiteral(
            "SSID는 고정 접두사 NOLT_ 뒤에 영문·숫자·하이픈·밑줄만 붙이며, 이름(NOLT_ 제외) 길이는 8~20자여야 합니다");
        QTest::newRow("empty") << "   " << "SSID를 입력하세요";
        // Eight characters follow the prefix, which is long enough, so only the lower case prefix
        // is at fault. In the next row "abc" has 3 characters, below the minimum of 8.
        QTest::newRow("lower prefix") << "nolt_abcdefgh" << format;
        QTest::newRow("short") << "NOLT_abc" << format;
        // A blank inside the name gets its own message instead of the general format one. Blanks
        // at the ends are trimmed, which is why the first row counts as empty.
        QTest::newRow("space inside") << "NOLT_abcd efgh" << "SSID에는 공백을 넣을 수 없습니다";
    }
    void ssidRefusals()
    {
        QFETCH(QString, ssid);
        QFETCH(QString, message);
        auto& s = loadedService();
        s.applyWifiSsid(ssid);
        QCOMPARE(s.wifiSsidApplyState(), QStringLiteral("failed"));
        QCOMPARE(s.wifiSsidApplyMessage(), message);
        QCOMPARE(s.lastError(), message);
        QVERIFY(m_sim->requests().isEmpty());
    }

    void ssidPostFailure()
    {
        auto& s = loadedService();
        HttpCameraSimulator::Reply failed;
        failed.status = 500;
        m_sim->setPostReply("/wifi.esp", failed);
        QSignalSpy applied(&s, &CameraSettingsService::wifiSsidApplied);
        s.applyWifiSsid("NOLT_abcdefgh");
        QVERIFY(waitIdle(s));
        QCOMPARE(s.wifiSsidApplyState(), QStringLiteral("failed"));
        QCOMPARE(s.lastError(),
                 QStringLiteral("SSID 변경에 실패했습니다 (HTTP 500). 카메라가 응답하지 않았을 수 있습니다."));
        // The signal makes start-up's handler remove the registration, so it must not be sent for
        // a name the camera did not accept.
        QCOMPARE(applied.count(), 0);
        QCOMPARE(m_sim->rebootCount(), 0);
    }

    // A network-name and a channel change that the camera refuses or fails:
    // the name change shows the camera's own words, the channel change its
    // fixed hint, and only the change asked for reports it.
    void wifiFormRefusedOrFailed_data()
    {
        QTest::addColumn<bool>("nameChange");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("name refused") << true << 200 << "SSID 변경에 실패했습니다. SSID 형식이나 길이를 확인하세요.";
        QTest::newRow("channel refused") << false << 200 << "채널 변경에 실패했습니다. 채널 값을 확인하세요.";
        QTest::newRow("name HTTP 500")
            << true << 500 << "SSID 변경에 실패했습니다 (HTTP 500). 카메라가 응답하지 않았을 수 있습니다.";
        QTest::newRow("channel HTTP 500")
            << false << 500 << "채널 변경에 실패했습니다 (HTTP 500). 카메라가 응답하지 않았을 수 있습니다.";
    }
    void wifiFormRefusedOrFailed()
    {
        QFETCH(bool, nameChange);
        QFETCH(int, status);
        QFETCH(QString, message);
        auto& s = loadedService();
        HttpCameraSimulator::Reply reply;
        reply.status = status;
        // The same error page is sent with both statuses. With 500 the message names the status,
        // so the status is judged before the page text.
        reply.body = "<html>An error occurred</html>";
        reply.contentType = "text/html";
        m_sim->setPostReply("/wifi.esp", reply);
        QSignalSpy applied(&s, &CameraSettingsService::wifiSsidApplied);
        if (nameChange)
            s.applyWifiSsid("NOLT_abcdefgh");
        else
            s.applyWifiChannel(3);
        QVERIFY(waitIdle(s));
        QCOMPARE(nameChange ? s.wifiSsidApplyState() : s.wifiChannelApplyState(), QStringLiteral("failed"));
        QCOMPARE(nameChange ? s.wifiSsidApplyMessage() : s.wifiChannelApplyMessage(), message);
        // An empty state means that this kind of change was not started; it must not pick up the
        // failure of the other.
        QCOMPARE(nameChange ? s.wifiChannelApplyState() : s.wifiSsidApplyState(), QString());
        QVERIFY(!s.wifiSsidApplying());
        QVERIFY(!s.wifiChannelApplying());
        QCOMPARE(s.lastError(), message);
        QCOMPARE(s.wifiChannel(), 1);
        QCOMPARE(applied.count(), 0);
        QCOMPARE(m_sim->rebootCount(), 0);
    }

    void nameAndChannelChangesDoNotOverlap()
    {
        auto& s = loadedService();
        HttpCameraSimulator::Reply slow;
        // Keeps the channel's POST open while the name change is requested in the next step.
        slow.delayMs = 300;
        m_sim->setPostReply("/wifi.esp", slow);
        s.applyWifiChannel(5);
        s.applyWifiSsid("NOLT_abcdefgh");
        // The second request is dropped without a "failed" state, and it is not queued either:
        // after the wait, /wifi.esp has been posted to only once.
        QCOMPARE(s.wifiSsidApplyState(), QString());
        QVERIFY(waitIdle(s));
        QCOMPARE(m_sim->requests("/wifi.esp").size(), 1);
    }

    void rebootOnlyForWireless()
    {
        auto& s = service();
        // Binding a wired camera sends no HTTP request, so the empty list below covers both the
        // bind and the refused reboot.
        s.bindCamera("cam-1", "wired", {{"cameraModel", "RKA310"}});
        s.rebootWireless();
        QCOMPARE(s.lastError(), QStringLiteral("무선 카메라만 재시작할 수 있습니다"));
        QVERIFY(m_sim->requests().isEmpty());
    }

    void recordingFetchTimesOut()
    {
        auto& s = service();
        // Later than the 2500 ms limit by more than a stall of a loaded
        // machine, so the limit is what ends the wait.
        HttpCameraSimulator::Reply slow;
        slow.delayMs = 3200;
        slow.body = R"({"flip":1,"mirror":0,"showgrid":1,"shading":2,"sense":3})";
        m_sim->setReply("/httpapi/disp", slow);
        LogCapture log("mavo.camera.settings");
        QElapsedTimer timer;
        timer.start();
        // No camera is bound here. The call returns only when the reply is in or the limit has
        // passed, which is why the elapsed time can be measured right after it.
        s.ensureRecordingImageSettings("cam_wireless_9", "reg-9", "wireless");
        const qint64 elapsed = timer.elapsed();
        // The lower bound leaves 50 ms for a timer that fires early. The upper bound lies below
        // the reply's 3200 ms, so passing it proves that the limit ended the wait and not the
        // reply.
        QVERIFY2(elapsed >= 2450 && elapsed < 3100, qPrintable(QString::number(elapsed)));
        QVERIFY(log.contains("recording-settings-fetch timeout"));
        QVERIFY(s.imageSettingsFor("cam_wireless_9", "reg-9").isEmpty());
    }

    void recordingFetchStores()
    {
        auto& s = service();
        m_sim->setReply("/httpapi/disp", 200, R"({"flip":1,"mirror":0,"showgrid":1,"shading":2,"sense":3})");
        // Without a camera id, the values are stored and found under the registered id alone.
        s.ensureRecordingImageSettings(QString(), "reg-9", "wireless");
        QCOMPARE(s.imageSettingsFor(QString(), "reg-9"),
                 QVariantMap({{"flip", 1}, {"mirror", 0}, {"focus", 1}, {"shading", 2}, {"sense", 3}}));
        QCOMPARE(m_sim->requests("/httpapi/disp").value(0).headers.value("user-agent"), QByteArray(kUserAgent));
        // Wired cameras and incomplete replies fetch or store nothing.
        m_sim->clearRequests();
        s.ensureRecordingImageSettings("cam-w", "reg-w", "wired");
        QCOMPARE(m_sim->requests().size(), 0);
        // With only flip present, nothing is stored, not even flip. A recording would otherwise
        // get a partial set of values that looks complete.
        m_sim->setReply("/httpapi/disp", 200, R"({"flip":1})");
        LogCapture log("mavo.camera.settings");
        s.ensureRecordingImageSettings("cam-x", "reg-x", "wireless");
        QVERIFY(log.contains("recording-settings-fetch incomplete"));
        QVERIFY(s.imageSettingsFor("cam-x", "reg-x").isEmpty());
        // In this path a 204 is logged as a parse failure, while a load reports it as an HTTP
        // status.
        m_sim->setReply("/httpapi/disp", 204, "");
        s.ensureRecordingImageSettings("cam-x", "reg-x", "wireless");
        QVERIFY(log.contains("recording-settings-fetch parse fail:"));
    }
};

// Provides main() with the application object that the event loop waits depend on. The .moc file
// is included below because the Q_OBJECT class is defined in this source file, and the generated
// code needs its full definition.
QTEST_MAIN(TestCameraSettingsWireless)
#include "tst_camerasettingswireless.moc"

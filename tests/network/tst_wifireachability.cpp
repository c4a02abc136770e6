/*
 * Checks how the connect service polls the camera over HTTP and decides whether it is reachable,
 * without any platform adapter. A simulator on loopback plays the camera, and pointCameraAt()
 * directs the service to it through environment variables before the service is built. The cases
 * shorten the timings, start the check and wait for its finished signal. They then compare service
 * state, the number of requests the simulator saw and the captured log lines. The log capture is
 * shared by the cases and emptied before each one, so line counts refer to one case only.
 */
#include "HttpCameraSimulator.h"
#include "LogCapture.h"
#include "SignalRecorder.h"
#include "TestEnvironment.h"
#include "network/WifiConnectService.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>

using mavo::app::WifiConnectService;

namespace {

// The connect service's log while the test case runs.
LogCapture* g_log = nullptr;

QStringList collectedLines()
{
    return g_log->lines();
}

// Matches by prefix because the rest of a line varies with the attempt number, the URL or the
// result.
int linesStartingWith(const QString& prefix)
{
    int count = 0;
    for (const QString& line : collectedLines())
        count += line.startsWith(prefix) ? 1 : 0;
    return count;
}

// Three attempts that each use the full transfer timeout, plus two pauses, take 3 * 5000 + 2 * 20
// = 15040 ms. That stays below the overall 20000 ms, so with the default count the attempt limit
// decides the outcome.
WifiConnectService::ReachabilityTimings quickTimings(int maxAttempts = 3)
{
    WifiConnectService::ReachabilityTimings timings;
    timings.maxAttempts = maxAttempts;
    timings.retryPauseMs = 20;
    timings.transferTimeoutMs = 5000;
    timings.overallTimeoutMs = 20000;
    return timings;
}

// The variables belong to the process and outlast a case, so each case sets them again before it
// creates its service.
void pointCameraAt(quint16 port)
{
    qputenv("MAVO_CAMERA_ADDRESS", "127.0.0.1");
    qputenv("MAVO_CAMERA_HTTP_PORT", QByteArray::number(port));
}

// A loopback port that nothing listens on.
quint16 closedPort()
{
    // Port 0 lets the system pick a free port. It must be read before close(), because a server
    // that is not listening reports port 0.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

class TestWifiReachability : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_env.applyToCurrentProcess();
        // Restricting the capture to one logging category keeps other messages out, which the
        // exact line count in the first case depends on.
        m_log = std::make_unique<LogCapture>("mavo.wifi.connect");
        g_log = m_log.get();
    }

    void init() { g_log->clear(); }

    void cleanupTestCase()
    {
        // The pointer goes first, so it does not outlive the capture it refers to.
        g_log = nullptr;
        m_log.reset();
    }

    void cameraAnsweringAtOnce()
    {
        HttpCameraSimulator camera;
        QVERIFY(camera.start());
        camera.setReply("/httpapi/system", 200, R"({"model":"RKA510"})");
        pointCameraAt(camera.port());

        WifiConnectService service;
        service.setReachabilityTimings(quickTimings());
        // Starts as true so that the later check fails if the slot never ran.
        bool verifyingAtFinish = true;
        // Reads the flag during the emission itself. Code reacting to the signal must already see
        // the check as over, which a look after the wait could not prove.
        connect(&service, &WifiConnectService::cameraReachabilityFinished, this,
                [&] { verifyingAtFinish = service.verifyingCamera(); });
        QSignalSpy finished(&service, &WifiConnectService::cameraReachabilityFinished);
        service.startCameraReachabilityCheck();
        // The flag is expected right after the call, before the event loop has run.
        QVERIFY(service.verifyingCamera());
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.constFirst().constFirst().toBool(), true);
        QVERIFY(!verifyingAtFinish);
        QVERIFY(service.cameraReachable());
        QVERIFY(service.connectCompletedThisSession());
        QCOMPARE(service.statusTrSource(), QString("wifi_camera_ready"));

        const QStringList lines = collectedLines();
        // A first-try success logs exactly a start, a request, a result and an ok line, in that
        // order.
        QCOMPARE(lines.size(), 4);
        // The blanks after the equals signs and the quotes around the URL are how QDebug writes
        // streamed values, so they are part of the expected text.
        QVERIFY(lines.at(0).startsWith(QString("wifi-reachability-start url= \"%1\" maxAttempts= 3")
                                           .arg(camera.url("/httpapi/system").toString())));
        QVERIFY(lines.at(1).startsWith("wifi-reachability-http-start attempt= 1 maxAttempts= 3 url="));
        QCOMPARE(lines.at(2), QString("wifi-reachability-http-result attempt= 1 netError= 0 httpStatus= 200"));
        QCOMPARE(lines.at(3), QString("wifi-reachability-ok attempt= 1"));

        const auto requests = camera.requests("/httpapi/system");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.constFirst().method, QByteArray("GET"));
        QCOMPARE(requests.constFirst().headers.value("user-agent"), QByteArray("MAVOCameraManager/0.1"));

        // Already reachable: answered at once, nothing sent.
        finished.clear();
        // The signal must come from within the call, as the count is compared without waiting. The
        // pause afterwards gives an unwanted second request time to arrive before the simulator's
        // count is read again.
        service.startCameraReachabilityCheck();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.constFirst().constFirst().toBool(), true);
        QTest::qWait(50);
        QCOMPARE(camera.requestCount("/httpapi/system"), 1);
    }

    void answerDecidesAttempt_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("reachable");
        QTest::newRow("200") << 200 << true;
        QTest::newRow("204") << 204 << true;
        QTest::newRow("404-is-an-error") << 404 << false;
        QTest::newRow("401-is-an-error") << 401 << false;
        QTest::newRow("500") << 500 << false;
        QTest::newRow("503") << 503 << false;
    }
    void answerDecidesAttempt()
    {
        QFETCH(int, status);
        QFETCH(bool, reachable);
        HttpCameraSimulator camera;
        QVERIFY(camera.start());
        // A 204 answer has no body by definition, so it is the one status sent without one.
        camera.setReply("/httpapi/system", status, status == 204 ? QByteArray() : QByteArray("{}"));
        pointCameraAt(camera.port());

        WifiConnectService service;
        service.setReachabilityTimings(quickTimings(2));
        QSignalSpy finished(&service, &WifiConnectService::cameraReachabilityFinished);
        service.startCameraReachabilityCheck();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.constFirst().constFirst().toBool(), reachable);
        // A success ends the poll after one request, while an error status uses up both allowed
        // attempts. A 503, for example, gives two requests and then the unreachable status.
        QCOMPARE(camera.requestCount("/httpapi/system"), reachable ? 1 : 2);
        QCOMPARE(service.statusTrSource(), reachable ? QString("wifi_camera_ready") : QString("wifi_camera_unreachable"));
    }

    // A redirect is followed only within the camera's own origin: an answer
    // from another server is not the camera answering.
    void redirectStaysWithTheCamera_data()
    {
        QTest::addColumn<bool>("sameOrigin");
        QTest::newRow("another port on the same host") << false;
        QTest::newRow("the camera itself") << true;
    }
    void redirectStaysWithTheCamera()
    {
        QFETCH(bool, sameOrigin);
        HttpCameraSimulator camera;
        HttpCameraSimulator other;
        QVERIFY(camera.start());
        QVERIFY(other.start());
        // The redirect target is either the camera itself or a second simulator that differs only
        // in its port, which already makes it another origin.
        HttpCameraSimulator& target = sameOrigin ? camera : other;
        camera.setReply("/httpapi/system", HttpCameraSimulator::Reply::redirect(target.url("/moved")));
        target.setReply("/moved", 200, R"({"model":"RKA510"})");
        pointCameraAt(camera.port());

        WifiConnectService service;
        service.setReachabilityTimings(quickTimings(2));
        QSignalSpy finished(&service, &WifiConnectService::cameraReachabilityFinished);
        service.startCameraReachabilityCheck();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.constFirst().constFirst().toBool(), sameOrigin);
        QCOMPARE(service.cameraReachable(), sameOrigin);
        // The other server must not even be contacted. Ignoring its answer after following the
        // redirect would not be enough.
        QCOMPARE(other.requests().size(), 0);
        QCOMPARE(camera.requestCount("/moved"), sameOrigin ? 1 : 0);
        // Qt's HTTP layer now and then sends the first request on a second
        // connection as well, so only the refused redirects are counted exactly.
        if (sameOrigin)
            QVERIFY(camera.requestCount("/httpapi/system") >= 1);
        else
            QCOMPARE(camera.requestCount("/httpapi/system"), 2);
    }

    void closedPortEndsAfterMaxAttempts()
    {
        // Nothing accepts the connection, so attempts fail at once and the case takes little more
        // than its retry pauses.
        pointCameraAt(closedPort());
        WifiConnectService service;
        service.setReachabilityTimings(quickTimings(3));
        QSignalSpy finished(&service, &WifiConnectService::cameraReachabilityFinished);
        service.startCameraReachabilityCheck();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.constFirst().constFirst().toBool(), false);
        QCOMPARE(service.statusTrSource(), QString("wifi_camera_unreachable"));
        QCOMPARE(service.statusMessage(), QString("카메라에 연결하지 못했습니다. Wi-Fi 연결을 확인한 뒤 다시 시도하세요."));
        QVERIFY(!service.verifyingCamera());
        QVERIFY(!service.cameraReachable());
        // Counts attempts through the log, since no simulator is there to count requests.
        QCOMPARE(linesStartingWith("wifi-reachability-http-start"), 3);
        QVERIFY(collectedLines().contains("wifi-reachability-fail reason= \"max_attempts\" attempts= 3 ssid= \"\""));
    }

    void overallLimitAbortsRequestInFlight()
    {
        HttpCameraSimulator camera;
        QVERIFY(camera.start());
        HttpCameraSimulator::Reply hang;
        // The simulator takes the request but sends no reply, which leaves the attempt in flight
        // until something aborts it.
        hang.hang = true;
        camera.setReply("/httpapi/system", hang);
        pointCameraAt(camera.port());

        WifiConnectService service;
        auto timings = quickTimings(20);
        // At 300 ms the overall limit fires long before the 5000 ms transfer timeout, and twenty
        // attempts cannot be used up by then. It is therefore the only thing that can end this
        // check.
        timings.overallTimeoutMs = 300;
        service.setReachabilityTimings(timings);
        SignalRecorder recorder(&service);
        QSignalSpy finished(&service, &WifiConnectService::cameraReachabilityFinished);
        service.startCameraReachabilityCheck();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.constFirst().constFirst().toBool(), false);
        // The attempt that was cut off is not counted, hence attempts= 0 although one request was
        // sent.
        QVERIFY(collectedLines().contains("wifi-reachability-fail reason= \"overall_timeout\" attempts= 0 ssid= \"\""));
        QCOMPARE(linesStartingWith("wifi-reachability-http-result"), 0);

        // The aborted request's late end changes nothing.
        camera.dropConnections();
        QTest::qWait(200);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(linesStartingWith("wifi-reachability-http-result"), 0);
        QCOMPARE(camera.requestCount("/httpapi/system"), 1);
    }

    void stopEndsPollQuietly()
    {
        HttpCameraSimulator camera;
        QVERIFY(camera.start());
        camera.setReply("/httpapi/system", 503, "{}");
        pointCameraAt(camera.port());

        WifiConnectService service;
        auto timings = quickTimings(20);
        // A pause of 100 ms leaves room to stop before the second request goes out.
        timings.retryPauseMs = 100;
        service.setReachabilityTimings(timings);
        QSignalSpy finished(&service, &WifiConnectService::cameraReachabilityFinished);
        QSignalSpy status(&service, &WifiConnectService::statusMessageChanged);
        service.startCameraReachabilityCheck();
        // Waits until the first request has arrived, so the stop interrupts a running poll and not
        // one that has yet to send anything.
        QTRY_COMPARE(camera.requestCount("/httpapi/system"), 1);
        service.stopReachabilityPoll();
        QVERIFY(!service.verifyingCamera());
        // Four retry pauses long, so a poll that was still alive would have sent further requests
        // by now.
        QTest::qWait(400);
        QCOMPARE(camera.requestCount("/httpapi/system"), 1);
        QCOMPARE(finished.size(), 0);
        // Stopping is not an outcome: neither a result nor a new status may reach the user
        // interface.
        QCOMPARE(status.size(), 0);
    }

private:
    TestEnvironment m_env;
    std::unique_ptr<LogCapture> m_log;
};

QTEST_GUILESS_MAIN(TestWifiReachability)
#include "tst_wifireachability.moc"

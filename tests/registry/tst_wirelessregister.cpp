/*
 * Checks CameraRegistry's wireless registration against a local HTTP simulator: the reported
 * outcome, the stored record and the requests that reached the camera. Qt Test runs init() before
 * each test function or data row and cleanup() after it, so no registry or reply carries over. A
 * test scripts the simulator's reply, attaches signal spies, calls begin() and then lets the event
 * loop run until wirelessRegisterFinished arrives. The value returned by begin() says only that
 * the attempt was accepted; success or failure comes later through the signal.
 */
#include "registry/CameraRegistry.h"
#include "HttpCameraSimulator.h"
#include "settings/LocalSettingsStore.h"
#include "RegistryFixture.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>

using namespace mavo::app;

class TestWirelessRegister : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsHome> m_home;
    std::unique_ptr<HttpCameraSimulator> m_camera;
    std::unique_ptr<LocalSettingsStore> m_store;
    std::unique_ptr<CameraRegistry> m_registry;

    // The body goes out unchecked, so "busy" with status 503 works as well as real JSON.
    static HttpCameraSimulator::Reply json(const QByteArray& body, int status = 200)
    {
        HttpCameraSimulator::Reply reply;
        reply.status = status;
        reply.body = body;
        return reply;
    }

    // Serial 123, model RL9 and name Camera1234 stay fixed, so tests vary only the display name
    // and stream address. An empty display name makes the registry use the network name.
    bool begin(const QString& displayName = QString(), const QString& rtspUrl = QString())
    {
        return m_registry->beginRegisterWireless("123", rtspUrl, QString(), "RL9", "Camera1234", displayName);
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<SettingsHome>();
        m_camera = std::make_unique<HttpCameraSimulator>();
        QVERIFY(m_camera->start());
        // The port is known only after start() has succeeded, so the variable is set and applied
        // here, before the registry is built.
        m_home->env().set("MAVO_CAMERA_HTTP_PORT", QString::number(m_camera->port()));
        m_home->env().applyToCurrentProcess();
        m_store = std::make_unique<LocalSettingsStore>();
        m_store->load();
        m_registry = std::make_unique<CameraRegistry>(m_store.get());
        m_registry->loadFromSettings();
    }
    void cleanup()
    {
        // Reverse order of init(): the registry was given a raw pointer to the store, so it goes
        // first.
        m_registry.reset();
        m_store.reset();
        m_camera.reset();
        m_home.reset();
    }

    void answerWithModelRegisters()
    {
        m_camera->setReply("/httpapi/system", json(R"({"model":"RKA510"})"));
        // A spy records only what is emitted after it is built, so all three come before begin().
        QSignalSpy pending(m_registry.get(), &CameraRegistry::wirelessRegisterPendingChanged);
        QSignalSpy finished(m_registry.get(), &CameraRegistry::wirelessRegisterFinished);
        QSignalSpy registered(m_registry.get(), &CameraRegistry::cameraRegistered);
        QVERIFY(begin());
        QVERIFY(m_registry->wirelessRegisterPending());
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.constFirst().at(0).toBool(), true);
        QCOMPARE(finished.constFirst().at(1).toString(), QStringLiteral("무선 카메라가 등록되었습니다."));
        // One change when the attempt starts and one when it ends.
        QCOMPARE(pending.count(), 2);
        QVERIFY(!m_registry->wirelessRegisterPending());
        QCOMPARE(registered.count(), 1);
        const QVariantMap record = m_registry->cameraById(registered.constFirst().at(0).toString());
        // The key joins the network name, with NOLT_ put before the Camera1234 that begin()
        // passed, and the serial number 123.
        QCOMPARE(record.value("stableKey").toString(), QStringLiteral("wireless:ssid:NOLT_Camera1234#sn:123"));
        // The model the user picked is stored, not the one the camera reported.
        QCOMPARE(record.value("cameraModel").toString(), QStringLiteral("RL9+"));
        QCOMPARE(record.value("displayName").toString(), QStringLiteral("NOLT_Camera1234"));

        const auto requests = m_camera->requests("/httpapi/system");
        // A usable first answer ends the attempt, so no retry follows.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.constFirst().method, QByteArray("GET"));
        QCOMPARE(requests.constFirst().headers.value("user-agent"), QByteArray("MAVOCameraManager/0.1"));
    }

    void blankModelRetriesThreeTimes()
    {
        // Valid JSON with status 200, but a model of two spaces counts as missing and the attempt
        // is repeated.
        m_camera->setReply("/httpapi/system", json(R"({"model":"  "})"));
        QSignalSpy finished(m_registry.get(), &CameraRegistry::wirelessRegisterFinished);
        QVERIFY(begin());
        QVERIFY(finished.wait(15000));
        QCOMPARE(finished.constFirst().at(0).toBool(), false);
        QCOMPARE(finished.constFirst().at(1).toString(), QStringLiteral("카메라가 모델 이름을 반환하지 않았습니다."));
        QCOMPARE(m_registry->statusMessage(), QStringLiteral("카메라가 모델 이름을 반환하지 않았습니다."));
        const auto requests = m_camera->requests("/httpapi/system");
        QCOMPARE(requests.size(), 3);
        // Three requests leave two gaps. The lower bound proves a pause between attempts, and the
        // upper one leaves room for a slow machine.
        for (int i = 1; i < 3; ++i) {
            const qint64 gap = requests.at(i).receivedAtMs - requests.at(i - 1).receivedAtMs;
            QVERIFY2(gap >= 450 && gap < 3000, qPrintable(QString::number(gap)));
        }
        QCOMPARE(m_registry->count(), 0);
        // Failed attempts in between stay quiet; only the last one emits the signal.
        QCOMPARE(finished.count(), 1);
    }

    void errorStatusAndRecovery()
    {
        // A failed first answer is retried; the second answer registers.
        m_camera->setReplySequence("/httpapi/system", {json("busy", 503), json(R"({"model":"RKA510"})")});
        QSignalSpy finished(m_registry.get(), &CameraRegistry::wirelessRegisterFinished);
        QSignalSpy status(m_registry.get(), &CameraRegistry::statusChanged);
        QVERIFY(begin());
        QVERIFY(finished.wait(10000));
        QVERIFY(finished.constFirst().at(0).toBool());
        QCOMPARE(m_camera->requestCount("/httpapi/system"), 2);
        // The 503 attempt publishes no status of its own, so the single change belongs to the
        // final result.
        QCOMPARE(status.count(), 1);
    }

    void cancelDuringPauseEmitsNothing()
    {
        m_camera->setReply("/httpapi/system", json("{}"));
        // The first value limits one attempt and the second is the pause before a retry, both in
        // milliseconds. A pause of 800 leaves time to cancel inside it.
        m_registry->setWirelessRegisterTimings(5000, 800);
        QSignalSpy finished(m_registry.get(), &CameraRegistry::wirelessRegisterFinished);
        QVERIFY(begin());
        QTRY_COMPARE_WITH_TIMEOUT(m_camera->requestCount("/httpapi/system"), 1, 10000);
        QTest::qWait(150); // the reply has been read: the pause has begun
        m_registry->cancelWirelessRegisterRequest();
        QVERIFY(!m_registry->wirelessRegisterPending());
        // Longer than the 800 ms pause, so a retry that survived the cancel would show up in the
        // counts below.
        QTest::qWait(1200);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(m_camera->requestCount("/httpapi/system"), 1);
        QCOMPARE(m_registry->statusMessage(), QString());
    }

    void hangingCameraEndsByTimeouts()
    {
        HttpCameraSimulator::Reply hang;
        hang.hang = true;
        m_camera->setReply("/httpapi/system", hang);
        // Short limits keep three full timeouts to about a second.
        m_registry->setWirelessRegisterTimings(300, 50);
        QSignalSpy finished(m_registry.get(), &CameraRegistry::wirelessRegisterFinished);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(begin());
        QVERIFY(finished.wait(15000));
        // Three attempts of 300 ms give 900; the two 50 ms pauses come on top and are not needed
        // to pass.
        QVERIFY(clock.elapsed() >= 900);
        QCOMPARE(finished.constFirst().at(0).toBool(), false);
        QCOMPARE(finished.constFirst().at(1).toString(),
                 QStringLiteral("무선 카메라에 연결하지 못했습니다. 네트워크를 확인한 뒤 다시 시도하세요."));
        QCOMPARE(m_camera->requestCount("/httpapi/system"), 3);
    }

    void refusalsBeforeTheRequest()
    {
        QVERIFY(begin());
        const QString status = m_registry->statusMessage();
        // A second call while one is pending is refused and leaves the status message as it was.
        QVERIFY(!begin());
        QCOMPARE(m_registry->statusMessage(), status);
        // Without this, the calls below would meet a pending registration and not reach the checks
        // they are meant for.
        m_registry->cancelWirelessRegisterRequest();

        // Has to precede the call that logs the warning. Qt Test also fails the test if the
        // message never comes, so this checks the log line too.
        QTest::ignoreMessage(QtWarningMsg, "wireless-register-rejected reason=ssid ssid= Cam1");
        QVERIFY(!m_registry->beginRegisterWireless("123", "", "", "RKA510", "Cam1"));
        QCOMPARE(m_registry->statusMessage(),
                 QStringLiteral("이 앱에서는 NOLT_로 시작하는 카메라 Wi-Fi만 연결할 수 있습니다."));
        QVERIFY(!m_registry->beginRegisterWireless("123", "", "", "RKA310", "Camera1234"));
        QCOMPARE(m_registry->statusMessage(), QStringLiteral("RKA310은 유선으로만 등록할 수 있습니다."));
        QVERIFY(!m_registry->beginRegisterWireless("12a", "", "", "RKA510", "Camera1234"));
        QCOMPARE(m_registry->statusMessage(), QStringLiteral("시리얼 번호는 숫자만 입력할 수 있습니다."));
        // A refused call must not leave the registry pending, or the next valid one would be
        // turned away.
        QVERIFY(!m_registry->wirelessRegisterPending());
    }

    void longNameRefusedAfterAnswer()
    {
        QSignalSpy finished(m_registry.get(), &CameraRegistry::wirelessRegisterFinished);
        // One character over the limit of 20. begin() still returns true, because the length is
        // reported through the finished signal and not by the call itself.
        QVERIFY(begin(QString(21, 'x')));
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.constFirst().at(0).toBool(), false);
        QCOMPARE(finished.constFirst().at(1).toString(), QStringLiteral("카메라 이름은 20자 이내로 입력하세요."));
        QVERIFY(!m_registry->wirelessRegisterPending());
        QCOMPARE(m_registry->count(), 0);
    }

    // A redirect is followed only within the camera's own origin: a model name
    // from another server does not register the camera.
    void redirectStaysWithTheCamera_data()
    {
        // Both rows use the same host; a different port alone makes another origin.
        QTest::addColumn<bool>("sameOrigin");
        QTest::newRow("another port on the same host") << false;
        QTest::newRow("the camera itself") << true;
    }
    void redirectStaysWithTheCamera()
    {
        QFETCH(bool, sameOrigin);
        HttpCameraSimulator other;
        QVERIFY(other.start());
        // The final answer is served either by the camera or by the second server, while the
        // redirect itself is always sent by the camera.
        HttpCameraSimulator& target = sameOrigin ? *m_camera : other;
        m_camera->setReply("/httpapi/system", HttpCameraSimulator::Reply::redirect(target.url("/moved")));
        target.setReply("/moved", json(R"({"model":"RKA510"})"));
        m_registry->setWirelessRegisterTimings(2000, 20);
        QSignalSpy finished(m_registry.get(), &CameraRegistry::wirelessRegisterFinished);
        QVERIFY(begin());
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.constFirst().at(0).toBool(), sameOrigin);
        // Holds in both rows: the second server is not even contacted, so its answer is not merely
        // ignored.
        QCOMPARE(other.requests().size(), 0);
        if (sameOrigin) {
            QCOMPARE(m_registry->count(), 1);
            QCOMPARE(m_camera->requestCount("/moved"), 1);
        } else {
            QCOMPARE(finished.constFirst().at(1).toString(),
                     QStringLiteral("무선 카메라에 연결하지 못했습니다. 네트워크를 확인한 뒤 다시 시도하세요."));
            QCOMPARE(m_registry->count(), 0);
            // A refused redirect counts as a failed attempt and is retried like a lost connection,
            // giving three requests.
            QCOMPARE(m_camera->requestCount("/httpapi/system"), 3);
        }
    }

    void explicitStreamPortMovesTheRequest()
    {
        // The configured HTTP port answers nothing; the stream address names the camera's port.
        QTcpServer closed;
        // Listening without a port number lets the system choose a free one; closing it again
        // leaves a number with no listener of ours.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 unused = closed.serverPort();
        closed.close();
        m_home->env().set("MAVO_CAMERA_HTTP_PORT", QString::number(unused));
        m_home->env().applyToCurrentProcess();
        QSignalSpy finished(m_registry.get(), &CameraRegistry::wirelessRegisterFinished);
        // The simulator's port appears only in this address, so success shows that it took
        // precedence over the environment variable.
        QVERIFY(begin(QString(), QStringLiteral("rtsp://127.0.0.1:%1/live").arg(m_camera->port())));
        QVERIFY(finished.wait(10000));
        QVERIFY2(finished.constFirst().at(0).toBool(), qPrintable(finished.constFirst().at(1).toString()));
        QCOMPARE(m_camera->requestCount("/httpapi/system"), 1);
    }
};

// Supplies a main() with a QCoreApplication, whose event loop the signals and network need,
// without requiring a display.
QTEST_GUILESS_MAIN(TestWirelessRegister)
#include "tst_wirelessregister.moc"

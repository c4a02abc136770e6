// The wireless camera's life cycle in the camera manager against the camera
// simulator on loopback (HTTP and RTSP) and the Wi-Fi connect service over an
// in-process platform adapter: the readiness wait and its cap, the settle
// window, the link loss and return, the call to action and the network-name
// identity.
#include "manager/CameraManager.h"
#include "manager/slotpreviews/TileStatuses.h"
#include "network/WifiConnectService.h"
#include "registry/CameraRegistry.h"
#include "registry/SlotLayoutController.h"
#include "settings/LocalSettingsStore.h"

#include "FakePlatformAdapter.h"
#include "HttpCameraSimulator.h"
#include "LogCapture.h"
#include "ManagerFixture.h"
#include "RtspCameraSimulator.h"
#include "VideoImageProvider.h"

#include <QDateTime>
#include <QDir>
#include <QRandomGenerator>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gst/gst.h>

#include <memory>
#include <optional>
#include <utility>

using namespace mavo::app;
using mavo::platform::WifiStatus;

namespace {

constexpr char kSsid[] = "NOLT_TEST01";
constexpr char kSerial[] = "20240001";

QRegularExpression line(const QString& pattern)
{
    return QRegularExpression(pattern);
}

// An RTSP server that refuses every request with 403.
class ForbiddingRtspServer : public QTcpServer
{
public:
    ForbiddingRtspServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    socket->write("RTSP/1.0 403 Forbidden\r\nCSeq: 1\r\n\r\n");
                    socket->flush();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost, 0);
    }
    QString url() const { return QStringLiteral("rtsp://127.0.0.1:%1/live").arg(serverPort()); }
};

// Holds the adapter's radio switch-ons until let go, at the latest when it
// goes, so that a failed check leaves none held for the teardown.
class HeldRadioSwitch
{
public:
    explicit HeldRadioSwitch(FakePlatformAdapter& adapter)
        : m_adapter(adapter)
    {
        m_adapter.setGated(FakePlatformAdapter::Radio, true);
    }
    ~HeldRadioSwitch() { letGo(); }
    HeldRadioSwitch(const HeldRadioSwitch&) = delete;
    HeldRadioSwitch& operator=(const HeldRadioSwitch&) = delete;

    void letGo()
    {
        if (!std::exchange(m_held, false))
            return;
        m_adapter.setGated(FakePlatformAdapter::Radio, false);
        m_adapter.release(FakePlatformAdapter::Radio);
    }

private:
    FakePlatformAdapter& m_adapter;
    bool m_held = true;
};

} // namespace

class TestWirelessCamera : public QObject, public ManagerFixture
{
    Q_OBJECT

    std::unique_ptr<HttpCameraSimulator> m_http;
    std::unique_ptr<RtspCameraSimulator> m_rtsp;
    FakePlatformAdapter m_adapter;
    std::unique_ptr<WifiConnectService> m_wifi;
    QString m_regId;

    void build(const QString& rtspUrl, const QString& displayName = QString::fromLatin1(kSsid),
               bool withLayout = false)
    {
        Setup setup;
        setup.withLayout = withLayout;
        setup.attachLayout = withLayout;
        setup.prepare = [&] {
            m_regId = registry()->registerWireless(QString::fromLatin1(kSerial), displayName, rtspUrl, {},
                                                   QStringLiteral("RKA510"), QString::fromLatin1(kSsid));
            m_wifi = std::make_unique<WifiConnectService>();
            m_wifi->setPlatformAdapter(&m_adapter);
        };
        CameraManager* manager = newManager(setup);
        QVERIFY2(!m_regId.isEmpty(), qPrintable(registry()->statusMessage()));
        manager->setWirelessTimings(2000, 300, 10000);
        manager->setWifiConnectService(m_wifi.get());
    }

    // The PC's Wi-Fi reports the network; the service learns it.
    void join(const QString& ssid, bool radioOn = true)
    {
        m_adapter.setStatus(WifiStatus{!ssid.isEmpty(), true, radioOn, ssid, {}});
        QSignalSpy refreshed(m_wifi.get(), &WifiConnectService::connectionStatusRefreshed);
        m_wifi->refreshConnectionStatus();
        QVERIFY(refreshed.wait(3000));
    }

    QString previewId() const { return registry()->previewCameraId(m_regId); }

    QString tileStatus() const
    {
        for (const QVariant& v : manager()->activeCameras()) {
            if (v.toMap().value("id").toString() == previewId())
                return v.toMap().value("status").toString();
        }
        return {};
    }

    bool waitForTile(const QString& status, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            if (tileStatus() == status)
                return true;
            QTest::qWait(20);
        }
        return tileStatus() == status;
    }

    QString runPressSequence(quint32 seed, QStringList& steps)
    {
        build(m_rtsp->url());
        join(QStringLiteral("OfficeNet"), false);
        QRandomGenerator random(seed);
        const QString refused = QStringLiteral("PC에서 Wi-Fi를 켜세요");
        bool standing = false;
        bool registered = true;
        bool inPress = false;
        int resultPrompts = 0;
        QString violation;
        const auto violate = [&violation](const QString& what) {
            if (violation.isEmpty())
                violation = what;
        };
        QObject watcher;
        connect(manager(), &CameraManager::wirelessWifiPasswordRequired, &watcher, [&](const QString& regId) {
            if (regId != m_regId)
                violate(QStringLiteral("a prompt for another camera"));
            if (!registered)
                violate(QStringLiteral("a prompt for an unregistered camera"));
            if (!standing)
                violate(QStringLiteral("a prompt for a press that no longer stands"));
            if (!inPress)
                ++resultPrompts;
            // The prompt answers the press.
            standing = false;
        });
        // Connected after the manager: every prompt of a result came before this.
        connect(m_wifi.get(), &WifiConnectService::wifiRadioEnableFinished, &watcher, [&] {
            if (resultPrompts > 1)
                violate(QStringLiteral("%1 prompts from one switch-on").arg(resultPrompts));
            resultPrompts = 0;
            // A press answered by this result stands no more for a switch-on.
            if (!m_wifi->wifiRadioOn())
                standing = false;
        });
        connect(manager(), &CameraManager::statusChanged, &watcher, [&] {
            if (manager()->statusMessage() == refused)
                violate(QStringLiteral("the refusal although the switch-on works"));
        });

        std::optional<HeldRadioSwitch> radio;
        radio.emplace(m_adapter);
        for (int step = 0; step < 14 && violation.isEmpty(); ++step) {
            switch (random.bounded(7)) {
            case 0:
            case 1:
                // An unregistered camera has no tile to press on.
                if (!registered)
                    break;
                steps << QStringLiteral("press");
                standing = true;
                inPress = true;
                manager()->reconnectWirelessWifi(m_regId);
                inPress = false;
                break;
            case 2:
                steps << QStringLiteral("cancel");
                standing = false;
                manager()->cancelWirelessWifiPasswordDialog(m_regId);
                break;
            case 3:
                steps << QStringLiteral("wizard switches on");
                m_wifi->enableWifiRadio();
                break;
            case 4:
                if (registered && random.bounded(3) == 0) {
                    steps << QStringLiteral("unregister");
                    registered = false;
                    standing = false;
                    registry()->unregisterCamera(m_regId);
                } else {
                    steps << QStringLiteral("events");
                    QTest::qWait(int(random.bounded(60)));
                }
                break;
            case 5:
                if (radio) {
                    steps << QStringLiteral("let the switch-on go");
                    radio.reset();
                } else {
                    steps << QStringLiteral("hold the switch-on");
                    radio.emplace(m_adapter);
                }
                break;
            default:
                steps << QStringLiteral("events");
                QTest::qWait(int(random.bounded(60)));
                break;
            }
        }
        radio.reset();
        if (!QTest::qWaitFor([this] { return !m_wifi->radioSwitchPending(); }, 5000))
            violate(QStringLiteral("a switch-on never ended"));
        QTest::qWait(50);
        return violation;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(setUpCase(Devices::None));
        qputenv("MAVO_CAMERA_ADDRESS", "127.0.0.1");
        m_http = std::make_unique<HttpCameraSimulator>();
        QVERIFY(m_http->start());
        qputenv("MAVO_CAMERA_HTTP_PORT", QByteArray::number(m_http->port()));
        m_rtsp = std::make_unique<RtspCameraSimulator>();
        QVERIFY(m_rtsp->start());
        qputenv("MAVO_CAMERA_RTSP_PORT", QByteArray::number(m_rtsp->port()));
    }

    void init()
    {
        m_http->setIdentity(QStringLiteral("RKA510"), QString::fromLatin1(kSsid));
        m_http->clearReply(QStringLiteral("/httpapi/wifi"));
        m_http->clearRequests();
        m_adapter.setStatus(WifiStatus{false, true, true, {}, {}});
        m_adapter.setRadioSwitchWorks(true);
    }

    void cleanup()
    {
        tearDown();
        m_wifi.reset();
    }

    void cleanupTestCase()
    {
        m_rtsp.reset();
        m_http.reset();
        tearDownCase();
    }

    void readyCameraStreamsAfterTheSettleWindow()
    {
        build(m_rtsp->url());
        LogCapture log;
        join(QString::fromLatin1(kSsid));
        QTest::qWait(1100);
        manager()->connectWirelessCamera();

        const QString id = previewId();
        QVERIFY(id.startsWith("cam_wireless_"));
        QVERIFY(!log.waitFor(line("^wireless-rtsp-probe-wait previewId= " + id + " "), 1000).isEmpty());
        QVERIFY(!log.waitFor(line("^wireless-rtsp-probe previewId= " + id
                                  + " .* ready= true status= 200 detail= ok-200 "), 3000).isEmpty());
        QVERIFY(!log.waitFor(line("^wireless-preview-start reason=activate-wireless previewId= " + id + " "), 1000)
                     .isEmpty());
        QVERIFY(waitForTile("streaming", 10000));
        QVERIFY(manager()->wirelessActive());
        QVERIFY(!manager()->wirelessConnectFailed());
        QTRY_VERIFY_WITH_TIMEOUT(manager()->frameTicks().value(id).toInt() > 0, 5000);
        QVERIFY(images()->frameSize(id).isValid());
        // Streaming ends the wait.
        QVERIFY(!manager()->wirelessWifiConnectPending(m_regId));
        QVERIFY(log.count(line("^wireless-rtsp-probe-cancel previewId= " + id)) >= 1);

        // A second activation finds the running player.
        const QRegularExpression inFlight = line("^wireless-preview-skip reason=player-in-flight previewId= " + id);
        const int before = log.count(inFlight);
        const int ticks = manager()->frameTicks().value(id).toInt();
        manager()->connectWirelessCamera();
        QCOMPARE(log.count(inFlight), before + 1);
        QCOMPARE(tileStatus(), QStringLiteral("streaming"));
        QTRY_VERIFY(manager()->frameTicks().value(id).toInt() > ticks);
    }

    void refusingCameraEndsInTheErrorTileAtTheCap()
    {
        ForbiddingRtspServer server;
        QVERIFY(server.isListening());
        build(server.url());
        LogCapture log;
        join(QString::fromLatin1(kSsid));
        QTest::qWait(1100);
        QElapsedTimer clock;
        clock.start();
        manager()->connectWirelessCamera();
        QVERIFY(waitForTile("connecting", 500));
        QVERIFY(manager()->wirelessWifiConnectPending(m_regId));
        const QString fail = log.waitFor(line("^wireless-rtsp-probe-fail previewId= " + previewId()
                                              + " .*reason=cap capMs= 30000$"), 5000);
        QVERIFY(!fail.isEmpty());
        // The cap counts from the first request, not from the last refusal.
        QVERIFY2(clock.elapsed() >= 1900 && clock.elapsed() < 3500, qPrintable(QString::number(clock.elapsed())));
        const QStringList refusals =
            log.matching(line("^wireless-rtsp-probe previewId= .* ready= false status= 403 detail= forbidden-403 "));
        // Retried every 750 ms, one probe at a time.
        QVERIFY2(refusals.size() >= 2 && refusals.size() <= 4, qPrintable(refusals.join('\n')));
        QCOMPARE(tileStatus(), QStringLiteral("error"));
        QVERIFY(manager()->wirelessConnectFailed());
        QVERIFY(!manager()->wirelessActive());
        QVERIFY(!manager()->wirelessWifiConnectPending(m_regId));
    }

    // The product's own cap, once.
    void refusingCameraAtTheRealCap()
    {
        ForbiddingRtspServer server;
        QVERIFY(server.isListening());
        build(server.url());
        manager()->setWirelessTimings(30000, 3000, 10000);
        join(QString::fromLatin1(kSsid));
        QTest::qWait(1100);
        LogCapture log;
        QElapsedTimer clock;
        clock.start();
        manager()->connectWirelessCamera();
        QVERIFY(!log.waitFor(line("^wireless-rtsp-probe-fail previewId= .*reason=cap capMs= 30000$"), 33000).isEmpty());
        QVERIFY2(clock.elapsed() >= 29900 && clock.elapsed() < 31500, qPrintable(QString::number(clock.elapsed())));
        const int refusals = log.count(line("^wireless-rtsp-probe previewId= .* ready= false status= 403 "));
        // One DESCRIBE at a time, 750 ms apart.
        QVERIFY2(refusals >= 30 && refusals <= 41, qPrintable(QString::number(refusals)));
        QCOMPARE(tileStatus(), QStringLiteral("error"));
        QVERIFY(manager()->wirelessConnectFailed());
    }

    void activationRightAfterJoiningWaitsForTheSettleWindow()
    {
        build(m_rtsp->url());
        LogCapture log;
        QSignalSpy joined(m_wifi.get(), &WifiConnectService::connectedSsidChanged);
        join(QString::fromLatin1(kSsid));
        QVERIFY(joined.count() >= 1);
        const qint64 since = m_wifi->cameraSsidSinceMs();
        QVERIFY(since > 0);
        while (QDateTime::currentMSecsSinceEpoch() - since < 300)
            QTest::qWait(1);
        manager()->connectWirelessCamera();
        const QString held = log.waitFor(line("^wireless-preview-skip reason= settle-left previewId= "), 100);
        QVERIFY(!held.isEmpty());
        const int settleLeft =
            QRegularExpression("settleLeftMs= (\\d+)").match(held).captured(1).toInt();
        QVERIFY2(settleLeft <= 700 && settleLeft >= 690, qPrintable(held));
        QCOMPARE(tileStatus(), QStringLiteral("connecting"));
        // A second held activation starts no second flush timer.
        manager()->connectWirelessCamera();
        QCOMPARE(log.count(line("^wireless-preview-skip reason= settle-left ")), 2);
        QVERIFY(!log.waitFor(line("^wireless-association-reconnect-flush "), 1500).isEmpty());
        QTest::qWait(200);
        QCOMPARE(log.count(line("^wireless-association-reconnect-flush ")), 1);
    }

    void callToActionSwitchesTheRadioOrAsksForThePassword()
    {
        build(m_rtsp->url());
        // The PC is on another network with its radio off, and it stays off.
        m_adapter.setRadioSwitchWorks(false);
        join(QStringLiteral("OfficeNet"), false);
        QVERIFY(!manager()->wirelessSystemLinkOk(m_regId));
        QSignalSpy asked(manager(), &CameraManager::wirelessWifiPasswordRequired);
        LogCapture log;
        manager()->reconnectWirelessWifi(m_regId);
        QVERIFY(!log.waitFor(line("^wireless-wifi-cta-radio-enable-fail regId= " + m_regId), 3000).isEmpty());
        QCOMPARE(manager()->statusMessage(), QStringLiteral("PC에서 Wi-Fi를 켜세요"));
        QCOMPARE(tileStatus(), QStringLiteral("error"));
        QCOMPARE(asked.count(), 0);

        // With the radio on, the password is asked for the expected network.
        join(QStringLiteral("OfficeNet"), true);
        manager()->reconnectWirelessWifi(m_regId);
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.at(0).at(0).toString(), m_regId);
        QCOMPARE(asked.at(0).at(1).toString(), QString::fromLatin1(kSsid));
        // That prompt was not raised by a radio switch: closing it changes nothing.
        manager()->cancelWirelessWifiPasswordDialog(m_regId);
        QCOMPARE(log.count(line("^wireless-wifi-cta-password-cancelled ")), 0);
    }

    // The second press comes while the first press's switch-on is held in
    // the adapter; the prompt follows that switch-on's result, once.
    void secondPressWhileTheRadioSwitchesOnEndsInOnePrompt()
    {
        build(m_rtsp->url());
        join(QStringLiteral("OfficeNet"), false);
        const int switchesBefore = m_adapter.radioCalls.load();
        QSignalSpy asked(manager(), &CameraManager::wirelessWifiPasswordRequired);
        QSignalSpy switched(m_wifi.get(), &WifiConnectService::wifiRadioEnableFinished);
        const QRegularExpression dropped = line("^wireless-link-down-drop-connecting regId= " + m_regId + " ");
        const QString refused = QStringLiteral("PC에서 Wi-Fi를 켜세요");
        LogCapture log;

        HeldRadioSwitch radio(m_adapter);
        manager()->reconnectWirelessWifi(m_regId);
        QVERIFY(m_wifi->radioSwitchPending());
        manager()->reconnectWirelessWifi(m_regId);
        QVERIFY(manager()->statusMessage() != refused);
        QCOMPARE(log.count(dropped), 0);
        QCOMPARE(asked.count(), 0);

        radio.letGo();
        QVERIFY(switched.wait(5000));
        QCOMPARE(switched.at(0).at(0).toBool(), true);
        QVERIFY(m_wifi->wifiRadioOn());
        QCOMPARE(m_adapter.radioCalls.load(), switchesBefore + 1);
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.at(0).at(0).toString(), m_regId);
        QCOMPARE(asked.at(0).at(1).toString(), QString::fromLatin1(kSsid));
        QCOMPARE(log.count(line("^wireless-wifi-cta-password-required regId= " + m_regId + " .*why=radio-on-link-down$")),
                 1);
        QCOMPARE(log.count(dropped), 0);
        QVERIFY(manager()->statusMessage() != refused);
        QCOMPARE(log.count(line("^wireless-wifi-cta-radio-enable-fail ")), 0);
        // The prompt is the switch-on's: closing it ends the call to action.
        manager()->cancelWirelessWifiPasswordDialog(m_regId);
        QCOMPARE(log.count(line("^wireless-wifi-cta-password-cancelled regId= " + m_regId + " ")), 1);
    }

    // What a switch-on of the radio answers: only a press that still stands,
    // once. Each row changes something while the switch-on is held in the
    // adapter, then lets it end.
    void radioSwitchOnAnswersOnlyAPressThatStillStands_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("switchWorks");
        QTest::addColumn<int>("prompts");
        QTest::addColumn<int>("switchCalls");
        QTest::newRow("camera unregistered") << QStringLiteral("unregister") << true << 0 << 1;
        QTest::newRow("press cancelled") << QStringLiteral("cancel") << true << 0 << 1;
        QTest::newRow("wizard switches on after the prompt") << QStringLiteral("wizard-after") << true << 1 << 1;
        QTest::newRow("pressed while the wizard switches on") << QStringLiteral("wizard-before") << true << 1 << 1;
        QTest::newRow("failing switch-on pressed twice") << QStringLiteral("press-again") << false << 0 << 1;
    }

    void radioSwitchOnAnswersOnlyAPressThatStillStands()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, switchWorks);
        QFETCH(int, prompts);
        QFETCH(int, switchCalls);
        build(m_rtsp->url());
        join(QStringLiteral("OfficeNet"), false);
        m_adapter.setRadioSwitchWorks(switchWorks);
        const int switchesBefore = m_adapter.radioCalls.load();
        QSignalSpy asked(manager(), &CameraManager::wirelessWifiPasswordRequired);
        QSignalSpy switched(m_wifi.get(), &WifiConnectService::wifiRadioEnableFinished);
        const QString refused = QStringLiteral("PC에서 Wi-Fi를 켜세요");
        LogCapture log;

        HeldRadioSwitch radio(m_adapter);
        if (meanwhile == QLatin1String("wizard-before")) {
            QVERIFY(m_wifi->enableWifiRadio());
            QVERIFY(m_wifi->radioSwitchPending());
        }
        manager()->reconnectWirelessWifi(m_regId);
        QVERIFY(m_wifi->radioSwitchPending());
        QVERIFY(manager()->statusMessage() != refused);
        if (meanwhile == QLatin1String("unregister"))
            QVERIFY(registry()->unregisterCamera(m_regId));
        else if (meanwhile == QLatin1String("cancel"))
            manager()->cancelWirelessWifiPasswordDialog(m_regId);
        else if (meanwhile == QLatin1String("press-again"))
            manager()->reconnectWirelessWifi(m_regId);

        radio.letGo();
        QVERIFY(switched.wait(5000));
        if (meanwhile == QLatin1String("wizard-after")) {
            QCOMPARE(asked.count(), 1);
            // The wizard's own switch-on, the radio already on.
            QVERIFY(m_wifi->enableWifiRadio());
            QTRY_COMPARE(switched.count(), 2);
        }
        // Whatever the event loop still holds is delivered.
        QTest::qWait(100);
        QCOMPARE(asked.count(), prompts);
        if (prompts > 0) {
            QCOMPARE(asked.at(0).at(0).toString(), m_regId);
            QCOMPARE(asked.at(0).at(1).toString(), QString::fromLatin1(kSsid));
        }
        QCOMPARE(m_adapter.radioCalls.load(), switchesBefore + switchCalls);
        QCOMPARE(log.count(line("^wireless-wifi-cta-radio-enable-fail ")), switchWorks ? 0 : 1);
        QCOMPARE(manager()->statusMessage() == refused, !switchWorks);
    }

    // Random presses of the call to action, cancels, the wizard's own
    // switch-ons, an unregistration and the radio's switch-on held and let
    // go, judged as the prompts come: a prompt only for a press that still
    // stands (pressed, neither cancelled nor unregistered since), at most one
    // per switch-on result, never the refusal while the switch-on works, and
    // nothing left running at the end. MAVO_WIFI_MODEL_RUNS=N adds N seeds
    // of the clock; a failing seed prints its sequence.
    void randomPressesPromptOnlyForAStandingPress()
    {
        QList<quint32> seeds = {3, 17, 101, 977, 4242, 60013};
        QRandomGenerator fresh(quint32(QDateTime::currentMSecsSinceEpoch()));
        for (int i = qEnvironmentVariableIntValue("MAVO_WIFI_MODEL_RUNS"); i > 0; --i)
            seeds.append(fresh.generate());
        for (const quint32 seed : std::as_const(seeds)) {
            QStringList steps;
            const QString error = runPressSequence(seed, steps);
            tearDown();
            m_wifi.reset();
            if (!error.isEmpty())
                QFAIL(qPrintable(QStringLiteral("seed %1: %2\nsequence:\n  %3")
                                     .arg(seed)
                                     .arg(error, steps.join(QStringLiteral("\n  ")))));
        }
    }

    void passwordConnectHoldsThePreviewUntilTheCameraAnswers()
    {
        build(m_rtsp->url(), QString::fromLatin1(kSsid), true);
        join(QStringLiteral("OfficeNet"));
        LogCapture log;
        // A short first-connect grace: a slot camera without link shows its
        // error once the grace is over.
        manager()->setWirelessTimings(2000, 300, 300);
        QVERIFY(layout()->assignCamera(QStringLiteral("slot-1"), m_regId));
        QVERIFY(waitForTile("error", 3000));
        QVERIFY(manager()->wirelessConnectFailed());
        QVERIFY(manager()->connectWirelessWifiWithPassword(m_regId, QStringLiteral("secret-pass")));
        QVERIFY(manager()->wirelessWifiConnectPending(m_regId));
        QCOMPARE(tileStatus(), QStringLiteral("connecting"));
        QVERIFY(!log.waitFor(line("^wireless-wifi-os-connect-ok regId= " + m_regId), 5000).isEmpty());
        QCOMPARE(m_adapter.connectedWith(), QString::fromLatin1(kSsid));
        QCOMPARE(m_adapter.passphraseUsed(), QStringLiteral("secret-pass"));
        QVERIFY(!log.waitFor(line("^wireless-wifi-reconnect-ok regId= " + m_regId), 10000).isEmpty());
        QVERIFY(waitForTile("streaming", 15000));
        QVERIFY(!manager()->wirelessWifiConnectPending(m_regId));
        for (const QString& l : log.lines())
            QVERIFY2(!l.contains("secret-pass"), qPrintable(l));
    }

    void passwordSubmitWhileAssociatedStartsTheWaitOnly()
    {
        build(m_rtsp->url());
        join(QString::fromLatin1(kSsid));
        LogCapture log;
        const int connects = m_adapter.connectCalls.load();
        QVERIFY(manager()->connectWirelessWifiWithPassword(m_regId, QStringLiteral("unused")));
        QCOMPARE(m_adapter.connectCalls.load(), connects);
        QCOMPARE(log.count(line("^wireless-wifi-connect-already-associated regId= " + m_regId)), 1);
        QVERIFY(manager()->wirelessWifiConnectPending(m_regId));
    }

    // What a wireless camera's slot tile and status dot show from a slot
    // without link, through its grace, the error, the password connect and
    // the stream, to the link's loss; the link agrees with the manager's
    // own question at every step.
    void tileStatusesFollowTheWirelessCamera()
    {
        build(m_rtsp->url(), QString::fromLatin1(kSsid), true);
        join(QStringLiteral("OfficeNet"));
        manager()->setWirelessTimings(2000, 300, 300);
        const TileStatuses* tiles = manager()->tileStatuses();
        QVERIFY(tiles);
        const auto slotStatus = [&] { return tiles->slotStatuses().value(QStringLiteral("slot-1")).toString(); };
        const auto dot = [&] { return tiles->registeredCameraStatuses().value(m_regId).toString(); };
        const auto link = [&] { return tiles->registeredCameraLinks().value(m_regId).toBool(); };
        const auto agrees = [&] { return link() == manager()->registeredCameraLinkOk(m_regId); };

        QCOMPARE(slotStatus(), QStringLiteral("error"));
        QCOMPARE(dot(), QStringLiteral("error"));
        QVERIFY(!link());
        QVERIFY(agrees());

        // In its grace the tile connects; after it, the failure shows. The
        // slot holds the wireless camera from the assignment on.
        const auto slotType = [&] { return tiles->slotConnectionTypes().value(QStringLiteral("slot-1")).toString(); };
        QCOMPARE(slotType(), QStringLiteral("wired"));
        QSignalSpy typesChanged(tiles, &TileStatuses::slotConnectionTypesChanged);
        QVERIFY(layout()->assignCamera(QStringLiteral("slot-1"), m_regId));
        QCOMPARE(slotStatus(), QStringLiteral("connecting"));
        QCOMPARE(slotType(), QStringLiteral("wireless"));
        QCOMPARE(typesChanged.count(), 1);
        QCOMPARE(dot(), QStringLiteral("error"));
        QVERIFY(waitForTile("error", 3000));
        QTRY_COMPARE_WITH_TIMEOUT(slotStatus(), QStringLiteral("error"), 2000);
        QCOMPARE(dot(), QStringLiteral("error"));
        QVERIFY(!manager()->shouldDeferFirstConnectError(m_regId));

        // An accepted password connect leaves the failure at once.
        QSignalSpy slotsChanged(tiles, &TileStatuses::slotStatusesChanged);
        QVERIFY(manager()->connectWirelessWifiWithPassword(m_regId, QStringLiteral("secret-pass")));
        QVERIFY(manager()->wirelessWifiConnectPending(m_regId));
        QCOMPARE(slotStatus(), QStringLiteral("connecting"));
        QVERIFY(slotsChanged.count() >= 1);

        // Joined: the dot shows the link, whatever the picture does.
        QTRY_VERIFY_WITH_TIMEOUT(link(), 10000);
        QVERIFY(agrees());
        QCOMPARE(dot(), QStringLiteral("online"));
        QVERIFY(waitForTile("streaming", 15000));
        QTRY_COMPARE_WITH_TIMEOUT(slotStatus(), QStringLiteral("streaming"), 2000);
        QCOMPARE(dot(), QStringLiteral("online"));

        // The PC leaves the camera's network: the dot turns as the service
        // tells it.
        // The refresh join() waits for can be one the link watch asked for
        // before the network changed; the change away from the camera's network
        // (the service reads a network of no camera as none) is what counts.
        bool linkWhenTold = true;
        bool told = false;
        const QMetaObject::Connection toldConnection =
            connect(m_wifi.get(), &WifiConnectService::connectedSsidChanged, this, [&] {
                if (told || !m_wifi->connectedSsid().isEmpty())
                    return;
                told = true;
                linkWhenTold = link();
            });
        join(QStringLiteral("OfficeNet"));
        QTRY_VERIFY_WITH_TIMEOUT(told, 5000);
        disconnect(toldConnection);
        QVERIFY(!linkWhenTold);
        QVERIFY(!link());
        QVERIFY(agrees());
        QCOMPARE(dot(), QStringLiteral("error"));
    }

    void cameraSsidBecomesIdentityAndName()
    {
        m_http->setReply(QStringLiteral("/httpapi/wifi"), 200, R"({"SSID":"NOLT_NEW"})");
        build(m_rtsp->url());
        // A camera registered before its network name was known.
        QVERIFY(registry()->unregisterCamera(m_regId));
        LogCapture log;
        m_regId = registry()->registerWireless(QString::fromLatin1(kSerial), QString(), m_rtsp->url(), {},
                                               QStringLiteral("RKA510"));
        QVERIFY2(!m_regId.isEmpty(), qPrintable(registry()->statusMessage()));
        QVERIFY(manager()->expectedWirelessSsid(m_regId).isEmpty());
        // The registration starts the name sync, which asks the camera.
        const QString line1 = log.waitFor(line("^wireless identity from SSID "), 5000);
        QVERIFY2(!line1.isEmpty(), qPrintable(log.lines().join('\n')));
        const QVariantMap record = registry()->cameraById(m_regId);
        QCOMPARE(record.value("displayName").toString(), QStringLiteral("NOLT_NEW"));
        QCOMPARE(record.value("stableKey").toString(), QStringLiteral("wireless:ssid:NOLT_NEW#sn:") + kSerial);
        QCOMPARE(manager()->expectedWirelessSsid(m_regId), QStringLiteral("NOLT_NEW"));
        const auto requests = m_http->requests(QStringLiteral("/httpapi/wifi"));
        QVERIFY(!requests.isEmpty());
        QCOMPARE(requests.constFirst().headers.value("user-agent"), QByteArray("MAVOCameraManager/0.1"));
    }

    void lostStreamComesBackWhenTheServerReturns()
    {
        auto server = std::make_unique<RtspCameraSimulator>();
        QVERIFY(server->start());
        const int port = server->port();
        build(server->url(), QString::fromLatin1(kSsid), true);
        join(QString::fromLatin1(kSsid));
        QTest::qWait(1100);
        LogCapture log;
        QVERIFY(layout()->assignCamera(QStringLiteral("slot-1"), m_regId));
        QVERIFY2(waitForTile("streaming", 10000), qPrintable(log.lines().join('\n')));

        server->stop();
        QVERIFY2(waitForTile("error", 15000) || waitForTile("connecting", 1), qPrintable(tileStatus()));
        RtspCameraSimulator::Options options;
        options.port = port;
        server = std::make_unique<RtspCameraSimulator>(options);
        QVERIFY(server->start());
        QVERIFY2(waitForTile("streaming", 20000), qPrintable(log.lines().join('\n')));
    }

    void lostAssociationComesBackWithoutUserAction()
    {
        build(m_rtsp->url(), QString::fromLatin1(kSsid), true);
        join(QString::fromLatin1(kSsid));
        QTest::qWait(1100);
        QVERIFY(layout()->assignCamera(QStringLiteral("slot-1"), m_regId));
        QVERIFY(waitForTile("streaming", 10000));
        LogCapture log;
        // The PC drops the camera's network; the link watch notices it.
        m_adapter.setStatus(WifiStatus{false, true, true, {}, {}});
        QVERIFY(waitForTile("error", 5000));
        QVERIFY(!manager()->wirelessSystemLinkOk(m_regId));
        QVERIFY(log.count(line("^wireless-link-down-drop-connecting regId= " + m_regId)) >= 1);
        // Back on the network: re-queued after the settle window.
        m_adapter.setStatus(WifiStatus{true, true, true, QString::fromLatin1(kSsid), {}});
        QVERIFY(!log.waitFor(line("^wireless-preview-start reason=association-reconnect previewId= "), 6000).isEmpty());
        QVERIFY(waitForTile("streaming", 10000));
    }

    void credentialsStayOutOfLogsAndTheProbeRequest()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QByteArray request;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, &request] {
                request += socket->readAll();
                socket->write("RTSP/1.0 404 Not Found\r\nCSeq: 1\r\n\r\n");
            });
        });
        const QString url = QStringLiteral("rtsp://admin:hunter2pw@127.0.0.1:%1/live").arg(server.serverPort());
        build(url);
        join(QString::fromLatin1(kSsid));
        QTest::qWait(1100);
        LogCapture log;
        manager()->connectWirelessCamera();
        QVERIFY(!log.waitFor(line("^wireless-rtsp-probe previewId= .*status= 404"), 3000).isEmpty());
        QVERIFY(request.startsWith("DESCRIBE rtsp://127.0.0.1:"));
        QVERIFY(!request.contains("hunter2pw"));
        QVERIFY(!request.contains("admin"));
        for (const QString& l : log.lines())
            QVERIFY2(!l.contains("hunter2pw"), qPrintable(l));
        QVERIFY(!manager()->statusMessage().contains("hunter2pw"));
    }
};

QTEST_GUILESS_MAIN(TestWirelessCamera)
#include "tst_wirelesscamera.moc"

/*
 * Drives CameraSettingsService end to end over a real serial device node: SerialPeer runs a
 * simulated camera on a socat pair, and the tests compare the exact frames it received with what
 * the service reports. A typical test starts the peer, which fills the shared port list, then
 * creates the service, which picks that port up, binds a camera, loads or applies settings, and
 * checks status text, last error, value source and the stored record. Ports must therefore be
 * listed before the service is made, and the service must go before the store it points to.
 * Further tests cover the udev permission helper, the refresh indicator and retranslation.
 */
#include "LogCapture.h"
#include "SerialPeer.h"
#include "TestEnvironment.h"

#include "camerasettings/CameraSettingsService.h"
#include "camerasettings/SerialRegisterProtocol.h"
#include "settings/LocalSettingsStore.h"
#include "camerasettings/SerialUdevInstaller.h"

#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

#include <memory>

using namespace mavo::app;

namespace {

// Builds a complete set of the five wired settings, the form applyWiredImageSettings() takes and a
// finished load yields. The argument order matters: draft(0, 0, 0, 3, 2) means all switches off,
// shading 3, sense 2.
QVariantMap draft(int flip, int mirror, int focus, int shading, int sense)
{
    return {{"flip", flip}, {"mirror", mirror}, {"focus", focus}, {"shading", shading}, {"sense", sense}};
}

// The identity a registered camera is bound with. Sent settings are remembered under the
// registration id, so tests that look in the store ask for "reg-1" unless they pass another one.
QVariantMap wiredIdentity(const QString& model, const QString& registration = QStringLiteral("reg-1"))
{
    return {{"registeredCameraId", registration}, {"cameraModel", model}, {"modelConfidence", "user"},
            {"modelSource", "registration"}};
}

// Every text of the settings service in "English": the source with a prefix.
class PrefixTranslator : public QTranslator
{
public:
    // Answers for one context and returns a null string for the rest, which makes Qt go on to the
    // next translator or the source text. The source literals are Korean in UTF-8, hence
    // fromUtf8().
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (qstrcmp(context, "mavo::app::CameraSettingsService") != 0)
            return {};
        return QStringLiteral("EN:") + QString::fromUtf8(source);
    }
    // A QTranslator without a loaded file counts as empty, and installTranslator() then returns
    // false and sends no language change event. This one makes its texts in code, so it has to say
    // it is not empty.
    bool isEmpty() const override { return false; }
};

} // namespace

// QtTest runs init() and cleanup() around each test function and each data row, so no test sees
// the service, simulator or store of another. The members are declared so that implicit
// destruction also takes the service first and the environment last.
class TestCameraSettingsWired : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    // Lent to the service as a raw pointer, so it must outlive m_service. Tests read it directly
    // to see what was really remembered.
    std::unique_ptr<LocalSettingsStore> m_store;
    // Shared with the lister given to the service, which reads it anew at every call. Changing the
    // list's content is how a test plugs a port in or out; replacing the pointer would leave an
    // existing service on the old list.
    std::shared_ptr<QList<SerialPortDescriptor>> m_ports;
    std::unique_ptr<SerialPeer> m_peer;
    std::unique_ptr<CameraSettingsService> m_service;

    // Describes the pty as a USB serial adapter. The two ids reappear as lower-case hex, 1a86 and
    // 7523, in the udev rule that udevSetupRunsFixedHelper() expects, so both places change
    // together.
    SerialPortDescriptor descriptorFor(const QString& path) const
    {
        SerialPortDescriptor d;
        d.name = path;
        d.description = QStringLiteral("RKA310 settings");
        d.hasVendorId = d.hasProductId = true;
        d.vendorId = 0x1a86;
        d.productId = 0x7523;
        return d;
    }

    // A simulator on a socat pair, listed as the only serial port.
    void startPeer(const QStringList& simArgs = {})
    {
        // Call this before makeService(): the tests rely on the service having the listed port
        // selected as soon as it exists. Extra arguments go to the simulator, such as "--mode
        // silent" or "--reg 8011=34030000" to preset a register.
        m_peer = std::make_unique<SerialPeer>();
        QVERIFY(m_peer->start(simArgs));
        *m_ports = {descriptorFor(m_peer->portPath())};
    }

    CameraSettingsService& makeService()
    {
        // The lambda holds its own reference to the list, so the list stays alive as long as the
        // service may ask for it.
        auto ports = m_ports;
        m_service = std::make_unique<CameraSettingsService>(nullptr, [ports] { return *ports; });
        // A short reply timeout of 300 ms keeps tests with a silent camera quick.
        // lateOrSilentCamera() puts the default timing back because it tests those very waits.
        SerialTiming timing;
        timing.replyTimeoutMs = 300;
        m_service->setSerialTiming(timing);
        m_service->setSettingsStore(m_store.get());
        return *m_service;
    }

    // Spins the event loop until the batch is over, so results posted back to this thread can
    // arrive. It gives false on timeout, so callers wrap it in QVERIFY.
    static bool waitNotBusy(CameraSettingsService& s, int ms = 15000)
    {
        return QTest::qWaitFor([&s] { return !s.busy(); }, ms);
    }

private Q_SLOTS:
    void init()
    {
        // The environment and the settings path have to be in place before the store is created
        // and loaded; otherwise load() could read settings from outside the test directory.
        m_env = std::make_unique<TestEnvironment>();
        m_env->applyToCurrentProcess();
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_env->settingsDir());
        m_store = std::make_unique<LocalSettingsStore>();
        m_store->load();
        m_ports = std::make_shared<QList<SerialPortDescriptor>>();
    }
    void cleanup()
    {
        // The service goes first because it holds a raw pointer to the store and may have the
        // peer's port in use. The environment goes last, since the settings directory belongs to
        // it.
        m_service.reset();
        m_peer.reset();
        m_store.reset();
        m_env.reset();
    }

    void bindWithoutCamera()
    {
        auto& s = makeService();
        s.bindCamera(QString(), QString(), {});
        QVERIFY(!s.settingsReady());
        // The switches flip, mirror and focus have no entry until they were read or sent, while
        // shading and sense start at 0. Showing an unknown switch as off would claim something
        // nobody knows.
        QCOMPARE(s.imageSettings(), QVariantMap({{"shading", 0}, {"sense", 0}}));
        QCOMPARE(s.imageSettingsSource(), QStringLiteral("manualDefault"));
        // The text asks the user to select a camera.
        QCOMPARE(s.statusMessage(), QStringLiteral("카메라를 선택하세요"));
        QCOMPARE(s.imageSettingsSourceLabel(), QString());
    }

    void bindUnknownType()
    {
        auto& s = makeService();
        // The type is compared with its case: "Wired" is refused as an unknown camera type even
        // though the model is a supported one.
        s.bindCamera("cam", "Wired", wiredIdentity("RKA310"));
        QCOMPARE(s.statusMessage(), QStringLiteral("알 수 없는 카메라 유형"));
        // An identity without model fields gives "unknown" for both the model name and its
        // confidence, and an unknown model gets no wired settings.
        s.bindCamera("cam", "wired", {{"registeredCameraId", "r"}});
        QCOMPARE(s.modelName(), QStringLiteral("unknown"));
        QCOMPARE(s.modelConfidence(), QStringLiteral("unknown"));
        QVERIFY(!s.supportsWiredSettings());
    }

    void chosenPortBecomesReady()
    {
        startPeer();
        auto& s = makeService();
        // The selection is already there although the test never chose a port: the service took
        // the one listed.
        QCOMPARE(s.selectedSerialPort(), m_peer->portPath());
        // The model is given in lower case on purpose and must still be recognised as the
        // supported RKA310.
        s.bindCamera("cam-1", "wired", wiredIdentity("rka310"));
        QVERIFY(s.supportsWiredSettings());
        QVERIFY(s.wiredWriteArmed());
        QVERIFY(s.settingsReady());
        QVERIFY(!s.serialAccessDenied());
        QCOMPARE(s.statusMessage(), QStringLiteral("설정 포트가 선택되었습니다 — 설정을 변경할 수 있습니다"));
        // Binding and choosing a port never read the device.
        QVERIFY(m_peer->frames().isEmpty());
    }

    void loadThenChangeShading()
    {
        startPeer({"--reg", "8011=34030000", "--reg", "8012=40020000", "--reg", "8018=00000101"});
        auto& s = makeService();
        s.bindCamera("cam-1", "wired", wiredIdentity("RKA310"));
        s.loadSettings();
        QCOMPARE(s.statusMessage(), QStringLiteral("장치값을 불러왔습니다"));
        // Decoded from the preset registers: 8011=34 03 00 00 holds shading 3 in its second byte,
        // 8012=40 02 00 00 holds sense 2 there, and 8018=00 00 01 01 means focus, mirror and flip
        // off. The last two bytes of 8018 are inverted: 01 is off, 00 is on.
        QCOMPARE(s.imageSettings(), draft(0, 0, 0, 3, 2));
        QCOMPARE(s.imageSettingsSource(), QStringLiteral("device"));
        QVERIFY(s.wiredRxCapable());

        // Drops the frames of the load so that the comparisons below see just what the apply sent.
        m_peer->clearFrames();
        LogCapture log("mavo.camera.settings");
        // With a camera that answers, the apply has finished by the time the call returns, so no
        // wait is needed before the checks. On a silent camera a full draft goes through a
        // background batch instead.
        s.applyWiredImageSettings(draft(0, 0, 0, 5, 2));
        QVERIFY(!s.busy());
        QCOMPARE(s.lastError(), QString());
        QCOMPARE(s.statusMessage(), QStringLiteral("유선 설정 적용 완료"));
        // Shading is the one value that differs from the device, 3 against 5, so one register is
        // written, followed by the save to 801F. A frame reads 02, then 10 for write or 20 for
        // read, two address bytes, for a write four data bytes, and 03.
        QCOMPARE(m_peer->writeFrames(),
                 QStringList({"02 10 80 11 34 05 00 00 03", "02 10 80 1F 00 00 00 01 03"}));
        // Everything else was a read (before and after the writes).
        for (const QString& frame : m_peer->frames())
            QVERIFY2(frame.startsWith("02 10 ") || frame.startsWith("02 20 80 1"), qPrintable(frame));
        QVERIFY2(log.contains("result= \"batch-ok\""), qPrintable(log.lines().join('\n')));
        QCOMPARE(s.imageSettings(), draft(0, 0, 0, 5, 2));

        // The send is remembered for the registration, with its port and time.
        const QVariantMap stored = m_store->wiredImageSettingsFor("reg-1");
        // The lookup is by registration id, not by the camera id "cam-1".
        QCOMPARE(stored.value("shading").toInt(), 5);
        QCOMPARE(stored.value("portId").toString(), m_peer->portPath());
        QVERIFY(QDateTime::fromString(stored.value("sentAt").toString(), Qt::ISODate).isValid());
        // A successful send changes the source from "device" to "lastSent": the values now shown
        // are those that were sent.
        QCOMPARE(s.imageSettingsSource(), QStringLiteral("lastSent"));

        // A rebind restores them as the last sent values.
        s.bindCamera(QString(), QString(), {});
        // The empty binding in between takes the camera away, so what appears now has to come from
        // the stored record rather than from the state of the earlier binding.
        s.bindCamera("cam-1", "wired", wiredIdentity("RKA310"));
        QCOMPARE(s.imageSettingsSource(), QStringLiteral("lastSent"));
        QCOMPARE(s.lastSentPortId(), m_peer->portPath());
        QCOMPARE(s.lastSentAt(), stored.value("sentAt").toString());
        QCOMPARE(s.imageSettings(), draft(0, 0, 0, 5, 2));
        // The values can also be asked for by camera and registration id, and must agree with what
        // the binding shows.
        QCOMPARE(s.imageSettingsFor("cam-1", "reg-1"), draft(0, 0, 0, 5, 2));
    }

    void equalDraftWritesEverything()
    {
        startPeer();
        auto& s = makeService();
        s.bindCamera("cam-1", "wired", wiredIdentity("RKA310"));
        s.loadSettings();
        m_peer->clearFrames();
        // The draft is exactly what the load returned, so nothing differs. Then the apply does not
        // shrink to nothing but sends everything: four writes, which fits the registers 8011, 8012
        // and 8018 plus the save.
        s.applyWiredImageSettings(s.imageSettings());
        QCOMPARE(m_peer->writeFrames().size(), 4);
    }

    void silentCameraIsWrittenOnly()
    {
        startPeer({"--mode", "silent"});
        auto& s = makeService();
        s.bindCamera("cam-1", "wired", wiredIdentity("RKA310"));
        s.loadSettings();
        // No answer is not an error for the load: the service turns to sending without reading
        // back, stays ready and leaves lastError empty. The status text says that the device sends
        // no replies and that it goes on in send-only mode.
        QVERIFY(!s.wiredRxCapable());
        QVERIFY(s.settingsReady());
        QCOMPARE(s.lastError(), QString());
        QCOMPARE(s.statusMessage(), QStringLiteral("장치가 설정 응답을 보내지 않습니다 — 전송 전용으로 계속합니다"));

        m_peer->clearFrames();
        LogCapture log("mavo.camera.settings");
        s.applyWiredImageSettings(draft(1, 0, 0, 4, 0));
        // This must be checked before the event loop runs again, because the end of the batch is
        // noticed through it.
        QVERIFY(s.busy()); // the batch runs on the pool
        QVERIFY(waitNotBusy(s));
        QCOMPARE(s.statusMessage(), QStringLiteral("설정 저장 완료"));
        // With nothing read, the draft is compared with the defaults: sense is still 0, so 8012 is
        // left out. In 8018 the data 00 00 01 00 means focus off, mirror off and flip on, because
        // the last two bytes are inverted.
        QCOMPARE(m_peer->writeFrames(), QStringList({"02 10 80 11 34 04 00 00 03", "02 10 80 18 00 00 01 00 03",
                                                      "02 10 80 1F 00 00 00 01 03"}));
        QCOMPARE(m_peer->frames().size(), 3); // no reads at all
        QVERIFY2(log.contains("batch-ok-write-only tx8018={flip=1 mirror=0 focus=0} save=1"),
                 qPrintable(log.lines().join('\n')));
        QCOMPARE(s.imageSettings(), draft(1, 0, 0, 4, 0));
        QCOMPARE(m_store->wiredImageSettingsFor("reg-1").value("flip").toInt(), 1);
    }

    // Cameras that answer late or not at all, with the camera's own waits.
    // The registers hold values that tell them apart: a reply taken for
    // another register reads as another shading, sense or mirror.
    void lateOrSilentCamera_data()
    {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<bool>("loaded");
        // The upper limit for the load in milliseconds; 0 means the row sets none.
        QTest::addColumn<int>("maxMs");
        // Each reply comes in the next attempt's window, or in the next register's.
        QTest::newRow("1.3 s late") << QStringList{"--mode", "late", "--late-ms", "1300"} << true << 0;
        // Every reply comes after the third attempt has given up.
        QTest::newRow("3.6 s late") << QStringList{"--mode", "late", "--late-ms", "3600"} << false << 4500;
        // Takes the same path as the reply that is too late: three attempts, then send-only mode,
        // inside the same time limit.
        QTest::newRow("silent") << QStringList{"--mode", "silent"} << false << 4500;
    }
    void lateOrSilentCamera()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(bool, loaded);
        QFETCH(int, maxMs);
        // The presets decode to shading 5, sense 7, focus on, mirror off and flip on. All differ
        // from the defaults except mirror, so a value that was never really read shows up in the
        // comparison.
        startPeer(simArgs + QStringList{"--reg", "8011=34050000", "--reg", "8012=40070000", "--reg", "8018=00010100"});
        auto& s = makeService();
        // Replaces the shortened 300 ms of makeService() with the default waits, since the
        // lateness in the rows is chosen to fit those.
        s.setSerialTiming(SerialTiming());
        s.bindCamera("cam-1", "wired", wiredIdentity("RKA310"));
        LogCapture log("mavo.camera.settings");
        QElapsedTimer clock;
        clock.start();
        s.loadSettings();
        // Taken right after the call, which blocks until the load has succeeded or given up, so
        // this is the full time a user would wait.
        const qint64 elapsed = clock.elapsed();
        if (maxMs > 0)
            QVERIFY2(elapsed < maxMs, qPrintable(QString::number(elapsed)));
        if (loaded) {
            QCOMPARE(s.statusMessage(), QStringLiteral("장치값을 불러왔습니다"));
            // Although replies arrive out of step with the requests, each must land in its own
            // register: 34 05 gives shading 5, 40 07 gives sense 7, and 00 01 01 00 gives focus
            // on, mirror off, flip on.
            QCOMPARE(s.imageSettings(), draft(1, 0, 1, 5, 7));
            QCOMPARE(s.imageSettingsSource(), QStringLiteral("device"));
            QVERIFY(s.wiredRxCapable());
            return;
        }
        QCOMPARE(s.statusMessage(), QStringLiteral("장치가 설정 응답을 보내지 않습니다 — 전송 전용으로 계속합니다"));
        QVERIFY(!s.wiredRxCapable());
        QVERIFY(s.imageSettingsSource() != QLatin1String("device"));
        // Three requests for 8011 and none for 8012 or 8018: when the first register stays
        // unanswered, the load stops there. Going on would make the user wait the same time again
        // for the others.
        QCOMPARE(m_peer->frames(), QStringList(3, QStringLiteral("02 20 80 11 03")));
        // A reply that comes after the last attempt must not be logged as received, or it could be
        // taken for a value.
        QVERIFY2(!log.contains("serial-rx address="), qPrintable(log.lines().join('\n')));
        QVERIFY(log.contains(QStringLiteral("serial-read-register-failed address=0x8011 error=%1")
                                 .arg(QString::fromUtf8(kSerialReadTimeoutText))));
        // The default argument accepts a missing entry as well as a 0. What counts is that flip is
        // not shown as on, although the simulator's register says so.
        QCOMPARE(s.imageSettings().value("flip", 0).toInt(), 0);
        QCOMPARE(s.imageSettings().value("mirror", 0).toInt(), 0);

        // Nothing was read or ever sent: focus alone writes flip and mirror
        // at their defaults (off).
        m_peer->clearFrames();
        s.setFocus(true);
        QVERIFY(waitNotBusy(s));
        QCOMPARE(s.statusMessage(), QStringLiteral("설정 저장 완료"));
        // Data 00 01 01 01: focus on, and 01 in both inverted bytes for mirror and flip off. The
        // filter leaves any frames to other registers out of the comparison.
        QCOMPARE(m_peer->writeFrames().filter("02 10 80 18 "), QStringList({"02 10 80 18 00 01 01 01 03"}));
    }

    void partialApplyOnWriteOnlyCamera()
    {
        startPeer({"--mode", "silent"});
        auto& s = makeService();
        s.bindCamera("cam-1", "wired", wiredIdentity("RKA310"));
        // Unlike the full draft on a silent camera, this partial request is done when the call
        // returns, as the busy check shows. It also gives the service a sent flip that the focus
        // change further down builds on.
        s.applyImageSettings({{"flip", 1}, {"shading", 2}});
        QVERIFY(!s.busy());
        QCOMPARE(s.statusMessage(), QStringLiteral("설정 저장 완료"));
        m_peer->clearFrames();
        LogCapture log("mavo.camera.settings");
        s.setShading(5);
        QCOMPARE(m_peer->writeFrames(), QStringList({"02 10 80 11 34 05 00 00 03", "02 10 80 1F 00 00 00 01 03"}));
        // Flip and shading were sent and sense is at its default. Mirror and focus stay out of the
        // map although the 8018 frame carried a value for them, because they were neither read nor
        // asked for.
        QCOMPARE(s.imageSettings(), QVariantMap({{"flip", 1}, {"shading", 5}, {"sense", 0}}));
        QCOMPARE(s.imageSettingsSource(), QStringLiteral("lastSent"));
        QVERIFY(log.contains("ok-write-only"));

        // Focus alone keeps flip from what was sent and sends no save.
        m_peer->clearFrames();
        s.setFocus(true);
        // Focus shares register 8018 with the other two switches, so they must go along. The last
        // byte 00 keeps flip on, the 01 before it keeps mirror off, and no write to 801F follows.
        QCOMPARE(m_peer->writeFrames(), QStringList({"02 10 80 18 00 01 01 00 03"}));
    }

    // A camera that answered once and then fell silent: a mirror change sends
    // the flip it had read along with it, and that flip is remembered as sent,
    // so a later focus change, after a rebind, does not undo it.
    void silentCameraKeepsTheFlipItWasSent()
    {
        startPeer({"--reg", "8018=00000100"}); // flipped, not mirrored, no focus assist
        auto& s = makeService();
        s.bindCamera("cam-1", "wired", wiredIdentity("RKA310"));
        s.loadSettings();
        QCOMPARE(s.imageSettings().value("flip").toInt(), 1);
        // The test needs this starting point: the service believes that the camera answers, so the
        // next change begins with a check read.
        QVERIFY(s.wiredRxCapable());

        QVERIFY(m_peer->restartSimulator({"--mode", "silent"}));
        s.setMirror(true); // the check before the write finds the camera silent
        QVERIFY(!s.wiredRxCapable());
        // The failed check stops the change before any write, and the service leaves read-back
        // mode. The user has to ask again, which the second setMirror() does.
        QVERIFY(m_peer->writeFrames().isEmpty());
        s.setMirror(true);
        QCOMPARE(s.statusMessage(), QStringLiteral("설정 저장 완료"));
        // Data 00 00 00 00: focus off, mirror and flip both on. Had the flip from the earlier read
        // been dropped, the last byte would be 01 and the picture would turn over.
        QCOMPARE(m_peer->writeFrames(), QStringList({"02 10 80 18 00 00 00 00 03", "02 10 80 1F 00 00 00 01 03"}));

        s.bindCamera(QString(), QString(), {});
        s.bindCamera("cam-1", "wired", wiredIdentity("RKA310"));
        m_peer->clearFrames();
        s.setFocus(true);
        QCOMPARE(s.statusMessage(), QStringLiteral("설정 저장 완료"));
        // Focus is now 01 and the two zeros still keep mirror and flip on. After the rebind these
        // can only stem from the remembered send, since the silent camera cannot be read.
        QCOMPARE(m_peer->writeFrames(), QStringList({"02 10 80 18 00 01 00 00 03"}));
    }

    void requestRefusals_data()
    {
        QTest::addColumn<QVariantMap>("request");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("status");
        // A negative value stands for a choice not made. The text asks the user to select the
        // vertical flip, and it appears both as the error and as the status.
        QTest::newRow("flip below 0") << QVariantMap{{"flip", -1}} << "상하 반전을 선택하세요" << "상하 반전을 선택하세요";
        QTest::newRow("showgrid below 0") << QVariantMap{{"showgrid", -2}} << "그리드 표시를 선택하세요"
                                          << "그리드 표시를 선택하세요";
        // A request without a known key is not an error: lastError stays empty and the status says
        // there is nothing to change.
        QTest::newRow("nothing") << QVariantMap{{"other", 1}} << "" << "변경할 설정이 없습니다";
    }
    void requestRefusals()
    {
        QFETCH(QVariantMap, request);
        QFETCH(QString, error);
        QFETCH(QString, status);
        startPeer();
        auto& s = makeService();
        s.bindCamera("cam-1", "wired", wiredIdentity("RKA310"));
        s.applyImageSettings(request);
        QCOMPARE(s.lastError(), error);
        QCOMPARE(s.statusMessage(), status);
        // Gives a frame sent by mistake time to reach the simulator; without the wait, the empty
        // list below could merely mean that it was asked too early.
        QTest::qWait(50);
        QVERIFY(m_peer->frames().isEmpty());
    }

    // A binding of no known type has no way to the camera: a write is refused
    // like the load, although a settings port was chosen on its own.
    void unknownTypeRefusedLikeTheLoad_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("capitalised wired") << "Wired" << "알 수 없는 카메라 유형";
        QTest::newRow("capitalised wireless") << "WIRELESS" << "알 수 없는 카메라 유형";
        QTest::newRow("other") << "usb" << "알 수 없는 카메라 유형";
        // An empty type counts as no camera selected, so its text differs from that for an unknown
        // type.
        QTest::newRow("empty") << "" << "카메라를 선택하세요";
    }
    void unknownTypeRefusedLikeTheLoad()
    {
        QFETCH(QString, type);
        QFETCH(QString, refusal);
        startPeer();
        auto& s = makeService();
        // Shows that the refusals below are due to the camera type, as a usable port is selected
        // before the binding.
        QCOMPARE(s.selectedSerialPort(), m_peer->portPath());
        s.bindCamera("cam-1", type, wiredIdentity("RKA310"));
        s.loadSettings();
        QCOMPARE(s.lastError(), refusal);

        s.applyImageSettings({{"flip", 1}, {"shading", 4}});
        QCOMPARE(s.lastError(), refusal);
        QCOMPARE(s.statusMessage(), refusal);
        QVERIFY(!s.busy());
        // The single-switch setters must be refused by the same rule as the map request above, or
        // focus would get around it.
        s.setFocus(true);
        QCOMPARE(s.lastError(), refusal);
        QTest::qWait(100);
        QCOMPARE(m_peer->frames(), QStringList());
    }

    void draftRefusals()
    {
        startPeer();
        auto& s = makeService();
        s.bindCamera("cam-1", "wired", wiredIdentity("RKA310"));
        // Mirror is left out. A draft for applyWiredImageSettings() is refused for the missing
        // switch and nothing is sent, whereas applyImageSettings() accepts a request with some of
        // the settings.
        s.applyWiredImageSettings({{"flip", 0}, {"focus", 0}, {"shading", 1}, {"sense", 1}});
        QCOMPARE(s.lastError(), QStringLiteral("좌우 반전을 선택하세요"));
        QVERIFY(m_peer->frames().isEmpty());
    }

    void modelWithoutWiredSettings()
    {
        startPeer();
        auto& s = makeService();
        // For this model the status tells the user to connect wirelessly instead, and a write is
        // refused with the same text.
        s.bindCamera("cam-1", "wired", wiredIdentity("RL9+"));
        QVERIFY(!s.supportsWiredSettings());
        QCOMPARE(s.statusMessage(), QStringLiteral("이 모델은 유선 설정 변경을 지원하지 않습니다. 무선으로 연결하세요."));
        s.applyImageSettings({{"shading", 4}});
        QCOMPARE(s.lastError(), QStringLiteral("이 모델은 유선 설정 변경을 지원하지 않습니다. 무선으로 연결하세요."));
        // "RL9" without the plus leads to a different hint, which begins by saying that the camera
        // model must be selected at registration.
        s.bindCamera("cam-1", "wired", wiredIdentity("RL9"));
        QVERIFY(s.wiredSettingsHint().startsWith(QStringLiteral("등록 시 카메라 모델을 선택해야")));
        QVERIFY(m_peer->frames().isEmpty());
    }

    void portHeldByAnotherProcess()
    {
        startPeer();
        // The holder takes the port before the service exists, so the very first probe already
        // meets a port in use.
        auto holder = m_peer->startHolder();
        QVERIFY(holder);
        auto& s = makeService();
        s.bindCamera("cam-1", "wired", wiredIdentity("RKA310"));
        QVERIFY(s.serialAccessDenied());
        QVERIFY(!s.settingsReady());
        QCOMPARE(s.statusMessage(),
                 QStringLiteral("이 포트를 열 수 없습니다. 다른 프로그램이 사용 중인지, USB 드라이버를 확인하세요."));
        // An explicit read on the held port reports a missing permission to use it, a different
        // text from the status after binding, and leaves readiness off.
        s.readTestWired();
        QVERIFY(s.serialAccessDenied());
        QCOMPARE(s.lastError(), QStringLiteral("이 포트를 사용할 권한이 없습니다"));
        QVERIFY(!s.settingsReady());
        holder->terminate();
        // The port stays taken until the process has really ended, so wait before choosing it
        // again.
        holder->waitForFinished(3000);
        // Choosing the port again probes it anew.
        s.setSelectedSerialPort(QString());
        s.setSelectedSerialPort(m_peer->portPath());
        QVERIFY(!s.serialAccessDenied());
        QVERIFY(s.settingsReady());
    }

    // The user's refresh probes the chosen port again: taken by another
    // program since it was chosen, then let go. Each time the status line and
    // readiness say what choosing the port then would, not what they said.
    void refreshShowsWhatChoosingThePortWould()
    {
        startPeer();
        auto& s = makeService();
        s.bindCamera("cam-1", "wired", wiredIdentity("RKA310"));
        const QString port = m_peer->portPath();
        QVERIFY(s.settingsReady());
        const QString ready = QStringLiteral("설정 포트가 선택되었습니다 — 설정을 변경할 수 있습니다");
        const QString refused = QStringLiteral("이 포트를 열 수 없습니다. 다른 프로그램이 사용 중인지, USB 드라이버를 확인하세요.");
        QCOMPARE(s.statusMessage(), ready);

        // Refreshes as the user would and waits until the indicator is off, so the checks that
        // follow see the finished result.
        const auto refresh = [&s] {
            s.refreshSerialPorts(true);
            QVERIFY(QTest::qWaitFor([&s] { return !s.refreshingSerialPorts(); }, 3000));
        };

        auto holder = m_peer->startHolder();
        QVERIFY(holder);
        s.readTestWired(); // leaves an error behind that the refused port's status replaces
        QVERIFY(!s.lastError().isEmpty());
        refresh();
        // The refresh must not drop a port that is still listed, even if it cannot be opened at
        // the moment. The user keeps the choice and sees why it does not work.
        QCOMPARE(s.selectedSerialPort(), port);
        QVERIFY(s.serialAccessDenied());
        QVERIFY(!s.settingsReady());
        QCOMPARE(s.statusMessage(), refused);
        QCOMPARE(s.lastError(), QString());

        holder->terminate();
        QVERIFY(holder->waitForFinished(3000));
        // Now that the holder has ended, the same refresh has to clear the refusal by itself,
        // without the user choosing the port again.
        refresh();
        QCOMPARE(s.selectedSerialPort(), port);
        QVERIFY(!s.serialAccessDenied());
        QVERIFY(s.settingsReady());
        QCOMPARE(s.statusMessage(), ready);
        // Only the probes opened the port; nothing was read or written.
        QVERIFY(m_peer->frames().isEmpty());
    }

    // The settings load and the user's test read take the same way through the
    // port; they differ in their log names and in what a camera that does not
    // answer leaves on the status line.
    void loadAndTestRead_data()
    {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<bool>("testRead");
        // The start of the logged result, including its opening quote. The silent rows leave the
        // closing quote out because the reason follows after the colon.
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("status");
        QTest::newRow("load") << QStringList() << false << "\"read-ok\"" << "장치값을 불러왔습니다";
        QTest::newRow("test read") << QStringList() << true << "\"read-test-ok\"" << "장치값을 불러왔습니다";
        QTest::newRow("load, silent") << QStringList{"--mode", "silent"} << false << "\"read-fail: "
                                      << "장치가 설정 응답을 보내지 않습니다 — 전송 전용으로 계속합니다";
        // An empty status is expected here: a test read without an answer does not announce
        // send-only mode, as the load does.
        QTest::newRow("test read, silent") << QStringList{"--mode", "silent"} << true << "\"read-test-fail: "
                                           << QString();
    }
    void loadAndTestRead()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(bool, testRead);
        QFETCH(QString, result);
        QFETCH(QString, status);
        startPeer(simArgs);
        auto& s = makeService();
        s.bindCamera("cam-1", "wired", wiredIdentity("RKA310"));
        LogCapture log("mavo.camera.settings");
        if (testRead)
            s.readTestWired();
        else
            s.loadSettings();
        QVERIFY2(log.contains(QStringLiteral("result= ") + result), qPrintable(log.lines().join('\n')));
        QCOMPARE(s.statusMessage(), status);
        QCOMPARE(s.lastError(), QString());
        QVERIFY(!s.busy());
        QVERIFY(s.settingsReady());
        // The rows without simulator arguments are those with an answering camera, so the empty
        // list serves as the expected value for reading back and for the "device" source.
        QCOMPARE(s.wiredRxCapable(), simArgs.isEmpty());
        QCOMPARE(s.imageSettingsSource() == QLatin1String("device"), simArgs.isEmpty());
    }

    void shortReplyFailsTheLoad()
    {
        startPeer({"--mode", "short"});
        auto& s = makeService();
        s.bindCamera("cam-1", "wired", wiredIdentity("RKA310"));
        LogCapture log("mavo.camera.settings");
        s.loadSettings();
        // The incomplete reply is logged with its length of 8 bytes and counts as a failed read.
        // The user sees the same as with a silent camera: send-only mode, with values still at
        // their defaults.
        QVERIFY(log.contains("received=8"));
        QVERIFY(log.contains(QStringLiteral("result= \"read-fail: 카메라 설정 읽기에 실패했습니다\"")));
        QVERIFY(!s.wiredRxCapable());
        QCOMPARE(s.statusMessage(), QStringLiteral("장치가 설정 응답을 보내지 않습니다 — 전송 전용으로 계속합니다"));
        QCOMPARE(s.imageSettingsSource(), QStringLiteral("manualDefault"));
    }

    void preReadFailureWritesNothing()
    {
        startPeer();
        auto& s = makeService();
        s.bindCamera("cam-1", "wired", wiredIdentity("RKA310"));
        s.loadSettings();
        QVERIFY(s.wiredRxCapable());
        // The camera must have answered once before it turns bad; otherwise the service would skip
        // the check read and write straight away.
        QVERIFY(m_peer->restartSimulator({"--mode", "badframe"}));
        m_peer->clearFrames();
        s.applyWiredImageSettings(draft(0, 0, 0, 7, 0));
        // The error joins two parts: the check before applying failed, and the reason that reading
        // the settings failed. Nothing was written, so nothing may be remembered as sent.
        QCOMPARE(s.lastError(), QStringLiteral("적용 전 확인에 실패했습니다. 카메라 설정 읽기에 실패했습니다"));
        QVERIFY(m_peer->writeFrames().isEmpty());
        QVERIFY(!s.wiredRxCapable());
        QVERIFY(m_store->wiredImageSettingsFor("reg-1").isEmpty());
    }

    void portVanishesBeforeBatch()
    {
        startPeer({"--mode", "silent"});
        auto& s = makeService();
        s.bindCamera("cam-1", "wired", wiredIdentity("RKA310"));
        // The peer stops but its port stays in m_ports, so the service still has it selected and
        // finds out when the batch tries to use it.
        m_peer->stop();
        s.applyWiredImageSettings(draft(0, 0, 0, 3, 3));
        QVERIFY(waitNotBusy(s));
        // Reads as settings not saved, settings port not found. The prefix is the same as for a
        // port lost midway; the reason behind it differs.
        QVERIFY(s.lastError().startsWith(QStringLiteral("설정을 저장하지 못했습니다. 설정 포트를 찾을 수 없습니다")));
        QVERIFY(m_store->wiredImageSettingsFor("reg-1").isEmpty());
        QCOMPARE(s.imageSettingsSource(), QStringLiteral("manualDefault"));
        // The service stays usable: the vanished port is dropped on refresh.
        m_ports->clear();
        s.refreshSerialPorts(false);
        QCOMPARE(s.selectedSerialPort(), QString());
        QVERIFY(!s.settingsReady());
        QCOMPARE(s.statusMessage(), QStringLiteral("설정 포트를 선택하면 영상 설정을 변경할 수 있습니다"));
    }

    // The port goes away while the batch writes: nothing is reported saved.
    void portVanishesMidBatch()
    {
        startPeer({"--mode", "silent"});
        auto& s = makeService();
        s.bindCamera("cam-1", "wired", wiredIdentity("RKA310"));
        s.applyWiredImageSettings(draft(1, 1, 1, 8, 9));
        // Makes sure that the batch is under way; stopping the peer earlier would repeat
        // portVanishesBeforeBatch(). The draft changes all five settings, so more frames are still
        // to come after the first.
        QVERIFY(m_peer->waitForFrameCount(1));
        m_peer->stop();
        QVERIFY(waitNotBusy(s));
        QVERIFY2(s.lastError().startsWith(QStringLiteral("설정을 저장하지 못했습니다. ")), qPrintable(s.lastError()));
        QVERIFY(m_store->wiredImageSettingsFor("reg-1").isEmpty());
        // Registers may already have been written, but a batch that did not finish must leave the
        // shown values as they were.
        QCOMPARE(s.imageSettings(), QVariantMap({{"shading", 0}, {"sense", 0}}));
        QVERIFY(s.statusMessage() != QStringLiteral("설정 저장 완료"));
    }

    // The helper that pkexec runs refuses anything but the one rule line,
    // before it touches the system.
    void udevHelperRefusesOtherContent_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("other group") << QByteArray("SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"1a86\", ATTRS{idProduct}==\"7523\", "
                                                   "GROUP=\"root\", MODE=\"0666\", TAG+=\"uaccess\"\n")
                                     << 3;
        // Begins with the very line that udevSetupRunsFixedHelper() expects as correct, so the
        // refusal is due to the added line alone. A check of the beginning would let this through.
        QTest::newRow("second line") << QByteArray("SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"1a86\", ATTRS{idProduct}==\"7523\", "
                                                   "GROUP=\"dialout\", MODE=\"0660\", TAG+=\"uaccess\"\n"
                                                   "RUN+=\"/bin/sh -c id\"\n")
                                     << 3;
        QTest::newRow("empty") << QByteArray() << 3;
    }
    void udevHelperRefusesOtherContent()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, exitCode);
        const QString rule = m_env->root() + "/rule.rules";
        QFile file(rule);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        QProcess helper;
        // The helper built with the tests is started directly, without pkexec, since a refusal
        // needs no rights.
        helper.start(QStringLiteral(MAVO_SERIAL_UDEV_HELPER), {rule});
        QVERIFY(helper.waitForFinished(10000));
        QCOMPARE(helper.exitCode(), exitCode);
        helper.start(QStringLiteral(MAVO_SERIAL_UDEV_HELPER), {});
        QVERIFY(helper.waitForFinished(10000));
        // Exit code 2 stands for the missing argument, apart from 3 for content that is refused.
        QCOMPARE(helper.exitCode(), 2);
    }

    void rebindDuringBatchOnlyClearsBusy()
    {
        startPeer({"--mode", "silent"});
        auto& s = makeService();
        s.bindCamera("cam-1", "wired", wiredIdentity("RKA310"));
        s.applyWiredImageSettings(draft(1, 1, 0, 3, 3));
        QVERIFY(s.busy());
        // Binds another camera while the frames for the first are still being written. The late
        // result belongs to neither view: cam-2 must not show it, and no record may be stored
        // under either registration.
        s.bindCamera("cam-2", "wired", wiredIdentity("RKA310", "reg-2"));
        QVERIFY(waitNotBusy(s));
        QCOMPARE(s.imageSettingsSource(), QStringLiteral("manualDefault"));
        QVERIFY(m_store->wiredImageSettingsFor("reg-1").isEmpty());
        QVERIFY(m_store->wiredImageSettingsFor("reg-2").isEmpty());
    }

    void recordUnderCameraIdMovesToRegistration()
    {
        startPeer({"--mode", "silent"});
        auto& s = makeService();
        // Without a registration id in the identity, the record is kept under the camera id.
        s.bindCamera("cam-1", "wired", {{"cameraModel", "RKA310"}});
        s.applyImageSettings({{"mirror", 1}});
        QCOMPARE(m_store->wiredImageSettingsFor("cam-1").value("mirror").toInt(), 1);
        // The camera is now registered. After the next send, the new key must hold the old mirror
        // together with the new sense, and the record under the camera id must be gone, so the two
        // cannot drift apart.
        s.bindCamera("cam-1", "wired", wiredIdentity("RKA310", "reg-9"));
        s.applyImageSettings({{"sense", 6}});
        const QVariantMap moved = m_store->wiredImageSettingsFor("reg-9");
        QCOMPARE(moved.value("mirror").toInt(), 1);
        QCOMPARE(moved.value("sense").toInt(), 6);
        QVERIFY(m_store->wiredImageSettingsFor("cam-1").isEmpty());
    }

    // Without a store the switches sent stay known while the same camera id
    // is bound again, and are forgotten for another camera.
    void sentSwitchesLiveWhileTheCameraStays()
    {
        startPeer({"--mode", "silent"});
        auto& s = makeService();
        // From here on the service can keep what it sent in memory only.
        s.setSettingsStore(nullptr);
        s.bindCamera("cam-1", "wired", wiredIdentity("RKA310"));
        s.setFlip(true);
        QCOMPARE(s.statusMessage(), QStringLiteral("설정 저장 완료"));
        // The spies are set up after the first binding, so they count what the repeated ones
        // cause.
        QSignalSpy idChanged(&s, &CameraSettingsService::cameraIdChanged);
        QSignalSpy typeChanged(&s, &CameraSettingsService::cameraTypeChanged);
        QSignalSpy status(&s, &CameraSettingsService::statusMessageChanged);
        s.bindCamera("cam-1", "wired", wiredIdentity("RKA310"));
        QCOMPARE(idChanged.count(), 0);
        QCOMPARE(typeChanged.count(), 0);
        QCOMPARE(s.imageSettings().value("flip").toInt(), 1);
        QCOMPARE(s.imageSettingsSource(), QStringLiteral("lastSent"));
        // The port of the last send belongs to the stored record, so it is unknown here although
        // the values are known.
        QCOMPARE(s.lastSentPortId(), QString());
        // The same status again is no change.
        const int statusChanges = status.count();
        // The count is taken after the first rebind because that one may replace the "saved"
        // status; from then on the text stays the same.
        s.bindCamera("cam-1", "wired", wiredIdentity("RKA310"));
        QCOMPARE(status.count(), statusChanges);
        // The registration is the same as before, and still the values are forgotten: what is kept
        // in memory depends on the camera id.
        s.bindCamera("cam-2", "wired", wiredIdentity("RKA310"));
        QCOMPARE(idChanged.count(), 1);
        QCOMPARE(s.imageSettings(), QVariantMap({{"shading", 0}, {"sense", 0}}));
        QCOMPARE(s.imageSettingsSource(), QStringLiteral("manualDefault"));
    }

    void userRefreshIndicator()
    {
        auto& s = makeService();
        QSignalSpy spy(&s, &CameraSettingsService::refreshingSerialPortsChanged);
        QSignalSpy ports(&s, &CameraSettingsService::serialPortsChanged);
        s.refreshSerialPorts(true);
        QVERIFY(s.refreshingSerialPorts());
        s.refreshSerialPorts(true); // ignored while the indicator shows
        // The second call came while the indicator was on, so the port list was announced once.
        // The two indicator changes counted at the end are on and off.
        QCOMPARE(ports.count(), 1);
        QVERIFY(QTest::qWaitFor([&s] { return !s.refreshingSerialPorts(); }, 3000));
        QCOMPARE(spy.count(), 2);
    }

    // However instant the listing, the indicator shows for its whole minimum,
    // never less. The presses are spread over the second, because how much a
    // coarse timer rounds off depends on where in the second it is due.
    void userRefreshIndicatorIsNeverCutShort()
    {
        // Half a second in nanoseconds. Whole milliseconds would blur the fraction by which a
        // timer may fire early, and that fraction is what this test looks for.
        constexpr qint64 kMinimumNs = 500LL * 1000000;
        QElapsedTimer sincePress;
        // -1 means that the indicator has not gone off yet in this round; the wait below ends as
        // soon as a measured time replaces it.
        qint64 shownNs = -1;
        QObject watching; // ends the connection before what it writes to
        auto& s = makeService();
        connect(&s, &CameraSettingsService::refreshingSerialPortsChanged, &watching, [&s, &sincePress, &shownNs] {
            if (!s.refreshingSerialPorts())
                shownNs = sincePress.nsecsElapsed();
        });
        for (int round = 0; round < 5; ++round) {
            // Waits of 0, 100, 200, 300 and 400 ms shift the presses to different places within
            // the second.
            QTest::qWait(round * 100);
            shownNs = -1;
            // Started just before the press, since the indicator may be switched on inside the
            // call.
            sincePress.start();
            s.refreshSerialPorts(true);
            QVERIFY(s.refreshingSerialPorts());
            QVERIFY(QTest::qWaitFor([&shownNs] { return shownNs >= 0; }, 3000));
            QVERIFY2(shownNs >= kMinimumNs, qPrintable(QStringLiteral("round %1 showed %2 ms")
                                                           .arg(round)
                                                           .arg(double(shownNs) / 1e6, 0, 'f', 2)));
        }
    }

    void errorsRetranslate()
    {
        startPeer();
        auto& s = makeService();
        s.bindCamera("cam-1", "wired", wiredIdentity("RKA310"));
        // A negative mirror is refused and leaves an error behind. That error has to be translated
        // again later, so the service needs its source text and not just the finished string.
        s.applyImageSettings({{"mirror", -1}});
        PrefixTranslator translator;
        QCoreApplication::installTranslator(&translator);
        s.retranslateUi();
        QCOMPARE(s.lastError(), QStringLiteral("EN:좌우 반전을 선택하세요"));
        QCOMPARE(s.statusMessage(), s.lastError());
        // The source stays untranslated, which is what allows any further language change to start
        // from it.
        QCOMPARE(s.statusTrSource(), QStringLiteral("좌우 반전을 선택하세요"));
        QCoreApplication::removeTranslator(&translator);
        // A cleared error does not come back with the next language change.
        s.loadSettings();
        s.retranslateUi();
        // The load has cleared the error and its source. The texts are Korean again because the
        // translator was removed before.
        QCOMPARE(s.lastError(), QString());
        QCOMPARE(s.statusMessage(), QStringLiteral("장치값을 불러왔습니다"));
    }

    void languageSignalOfStore()
    {
        startPeer();
        auto& s = makeService();
        QSignalSpy source(&s, &CameraSettingsService::imageSettingsSourceChanged);
        // The store's signal is sent directly; the service must then announce its source label
        // anew, as that is a translated text.
        Q_EMIT m_store->languageChanged();
        QCOMPARE(source.count(), 1);
        // Taking the store away must also end the connection to it, so the second signal leaves
        // the count at 1.
        s.setSettingsStore(nullptr);
        Q_EMIT m_store->languageChanged();
        QCOMPARE(source.count(), 1);
    }

    void udevSetupRunsFixedHelper()
    {
        startPeer();
        auto& s = makeService();
        s.bindCamera("cam-1", "wired", wiredIdentity("RKA310"));
        // A stand-in for pkexec that records its arguments and the rule.
        const QString record = m_env->root() + "/launcher.txt";
        const QString launcher = m_env->root() + "/fake-pkexec";
        QFile script(launcher);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script writes its arguments one per line and then appends the file named by its
        // second argument. With two arguments and a one-line rule, the record has three lines.
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.toUtf8() + "'\ncat \"$2\" >> '" + record.toUtf8()
                     + "'\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        SerialUdevInstaller* installer = s.serialUdevInstaller();
        installer->setLauncherProgram(launcher);
        installer->setHelperPath(launcher); // any executable stands in for the helper
        s.installSerialUdevRules();
        QCOMPARE(s.statusMessage(), QStringLiteral("시리얼 포트 권한 설정 중…"));
        // The helper runs in the background; the status moves away from the "setting up" text once
        // the outcome is known.
        QVERIFY(QTest::qWaitFor([&s] { return !s.statusMessage().startsWith(QStringLiteral("시리얼 포트 권한 설정 중")); },
                                10000));
        QCOMPARE(s.lastError(), QString());
        QFile out(record);
        QVERIFY(out.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(out.readAll()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        // The first argument for the launcher is the helper, as an absolute path; the second is
        // the rule file, whose name ends as checked below.
        QCOMPARE(lines.at(0), QFileInfo(launcher).absoluteFilePath());
        QVERIFY(lines.at(1).endsWith("/99-mavo-camera-serial.rules"));
        // The vendor and product ids are those of descriptorFor(). This is also the one content
        // that udevHelperRefusesOtherContent() contrasts its rows with.
        QCOMPARE(lines.at(2), QStringLiteral("SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"1a86\", ATTRS{idProduct}==\"7523\", "
                                             "GROUP=\"dialout\", MODE=\"0660\", TAG+=\"uaccess\""));
    }

    void udevSetupOutcomes_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("helperPresent");
        QTest::addColumn<QString>("error");
        // A launcher that ends with 126 leads to the text that setting up the port permission
        // failed.
        QTest::newRow("refused") << "#!/bin/sh\nexit 126\n" << true << "시리얼 포트 권한 설정에 실패했습니다";
        // exec lets sleep take the place of the shell, so ending the launcher ends the sleep too.
        // It would run for 30 s against the timeout of 300 ms set below.
        QTest::newRow("no answer") << "#!/bin/sh\nexec sleep 30\n" << true << "시리얼 포트 권한 설정 시간이 초과되었습니다";
        // The launcher would report success with exit code 0, so the expected error can only come
        // from noticing that the helper does not exist.
        QTest::newRow("helper missing") << "#!/bin/sh\nexit 0\n" << false << "시리얼 권한 설치 파일을 찾을 수 없습니다";
    }
    void udevSetupOutcomes()
    {
        QFETCH(QString, script);
        QFETCH(bool, helperPresent);
        QFETCH(QString, error);
        startPeer();
        auto& s = makeService();
        s.bindCamera("cam-1", "wired", wiredIdentity("RKA310"));
        const QString launcher = m_env->root() + "/fake-pkexec";
        QFile file(launcher);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(script.toUtf8());
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        SerialUdevInstaller* installer = s.serialUdevInstaller();
        installer->setLauncherProgram(launcher);
        installer->setHelperPath(helperPresent ? launcher : m_env->root() + "/no-such-helper");
        installer->setTimeoutMs(300);
        s.installSerialUdevRules();
        QVERIFY(QTest::qWaitFor([&s] { return !s.lastError().isEmpty(); }, 10000));
        QCOMPARE(s.lastError(), error);
        // After a timeout too, the installer must be free again by the time the error is shown;
        // otherwise a new try could not start.
        QVERIFY(!installer->isRunning());
    }
};

// Runs with a QCoreApplication, which gives the event loop, timers and translators used here
// without needing a display. The moc file is included because the class with Q_OBJECT is defined
// in this source file.
QTEST_GUILESS_MAIN(TestCameraSettingsWired)
#include "tst_camerasettingswired.moc"

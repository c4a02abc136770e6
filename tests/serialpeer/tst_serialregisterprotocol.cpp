/*
 * Checks the register protocol spoken over a camera's settings port, from the bytes of one frame
 * up to whole exchanges. Some cases only build, decode or classify frames and need no port. Others
 * start a SerialPeer, open its port path with openSettingsSerialPort, run reads or writes against
 * it, and then compare the returned value, the error text, the frames the peer saw and the lines
 * LogCapture kept. A LogCapture has to exist before the call whose lines are checked. Tests that
 * talk to a peer make their own peer and port, so a late reply in one cannot reach the next.
 */
#include "LogCapture.h"
#include "SerialPeer.h"

#include "camerasettings/SerialRegisterProtocol.h"
#include "camerasettings/SettingsSerialPort.h"

#include <QSerialPort>
#include <QtTest>

using namespace mavo::app;

class TestSerialRegisterProtocol : public QObject
{
    Q_OBJECT

private:
    // Accepts the spaced form that formatSerialBytes prints, so frames look the same as input and
    // as expected text: "02 20" gives the two bytes 0x02 and 0x20.
    static QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }
    // Shortens only the wait for a reply; the other timings keep their defaults. Calls that
    // measure the default wait, or need a reply slower than 400 ms, leave this argument out.
    SerialTiming fastTiming() const
    {
        SerialTiming t;
        t.replyTimeoutMs = 400;
        return t;
    }

private Q_SLOTS:
    // A read request is five bytes: 02, command 20, the register address with its high byte first,
    // and 03. A write frame is nine: command 10 instead, and a 32-bit value, also high byte first,
    // before the closing 03.
    void frames_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("expected");
        QTest::newRow("read orientation") << buildReadRequest(kOrientationRegister) << "02 20 80 18 03";
        QTest::newRow("read shading") << buildReadRequest(kShadingRegister) << "02 20 80 11 03";
        QTest::newRow("shading 5") << buildWriteFrame(kShadingRegister, shadingRegisterValue(5)) << "02 10 80 11 34 05 00 00 03";
        // The top byte 0x34 belongs to the shading value at every level shown, so level 0 is sent
        // as 0x34000000 and not as a plain 0.
        QTest::newRow("shading 0 keeps 0x34") << buildWriteFrame(kShadingRegister, shadingRegisterValue(0))
                                             << "02 10 80 11 34 00 00 00 03";
        QTest::newRow("sense 7") << buildWriteFrame(kSenseRegister, senseRegisterValue(7)) << "02 10 80 12 40 07 00 00 03";
        // The arguments are flip, mirror and focus. Flip 1 is sent as 01, but the other two are
        // inverted: mirror 0 becomes 01 and focus 1 becomes 00, which gives 00 01 01 00.
        QTest::newRow("flip on mirror off focus on")
            << buildWriteFrame(kOrientationRegister, orientationRegisterValue(1, 0, 1)) << "02 10 80 18 00 01 01 00 03";
        QTest::newRow("save") << buildWriteFrame(kSaveRegister, 1) << "02 10 80 1F 00 00 00 01 03";
        QTest::newRow("no bytes") << QByteArray() << "(none)";
    }
    void frames()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QString, expected);
        QCOMPARE(formatSerialBytes(frame), expected);
    }

    // Acceptance rests on the length, the start byte and the end byte. The value comes from bytes
    // 4 to 7, counted from 0, high byte first: 00 00 01 01 gives 0x101.
    void decode_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<quint32>("value");
        QTest::newRow("bytes 1-3 not examined") << hex("02 FF FF FF 00 00 01 01 03") << true << quint32(0x101);
        QTest::newRow("bad start") << hex("06 20 80 18 00 00 01 01 03") << false << quint32(0);
        QTest::newRow("bad end") << hex("02 20 80 18 00 00 01 01 04") << false << quint32(0);
        QTest::newRow("eight bytes") << hex("02 20 80 18 00 00 01 01") << false << quint32(0);
    }
    void decode()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        QFETCH(quint32, value);
        quint32 decoded = 0;
        QCOMPARE(decodeReadReply(reply, &decoded), ok);
        // The rows for refused replies make no claim about what decoded holds, so it is compared
        // only after success.
        if (ok)
            QCOMPARE(decoded, value);
    }

    void registerDecoding()
    {
        int flip = -1, mirror = -1, focus = -1;
        // 0x101 is the bytes 00 00 01 01. A set mirror or focus byte means off, so all three
        // results are 0. 0x10000 below sets the flip byte and clears the other two, so all three
        // are 1. Starting from -1 shows that each output is really written.
        orientationFromRegister(0x101, &flip, &mirror, &focus);
        QCOMPARE(flip, 0);
        QCOMPARE(mirror, 0);
        QCOMPARE(focus, 0);
        orientationFromRegister(0x10000, &flip, &mirror, &focus);
        QCOMPARE(flip, 1);
        QCOMPARE(mirror, 1);
        QCOMPARE(focus, 1);
        // Levels beyond the range are limited to its end: byte 0x0C is 12 and comes back as 9. In
        // the next check 0xC8 is 200 and comes back as 10.
        QCOMPARE(shadingFromRegister(0x340C0000), 9);
        QCOMPARE(senseFromRegister(0x40C80000), 10);
        QCOMPARE(formatRegisterAddress(kSaveRegister), QStringLiteral("801f"));
    }

    // Blanks around the value and letter case do not matter. Words such as "off" and "no", and
    // "0", mean Off; "2" and even a variable that is set but empty mean On.
    void envSwitch_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("Off with blanks") << QByteArray("  Off ") << int(EnvSwitch::Off);
        QTest::newRow("no") << QByteArray("NO") << int(EnvSwitch::Off);
        QTest::newRow("0") << QByteArray("0") << int(EnvSwitch::Off);
        QTest::newRow("2") << QByteArray("2") << int(EnvSwitch::On);
        QTest::newRow("empty") << QByteArray("") << int(EnvSwitch::On);
    }
    void envSwitch()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, expected);
        qputenv("MAVO_TEST_SWITCH", value);
        QCOMPARE(int(readEnvSwitch("MAVO_TEST_SWITCH")), expected);
        qunsetenv("MAVO_TEST_SWITCH");
        // A missing variable is a third state, kept apart from the set but empty one, which counts
        // as On.
        QCOMPARE(int(readEnvSwitch("MAVO_TEST_SWITCH")), int(EnvSwitch::Unset));
    }

    // The reply modes of a camera, over a real pseudo-terminal pair.
    void readExchange_data()
    {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("logText");
        QTest::newRow("answer") << QStringList{} << true << QString() << "serial-rx address=0x8011";
        QTest::newRow("split reply") << QStringList{"--mode", "split"} << true << QString() << "value=0x34030000";
        // The silent and the eight-byte case end in the same time-out text, because a reply is
        // complete only at nine bytes. The received count in the log is what tells them apart.
        QTest::newRow("silent") << QStringList{"--mode", "silent"} << false << QString::fromUtf8(kSerialReadTimeoutText)
                                << "received=0";
        QTest::newRow("eight bytes") << QStringList{"--mode", "short"} << false
                                     << QString::fromUtf8(kSerialReadTimeoutText) << "received=8";
        // A wrongly framed reply has its own error text and log line, so it can be told from a
        // camera that did not answer in time.
        QTest::newRow("bad frame") << QStringList{"--mode", "badframe"} << false << QString::fromUtf8(kSerialBadFrameText)
                                   << "serial-rx-badframe address=0x8011";
    }
    void readExchange()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        QFETCH(QString, logText);
        SerialPeer peer;
        QVERIFY(peer.start(simArgs));
        LogCapture log("mavo.camera.settings");
        QSerialPort port;
        QString openError;
        QVERIFY2(openSettingsSerialPort(&port, peer.portPath(), &openError), qPrintable(openError));
        quint32 value = 0;
        QString readError;
        // This call makes a single attempt, so the error is that of the exchange itself.
        // readSerialRegister, which retries, reports a general failure text instead.
        QCOMPARE(readSerialRegisterOnce(&port, kShadingRegister, &value, &readError, fastTiming()), ok);
        QCOMPARE(readError, error);
        if (ok)
            QCOMPARE(value, quint32(0x34030000));
        QVERIFY2(log.contains(logText), qPrintable(log.lines().join('\n')));
        // The request goes out in every mode, so its log line is expected even where the read
        // fails.
        QVERIFY(log.contains(QStringLiteral("serial-tx port=%1 address=0x8011 bytes=02 20 80 11 03").arg(peer.portPath())));
    }

    // A bad first reply is retried; the next attempt starts with an empty
    // receive buffer and succeeds.
    void retriesUntilAnswered()
    {
        SerialPeer peer;
        // Two reads get a broken frame and the third a good one, which just fits the limit of
        // three attempts.
        QVERIFY(peer.start({"--mode", "badframe", "--mode-reads", "2"}));
        LogCapture log("mavo.camera.settings");
        QSerialPort port;
        QVERIFY(openSettingsSerialPort(&port, peer.portPath()));
        quint32 value = 0;
        QString error;
        QVERIFY(readSerialRegister(&port, kOrientationRegister, &value, &error, fastTiming()));
        QCOMPARE(value, quint32(0x101));
        QVERIFY(log.contains("serial-read-attempt address=0x8018 attempt=1/3 ok=false"));
        QVERIFY(log.contains("serial-read-attempt address=0x8018 attempt=2/3 ok=false"));
        QVERIFY(log.contains("serial-read-attempt address=0x8018 attempt=3/3 ok=true"));
    }

    // The camera's own waits: a silent camera costs one reply time, no more.
    void readGivesUpWithinTheReplyTime()
    {
        SerialPeer peer;
        QVERIFY(peer.start({"--mode", "silent"}));
        QSerialPort port;
        QVERIFY(openSettingsSerialPort(&port, peer.portPath()));
        quint32 value = 0;
        QString error;
        QElapsedTimer clock;
        clock.start();
        // No timing is passed, so the default reply time applies. The lower bound of 1000 ms shows
        // that the wait is kept in full, and 1150 ms leaves no room for a second attempt.
        QVERIFY(!readSerialRegisterOnce(&port, kShadingRegister, &value, &error));
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(error, QString::fromUtf8(kSerialReadTimeoutText));
        QVERIFY2(elapsed >= 1000 && elapsed <= 1150, qPrintable(QString::number(elapsed)));
    }

    // A reply is stale only if it is nine bytes long, correctly framed, carries the read command
    // 20 and names a register other than the requested one. A header of FF FF FF is not stale, in
    // line with decodeReadReply, which accepts such a reply.
    void replyOfAnotherRegister_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("stale");
        QTest::addColumn<int>("replyAddress");
        QTest::newRow("sense reply to a shading read") << hex("02 20 80 12 40 07 00 00 03") << true << 0x8012;
        QTest::newRow("its own register") << hex("02 20 80 11 34 05 00 00 03") << false << 0;
        QTest::newRow("other header bytes") << hex("02 FF FF FF 00 00 01 01 03") << false << 0;
        QTest::newRow("write command byte") << hex("02 10 80 12 40 07 00 00 03") << false << 0;
        QTest::newRow("unframed") << hex("06 20 80 12 40 07 00 00 03") << false << 0;
        QTest::newRow("eight bytes") << hex("02 20 80 12 40 07 00 00") << false << 0;
    }
    void replyOfAnotherRegister()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, stale);
        QFETCH(int, replyAddress);
        // Still 0 afterwards unless the reply is stale. Then it is the address in bytes 2 and 3,
        // so 80 12 gives 0x8012.
        quint16 named = 0;
        QCOMPARE(isReplyOfAnotherRegister(reply, kShadingRegister, &named), stale);
        QCOMPARE(int(named), replyAddress);
    }

    // The shading read times out; its reply comes while the sense register
    // is being read, and is skipped for the sense register's own reply.
    void lateReplyOfAnotherRegisterIsSkipped()
    {
        SerialPeer peer;
        // The 600 ms delay outlasts the 400 ms of fastTiming, so the shading answer arrives
        // roughly 200 ms into the read that follows.
        QVERIFY(peer.start({"--mode", "late", "--late-ms", "600", "--reg", "8012=40070000"}));
        LogCapture log("mavo.camera.settings");
        QSerialPort port;
        QVERIFY(openSettingsSerialPort(&port, peer.portPath()));
        quint32 value = 0;
        QString error;
        QVERIFY(!readSerialRegisterOnce(&port, kShadingRegister, &value, &error, fastTiming()));
        // Uses the default timing, since the wait has to last past the stale frame until the sense
        // register's own reply.
        QVERIFY2(readSerialRegisterOnce(&port, kSenseRegister, &value, &error), qPrintable(error));
        QCOMPARE(value, quint32(0x40070000));
        QVERIFY2(log.contains("serial-rx-stale address=0x8012 replyAddress=0x8011 bytes=02 20 80 11 34 03 00 00 03"),
                 qPrintable(log.lines().join('\n')));
        QVERIFY(log.contains("serial-rx address=0x8012 bytes=02 20 80 12 40 07 00 00 03 value=0x40070000"));
    }

    void readFailsAfterThreeAttempts()
    {
        SerialPeer peer;
        QVERIFY(peer.start({"--mode", "short"}));
        LogCapture log("mavo.camera.settings");
        QSerialPort port;
        QVERIFY(openSettingsSerialPort(&port, peer.portPath()));
        quint32 value = 0;
        QString error;
        QVERIFY(!readSerialRegister(&port, kSenseRegister, &value, &error, fastTiming()));
        // The caller gets the general failure text, while the cause, here a time-out, goes to the
        // log.
        QCOMPARE(error, QString::fromUtf8(kSerialReadFailedText));
        QVERIFY(log.contains(QStringLiteral("serial-read-register-failed address=0x8012 error=%1")
                                 .arg(QString::fromUtf8(kSerialReadTimeoutText))));
        // The peer runs on its own, so its frame count is awaited before the frames are compared.
        // Three equal requests show that each attempt sends the request again.
        QVERIFY(peer.waitForFrameCount(3));
        QCOMPARE(peer.frames(), QStringList(3, QStringLiteral("02 20 80 12 03")));
    }

    void writeSendsFrameWithoutReply()
    {
        SerialPeer peer;
        QVERIFY(peer.start());
        QSerialPort port;
        QVERIFY(openSettingsSerialPort(&port, peer.portPath()));
        QString error;
        QVERIFY(writeSerialRegister(&port, kShadingRegister, shadingRegisterValue(5), &error));
        // A write has no reply to wait for, so its return does not show that the peer has received
        // the frame yet.
        QVERIFY(peer.waitForFrameCount(1));
        QCOMPARE(peer.frames(), QStringList{QStringLiteral("02 10 80 11 34 05 00 00 03")});
        // The simulator keeps what was written.
        quint32 value = 0;
        QVERIFY(readSerialRegisterOnce(&port, kShadingRegister, &value, &error, fastTiming()));
        QCOMPARE(shadingFromRegister(value), 5);
    }

    void operationsOnClosedPort()
    {
        QSerialPort port;
        quint32 value = 0;
        QString error;
        QVERIFY(!readSerialRegisterOnce(&port, kShadingRegister, &value, &error));
        QCOMPARE(error, QString::fromUtf8(kSerialNotOpenText));
        // Cleared between the calls so that text left by one cannot satisfy the check of the next.
        error.clear();
        QVERIFY(!writeSerialRegister(&port, kShadingRegister, 1, &error));
        QCOMPARE(error, QString::fromUtf8(kSerialNotOpenText));
        error.clear();
        QVERIFY(!openSettingsSerialPort(&port, QString(), &error));
        QCOMPARE(error, QString::fromUtf8(kNoSettingsPortText));
    }

    void openMissingPort()
    {
        QSerialPort port;
        QString error;
        // Starts as true so that the check proves the open call cleared it. The test with a held
        // port starts from false for the same reason.
        bool denied = true;
        QVERIFY(!openSettingsSerialPort(&port, QStringLiteral("/nonexistent/ttyUSB-gone"), &error, &denied));
        QVERIFY(!denied);
        QVERIFY(error.startsWith(QStringLiteral("설정 포트를 찾을 수 없습니다")));
    }

    // A port in use by another process is reported as denied with a permission text, which keeps
    // it apart from a port that does not exist.
    void portHeldByAnotherProcessIsDenied()
    {
        SerialPeer peer;
        QVERIFY(peer.start());
        auto holder = peer.startHolder();
        QVERIFY(holder);
        QSerialPort port;
        QString error;
        bool denied = false;
        QVERIFY(!openSettingsSerialPort(&port, peer.portPath(), &error, &denied));
        QVERIFY(denied);
        QCOMPARE(error, QStringLiteral("이 포트를 사용할 권한이 없습니다"));
        holder->terminate();
        holder->waitForFinished(3000);
    }

    void dtrSwitchIsLogged()
    {
        SerialPeer peer;
        QVERIFY(peer.start());
        // Has to be set before the open, because the line checked below is logged there. The
        // padded, mixed-case value turns DTR off and leaves RTS on.
        qputenv("MAVO_SERIAL_DTR", " Off ");
        LogCapture log("mavo.camera.settings");
        QSerialPort port;
        QVERIFY(openSettingsSerialPort(&port, peer.portPath()));
        qunsetenv("MAVO_SERIAL_DTR");
        QVERIFY2(log.contains(QStringLiteral("serial-open-ok port=%1 dtr=0 rts=1").arg(peer.portPath())),
                 qPrintable(log.lines().join('\n')));
    }

    void batchStopsWhenPortVanishes()
    {
        SerialPeer peer;
        QVERIFY(peer.start());
        WiredWritePlan plan;
        plan.writeShading = plan.writeSense = plan.writeFlags = plan.sendSave = true;
        // Read while the peer still runs; once it has stopped, the path names a port that is gone
        // and the batch must fail with a message.
        const QString path = peer.portPath();
        peer.stop();
        const WiredBatchWriteOutcome outcome = writeWiredImageSettingsBatch(path, plan, fastTiming());
        QVERIFY(!outcome.ok);
        QVERIFY(!outcome.errorMessage.isEmpty());
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSerialRegisterProtocol)
#include "tst_serialregisterprotocol.moc"

/*
 * Pins down how USB ids, serials, device paths and stable key strings are cleaned, classified and
 * compared when a wired device is identified. Most checks are table-driven: a data slot fills
 * rows, and the slot it is named after runs once per row and passes the fetched values to the
 * function under test. Two slots, for id parsing and cable serials, run as plain sequences because
 * later steps depend on variables left by earlier ones. The expectations are linked, since a key's
 * classification in one table explains its binding or matching result in another.
 */
#include "registry/DeviceIdentity.h"
#include "registry/WiredRegistrationKeys.h"

#include <QTest>

using namespace mavo::app;

// Qt Test finds the private slots through the meta-object and pairs each test with its table by
// the _data suffix, so the two names must be changed together.
class TestDeviceIdentity : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An id is stripped of its 0x prefix, cut to its last four characters, left-padded with zeros
    // and upper-cased. Blank input therefore gives 0000, while text that is not hex gives an empty
    // string; neither counts as known.
    void usbIds_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("normalized");
        QTest::addColumn<bool>("known");
        QTest::newRow("blank") << "" << "0000" << false;
        QTest::newRow("hex prefix") << "0x1d6b" << "1D6B" << true;
        QTest::newRow("too long keeps last four") << "12345" << "2345" << true;
        // Padding turns 1g into four characters, so the length is right and only the hex check
        // rejects it.
        QTest::newRow("not hex after padding") << "1g" << "" << false;
        QTest::newRow("zero") << "0X0" << "0000" << false;
    }
    void usbIds()
    {
        // QFETCH looks a column up by the variable's name and type, so both must agree with the
        // addColumn call.
        QFETCH(QString, input);
        QFETCH(QString, normalized);
        QFETCH(bool, known);
        QCOMPARE(normalizeUsbId(input), normalized);
        QCOMPARE(isKnownUsbId(input), known);
    }

    void junkSerials_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<bool>("junk");
        // Each value doubles as its row tag, so a failure names the serial directly. Together the
        // two lists mark the boundaries: one character is junk but 12 is not, and 0000 and ffff
        // are junk while 000, aaaa and ffff0 pass.
        for (const char* s : {"1", "0000", "ffff", "FFFFFFFF", "(none)", "SN:123", "AB12 34", "Default",
                              "6&2a3b4c5d&0&1", "카메라01", "", "  ", "a/b", "Generic USB Hub", "root hub 2",
                              "ab!cd", "to be filled by o.e.m."})
            QTest::newRow(s) << QString::fromUtf8(s) << true;
        for (const char* s : {"12", "000", "aaaa", "ffff0", "abc-123_X.Y", "RKA510SN0042"})
            QTest::newRow(s) << QString::fromUtf8(s) << false;
    }
    void junkSerials()
    {
        QFETCH(QString, serial);
        QFETCH(bool, junk);
        QCOMPARE(isJunkUsbSerial(serial), junk);
    }

    // Each key is checked twice, for its kind and for the device node it yields. Only the
    // v4l2-path rows yield a node; the by-path and by-id keys give an empty one.
    void keyKinds_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("node");
        QTest::newRow("blank") << "  " << "empty" << "";
        QTest::newRow("unbound") << "unbound-wired:reg_1" << "unbound-wired" << "";
        QTest::newRow("by-path") << "v4l2-by-path:pci-0000" << "v4l2-by-path" << "";
        QTest::newRow("by-id") << "v4l2-by-id:usb-cam" << "v4l2-by-id" << "";
        QTest::newRow("dev node") << "/dev/video0" << "v4l2-path" << "/dev/video0";
        // A bare name gains the /dev/ prefix, but only when a number follows video, as the next
        // rows for video and videox show.
        QTest::newRow("bare node") << "video0" << "v4l2-path" << "/dev/video0";
        QTest::newRow("v4l2 prefix") << "V4L2:/dev/video1" << "v4l2-path" << "/dev/video1";
        QTest::newRow("video without number") << "video" << "other" << "";
        QTest::newRow("videox") << "videox" << "other" << "";
        QTest::newRow("mf serial any case") << "MF-USB-SERIAL:abc" << "mf-usb-serial" << "";
        QTest::newRow("mf serial with vid") << "mf-usb-serial:vid_1234" << "mf-usb-serial" << "";
        QTest::newRow("windows path") << "\\\\?\\usb#vid_1d6b&pid_0104#{abc}" << "win-device-path" << "";
        // A caps fallback needs a name before the bar and a media type after it. The rows below
        // break one condition at a time and fall through to other.
        QTest::newRow("caps fallback") << "Cam|video/x-raw" << "caps-fallback" << "";
        QTest::newRow("no name before bar") << "|video/x-raw" << "other" << "";
        QTest::newRow("caps without slash") << "Cam|text" << "other" << "";
        QTest::newRow("caps not media") << "Cam|text/plain" << "other" << "";
        // This key satisfies both shapes, so it fixes the precedence: the Windows path test wins
        // over the caps fallback.
        QTest::newRow("windows path with bar") << "usb#Cam|video/x-raw" << "win-device-path" << "";
        QTest::newRow("wireless") << "wireless:ssid:NOLT_Cam01#sn:1" << "other" << "";
    }
    void keyKinds()
    {
        QFETCH(QString, key);
        QFETCH(QString, kind);
        QFETCH(QString, node);
        QCOMPARE(stableKeyKind(key), kind);
        QCOMPARE(v4l2DeviceNode(key), node);
    }

    // The keys that name no one device keep no wired registration bound,
    // whatever spacing or case they were stored with.
    void neverBindingKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("neverBinds");
        QTest::newRow("unbound") << "unbound-wired:reg_1" << true;
        QTest::newRow("unbound with spaces") << "  unbound-wired:reg_1 " << true;
        QTest::newRow("caps fallback") << "Cam|video/x-raw" << true;
        QTest::newRow("caps fallback with spaces") << " Cam|image/jpeg " << true;
        // Blank is not classed as never binding, although wiredKeysMatch also refuses to match two
        // blank keys. Callers must treat the two answers separately.
        QTest::newRow("blank") << "" << false;
        QTest::newRow("dev node") << "/dev/video0" << false;
        QTest::newRow("by-id") << "v4l2-by-id:usb-cam" << false;
        QTest::newRow("mf serial") << "mf-usb-serial:abc" << false;
        QTest::newRow("windows path with bar") << "usb#Cam|video/x-raw" << false;
        QTest::newRow("caps not media") << "Cam|text/plain" << false;
    }
    void neverBindingKeys()
    {
        QFETCH(QString, key);
        QFETCH(bool, neverBinds);
        QCOMPARE(isNeverBindingWiredKey(key), neverBinds);
    }

    void devicePaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("normalized");
        QTest::newRow("dot form") << "//./X" << "\\\\?\\x";
        QTest::newRow("slash form") << "//?/USB#VID_1D6B&PID_0104#5&1#{E5323777}\\GLOBAL"
                                    << "\\\\?\\usb#vid_1d6b&pid_0104#5&1";
        QTest::newRow("global suffix") << "\\\\?\\usb#a\\global" << "\\\\?\\usb#a";
        // The class part is cut only when something precedes it; cutting here would leave an empty
        // path.
        QTest::newRow("class part at start is kept") << "#{abc}" << "#{abc}";
        // Device nodes are trimmed and lower-cased but keep their forward slashes.
        QTest::newRow("v4l2") << " /dev/Video0 " << "/dev/video0";
        QTest::newRow("blank") << " " << "";
    }
    void devicePaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, normalized);
        QCOMPARE(normalizeDevicePath(path), normalized);
    }

    void vidPid()
    {
        // The keep marker shows whether the outputs were written: a successful parse replaces it,
        // and a failed one must leave it untouched.
        QString vid = QStringLiteral("keep");
        QString pid = QStringLiteral("keep");
        QVERIFY(parseUsbVidPid(QStringLiteral("usb#vid_1d6b&pid_0104&mi_00"), &vid, &pid));
        QCOMPARE(vid, QStringLiteral("1D6B"));
        QCOMPARE(pid, QStringLiteral("0104"));
        vid = pid = QStringLiteral("keep");
        // The gap allowed between the two ids is bounded: 25 filler characters after vid_1d6b
        // fail, while the 24 used below still parse. The last call also shows that the output
        // pointers may be omitted.
        QVERIFY(!parseUsbVidPid(QStringLiteral("vid_1d6b") + QString(25, QLatin1Char('x'))
                                    + QStringLiteral("pid_0104"),
                                &vid, &pid));
        QCOMPARE(vid, QStringLiteral("keep"));
        QCOMPARE(pid, QStringLiteral("keep"));
        QVERIFY(parseUsbVidPid(QStringLiteral("vid_1d6b") + QString(24, QLatin1Char('x'))
                               + QStringLiteral("pid_0104")));
    }

    void provisional_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("vid");
        QTest::addColumn<QString>("pid");
        QTest::addColumn<bool>("provisional");
        QTest::newRow("placeholder, no ids") << "/dev/video0" << "1a2b (V4L2)" << "" << "" << true;
        // One known id is not enough. With a vid but a blank pid the identity stays provisional,
        // and it stops being so in the next row, where both are known.
        QTest::newRow("placeholder, spaced") << "/dev/video0" << " 0 ( V4L2 ) " << "1D6B" << "" << true;
        QTest::newRow("placeholder, ids known") << "/dev/video0" << "1a2b (V4L2)" << "1D6B" << "0104" << false;
        QTest::newRow("real name") << "/dev/video0" << "RKA510" << "" << "" << false;
        QTest::newRow("not a node") << "usb#vid_1" << "1a2b (V4L2)" << "" << "" << false;
        // The placeholder name holds at most four hex digits, so a fifth makes it count as a real
        // name.
        QTest::newRow("five hex digits") << "/dev/video0" << "1a2b3 (V4L2)" << "" << "" << false;
    }
    void provisional()
    {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(QString, vid);
        QFETCH(QString, pid);
        QFETCH(bool, provisional);
        QCOMPARE(isProvisionalV4lIdentity(key, name, vid, pid), provisional);
    }

    void cableSerials()
    {
        QCOMPARE(cableSerialFromMfUsbSerialKey(QStringLiteral(" MF-USB-SERIAL: ABC123 ")), QStringLiteral("abc123"));
        // The serial 0000 is in the junk table, so the key yields no cable serial.
        QCOMPARE(cableSerialFromMfUsbSerialKey(QStringLiteral("mf-usb-serial:0000")), QString());
        QCOMPARE(cableSerialFromMfUsbSerialKey(QStringLiteral("/dev/video0")), QString());
        // The record is changed step by step to show the order of sources: wiredCableSerial first,
        // then the serial inside stableKey, then lastWiredCableSerial. Here the key gives abc123
        // ahead of Old, and each result comes back lower-cased.
        QVariantMap record{{QStringLiteral("stableKey"), QStringLiteral("mf-usb-serial:ABC123")},
                           {QStringLiteral("lastWiredCableSerial"), QStringLiteral("Old")}};
        QCOMPARE(cableSerialOfRecord(record), QStringLiteral("abc123"));
        QVERIFY(!hasNoCableSerial(record));
        record.insert(QStringLiteral("wiredCableSerial"), QStringLiteral(" Wins "));
        QCOMPARE(cableSerialOfRecord(record), QStringLiteral("wins"));
        record.remove(QStringLiteral("wiredCableSerial"));
        record.insert(QStringLiteral("stableKey"), QStringLiteral("/dev/video0"));
        QCOMPARE(cableSerialOfRecord(record), QStringLiteral("old"));
        // A serial found only inside stableKey does not count here, though cableSerialOfRecord
        // would return it. The earlier record passed because it also had lastWiredCableSerial.
        QVERIFY(hasNoCableSerial({{QStringLiteral("stableKey"), QStringLiteral("mf-usb-serial:ABC123")}}));
    }

    void usbIdMatching_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("lastLive");
        QTest::addColumn<QString>("vid");
        QTest::addColumn<QString>("pid");
        QTest::addColumn<bool>("match");
        // A key that carries no ids cannot contradict the given ones, so it matches; a mismatch
        // needs ids that differ, as in the 0105 row.
        QTest::newRow("keys without ids match all") << "/dev/video0" << "" << "1d6b" << "0104" << true;
        QTest::newRow("same ids") << "usb#vid_1d6b&pid_0104" << "" << "1D6B" << "0104" << true;
        QTest::newRow("other ids") << "usb#vid_1d6b&pid_0105" << "" << "1D6B" << "0104" << false;
        QTest::newRow("unbound uses last live key") << "unbound-wired:reg_1" << "usb#vid_1d6b&pid_0104" << "1D6B"
                                                   << "0104" << true;
        // The blank vid decides the result before the key does, since the same key matches in the
        // first row.
        QTest::newRow("blank id") << "/dev/video0" << "" << "" << "0104" << false;
    }
    void usbIdMatching()
    {
        QFETCH(QString, key);
        QFETCH(QString, lastLive);
        QFETCH(QString, vid);
        QFETCH(QString, pid);
        QFETCH(bool, match);
        QCOMPARE(keysMatchUsbVidPid(key, lastLive, vid, pid), match);
    }

    // Both sides are compared in normalized form, but equality alone is not enough: unbound, caps
    // fallback and blank keys fail even against an identical string, because they do not single
    // out a device.
    void keysMatch_data()
    {
        QTest::addColumn<QString>("registration");
        QTest::addColumn<QString>("live");
        QTest::addColumn<bool>("match");
        QTest::newRow("equal") << "/dev/video0" << " /dev/video0" << true;
        QTest::newRow("windows path forms") << "//?/USB#VID_1D6B&PID_0104#5&1#{E5}" << "\\\\?\\usb#vid_1d6b&pid_0104#5&1"
                                            << true;
        QTest::newRow("unbound registration") << "unbound-wired:reg_1" << "unbound-wired:reg_1" << false;
        QTest::newRow("caps live key") << "Cam|video/x-raw" << "Cam|video/x-raw" << false;
        QTest::newRow("different nodes") << "/dev/video0" << "/dev/video1" << false;
        QTest::newRow("blank") << "" << "" << false;
    }
    void keysMatch()
    {
        QFETCH(QString, registration);
        QFETCH(QString, live);
        QFETCH(bool, match);
        QCOMPARE(wiredKeysMatch(registration, live), match);
    }
};

// The guiless main creates a QCoreApplication, so the tests run without a display. The moc include
// must follow the class because Q_OBJECT is used inside a source file.
QTEST_GUILESS_MAIN(TestDeviceIdentity)
#include "tst_deviceidentity.moc"

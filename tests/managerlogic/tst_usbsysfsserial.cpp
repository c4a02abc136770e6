// The cable serial read from a sysfs tree: what the serial attribute may
// hold before it counts, what the raw reading shows, and that missing,
// unreadable or odd entries give no serial and never block or crash.
#include "manager/discovery/UsbSerialReader.h"

#include "LogCapture.h"
#include "SysfsFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace mavo::app;

namespace {

// /dev/video3 on the USB device 1-4 (1d6b:0104).
class CameraTree : public SysfsFixture
{
public:
    // The serial is passed empty and no serial entry exists afterwards. The tests depend on that,
    // since making a folder, a link or a FIFO needs the name to be free.
    CameraTree() { addCamera(3, QStringLiteral("1-4"), "1d6b", "0104", QByteArray()); }
    QString serialPath() const { return usbDevice(QStringLiteral("1-4")) + QStringLiteral("/serial"); }
    // A QVERIFY that fails in here leaves only this helper. The failure is recorded, but the
    // calling test runs on.
    void write(const QString& name, const QByteArray& bytes) const
    {
        QVERIFY(writeFile(usbDevice(QStringLiteral("1-4")) + QLatin1Char('/') + name, bytes));
    }
};

const QString kNode = QStringLiteral("/dev/video3");

} // namespace

class TestUsbSysfsSerial : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The filtered column holds the accepted serial in lower case, the raw column the trimmed text
    // as it was read. The reason is the word expected in the failure line, and an empty reason
    // means that the serial is accepted.
    void serialAttributeContents_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("filtered");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("reason");

        QTest::newRow("plain") << QByteArray("ABC123\n") << "abc123" << "ABC123" << "";
        QTest::newRow("no line feed") << QByteArray("ABC123") << "abc123" << "ABC123" << "";
        QTest::newRow("surrounding blanks") << QByteArray("  ABC123 \n") << "abc123" << "ABC123" << "";
        // The first two letters are replaced so that the value is not one repeated character,
        // which could be refused as junk like the zeros below. The closing line feed does not
        // count towards the limit.
        QTest::newRow("longest accepted") << QByteArray(kMaxSysfsSerialBytes, 'A').replace(0, 2, "ZY") + '\n'
                                          << QString(kMaxSysfsSerialBytes, 'a').replace(0, 2, "zy")
                                          << QString(kMaxSysfsSerialBytes, 'A').replace(0, 2, "ZY") << "";
        // Repeated digits and words say "no serial"; the raw reading still shows them.
        QTest::newRow("zeros") << QByteArray("0000\n") << "" << "0000" << "junk";
        QTest::newRow("none word") << QByteArray("None\n") << "" << "None" << "junk";
        // A blank inside the text makes it junk for the filtered reading, while blanks at the ends
        // are merely trimmed.
        QTest::newRow("with a space") << QByteArray("AB 12\n") << "" << "AB 12" << "junk";
        QTest::newRow("blank") << QByteArray("\n") << "" << "" << "missing";
        // Never a descriptor: refused before any rule sees it, raw included.
        QTest::newRow("4 KiB") << QByteArray(4096, 'x').replace(0, 4, "AB12") << "" << "" << "too-long";
        // Together with the longest accepted value this fixes the limit exactly. There is no line
        // feed here, so the one extra byte belongs to the serial itself.
        QTest::newRow("one byte too long") << QByteArray(kMaxSysfsSerialBytes + 1, 'A').replace(0, 2, "ZY") << ""
                                           << "" << "too-long";
        // The literal is split because a hex escape takes in every hex digit that follows, so the
        // 1 and 2 would otherwise become part of the last escape.
        QTest::newRow("not UTF-8") << QByteArray("AB\xff\xfe" "12\n") << "" << "" << "not-utf8";
        // The bytes e2 82 open a three-byte sequence whose last byte is absent, so the text is
        // refused as a whole and not cut back to AB12.
        QTest::newRow("cut UTF-8 sequence") << QByteArray("AB12\xe2\x82") << "" << "" << "not-utf8";
        // The length of 10 has to be given, because without it the array would end at the NUL and
        // hold a plain AB12.
        QTest::newRow("NUL inside") << QByteArray("AB12\0CD34\n", 10) << "" << "" << "nul-inside";
        QTest::newRow("escape inside") << QByteArray("AB12\x1b[2J\n") << "" << "" << "control-character";
    }

    void serialAttributeContents()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, filtered);
        QFETCH(QString, raw);
        QFETCH(QString, reason);

        CameraTree tree;
        tree.write(QStringLiteral("serial"), contents);
        const UsbSerialReader reader(tree.root());
        // The capture has to exist before the first read, since the state is logged once and later
        // reads of the same state add no line.
        LogCapture log;

        // Filtered, raw and resolving reads all go through the same attribute, yet the counts
        // below expect a single log line for them together.
        QCOMPARE(reader.usbInstanceSerialFor(kNode, UsbSerialMode::Filtered), filtered);
        QCOMPARE(reader.usbInstanceSerialFor(kNode, UsbSerialMode::Raw), raw);
        QCOMPARE(reader.resolveWiredCableSerial(kNode), filtered);
        // The vendor and product ids are read whatever the serial holds.
        const UsbDeviceIdentity identity = reader.usbDeviceFor(kNode);
        QVERIFY(identity.found);
        QCOMPARE(identity.usbVid, QStringLiteral("1D6B"));
        QCOMPARE(identity.usbPid, QStringLiteral("0104"));

        if (reason.isEmpty()) {
            // The line carries the filtered serial, not the raw one. The value is escaped so that
            // it matches literally, and the open part of the path covers the temporary root.
            QCOMPARE(log.count(QRegularExpression(
                         QStringLiteral("^wired-hub-serial devicePath=/dev/video3 usbDevice=\\S+/1-4 serial=%1 via=sysfs$")
                             .arg(QRegularExpression::escape(filtered)))),
                     1);
        } else {
            // The pattern is closed right after the device path, so a refused serial cannot be
            // appended to the line unnoticed.
            QCOMPARE(log.count(QRegularExpression(
                         QStringLiteral("^wired-hub-serial-fail step=sysfs-serial reason=%1 devicePath=/dev/video3 "
                                        "usbDevice=\\S+/1-4$")
                             .arg(reason))),
                     1);
        }
        // No refused byte reaches a log line.
        for (const QString& line : log.lines()) {
            // Decoding puts the replacement character in place of invalid UTF-8, so finding it
            // would mean that refused bytes had been turned into text and logged.
            for (const QChar c : line)
                QVERIFY2(c.unicode() >= 0x20 && c != QChar::ReplacementCharacter, qPrintable(line));
        }
    }

    void unreadableEntriesGiveNoSerial_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing" << "missing";
        QTest::newRow("folder") << "folder" << "unreadable";
        QTest::newRow("dangling link") << "dangling" << "missing";
        // Opens, then every read fails.
        QTest::newRow("read error") << "proc-mem" << "unreadable";
        // A FIFO would block a plain read for ever.
        QTest::newRow("fifo") << "fifo" << "unreadable";
    }

    // Each kind puts a different sort of entry at the serial path. Whatever stands there, both
    // readings are empty, the vendor id is still read and one line gives the reason.
    void unreadableEntriesGiveNoSerial()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        CameraTree tree;
        // The kind "missing" matches no branch and leaves the tree without a serial entry.
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(tree.serialPath()));
        else if (kind == QLatin1String("dangling"))
            QVERIFY(QFile::link(tree.root() + QStringLiteral("/nothing-here"), tree.serialPath()));
        else if (kind == QLatin1String("proc-mem"))
            QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), tree.serialPath()));
        else if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(tree.serialPath()).constData(), 0600), 0);

        const UsbSerialReader reader(tree.root());
        LogCapture log;
        // The clock covers both readings together, so a long wait fails the test as well as an
        // endless one.
        QElapsedTimer clock;
        clock.start();
        QVERIFY(reader.resolveWiredCableSerial(kNode).isEmpty());
        QVERIFY(reader.usbInstanceSerialFor(kNode, UsbSerialMode::Raw).isEmpty());
        QVERIFY(clock.elapsed() < 2000);
        QCOMPARE(reader.usbDeviceFor(kNode).usbVid, QStringLiteral("1D6B"));
        QCOMPARE(log.count(QRegularExpression(
                     QStringLiteral("^wired-hub-serial-fail step=sysfs-serial reason=%1 devicePath=/dev/video3 ").arg(reason))),
                 1);
    }

    // Covers three ways to have no usable device: an unknown node, a root that is gone, and a link
    // that leaves the root.
    void deviceOutsideUsbOrTree()
    {
        CameraTree tree;
        // The tree holds a serial that would be accepted, so the empty results below come from the
        // lookup of the node or root and not from the attribute.
        tree.write(QStringLiteral("serial"), "ABC123\n");
        LogCapture log;
        // A node the tree does not know, and a root that does not exist.
        QVERIFY(UsbSerialReader(tree.root()).resolveWiredCableSerial(QStringLiteral("/dev/video9")).isEmpty());
        QVERIFY(UsbSerialReader(tree.root() + QStringLiteral("/gone")).resolveWiredCableSerial(kNode).isEmpty());
        // Each of the two lookups ends before a USB device is found, so the line names the node
        // only and there is one for video9 and one for video3.
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^wired-hub-serial-fail step=no-usb-device devicePath=/dev/video(9|3)$"))),
                 2);
        // A link that leads out of the root is not followed there.
        QTemporaryDir elsewhere;
        // This mirrors the layout of sysfs: the link points at the interface folder 1-9:1.0, while
        // the ids and the serial lie one level up in the device folder.
        QDir().mkpath(elsewhere.path() + QStringLiteral("/usb/1-9/1-9:1.0"));
        // Each file is closed when its pass ends, so the contents are written out before the
        // reader looks for them.
        for (const char* name : {"idVendor", "idProduct", "serial"}) {
            QFile f(elsewhere.path() + QStringLiteral("/usb/1-9/") + QLatin1String(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("ABCD12\n");
        }
        QDir().mkpath(tree.root() + QStringLiteral("/class/video4linux/video5"));
        QVERIFY(QFile::link(elsewhere.path() + QStringLiteral("/usb/1-9/1-9:1.0"),
                            tree.root() + QStringLiteral("/class/video4linux/video5/device")));
        // Nothing may be reported as found, even though the link itself resolves to a folder that
        // exists.
        QVERIFY(!UsbSerialReader(tree.root()).usbDeviceFor(QStringLiteral("/dev/video5")).found);
    }

    void stateIsLoggedOncePerChange()
    {
        CameraTree tree;
        tree.write(QStringLiteral("serial"), "0000\n");
        // One reader serves both halves of the test, so the second half shows that a changed state
        // is logged again and not just the first one seen.
        const UsbSerialReader reader(tree.root());
        LogCapture log;
        for (int i = 0; i < 3; ++i)
            QVERIFY(reader.resolveWiredCableSerial(kNode).isEmpty());
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^wired-hub-serial-fail step=sysfs-serial reason=junk "))), 1);
        // The attribute is read anew on each call: the next result is the new serial, with no need
        // for a fresh reader.
        tree.write(QStringLiteral("serial"), "ABC123\n");
        for (int i = 0; i < 3; ++i)
            QCOMPARE(reader.resolveWiredCableSerial(kNode), QStringLiteral("abc123"));
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^wired-hub-serial devicePath=/dev/video3 "))), 1);
    }

    void siblingsIgnoreRefusedSerials()
    {
        CameraTree tree;
        // The camera's own serial is refused; a second function of the same
        // ids with a NUL-laden serial must not lend it one.
        tree.write(QStringLiteral("serial"), "0000\n");
        // The length of 6 keeps the NUL and the line feed in the array. The ids equal those of
        // device 1-4, which makes this device a sibling of the camera.
        tree.addUsbDevice(QStringLiteral("1-5"), "1d6b", "0104", QByteArray("AB12\0\n", 6));
        const UsbSerialReader reader(tree.root());
        // The sibling search is asked directly first and then through the resolving call, so
        // neither way may yield AB12.
        QVERIFY(reader.findSiblingUsbSerial(kNode).isEmpty());
        QVERIFY(reader.resolveWiredCableSerial(kNode).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestUsbSysfsSerial)
#include "tst_usbsysfsserial.moc"

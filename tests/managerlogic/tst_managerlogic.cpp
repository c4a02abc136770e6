// The camera manager's pure units: device ids, model inference, ordinals,
// change detection, key forms and the USB identity read from a sysfs tree.
#include "manager/discovery/DiscoveredDevices.h"
#include "manager/discovery/UsbSerialReader.h"
#include "manager/discovery/WiredKeyForms.h"
#include "registry/DeviceIdentity.h"

#include "SysfsFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>

using namespace mavo::app;

namespace {

// The defaults describe an unregistered device with no number of its own, which is what most
// ordinal and key cases need.
QVariantMap device(const QString& key, bool registered = false, int number = 0)
{
    return {{QStringLiteral("stableKey"), key},
            {QStringLiteral("registered"), registered},
            {QStringLiteral("wiredDefaultNumber"), number}};
}

// A device without an ordinal reads as 0 here, because a missing value converts to 0. As the
// expected ordinals start at 1, a skipped device shows up as a mismatch.
QList<int> ordinalsOf(const QVariantList& devices)
{
    QList<int> out;
    for (const QVariant& d : devices)
        out.append(d.toMap().value(QStringLiteral("discoveryOrdinal")).toInt());
    return out;
}

// The shared tree with the serial written as text and a line feed, as the
// kernel writes it; a null serial leaves the attribute out.
class SysfsTree : public SysfsFixture
{
public:
    // Hides the base method of the same name, so the base has to be called with its class name.
    void addCamera(const QString& videoNode, const QString& busPort, const QString& vid, const QString& pid,
                   const QString& serial)
    {
        // Dropping the first five characters turns "video7" into 7, so the node name has to be
        // "video" plus a number. Null and empty serials differ: null writes no attribute, while an
        // empty one would write a lone line feed.
        SysfsFixture::addCamera(videoNode.mid(5).toInt(), busPort, vid.toUtf8(), pid.toUtf8(),
                                serial.isNull() ? QByteArray() : serial.toUtf8() + '\n');
    }
};

} // namespace

class TestManagerLogic : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The literal pins the digest itself, not just its form: "cam_" and twelve hex digits make 16
    // characters. A change to the digest would give every known key a new id, and this comparison
    // would catch it.
    void deviceIdIsStableDigestOfKey()
    {
        QCOMPARE(deviceIdForStableKey(QStringLiteral("/dev/video7")), QStringLiteral("cam_7037daa196b3"));
        QCOMPARE(deviceIdForStableKey(QStringLiteral("/dev/video7")).size(), 16);
        QVERIFY(deviceIdForStableKey(QStringLiteral("/dev/video8")) != deviceIdForStableKey(QStringLiteral("/dev/video7")));
    }

    // The rows fix which evidence wins. A name that is recognised decides even when the path
    // carries another vendor id, and that id is still reported, in upper case. Ids from the path
    // count when the name says nothing, and a vendor id of 0000 is treated as absent. `candidate`
    // is true just for the rows recognised as adapters, whose camera model stays unknown.
    void modelInference_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("confidence");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("candidate");
        QTest::addColumn<QString>("vid");
        QTest::newRow("nolt name") << "NOLT CAMERA" << "/dev/video7" << "RL9+" << "known-device" << "device.name" << false << "";
        QTest::newRow("avio name") << "AV.IO HD" << "/dev/video8" << "unknown" << "unknown" << "device.name" << true << "";
        QTest::newRow("rl9 without plus") << "Cam RL9 usb" << "" << "RL9+" << "exact" << "device.name" << false << "";
        // The name matches two models, so this row fixes the order in which they are tried.
        QTest::newRow("rka510 before rl9+") << "RKA510 RL9+" << "" << "RKA510" << "exact" << "device.name" << false << "";
        QTest::newRow("family ids")
            << "USB Video" << "\\\\?\\usb#vid_1d6b&pid_0104#sn1#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global"
            << "RL9+" << "known-device" << "usb-vid-pid" << false << "1D6B";
        QTest::newRow("nolt name other vid")
            << "NOLT CAMERA" << "\\\\?\\usb#vid_046d&pid_0825#x" << "RL9+" << "known-device" << "device.name" << false
            << "046D";
        QTest::newRow("adapter ids") << "Capture" << "usb#vid_2b77&pid_5301#1" << "unknown" << "unknown"
                                     << "usb-vid-pid" << true << "2B77";
        QTest::newRow("zero vid") << "Thing" << "usb#vid_0000&pid_1234#1" << "unknown" << "unknown" << "unresolved"
                                  << false << "";
    }

    void modelInference()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        const ModelInference m = inferCameraModel(name, path);
        // QTEST compares with the named column of the current row directly, so the expected values
        // need no QFETCH.
        QTEST(m.cameraModel, "model");
        QTEST(m.modelConfidence, "confidence");
        QTEST(m.modelSource, "source");
        QTEST(m.wiredSettingsCandidate, "candidate");
        QTEST(m.usbVid, "vid");
    }

    // A /dev/video path holds no ids, so they come in through the two extra arguments. The source
    // reported is the same as for ids found in a path.
    void modelFromSysfsIdsWhenPathHasNone()
    {
        const ModelInference m =
            inferCameraModel(QStringLiteral("UVC Camera"), QStringLiteral("/dev/video3"), QStringLiteral("1d6b"),
                             QStringLiteral("0104"));
        QCOMPARE(m.cameraModel, QStringLiteral("RL9+"));
        QCOMPARE(m.modelSource, QStringLiteral("usb-vid-pid"));
        QCOMPARE(m.usbPid, QStringLiteral("0104"));
    }

    void ordinalsWithoutRegistrationsFollowListOrder()
    {
        // The keys are deliberately out of order: /dev/video2 comes first and has to get 1, so
        // numbering by sorted key would fail.
        QVariantList devices{device(QStringLiteral("/dev/video2")), device(QStringLiteral("/dev/video0")),
                             device(QStringLiteral("/dev/video1"))};
        DiscoveryOrdinals memory;
        const QSet<int> none;
        // The second run starts with the memory filled by the first and with ordinals already in
        // the list. It has to give the same numbers, so repeated discovery does not renumber
        // devices.
        for (int run = 0; run < 2; ++run) {
            assignDiscoveryOrdinals(&devices, &memory, &none);
            QCOMPARE(ordinalsOf(devices), (QList<int>{1, 2, 3}));
        }
    }

    void ordinalsHonourRegistrationNumbers()
    {
        DiscoveryOrdinals memory;
        // Holds the numbers taken by registrations. The same set is used for both lists below.
        const QSet<int> used{2};
        // An unregistered device that remembered 2 gives it up once 2 is used.
        memory.insert(QStringLiteral("/dev/video0"), 2);
        QVariantList devices{device(QStringLiteral("/dev/video0")), device(QStringLiteral("/dev/video1"), true, 2)};
        assignDiscoveryOrdinals(&devices, &memory, &used);
        // /dev/video0 remembered 2, but that number belongs to the registration of /dev/video1, so
        // it moves to the lowest free number, 1.
        QCOMPARE(ordinalsOf(devices), (QList<int>{1, 2}));

        // The registered device does not take a number another key holds.
        DiscoveryOrdinals held{{QStringLiteral("/dev/video5"), 2}};
        QVariantList two{device(QStringLiteral("/dev/video5"), true, 2), device(QStringLiteral("/dev/video6"), true, 2)};
        assignDiscoveryOrdinals(&two, &held, &used);
        QCOMPARE(ordinalsOf(two).at(0), 2);
        // Both devices are registered with number 2 and /dev/video5 already holds it. Only a
        // different number is demanded for the other device, not a particular one.
        QVERIFY(ordinalsOf(two).at(1) != 2);

        // An empty key takes its list position and is not remembered.
        QVariantList withEmpty{device(QStringLiteral("a")), device(QStringLiteral("b")), device(QStringLiteral("c")),
                               device(QString())};
        DiscoveryOrdinals fresh;
        // A null set of used numbers is accepted and stands for no registrations.
        assignDiscoveryOrdinals(&withEmpty, &fresh, nullptr);
        QCOMPARE(ordinalsOf(withEmpty).at(3), 4);
        // Three of the four keys are remembered. Storing the empty one would make all devices
        // without a key share a single remembered number.
        QCOMPARE(fresh.size(), 3);
    }

    void keyDiffAndSignature()
    {
        QStringList added;
        QStringList removed;
        // Both lists are passed in sorted order, as the function expects. "c" is in both and has
        // to appear in neither result.
        diffSortedKeys({QStringLiteral("a"), QStringLiteral("c")}, {QStringLiteral("b"), QStringLiteral("c")}, &added,
                       &removed);
        QCOMPARE(added, QStringList{QStringLiteral("b")});
        QCOMPARE(removed, QStringList{QStringLiteral("a")});
        QVERIFY(deviceListSignature({}).isEmpty());
        // Keys are trimmed before duplicates are removed, so " b " and "b" become one. The result
        // is sorted, which is the form diffSortedKeys() takes.
        QCOMPARE(discoveredStableKeys({device(QStringLiteral(" b ")), device(QStringLiteral("a")), device(QStringLiteral("b"))}),
                 (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        // The signature does not depend on the list order.
        const QVariantList one{device(QStringLiteral("x")), device(QStringLiteral("y"))};
        const QVariantList other{device(QStringLiteral("y")), device(QStringLiteral("x"))};
        QCOMPARE(deviceListSignature(one), deviceListSignature(other));
    }

    // The id suffix in brackets and the outer spaces are cut from a label. When no usable name is
    // left, as with a bare hex id and a driver tag, the generic "UVC Camera" is shown; an ordinary
    // name passes unchanged.
    void deviceLabels()
    {
        QCOMPARE(wiredDeviceLabel(QStringLiteral(" USB Video (1a2b:3c4d) ")), QStringLiteral("USB Video"));
        QCOMPARE(wiredDeviceLabel(QStringLiteral("1a2b (V4L2)")), QStringLiteral("UVC Camera"));
        QCOMPARE(wiredDeviceLabel(QStringLiteral("NOLT CAMERA")), QStringLiteral("NOLT CAMERA"));
    }

    // The kind is read from the form of the key alone, after trimming and without regard to the
    // case of a prefix. A bar by itself is not enough for a caps fallback key: "Cam|" has no caps
    // after it and is "other".
    void keyKindsOfTestProviderPaths_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("kind");
        QTest::newRow("windows path") << "\\\\?\\usb#vid_1d6b&pid_0104#sn1#{65e8773d}\\global" << "win-device-path";
        QTest::newRow("mf serial caps") << "MF-USB-SERIAL:abc" << "mf-usb-serial";
        QTest::newRow("v4l2 node") << "/dev/video7" << "v4l2-path";
        QTest::newRow("video digit") << "video3" << "v4l2-path";
        QTest::newRow("v4l2 prefix") << "v4l2:/dev/video2" << "v4l2-path";
        QTest::newRow("unbound padded") << "  unbound-wired:reg_1" << "unbound-wired";
        QTest::newRow("caps fallback") << "Cam|video/x-raw, width=(int)640" << "caps-fallback";
        QTest::newRow("caps fallback no caps") << "Cam|" << "other";
    }

    void keyKindsOfTestProviderPaths()
    {
        QFETCH(QString, key);
        QTEST(stableKeyKind(key), "kind");
    }

    void sameIdentity_data()
    {
        QTest::addColumn<QString>("registered");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("same");
        // The device name "x" is unrelated on purpose, so the match has to come from the paths,
        // once case and the trailing class part are ignored.
        QTest::newRow("case and suffix") << "\\\\?\\USB#VID_1D6B&PID_0104#SN1#{abc}\\global"
                                         << "\\\\?\\usb#vid_1d6b&pid_0104#sn1" << "x" << true;
        QTest::newRow("caps vs windows name") << "NOLT CAMERA|video/x-raw, width=(int)640"
                                              << "\\\\?\\usb#vid_1d6b&pid_0104#sn1" << "nolt camera" << true;
        QTest::newRow("caps vs windows other name") << "NOLT CAMERA|video/x-raw, width=(int)640"
                                                    << "\\\\?\\usb#vid_1d6b&pid_0104#sn1" << "Other" << false;
        // The names are equal, yet the result is false: matching a caps key by name is accepted
        // for a Windows device path but not for a /dev/video node.
        QTest::newRow("caps vs v4l2") << "NOLT CAMERA|video/x-raw, width=(int)640" << "/dev/video0" << "NOLT CAMERA"
                                      << false;
        QTest::newRow("equal") << "/dev/video0" << " /dev/video0 " << "" << true;
        // An empty registered key matches nothing, so a registration without a key cannot claim a
        // device.
        QTest::newRow("empty") << "" << "/dev/video0" << "" << false;
    }

    void sameIdentity()
    {
        QFETCH(QString, registered);
        QFETCH(QString, device);
        QFETCH(QString, name);
        QTEST(sameWiredIdentity(registered, device, name), "same");
    }

    // The parts are normalised differently. A caps name is trimmed but keeps its case, a serial is
    // trimmed and put in lower case, and an instance id drops the path prefix and class part,
    // turns # into a backslash and is put in upper case.
    void keyParts()
    {
        QCOMPARE(capsFallbackName(QStringLiteral(" Cam A |video/x-raw, width=(int)640")), QStringLiteral("Cam A"));
        QVERIFY(capsFallbackName(QStringLiteral("/dev/video0")).isEmpty());
        QCOMPARE(mfUsbSerialOf(QStringLiteral("Mf-Usb-Serial: AbC ")), QStringLiteral("abc"));
        QCOMPARE(deviceInstanceIdFromPath(QStringLiteral("\\\\?\\usb#vid_1d6b&pid_0104#sn77#{65e8}\\global")),
                 QStringLiteral("USB\\VID_1D6B&PID_0104\\SN77"));
    }

    void sysfsIdentityOfVideoNode()
    {
        SysfsTree tree;
        tree.addCamera(QStringLiteral("video7"), QStringLiteral("1-2"), QStringLiteral("1d6b"), QStringLiteral("0104"),
                       QStringLiteral("NC123456"));
        // No other camera in this tree has the same ids, so there is no sibling serial to fall
        // back on and the result for /dev/video8 depends on its own serial.
        tree.addCamera(QStringLiteral("video8"), QStringLiteral("1-3"), QStringLiteral("2b77"), QStringLiteral("5301"),
                       QStringLiteral("0000"));
        const UsbSerialReader reader(tree.root());

        const UsbDeviceIdentity usb = reader.usbDeviceFor(QStringLiteral("/dev/video7"));
        QVERIFY(usb.found);
        QCOMPARE(usb.usbVid, QStringLiteral("1D6B"));
        QCOMPARE(usb.usbPid, QStringLiteral("0104"));
        // The filtered form is in lower case, as is the resolved cable serial below, while the raw
        // form keeps the case of the attribute. In both forms the line feed written by the fixture
        // has to be gone.
        QCOMPARE(reader.usbInstanceSerialFor(QStringLiteral("/dev/video7"), UsbSerialMode::Filtered),
                 QStringLiteral("nc123456"));
        QCOMPARE(reader.usbInstanceSerialFor(QStringLiteral("/dev/video7"), UsbSerialMode::Raw),
                 QStringLiteral("NC123456"));
        QCOMPARE(reader.resolveWiredCableSerial(QStringLiteral("/dev/video7")), QStringLiteral("nc123456"));

        // A repeated-digit serial cannot identify a camera; the raw text stays visible.
        QVERIFY(reader.usbInstanceSerialFor(QStringLiteral("/dev/video8"), UsbSerialMode::Filtered).isEmpty());
        QCOMPARE(reader.usbInstanceSerialFor(QStringLiteral("/dev/video8"), UsbSerialMode::Raw), QStringLiteral("0000"));
        QVERIFY(reader.resolveWiredCableSerial(QStringLiteral("/dev/video8")).isEmpty());

        // An absent node, a device that is not a video node and a missing tree root all end in
        // `found` being false, not in an error.
        QVERIFY(!reader.usbDeviceFor(QStringLiteral("/dev/video9")).found);
        QVERIFY(!reader.usbDeviceFor(QStringLiteral("/dev/sda")).found);
        QVERIFY(!UsbSerialReader(tree.root() + QStringLiteral("/missing")).usbDeviceFor(QStringLiteral("/dev/video7")).found);
    }

    void siblingSerials()
    {
        SysfsTree tree;
        // The camera's video function has no serial of its own; its sibling with the same ids has one.
        tree.addCamera(QStringLiteral("video2"), QStringLiteral("2-1"), QStringLiteral("2b77"), QStringLiteral("5301"),
                       QString());
        tree.addCamera(QStringLiteral("video3"), QStringLiteral("2-2"), QStringLiteral("2b77"), QStringLiteral("5301"),
                       QStringLiteral("AB12CD"));
        // The reader is created before video4 is added below and is used again afterwards, so it
        // has to look at the tree on each call and not keep an earlier result.
        const UsbSerialReader reader(tree.root());
        QCOMPARE(reader.resolveWiredCableSerial(QStringLiteral("/dev/video2")), QStringLiteral("ab12cd"));

        // Two different serials: no guess.
        tree.addCamera(QStringLiteral("video4"), QStringLiteral("2-3"), QStringLiteral("2b77"), QStringLiteral("5301"),
                       QStringLiteral("ZZ99"));
        // /dev/video2 now has two siblings with the same ids, AB12CD and ZZ99. Choosing either
        // could tie the camera to the wrong serial, so the result is empty.
        QVERIFY(reader.findSiblingUsbSerial(QStringLiteral("/dev/video2")).isEmpty());
    }

    void windowsPathSerials()
    {
        // The root does not exist, so a serial can come only from the path text.
        const UsbSerialReader reader(QStringLiteral("/nonexistent"));
        const QString path = QStringLiteral("\\\\?\\usb#vid_1d6b&pid_0104#SN0042#{65e8773d}\\global");
        // Even the raw form is in lower case here, SN0042 becoming sn0042, unlike a raw serial
        // read from sysfs, which keeps its case.
        QCOMPARE(reader.usbInstanceSerialFor(path, UsbSerialMode::Raw), QStringLiteral("sn0042"));
        // A serial Windows generates for a device without one is no serial.
        QVERIFY(reader.usbInstanceSerialFor(QStringLiteral("\\\\?\\usb#vid_1d6b&pid_0104#6&1a2b3c&0&1#{x}"),
                                            UsbSerialMode::Filtered)
                    .isEmpty());
    }
};

// The cases need only a temporary directory and no display, so a core application is enough.
QTEST_GUILESS_MAIN(TestManagerLogic)
#include "tst_managerlogic.moc"

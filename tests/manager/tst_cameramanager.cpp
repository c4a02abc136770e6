// The camera manager against the test device provider in this process:
// device records, hot-plug, the refresh indicator, a provider that fails,
// wired matching with the registry and the migration of older keys.
#include "manager/CameraManager.h"
#include "manager/core/CameraPreviews.h"
#include "manager/discovery/DiscoveredDevices.h"
#include "registry/CameraRegistry.h"
#include "settings/LocalSettingsStore.h"
#include "shell/SessionLog.h"

#include "LogCapture.h"
#include "ManagerFixture.h"
#include "WallClockStep.h"
#include "VideoImageProvider.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gst/gst.h>

#include <memory>

using namespace mavo::app;

namespace {

// Builds one stored registration in the form that Setup::storedCameras takes. The id also serves
// as the display name and is marked as edited by the user, so a test needs to choose only the id,
// the key and the serial that its migration case turns on.
QVariantMap storedWired(const QString& id, const QString& key, const QString& serial)
{
    return {{"registeredCameraId", id}, {"type", "wired"}, {"stableKey", key}, {"serialNumber", serial},
            {"displayName", id},        {"nameUserEdited", true}};
}

// Returns the first record with that exact name, or an empty map when none is listed. On an empty
// map toBool() gives false and toString() an empty string, so a check that expects true or a text
// also proves that the record exists, while one that expects false does not.
QVariantMap recordNamed(const QVariantList& devices, const QString& name)
{
    for (const QVariant& d : devices) {
        if (d.toMap().value(QStringLiteral("name")).toString() == name)
            return d.toMap();
    }
    return {};
}

} // namespace

// Runs a real manager against test devices: a test plugs its devices, makes a manager, asks for a
// listing and then checks records, registry and log lines. A failed check returns from the test at
// once, so whatever must be undone belongs in cleanup(), which Qt Test also calls after a failure
// and after each data row. QObject has to stay the first base, because moc requires it. Tests that
// count listings first move the refresh timings out of their way, since a listing nobody asked for
// would spoil the count.
class TestCameraManager : public QObject, public ManagerFixture
{
    Q_OBJECT

    CameraManager* newManager(bool withRegistry, const QVariantList& stored = {}, bool attachRegistry = true)
    {
        // This overload hides the one of the fixture that takes a Setup, which is why the call
        // below names the class. With attachRegistry false the registry exists but the manager
        // does not know it until the test calls setRegistry().
        Setup setup;
        setup.withStore = withRegistry;
        setup.storedCameras = stored;
        setup.attachRegistry = attachRegistry;
        return ManagerFixture::newManager(setup);
    }

    // Waits for the next applied listing.
    static bool listed(CameraManager* manager, int timeoutMs = 5000)
    {
        QSignalSpy spy(manager, &CameraManager::devicesChanged);
        return spy.wait(timeoutMs);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Only the test provider: cameras of the machine stay out of the tests.
        QVERIFY(setUpCase(Devices::TestDevicesWithoutPlugins));
    }

    void cleanup()
    {
        // The clock goes back first, so that a row that failed while the time was stepped does not
        // pass its offset on to the teardown or to the next test.
        WallClockStep::setOffsetMs(0);
        tearDown();
    }

    void cleanupTestCase() { tearDownCase(); }

    void recordsOfListedDevices()
    {
        TestDeviceProvider::addDevice(camera(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7")));
        TestDeviceProvider::addDevice(camera(QStringLiteral("AV.IO HD"), QStringLiteral("/dev/video8")));
        CameraManager* manager = newManager(false);
        LogCapture log;
        QVERIFY(refreshAndWait(manager));

        QCOMPARE(manager->devices().size(), 2);
        const QVariantMap nolt = recordNamed(manager->devices(), QStringLiteral("NOLT CAMERA"));
        // The id depends on the stable key, not on the name or the order of listing: /dev/video7
        // gives this same id throughout the tests here, so they can write it as a literal.
        QCOMPARE(nolt.value("id").toString(), QStringLiteral("cam_7037daa196b3"));
        QCOMPARE(nolt.value("stableKey").toString(), QStringLiteral("/dev/video7"));
        QCOMPARE(nolt.value("cameraModel").toString(), QStringLiteral("RL9+"));
        QCOMPARE(nolt.value("modelConfidence").toString(), QStringLiteral("known-device"));
        QCOMPARE(nolt.value("modelSource").toString(), QStringLiteral("device.name"));
        // Ordinals start at 1 and here follow the order in which the devices were added; AV.IO HD
        // gets 2 below.
        QCOMPARE(nolt.value("discoveryOrdinal").toInt(), 1);
        QCOMPARE(nolt.value("registered").toBool(), false);
        // Without a cable serial the record lacks the field altogether instead of holding an empty
        // one.
        QVERIFY(!nolt.contains("wiredCableSerial"));

        const QVariantMap avio = recordNamed(manager->devices(), QStringLiteral("AV.IO HD"));
        QCOMPARE(avio.value("cameraModel").toString(), QStringLiteral("unknown"));
        QCOMPARE(avio.value("modelConfidence").toString(), QStringLiteral("unknown"));
        QCOMPARE(avio.value("modelSource").toString(), QStringLiteral("device.name"));
        // An unknown model does not keep a device from being offered for wired settings; the two
        // fields are independent.
        QCOMPARE(avio.value("wiredSettingsCandidate").toBool(), true);
        QCOMPARE(avio.value("discoveryOrdinal").toInt(), 2);

        QCOMPARE(manager->stableKeyForDevice(QStringLiteral("cam_7037daa196b3")), QStringLiteral("/dev/video7"));
        QVERIFY(manager->stableKeyForDevice(QStringLiteral("cam_000000000000")).isEmpty());
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^camera-device cameraId=cam_7037daa196b3 deviceName=NOLT CAMERA "))), 1);
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^Device list periodic refresh enabled \\(interval 3000 ms\\)$"))), 1);
        // The two lines counted above must be there once the listing has been applied. The
        // monitor's line may come later, so this check waits up to two seconds for it.
        QVERIFY(!log.waitFor(QRegularExpression(QStringLiteral("^GstDeviceMonitor started \\(hotplug refresh enabled\\) pid= \\d+$")), 2000).isEmpty());
    }

    void sysfsIdentityFillsUsbIdsAndSerial()
    {
        QTemporaryDir sysfs;
        // The tree copies the layout of sysfs for USB: the ids and the serial are files of the
        // device folder 1-4, whereas the video node's "device" link made below points at the
        // interface folder 1-4:1.0 inside it. The values are therefore found only by following the
        // link and going up one level.
        const QString usbDevice = sysfs.path() + QStringLiteral("/devices/usb1/1-4");
        QDir().mkpath(usbDevice + QStringLiteral("/1-4:1.0"));
        // Each value ends in a newline, as sysfs attributes do, so the comparisons below also
        // prove that it is trimmed. They fix the letter case as well: "1d6b" becomes "1D6B" for
        // the vendor id, while the serial "NC0007" becomes "nc0007".
        for (const auto& [file, value] : {std::pair{"idVendor", "1d6b"}, {"idProduct", "0104"}, {"serial", "NC0007"}}) {
            QFile f(usbDevice + QLatin1Char('/') + QLatin1String(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(value) + '\n');
        }
        QDir().mkpath(sysfs.path() + QStringLiteral("/class/video4linux/video3"));
        QVERIFY(QFile::link(usbDevice + QStringLiteral("/1-4:1.0"),
                            sysfs.path() + QStringLiteral("/class/video4linux/video3/device")));

        TestDeviceProvider::addDevice(camera(QStringLiteral("UVC Camera"), QStringLiteral("/dev/video3")));
        CameraManager* manager = newManager(false);
        // The root has to be set before the listing, because the identity is read while the
        // records are made.
        manager->setSysfsRoot(sysfs.path());
        QVERIFY(refreshAndWait(manager));
        const QVariantMap record = manager->devices().value(0).toMap();
        QCOMPARE(record.value("usbVid").toString(), QStringLiteral("1D6B"));
        QCOMPARE(record.value("usbPid").toString(), QStringLiteral("0104"));
        QCOMPARE(record.value("wiredCableSerial").toString(), QStringLiteral("nc0007"));
        QCOMPARE(record.value("modelSource").toString(), QStringLiteral("usb-vid-pid"));
        // The serial never becomes part of the key.
        QCOMPARE(record.value("stableKey").toString(), QStringLiteral("/dev/video3"));
    }

    void duplicatesAndPathlessSources()
    {
        TestDeviceProvider::addDevice(camera(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7")));
        // Of two devices with the same path the one listed first stays, hence the name without
        // "again" in the check below. Of the four devices added, one is left: this one is a
        // duplicate, the next has no path and the last is an unregistered webcam.
        TestDeviceProvider::addDevice(camera(QStringLiteral("NOLT CAMERA again"), QStringLiteral("/dev/video7")));
        TestDeviceProvider::addDevice(camera(QStringLiteral("NOLT no path"), QString()));
        // A built-in webcam nobody registered stays out.
        TestDeviceProvider::addDevice(camera(QStringLiteral("Integrated Webcam"), QStringLiteral("/dev/video0")));
        CameraManager* manager = newManager(false);
        LogCapture log;
        QVERIFY(refreshAndWait(manager));
        QCOMPARE(manager->devices().size(), 1);
        QCOMPARE(manager->devices().value(0).toMap().value("name").toString(), QStringLiteral("NOLT CAMERA"));
        // A source without a path gets a key made of its name, a bar and its caps. The log line
        // proves that it was dropped for that reason and not merely overlooked. The pattern has no
        // end anchor because the rest of the caps is of no interest here.
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^wired-caps-fallback-suppressed displayName=NOLT no path stableKey=NOLT no path\\|video/x-raw"))), 1);
    }

    void hotplugBurstGivesOneListing()
    {
        TestDeviceProvider::addDevice(camera(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7")));
        CameraManager* manager = newManager(false);
        // The first value is the delay between a hot-plug event and its listing, against which the
        // burst below is measured. The second is far longer than the test, so it adds no listing
        // to the count.
        manager->setDeviceRefreshTimings(400, 60000);
        QVERIFY(refreshAndWait(manager));
        // The monitor's start announces the present devices once more.
        QTest::qWait(900);

        // The spy is made only after the wait, which is more than twice the 400 ms delay, so the
        // listing caused by the monitor's start is over and not counted.
        QSignalSpy listings(manager, &CameraManager::devicesChanged);
        QList<GstDevice*> plugged;
        QElapsedTimer burst;
        burst.start();
        // Ten events about 30 ms apart: steps 0 to 4 plug in /dev/video20 to /dev/video24, and
        // steps 5 to 9 pull the same five out again, step 5 taking the device of step 0. The burst
        // lasts some 300 ms and ends with the devices it began with.
        for (int i = 0; i < 10; ++i) {
            if (i < 5)
                plugged.append(TestDeviceProvider::addDevice(
                    camera(QStringLiteral("NOLT CAMERA %1").arg(i), QStringLiteral("/dev/video%1").arg(20 + i))));
            else
                TestDeviceProvider::removeDevice(plugged.at(i - 5));
            QTest::qWait(30);
        }
        // This guards the test's own premise. On a slow machine the burst could outlast the delay,
        // and a second listing would then be legitimate. Below 400 ms all ten events fall within
        // one delay, whether it is counted from the first or the last of them.
        QVERIFY(burst.elapsed() < 400);
        QTRY_COMPARE_WITH_TIMEOUT(listings.size(), 1, 3000);
        // Two more delays pass before the second count, so that a late extra listing would show
        // up. The device count then proves that the one listing read the state after the burst and
        // not one in the middle of it.
        QTest::qWait(800);
        QCOMPARE(listings.size(), 1);
        QCOMPARE(manager->devices().size(), 1);

        // A plug-in alone is found without anyone asking.
        TestDeviceProvider::addDevice(camera(QStringLiteral("NOLT CAMERA B"), QStringLiteral("/dev/video9")));
        QTRY_COMPARE_WITH_TIMEOUT(manager->devices().size(), 2, 3000);
    }

    // The time of day stepping while the list is read (a time service, an
    // administrator) neither cuts the indicator short nor holds it up.
    void userRefreshKeepsIndicatorForHalfASecond_data()
    {
        QTest::addColumn<qint64>("clockStepMs");
        QTest::newRow("steady clock") << qint64(0);
        QTest::newRow("clock steps forward") << qint64(10000);
        QTest::newRow("clock steps back") << qint64(-10000);
    }

    void userRefreshKeepsIndicatorForHalfASecond()
    {
        QFETCH(qint64, clockStepMs);
        TestDeviceProvider::addDevice(camera(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7")));
        CameraManager* manager = newManager(false);
        QVERIFY(refreshAndWait(manager));

        QSignalSpy refreshing(manager, &CameraManager::refreshingChanged);
        QSignalSpy listings(manager, &CameraManager::devicesChanged);
        QElapsedTimer clock;
        clock.start();
        // The spies and the timer exist before the request, so nothing it causes can be missed.
        // The clock is stepped only afterwards, between the start of the indicator and its end.
        // Measured by the time of day, a step of +10000 ms would end the half second at once, and
        // one of -10000 ms would stretch it to over ten seconds, past the two-second wait below.
        // QElapsedTimer uses a monotonic clock and is not affected.
        manager->refreshDevices(true);
        WallClockStep::setOffsetMs(clockStepMs);
        QVERIFY(manager->refreshing());
        QVERIFY(listings.wait(2000));
        const qint64 listedAfter = clock.elapsed();
        // The listing must be done well before the half second is over. Otherwise the next check
        // could pass simply because the listing was still running, and would say nothing about the
        // indicator being held.
        QVERIFY2(listedAfter < 400, qPrintable(QString::number(listedAfter)));
        QVERIFY(manager->refreshing());
        QTRY_VERIFY_WITH_TIMEOUT(!manager->refreshing(), 2000);
        QVERIFY2(clock.elapsed() >= 500, qPrintable(QString::number(clock.elapsed())));
        // Exactly two changes, on and off: the end of the listing must not make the indicator
        // flicker.
        QCOMPARE(refreshing.size(), 2);
    }

    void requestsDuringListingCollapse()
    {
        for (int i = 0; i < 3; ++i)
            TestDeviceProvider::addDevice(camera(QStringLiteral("NOLT CAMERA %1").arg(i), QStringLiteral("/dev/video%1").arg(i + 1)));
        CameraManager* manager = newManager(false);
        // No hot-plug listing from the monitor's start within the test.
        manager->setDeviceRefreshTimings(10000, 60000);
        QSignalSpy listings(manager, &CameraManager::devicesChanged);
        // The first request starts a listing. The two that follow arrive before control returns to
        // the event loop, so they find it under way and are merged into a single further one:
        // three requests, two listings.
        manager->refreshDevices(false);
        manager->refreshDevices(true);
        manager->refreshDevices(true);
        QTRY_COMPARE_WITH_TIMEOUT(listings.size(), 2, 3000);
        // The first request did not come from the user, the merged ones did. That the indicator is
        // still on after the second listing shows that the merged request kept the user's part and
        // the minimum time that goes with it.
        QVERIFY(manager->refreshing());
        QTRY_VERIFY_WITH_TIMEOUT(!manager->refreshing(), 2000);
        QTest::qWait(300);
        QCOMPARE(listings.size(), 2);
    }

    void failedProviderKeepsTheList()
    {
        const QString logPath = QDir(env()->dataHome()).filePath(QStringLiteral("MAVO/CameraManager/logs"));
        startFileLog();
        TestDeviceProvider::setStartFails(true);
        TestDeviceProvider::addDevice(camera(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7")));
        TestDeviceProvider::addDevice(camera(QStringLiteral("AV.IO HD"), QStringLiteral("/dev/video8")));
        CameraManager* manager = newManager(false);
        LogCapture log;
        // A monitor that cannot start does not stop the listing: both devices are still found, and
        // the failure is logged once.
        QVERIFY(refreshAndWait(manager));
        QCOMPARE(manager->devices().size(), 2);
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^GstDeviceMonitor start failed$"))), 1);

        // Now the listing is empty while the monitor still fails. That combination is taken as a
        // failure to look and not as proof that the cameras are gone, so the earlier two records
        // have to stay.
        TestDeviceProvider::setListingEmpty(true);
        QSignalSpy listings(manager, &CameraManager::devicesChanged);
        manager->refreshDevices(true);
        // The wait is on the log line because a preserved list emits no devicesChanged;
        // refreshAndWait(), which waits for an applied listing, would time out here.
        QVERIFY(!log.waitFor(QRegularExpression(QStringLiteral("device-refresh-preserved")), 3000).isEmpty());
        QCOMPARE(listings.size(), 0);
        QCOMPARE(manager->devices().size(), 2);
        // The indicator has to go out even though no listing was applied, or a failing provider
        // would leave it on for good.
        QTRY_VERIFY_WITH_TIMEOUT(!manager->refreshing(), 2000);

        const QString logFile = currentLogFilePath();
        stopFileLog();
        QFile file(logFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(file.readAll().contains(
                     "[WARN] mavo.camera.manager: device-refresh-preserved reason=monitor-start-failed-empty-probe count= 2"),
                 qPrintable(logFile));
        Q_UNUSED(logPath)

        // A listing with devices replaces the list again.
        TestDeviceProvider::setListingEmpty(false);
        // The monitor's start is still set to fail. A listing that holds at least one device is
        // believed all the same, so the list shrinks from two to one.
        TestDeviceProvider::removeAllDevices();
        TestDeviceProvider::addDevice(camera(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7")));
        QVERIFY(refreshAndWait(manager, true));
        QCOMPARE(manager->devices().size(), 1);
    }

    void registeredCameraGoesOfflineAndComesBack()
    {
        GstDevice* device = TestDeviceProvider::addDevice(camera(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7")));
        CameraManager* manager = newManager(true);
        manager->setDeviceRefreshTimings(100, 60000);
        QVERIFY(refreshAndWait(manager));
        const QString regId = registry()->registerWired(QStringLiteral("/dev/video7"), QStringLiteral("Front"),
                                                        QStringLiteral("cam_7037daa196b3"), QStringLiteral("RL9+"),
                                                        QStringLiteral("1234"));
        QVERIFY(!regId.isEmpty());
        // Registering with the id of a listed device puts the camera online at once, without a
        // listing in between.
        QVERIFY(registry()->cameraById(regId).value("online").toBool());
        // The registry's change reaches the record without a new listing.
        QTRY_VERIFY(recordNamed(manager->devices(), QStringLiteral("NOLT CAMERA")).value("registered").toBool());
        QCOMPARE(recordNamed(manager->devices(), QStringLiteral("NOLT CAMERA")).value("registeredCameraId").toString(), regId);

        LogCapture log;
        // With a working monitor an empty listing is believed, unlike in the test of the failing
        // provider, and the list becomes empty.
        TestDeviceProvider::removeDevice(device);
        QTRY_VERIFY_WITH_TIMEOUT(manager->devices().isEmpty(), 3000);
        QCOMPARE(log.count(QRegularExpression(QStringLiteral(
                     "^wired-registry-match registeredCameraId=%1 online=false prevOnline=true stableKey=/dev/video7 "
                     "keyKind=v4l2-path deviceId=-$").arg(regId))),
                 1);
        // The dash stands for an empty set: no device was listed that the registered key could
        // have been compared with.
        QCOMPARE(log.count(QRegularExpression(QStringLiteral(
                     "^wired-registry-miss registeredCameraId=%1 registeredStableKey=/dev/video7 registeredKeyKind=v4l2-path "
                     "discoveredStableKeys=-$").arg(regId))),
                 1);
        QVERIFY(!registry()->cameraById(regId).value("online").toBool());

        // Plugged back it is listed; matching alone never brings it back,
        // the user's claim of the device does.
        TestDeviceProvider::addDevice(camera(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7")));
        QTRY_COMPARE_WITH_TIMEOUT(manager->devices().size(), 1, 3000);
        QVERIFY(!registry()->cameraById(regId).value("online").toBool());
        // The claim names the registration, the serial it was registered with, and the key and id
        // of the listed device. It returns the same registration id, so the camera comes back as
        // itself and not as a second entry.
        QCOMPARE(registry()->claimWiredBySerialForCandidate(regId, QStringLiteral("1234"), QStringLiteral("/dev/video7"),
                                                            QStringLiteral("cam_7037daa196b3")),
                 regId);
        QVERIFY(registry()->cameraById(regId).value("online").toBool());
        QVERIFY(recordNamed(manager->devices(), QStringLiteral("NOLT CAMERA")).value("registered").toBool());
        // Further listings keep it online.
        QVERIFY(refreshAndWait(manager));
        QVERIFY(registry()->cameraById(regId).value("online").toBool());
        // The capture has been running since before the unplugging, so this covers the whole
        // round: the miss was logged when the camera went offline and not again by later listings.
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^wired-registry-miss "))), 1);
    }

    void windowsPathsMigrateOlderKeys()
    {
        const QString pathA = QStringLiteral("\\\\?\\usb#vid_1d6b&pid_0104#sn0001#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global");
        const QString pathB = QStringLiteral("\\\\?\\usb#vid_1d6b&pid_0104#sn0002#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global");
        // The key is the device path cut before the "#{" of its interface class: vendor, product
        // and instance part stay, the braces and "\global" go. The instance part, here sn0001,
        // also becomes the cable serial of the record, with no sysfs involved.
        const QString keyA = QStringLiteral("\\\\?\\usb#vid_1d6b&pid_0104#sn0001");
        const QString keyB = QStringLiteral("\\\\?\\usb#vid_1d6b&pid_0104#sn0002");
        // Older registrations: a Media Foundation key with a usable serial,
        // one with a junk serial and a caps-fallback key of a capture card.
        const QString mfReg = QStringLiteral("reg_mf000001");
        const QString junkReg = QStringLiteral("reg_mf000002");
        const QString capsReg = QStringLiteral("reg_caps0001");
        CameraManager* manager = newManager(
            true, {storedWired(mfReg, QStringLiteral("mf-usb-serial:sn0002"), QStringLiteral("11")),
                   storedWired(junkReg, QStringLiteral("mf-usb-serial:0000"), QStringLiteral("33")),
                   storedWired(capsReg, QStringLiteral("AV.IO Capture|video/x-raw, width=(int)640, height=(int)480"),
                               QStringLiteral("22"))});
        QCOMPARE(registry()->count(), 3);

        Config a = camera(QStringLiteral("NOLT CAMERA"), pathA);
        a.api = QStringLiteral("mediafoundation");
        Config b = camera(QStringLiteral("NOLT CAMERA 2"), pathB);
        b.api = QStringLiteral("mediafoundation");
        Config capture = camera(QStringLiteral("AV.IO Capture"),
                              QStringLiteral("\\\\?\\usb#vid_2b77&pid_5301#6&2f3c&0&2#{65e8773d}\\global"));
        capture.api = QStringLiteral("mediafoundation");
        // The same capture card through another API is the same camera.
        Config captureOther = camera(QStringLiteral("AV.IO Capture"), QStringLiteral("/dev/video4"));
        TestDeviceProvider::addDevice(a);
        TestDeviceProvider::addDevice(b);
        TestDeviceProvider::addDevice(capture);
        TestDeviceProvider::addDevice(captureOther);

        LogCapture log;
        QVERIFY(refreshAndWait(manager));
        // Four devices give three records, since the two entries of the capture card are merged.
        // The Media Foundation one is kept, as its deviceApi shows further down.
        QCOMPARE(manager->devices().size(), 3);
        QCOMPARE(recordNamed(manager->devices(), QStringLiteral("NOLT CAMERA")).value("stableKey").toString(), keyA);
        QCOMPARE(recordNamed(manager->devices(), QStringLiteral("NOLT CAMERA")).value("usbVid").toString(), QStringLiteral("1D6B"));
        QCOMPARE(recordNamed(manager->devices(), QStringLiteral("NOLT CAMERA")).value("modelSource").toString(),
                 QStringLiteral("usb-vid-pid"));
        QCOMPARE(recordNamed(manager->devices(), QStringLiteral("NOLT CAMERA")).value("wiredCableSerial").toString(),
                 QStringLiteral("sn0001"));

        // A usable serial in a Media Foundation key is never re-keyed to a
        // device here; being offline, it is offered for the listed devices,
        // which leaves it unbound with the older key kept aside.
        QCOMPARE(registry()->cameraById(mfReg).value("stableKey").toString(), QStringLiteral("unbound-wired:") + mfReg);
        // The second camera's path does carry sn0002, yet the registration is not moved to it. The
        // older key survives in this field while stableKey holds the unbound form,
        // "unbound-wired:reg_mf000001".
        QCOMPARE(registry()->cameraById(mfReg).value("lastWiredLiveKey").toString(), QStringLiteral("mf-usb-serial:sn0002"));
        const QString captureKey = QStringLiteral("\\\\?\\usb#vid_2b77&pid_5301#6&2f3c&0&2");
        // The part of the older key before the bar equals the name of the listed capture card,
        // which has only one record left after the merge. This registration is therefore moved to
        // the device's path key and is online straight away, unlike the two with Media Foundation
        // keys.
        QCOMPARE(registry()->cameraById(capsReg).value("stableKey").toString(), captureKey);
        QVERIFY(registry()->cameraById(capsReg).value("online").toBool());
        // The new key holds backslashes and a question mark, so it must be escaped to be matched
        // literally. Both arguments go into one arg() call, which fills the two places at once and
        // does not search the inserted text for further place markers.
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^wired-stablekey-migrate regId=%1 from=AV\\.IO Capture\\|.* to=%2$")
                                                  .arg(capsReg, QRegularExpression::escape(captureKey)))),
                 1);
        QVERIFY(recordNamed(manager->devices(), QStringLiteral("AV.IO Capture")).value("registered").toBool());
        QCOMPARE(recordNamed(manager->devices(), QStringLiteral("AV.IO Capture")).value("deviceApi").toString(),
                 QStringLiteral("mediafoundation"));

        // The junk-serial key with several Windows-path devices listed: no
        // raw serial equals it, so there is no target (and the reconnect
        // offer unbinds it as it does the other).
        QCOMPARE(registry()->cameraById(junkReg).value("lastWiredLiveKey").toString(), QStringLiteral("mf-usb-serial:0000"));
        QVERIFY(!registry()->cameraById(junkReg).value("online").toBool());
    }

    void junkSerialKeyMigratesToTheOnlyWindowsPathDevice()
    {
        const QString pathA = QStringLiteral("\\\\?\\usb#vid_1d6b&pid_0104#sn0001#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global");
        const QString keyA = QStringLiteral("\\\\?\\usb#vid_1d6b&pid_0104#sn0001");
        const QString junkReg = QStringLiteral("reg_mf000002");
        const QVariantList stored{storedWired(junkReg, QStringLiteral("mf-usb-serial:0000"), QStringLiteral("33"))};
        Config a = camera(QStringLiteral("NOLT CAMERA"), pathA);
        a.api = QStringLiteral("mediafoundation");
        // The instance part is 0000, the very text in the stored key. An equality test on the raw
        // text would pick this device, so the case proves that junk serials are left out of the
        // comparison.
        Config c = camera(QStringLiteral("NOLT CAMERA 3"),
                        QStringLiteral("\\\\?\\usb#vid_1d6b&pid_0104#0000#{65e8773d}\\global"));
        c.api = QStringLiteral("mediafoundation");

        // Two Windows-path devices, one whose instance serial is junk as
        // well: a junk serial equals nothing, so there is no target.
        TestDeviceProvider::addDevice(a);
        TestDeviceProvider::addDevice(c);
        CameraManager* manager = newManager(true, stored);
        QVERIFY(refreshAndWait(manager));
        QCOMPARE(manager->devices().size(), 2);
        QCOMPARE(registry()->cameraById(junkReg).value("lastWiredLiveKey").toString(), QStringLiteral("mf-usb-serial:0000"));
        QVERIFY(!registry()->cameraById(junkReg).value("online").toBool());

        // A single Windows-path device is the target whatever its serial.
        TestDeviceProvider::removeAllDevices();
        TestDeviceProvider::addDevice(a);
        // The first half has left the registration unbound in the settings. They are cleared so
        // that the second manager starts from the same stored entry as the first. Making it
        // replaces the earlier manager and registry, so pointers to those must not be used
        // afterwards.
        QSettings().clear();
        manager = newManager(true, stored);
        QVERIFY(refreshAndWait(manager));
        // The device's serial is sn0001 and the stored one 0000, so the binding rests only on
        // there being a single Windows-path device.
        QCOMPARE(registry()->cameraById(junkReg).value("stableKey").toString(), keyA);
        QVERIFY(registry()->cameraById(junkReg).value("online").toBool());
        // A registration that has been moved to a device is no longer offered for reconnection.
        QVERIFY(manager->wiredReconnectCandidates().isEmpty());
    }

    void onlineRegistrationFollowsRewrittenPath()
    {
        const QString upper = QStringLiteral("\\\\?\\USB#VID_1D6B&PID_0104#SN0001");
        const QString lower = QStringLiteral("\\\\?\\usb#vid_1d6b&pid_0104#sn0001");
        // The registration is online on the device's id while its key is
        // written in capitals, as an older version stored it.
        TestDeviceProvider::addDevice(camera(QStringLiteral("NOLT CAMERA"), upper + QStringLiteral("#{65e8773d}\\global")));
        // The registry is left unattached for now, so that the manager cannot correct the key in
        // capitals before the test has set up its starting state.
        CameraManager* manager = newManager(true, {}, false);
        QVERIFY(refreshAndWait(manager));
        QCOMPARE(manager->devices().value(0).toMap().value("stableKey").toString(), lower);
        // The key and the id disagree on purpose: the key is in capitals, while the id is computed
        // from the lower-case key that the listing uses. The registry thus finds the device by its
        // id and sets the camera online, although the two keys differ as texts.
        const QString regId = registry()->registerWired(upper, QStringLiteral("Front"), deviceIdForStableKey(lower),
                                                        QStringLiteral("RL9+"), QStringLiteral("44"));
        QVERIFY(!regId.isEmpty());
        QVERIFY(registry()->cameraById(regId).value("online").toBool());
        manager->setRegistry(registry());
        LogCapture log;
        QVERIFY(refreshAndWait(manager));
        QCOMPARE(registry()->cameraById(regId).value("stableKey").toString(), lower);
        QVERIFY(registry()->cameraById(regId).value("online").toBool());
        // The rewrite happens once, and by the time the listing has been announced the record is
        // already marked as registered, so a listener sees no moment in which the camera looks
        // unknown.
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^wired-discovery-preremit-rebind registeredCameraId=%1 ").arg(regId))), 1);
        QVERIFY(manager->devices().value(0).toMap().value("registered").toBool());
    }

    void frameTicksSizesAndSelection()
    {
        GstDevice* device = TestDeviceProvider::addDevice(camera(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7")));
        CameraManager* manager = newManager(false);
        manager->setDeviceRefreshTimings(100, 60000);
        QVERIFY(refreshAndWait(manager));

        QSignalSpy selected(manager, &CameraManager::selectedChanged);
        manager->selectCamera(QStringLiteral("cam_7037daa196b3"));
        manager->selectCamera(QStringLiteral("cam_7037daa196b3"));
        QCOMPARE(selected.size(), 1);

        QSignalSpy ticks(manager, &CameraManager::frameTicksChanged);
        QSignalSpy sizes(manager, &CameraManager::frameSizesChanged);
        const QString id = QStringLiteral("cam_7037daa196b3");
        auto* players = manager->findChild<CameraPreviews*>();
        // The call goes through the meta-object by name, so no real player or pipeline is needed.
        // Both objects live in this thread, which makes it a direct call whose effect can be
        // checked on the next line. Since a misspelt name fails only at run time, the tick count
        // is also the proof that the method was reached.
        QMetaObject::invokeMethod(players, "onFrameReady", Q_ARG(QString, id));
        QCOMPARE(ticks.size(), 1);
        QCOMPARE(sizes.size(), 0);
        // The first frame was announced with no image stored, so it counted as a tick but gave no
        // size. From here on the size can be read: the two calls below bring the ticks to 3, but
        // the size changes only once, because the second call finds the same 640 by 480.
        images()->storeFrame(id, QImage(640, 480, QImage::Format_RGB32));
        QMetaObject::invokeMethod(players, "onFrameReady", Q_ARG(QString, id));
        QMetaObject::invokeMethod(players, "onFrameReady", Q_ARG(QString, id));
        QCOMPARE(manager->frameTicks().value(id).toInt(), 3);
        QCOMPARE(sizes.size(), 1);
        QCOMPARE(manager->frameSizes().value(id).toMap().value("aspect").toDouble(), 640.0 / 480.0);
        // The image provider is shared by the whole test case and outlives the manager, so the
        // frame is removed here to keep it from other tests that use the same id.
        images()->removeFrame(id);
        Q_UNUSED(device)
    }

    void languageChangeRenumbersListedDevices()
    {
        CameraManager* manager = newManager(true);
        QSignalSpy listings(manager, &CameraManager::devicesChanged);
        store()->setLanguage(QStringLiteral("en"));
        // With no devices listed there is nothing to renumber, so the change of language must stay
        // silent.
        QCOMPARE(listings.size(), 0);

        TestDeviceProvider::addDevice(camera(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7")));
        QVERIFY(refreshAndWait(manager));
        listings.clear();
        store()->setLanguage(QStringLiteral("ja"));
        // There is no wait before this check: the records are renumbered and announced within
        // setLanguage() itself, without a new listing.
        QCOMPARE(listings.size(), 1);
        QCOMPARE(manager->devices().value(0).toMap().value("discoveryOrdinal").toInt(), 1);
    }

    // Every reference that listings, the device records and the monitor take
    // on a device is given back: a listing that replaces the records holds
    // no more than the one before, one without the device holds none, and
    // the manager's end leaves only the references it found.
    void deviceReferencesAreGivenBack_data()
    {
        QTest::addColumn<bool>("unplugged");
        QTest::newRow("manager goes") << false;
        QTest::newRow("device unplugged first") << true;
    }

    void deviceReferencesAreGivenBack()
    {
        QFETCH(bool, unplugged);
        GstDevice* device =
            TestDeviceProvider::addDevice(camera(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7")));
        // The test's own, so that the count can be read once the provider lets go.
        g_autoptr(GstDevice) watched = GST_DEVICE(gst_object_ref(device));
        // The starting count includes the test's own reference as well as the provider's, so the
        // checks compare with it instead of a fixed number.
        const int before = GST_OBJECT_REFCOUNT_VALUE(watched);
        CameraManager* manager = newManager(false);
        QVERIFY(refreshAndWait(manager, true));
        const int listed = GST_OBJECT_REFCOUNT_VALUE(watched);
        QVERIFY(listed > before);
        // Each round replaces the records, so new references are taken and the old ones must go.
        // Equal counts show that they balance; one reference lost per listing would give listed +
        // 1 after the first round and listed + 2 after the second. Both kinds of request are
        // tried.
        for (const bool userInitiated : {true, false}) {
            QVERIFY(refreshAndWait(manager, userInitiated));
            QCOMPARE(GST_OBJECT_REFCOUNT_VALUE(watched), listed);
        }

        if (unplugged) {
            TestDeviceProvider::removeDevice(device);
            QVERIFY(refreshAndWait(manager));
            QVERIFY(manager->devices().isEmpty());
            // One is the test's own reference. The manager is still alive at this point, so the
            // listing without the device must have released the records' references, not the
            // destructor.
            QCOMPARE(GST_OBJECT_REFCOUNT_VALUE(watched), 1);
        }
        resetManager();
        QCOMPARE(GST_OBJECT_REFCOUNT_VALUE(watched), unplugged ? 1 : before);
    }

    void destroyedWhileListing()
    {
        for (int i = 0; i < 5; ++i)
            TestDeviceProvider::addDevice(camera(QStringLiteral("NOLT CAMERA %1").arg(i), QStringLiteral("/dev/video%1").arg(i + 1)));
        CameraManager* manager = newManager(false);
        manager->refreshDevices(true);
        // The manager goes straight after the request, before the event loop has run, so the
        // result of the listing cannot have been delivered yet. The wait that follows runs the
        // event loop for it; the test has no further check, as a result handed to the destroyed
        // manager would show as a crash.
        resetManager();
        // The queued result finds no manager and is released.
        QTest::qWait(300);
    }
};

// The guiless main creates a QCoreApplication, so the tests run without a display; QImage does not
// need one. The moc file is included below because the class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestCameraManager)
#include "tst_cameramanager.moc"

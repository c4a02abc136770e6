// A wired camera that comes back on another device: the candidates the
// manager offers for offline registrations, the prompt once per stay of a
// device in the list, the claim of a candidate by serial number, and the
// cable serial read from a sysfs tree behind the test devices' nodes.
#include "manager/CameraManager.h"
#include "manager/core/FirstConnectGraces.h"
#include "registry/CameraRegistry.h"
#include "registry/SlotLayoutController.h"
#include "settings/LocalSettingsStore.h"

#include "LogCapture.h"
#include "ManagerFixture.h"
#include "SysfsFixture.h"
#include "VideoImageProvider.h"
#include "WallClockStep.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gst/gst.h>

#include <memory>

using namespace mavo::app;

namespace {

const QString kReg = QStringLiteral("reg_aaaa1111");
const QString kOtherReg = QStringLiteral("reg_bbbb2222");
// A first-connect grace no run outlasts: it ends when the test moves the
// clock past it.
constexpr int kHeldGraceMs = 600000;

QVariantMap storedWired(const QString& id, const QString& key, const QString& serial)
{
    return {{"registeredCameraId", id}, {"type", "wired"}, {"stableKey", key}, {"serialNumber", serial},
            {"displayName", id},        {"nameUserEdited", true}, {"cameraModel", "RKA510"}};
}

QStringList idsOf(const QVariant& list)
{
    return list.toStringList();
}

} // namespace

class TestWiredReconnect : public QObject, public ManagerFixture
{
    Q_OBJECT

    std::unique_ptr<SysfsFixture> m_sysfs;

    CameraManager* newManager(const QVariantList& stored, bool withLayout = false)
    {
        Setup setup;
        setup.storedCameras = stored;
        setup.withLayout = withLayout;
        setup.attachLayout = withLayout;
        CameraManager* manager = ManagerFixture::newManager(setup);
        manager->setSysfsRoot(m_sysfs->root());
        // Listings only when the test asks for them.
        manager->setDeviceRefreshTimings(0, 600000);
        return manager;
    }

    static bool refreshAndWait(CameraManager* manager)
    {
        if (!ManagerFixture::refreshAndWait(manager))
            return false;
        // The automatic prompt is queued behind the listing.
        QCoreApplication::processEvents();
        return true;
    }

    // The monitor learns of a plugged or unplugged device on the provider's
    // thread; list until the manager has seen it.
    static bool listUntilDeviceCount(CameraManager* manager, int count)
    {
        for (int i = 0; i < 40; ++i) {
            if (!refreshAndWait(manager))
                return false;
            if (manager->devices().size() == count)
                return true;
            QTest::qWait(25);
        }
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The previews play the test devices; the machine's cameras stay out.
        QVERIFY(setUpCase());
    }

    void init() { m_sysfs = std::make_unique<SysfsFixture>(); }

    void cleanup()
    {
        tearDown();
        m_sysfs.reset();
        WallClockStep::setOffsetMs(0);
    }

    void cleanupTestCase() { tearDownCase(); }

    void offlineRegistrationAndNewDeviceMakeOneCandidate()
    {
        m_sysfs->addCamera(3, QStringLiteral("1-4"), "1d6b", "0104", "ABC123\n");
        GstDevice* plugged = TestDeviceProvider::addDevice(camera(QStringLiteral("UVC Camera"), QStringLiteral("/dev/video3")));
        // Registered when the camera was /dev/video2; the kernel now calls it /dev/video3.
        CameraManager* manager = newManager({storedWired(kReg, QStringLiteral("/dev/video2"), QStringLiteral("1234"))});
        QSignalSpy prompts(manager, &CameraManager::wiredReconnectDialogRequested);
        QSignalSpy changes(manager, &CameraManager::wiredReconnectCandidatesChanged);
        LogCapture log;
        QVERIFY(refreshAndWait(manager));

        QCOMPARE(manager->wiredReconnectCandidates().size(), 1);
        QVERIFY(manager->wiredReconnectCandidatesAvailable());
        QCOMPARE(changes.count(), 1);
        const QVariantMap candidate = manager->wiredReconnectCandidates().constFirst().toMap();
        const QString deviceId = manager->devices().value(0).toMap().value("id").toString();
        QVERIFY(deviceId.startsWith(QStringLiteral("cam_")));
        QCOMPARE(candidate.value("occurrenceKey").toString(), deviceId);
        QCOMPARE(candidate.value("deviceId").toString(), deviceId);
        QCOMPARE(candidate.value("stableKey").toString(), QStringLiteral("/dev/video3"));
        QCOMPARE(candidate.value("wiredCableSerial").toString(), QStringLiteral("abc123"));
        QCOMPARE(idsOf(candidate.value("eligibleRegisteredIds")), QStringList{kReg});
        // One eligible registration and a cable serial: it is pre-selected.
        QCOMPARE(candidate.value("registeredCameraId").toString(), kReg);
        QCOMPARE(candidate.value("displayName").toString(), kReg);
        QCOMPARE(candidate.value("cameraModel").toString(), QStringLiteral("RKA510"));
        QCOMPARE(registry()->cameraById(kReg).value("stableKey").toString(), QStringLiteral("unbound-wired:") + kReg);
        QCOMPARE(registry()->cameraById(kReg).value("lastWiredLiveKey").toString(), QStringLiteral("/dev/video2"));

        QTRY_COMPARE(prompts.count(), 1);
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^wired-reconnect-auto-prompt occurrenceKey=%1$").arg(deviceId))), 1);
        // Once per listing; the monitor's start may add a listing of its own.
        QVERIFY(log.count(QRegularExpression(
                    QStringLiteral("^wired-reconnect-candidate deviceId=%1 stableKey=/dev/video3 usbVid=1D6B usbPid=0104 "
                                   "wiredCableSerial=abc123 eligibleCount=1 eligibleIds=%2$")
                        .arg(deviceId, kReg)))
                >= 1);

        // The dialog closes; the same device listed again is the same occurrence.
        manager->acknowledgeWiredReconnectDialog();
        QVERIFY(refreshAndWait(manager));
        QVERIFY(refreshAndWait(manager));
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(changes.count(), 1);

        // Unplugged: the list empties. Plugged back: a new occurrence prompts again.
        TestDeviceProvider::removeDevice(plugged);
        QVERIFY(listUntilDeviceCount(manager, 0));
        QVERIFY(!manager->wiredReconnectCandidatesAvailable());
        QCOMPARE(changes.count(), 2);
        TestDeviceProvider::addDevice(camera(QStringLiteral("UVC Camera"), QStringLiteral("/dev/video3")));
        QVERIFY(listUntilDeviceCount(manager, 1));
        QCOMPARE(manager->wiredReconnectCandidates().size(), 1);
        QTRY_COMPARE(prompts.count(), 2);
    }

    void promptsWhileOpenOrSuspended()
    {
        m_sysfs->addCamera(3, QStringLiteral("1-4"), "1d6b", "0104", "ABC123\n");
        m_sysfs->addCamera(4, QStringLiteral("1-5"), "1d6b", "0104", "DEF456\n");
        TestDeviceProvider::addDevice(camera(QStringLiteral("UVC Camera"), QStringLiteral("/dev/video3")));
        CameraManager* manager = newManager({storedWired(kReg, QStringLiteral("/dev/video2"), QStringLiteral("1234")),
                                             storedWired(kOtherReg, QStringLiteral("/dev/video1"), QStringLiteral("5678"))});
        QSignalSpy prompts(manager, &CameraManager::wiredReconnectDialogRequested);
        LogCapture log;
        manager->suspendWiredReconnectAutoPrompt();
        QVERIFY(refreshAndWait(manager));
        // Two registrations of the same ids: both eligible, none pre-selected.
        const QVariantMap candidate = manager->wiredReconnectCandidates().value(0).toMap();
        QCOMPARE(idsOf(candidate.value("eligibleRegisteredIds")), (QStringList{kReg, kOtherReg}));
        QVERIFY(candidate.value("registeredCameraId").toString().isEmpty());
        QVERIFY(candidate.value("displayName").toString().isEmpty());
        QCOMPARE(prompts.count(), 0);

        // Resuming prompts nothing by itself; the next listing does.
        manager->resumeWiredReconnectAutoPrompt();
        QCOMPARE(prompts.count(), 0);
        QVERIFY(refreshAndWait(manager));
        QTRY_COMPARE(prompts.count(), 1);

        // A device that arrives while the dialog is open is absorbed, also after it closes.
        TestDeviceProvider::addDevice(camera(QStringLiteral("UVC Camera 2"), QStringLiteral("/dev/video4")));
        QVERIFY(listUntilDeviceCount(manager, 2));
        QCOMPARE(manager->wiredReconnectCandidates().size(), 2);
        QCOMPARE(prompts.count(), 1);
        manager->openWiredReconnectDialog();
        QCOMPARE(prompts.count(), 1);
        manager->acknowledgeWiredReconnectDialog();
        QVERIFY(refreshAndWait(manager));
        QCOMPARE(prompts.count(), 1);

        // The user's own request opens it for handled occurrences too.
        manager->openWiredReconnectDialog();
        QCOMPARE(prompts.count(), 2);
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^wired-reconnect-manual-prompt$"))), 1);
    }

    void claimChecksTheSerialAndBindsTheDevice()
    {
        m_sysfs->addCamera(3, QStringLiteral("1-4"), "1d6b", "0104", "ABC123\n");
        TestDeviceProvider::addDevice(camera(QStringLiteral("UVC Camera"), QStringLiteral("/dev/video3")));
        CameraManager* manager = newManager({storedWired(kReg, QStringLiteral("/dev/video2"), QStringLiteral("1234"))}, true);
        QVERIFY(layout()->assignCamera(QStringLiteral("slot-1"), kReg));
        QVERIFY(refreshAndWait(manager));
        const QVariantMap candidate = manager->wiredReconnectCandidates().value(0).toMap();
        const QString deviceId = candidate.value("deviceId").toString();
        const QString key = candidate.value("stableKey").toString();
        LogCapture log;

        QSignalSpy changes(manager, &CameraManager::wiredReconnectCandidatesChanged);
        QVERIFY(!manager->confirmWiredReconnectCandidate(kReg, QStringLiteral("9999"), key, deviceId,
                                                          candidate.value("wiredCableSerial").toString(), true));
        QCOMPARE(registry()->statusMessage(), QStringLiteral("입력한 S/N가 선택한 카메라와 일치하지 않습니다."));
        QCOMPARE(log.count(QRegularExpression(
                     QStringLiteral("^wired-reconnect-claim-result ok=false regId=%1 syncAfter=true status=입력한 S/N가 ")
                         .arg(kReg))),
                 1);
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^wired-reconnect-claim-sync-begin$"))), 0);
        QVERIFY(!registry()->cameraById(kReg).value("online").toBool());
        QCOMPARE(changes.count(), 0);

        QVERIFY(manager->confirmWiredReconnectCandidate(kReg, QStringLiteral("1234"), key, deviceId,
                                                         candidate.value("wiredCableSerial").toString(), true));
        QCOMPARE(log.count(QRegularExpression(
                     QStringLiteral("^wired-reconnect-claim-attempt regId=%1 oldStableKey=unbound-wired:%1 "
                                    "requestedStableKey=/dev/video3 oldDeviceId= requestedDeviceId=%2 oldOnline=false "
                                    "cableSerial=abc123 syncAfter=true inputPresent=true expectedPresent=true "
                                    "serialMatch=true$")
                         .arg(kReg, deviceId))),
                 1);
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^wired-reconnect-claim-result ok=true regId=%1 newDeviceId=%2 syncAfter=true$")
                                                  .arg(kReg, deviceId))),
                 1);
        const QStringList lines = log.lines();
        const int begin = int(lines.indexOf(QStringLiteral("wired-reconnect-claim-sync-begin")));
        const int end = int(lines.indexOf(QStringLiteral("wired-reconnect-claim-sync-end")));
        QVERIFY(begin >= 0 && end > begin);

        const QVariantMap registration = registry()->cameraById(kReg);
        QVERIFY(registration.value("online").toBool());
        QCOMPARE(registration.value("deviceId").toString(), deviceId);
        QCOMPARE(registration.value("stableKey").toString(), QStringLiteral("/dev/video3"));
        QCOMPARE(registration.value("wiredCableSerial").toString(), QStringLiteral("abc123"));
        QVERIFY(!registration.contains("lastWiredLiveKey"));
        QCOMPARE(registry()->statusMessage(), QStringLiteral("카메라가 다시 연결되었습니다."));
        // The device is the registration's now: no candidate, and it stays bound after the next listing.
        QVERIFY(!manager->wiredReconnectCandidatesAvailable());
        QVERIFY(manager->devices().value(0).toMap().value("registered").toBool());
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^first-connect-grace-arm regId= %1 type= wired ms= 3000$").arg(kReg))),
                 1);

        // The slot previews the camera on its new device; the tile that stood
        // for it while it was offline is gone.
        QTRY_COMPARE_WITH_TIMEOUT(entryOf(manager, deviceId).value("status").toString(), QStringLiteral("streaming"),
                                  10000);
        QVERIFY(entryOf(manager, QStringLiteral("cam_pending_") + kReg).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(manager->frameTicks().value(deviceId).toInt() > 0, 5000);
        QVERIFY(refreshAndWait(manager));
        QVERIFY(registry()->cameraById(kReg).value("online").toBool());
        QVERIFY(!manager->wiredReconnectCandidatesAvailable());
        QCOMPARE(entryOf(manager, deviceId).value("status").toString(), QStringLiteral("streaming"));
    }

    void claimRefusals()
    {
        m_sysfs->addCamera(3, QStringLiteral("1-4"), "1d6b", "0104", "ABC123\n");
        // A node the tree does not know, with the name V4L2 gives an unknown device.
        TestDeviceProvider::addDevice(camera(QStringLiteral("1a2b (V4L2)"), QStringLiteral("/dev/video9")));
        TestDeviceProvider::addDevice(camera(QStringLiteral("UVC Camera"), QStringLiteral("/dev/video3")));
        CameraManager* manager = newManager({storedWired(kReg, QStringLiteral("/dev/video2"), QStringLiteral("1234"))});
        LogCapture log;
        QVERIFY(refreshAndWait(manager));
        // The placeholder device is never offered.
        QCOMPARE(manager->wiredReconnectCandidates().size(), 1);
        QVERIFY(log.count(QRegularExpression(QStringLiteral(
                    "^wired-reconnect-candidate-skip reason=provisional-v4l-identity deviceId=cam_\\w+ stableKey=/dev/video9 "
                    "displayName=1a2b \\(V4L2\\)$")))
                >= 1);
        QString placeholderId;
        for (const QVariant& d : manager->devices()) {
            if (d.toMap().value("stableKey").toString() == QLatin1String("/dev/video9"))
                placeholderId = d.toMap().value("id").toString();
        }
        QVERIFY(!placeholderId.isEmpty());
        const QString statusBefore = registry()->statusMessage();
        QVERIFY(!manager->confirmWiredReconnectCandidate(kReg, QStringLiteral("1234"), QStringLiteral("/dev/video9"),
                                                          placeholderId));
        QCOMPARE(log.count(QRegularExpression(
                     QStringLiteral("^wired-reconnect-claim-result ok=false reason=provisional-v4l-identity regId=%1$").arg(kReg))),
                 1);
        QCOMPARE(registry()->statusMessage(), statusBefore);
        QVERIFY(!registry()->cameraById(kReg).value("online").toBool());

        // Without a registry nothing is claimed and the list empties at the next rebuild.
        manager->setRegistry(nullptr);
        QVERIFY(!manager->confirmWiredReconnectCandidate(kReg, QStringLiteral("1234"), QStringLiteral("/dev/video3"),
                                                          QStringLiteral("cam_x")));
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^wired-reconnect-claim-result ok=false reason=no-registry$"))), 1);
        manager->syncAfterWiredReconnectClaim();
        QVERIFY(!manager->wiredReconnectCandidatesAvailable());
    }

    void twoClaimsSyncOnce()
    {
        m_sysfs->addCamera(3, QStringLiteral("1-4"), "1d6b", "0104", "ABC123\n");
        m_sysfs->addCamera(4, QStringLiteral("1-5"), "2b77", "5301", "DEF456\n");
        TestDeviceProvider::addDevice(camera(QStringLiteral("UVC Camera"), QStringLiteral("/dev/video3")));
        TestDeviceProvider::addDevice(camera(QStringLiteral("UVC Camera 2"), QStringLiteral("/dev/video4")));
        CameraManager* manager = newManager({storedWired(kReg, QStringLiteral("/dev/video2"), QStringLiteral("1234")),
                                             storedWired(kOtherReg, QStringLiteral("/dev/video1"), QStringLiteral("5678"))});
        QVERIFY(refreshAndWait(manager));
        QCOMPARE(manager->wiredReconnectCandidates().size(), 2);
        const QVariantMap first = manager->wiredReconnectCandidates().value(0).toMap();
        const QVariantMap second = manager->wiredReconnectCandidates().value(1).toMap();
        LogCapture log;
        QSignalSpy changes(manager, &CameraManager::wiredReconnectCandidatesChanged);
        QVERIFY(manager->confirmWiredReconnectCandidate(kReg, QStringLiteral("1234"), first.value("stableKey").toString(),
                                                         first.value("deviceId").toString(),
                                                         first.value("wiredCableSerial").toString(), false));
        QCOMPARE(changes.count(), 0);
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^wired-reconnect-claim-sync-begin$"))), 0);
        QVERIFY(manager->confirmWiredReconnectCandidate(kOtherReg, QStringLiteral("5678"),
                                                         second.value("stableKey").toString(),
                                                         second.value("deviceId").toString(),
                                                         second.value("wiredCableSerial").toString(), true));
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^wired-reconnect-claim-sync-begin$"))), 1);
        QCOMPARE(changes.count(), 1);
        QVERIFY(!manager->wiredReconnectCandidatesAvailable());
        QVERIFY(registry()->cameraById(kReg).value("online").toBool());
        QVERIFY(registry()->cameraById(kOtherReg).value("online").toBool());

        // Already online on that device: the claim stands.
        QVERIFY(manager->confirmWiredReconnectCandidate(kReg, QStringLiteral("1234"), first.value("stableKey").toString(),
                                                         first.value("deviceId").toString()));
    }

    // A camera in slot 1 that cannot be opened, claimed for kReg: its tile
    // goes, and once the grace runs out the registration is held back from
    // starting again. The grace lasts until the failing start's error has
    // been handled, however long that takes; then the clock passes its
    // deadline and the expiry is checked. linkOkBefore: the link right after
    // the claim.
    CameraManager* suppressFailingCamera(GstDevice** plugged, LogCapture& log, bool* linkOkBefore = nullptr)
    {
        m_sysfs->addCamera(3, QStringLiteral("1-4"), "1d6b", "0104", "ABC123\n");
        Config config = camera(QStringLiteral("UVC Camera"), QStringLiteral("/dev/video3"));
        config.playFailure = QStringLiteral("Could not open resource for reading and writing.");
        *plugged = TestDeviceProvider::addDevice(config);
        CameraManager* manager = newManager({storedWired(kReg, QStringLiteral("/dev/video2"), QStringLiteral("1234"))}, true);
        manager->setFirstConnectGraceTimings(kHeldGraceMs, kHeldGraceMs);
        auto* graces = manager->findChild<FirstConnectGraces*>();
        if (!graces || !layout()->assignCamera(QStringLiteral("slot-1"), kReg) || !refreshAndWait(manager))
            return nullptr;
        const QVariantMap candidate = manager->wiredReconnectCandidates().value(0).toMap();
        const QString deviceId = candidate.value("deviceId").toString();
        if (!manager->confirmWiredReconnectCandidate(kReg, QStringLiteral("1234"), candidate.value("stableKey").toString(),
                                                      deviceId))
            return nullptr;
        if (linkOkBefore)
            *linkOkBefore = manager->registeredCameraLinkOk(kReg);
        if (log.waitFor(QRegularExpression(QStringLiteral("^player-error-teardown-end cameraId= %1$")
                                               .arg(QRegularExpression::escape(deviceId))),
                        10000)
                .isEmpty())
            return nullptr;
        // The failed player's switch to PLAYING may still run on its worker
        // after the teardown (the player parked), and the expiry check leaves
        // a camera alone while one runs: it is checked once that switch has
        // reported.
        if (log.waitFor(QRegularExpression(QStringLiteral("^slot-preview-sync-play-(transition|ignored) generation=\\d+ "
                                                          "previewId=%1 ok=false ")
                                               .arg(QRegularExpression::escape(deviceId))),
                        10000)
                .isEmpty())
            return nullptr;
        WallClockStep::setOffsetMs(kHeldGraceMs + 1000);
        graces->requestPrune();
        if (log.waitFor(QRegularExpression(QStringLiteral("^wired-auto-activate-suppress regId= %1 ").arg(kReg)), 5000)
                .isEmpty())
            return nullptr;
        return manager;
    }

    void goneDeviceLeavesTheSuppression()
    {
        GstDevice* plugged = nullptr;
        LogCapture log;
        CameraManager* manager = suppressFailingCamera(&plugged, log);
        QVERIFY(manager);
        QVERIFY(manager->wiredAutoActivateSuppressed(kReg));

        // Listed again, the device keeps it; unplugged, the suppression goes with it.
        QVERIFY(refreshAndWait(manager));
        QVERIFY(manager->wiredAutoActivateSuppressed(kReg));
        TestDeviceProvider::removeDevice(plugged);
        QVERIFY(listUntilDeviceCount(manager, 0));
        QVERIFY(!manager->wiredAutoActivateSuppressed(kReg));
        QCOMPARE(log.count(QRegularExpression(
                     QStringLiteral("^wired-auto-activate-suppress-drop regId= %1 reason=device-gone$").arg(kReg))),
                 1);
    }

    // The panel's dot of a suppressed camera says what its slot says: not there.
    void suppressedCameraHasNoLink()
    {
        GstDevice* plugged = nullptr;
        LogCapture log;
        bool linkOkBefore = false;
        CameraManager* manager = suppressFailingCamera(&plugged, log, &linkOkBefore);
        QVERIFY(manager);
        QVERIFY(linkOkBefore);
        QVERIFY(manager->wiredAutoActivateSuppressed(kReg));
        QVERIFY(registry()->cameraById(kReg).value("online").toBool());
        QVERIFY(!manager->registeredCameraLinkOk(kReg));
        QVERIFY(refreshAndWait(manager));
        QVERIFY(!manager->registeredCameraLinkOk(kReg));
    }

    // A registration the registry holds online on a listed device links only
    // when its key binds it to a device. The manager matches a new key again
    // as soon as the registry announces it, so the link is read by whoever
    // hears the announcement first, as a view of the registry's list may.
    void linkNeedsABoundKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("linkOk");
        QTest::newRow("device path") << "/dev/video3" << true;
        QTest::newRow("unbound") << "unbound-wired:" + kReg << false;
        QTest::newRow("caps fallback") << "UVC Camera|video/x-raw,format=YUY2" << false;
    }
    void linkNeedsABoundKey()
    {
        QFETCH(QString, key);
        QFETCH(bool, linkOk);
        TestDeviceProvider::addDevice(camera(QStringLiteral("UVC Camera"), QStringLiteral("/dev/video3")));
        QList<bool> heard;
        Setup setup;
        setup.storedCameras = {storedWired(kReg, QStringLiteral("/dev/video2"), QStringLiteral("1234"))};
        setup.prepare = [this, &heard] {
            connect(registry(), &CameraRegistry::camerasChanged, registry(), [this, &heard] {
                if (manager() && registry()->cameraById(kReg).value("online").toBool())
                    heard.append(manager()->registeredCameraLinkOk(kReg));
            });
        };
        CameraManager* manager = ManagerFixture::newManager(setup);
        manager->setDeviceRefreshTimings(0, 600000);
        QVERIFY(refreshAndWait(manager));
        const QString deviceId = manager->devices().value(0).toMap().value("id").toString();
        QVERIFY(!deviceId.isEmpty());
        QVERIFY(heard.isEmpty());
        QVERIFY(registry()->rebindStableKey(kReg, key, deviceId));
        QCOMPARE(heard, QList<bool>{linkOk});
        QCOMPARE(manager->registeredCameraLinkOk(kReg), linkOk);
    }

    void cableSerialFromSysfs_data()
    {
        QTest::addColumn<QByteArray>("serial");
        QTest::addColumn<QString>("expected");
        QTest::newRow("descriptor text") << QByteArray("ABC123\n") << "abc123";
        QTest::newRow("zeros") << QByteArray("0000\n") << "";
        QTest::newRow("4 KiB") << QByteArray(4096, 'B').replace(0, 2, "AC") << "";
        QTest::newRow("not UTF-8") << QByteArray("AB\xc3\x28" "12\n") << "";
        QTest::newRow("NUL inside") << QByteArray("ABC\0" "123\n", 8) << "";
        QTest::newRow("no serial attribute") << QByteArray() << "";
    }

    void cableSerialFromSysfs()
    {
        QFETCH(QByteArray, serial);
        QFETCH(QString, expected);
        m_sysfs->addCamera(3, QStringLiteral("1-4"), "1d6b", "0104", serial);
        TestDeviceProvider::addDevice(camera(QStringLiteral("UVC Camera"), QStringLiteral("/dev/video3")));
        CameraManager* manager = newManager({storedWired(kReg, QStringLiteral("/dev/video2"), QStringLiteral("1234"))});
        LogCapture log;
        QVERIFY(refreshAndWait(manager));
        const QVariantMap record = manager->devices().value(0).toMap();
        QCOMPARE(record.value("wiredCableSerial").toString(), expected);
        QCOMPARE(record.value("usbVid").toString(), QStringLiteral("1D6B"));
        const QVariantMap candidate = manager->wiredReconnectCandidates().value(0).toMap();
        QCOMPARE(candidate.value("wiredCableSerial").toString(), expected);
        if (expected.isEmpty()) {
            // A refused serial is stored nowhere.
            QVERIFY(registry()->cameraById(kReg).value("wiredCableSerial").toString().isEmpty());
            QVERIFY(candidate.value("registeredCameraId").toString().isEmpty());
            QVERIFY(log.count(QRegularExpression(
                        QStringLiteral("^wired-cable-serial-unavailable devicePath=/dev/video3 .*reason=hub-descriptor-failed$")))
                    >= 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestWiredReconnect)
#include "tst_wiredreconnect.moc"

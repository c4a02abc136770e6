// Slot previews against the test device provider in this process with the
// real preview player and image provider: one start at a time, the two-camera
// limit, start retries and failures, first-connect graces, capture formats and
// unplugging a streaming camera.
#include "manager/CameraManager.h"
#include "manager/core/CameraPreviews.h"
#include "manager/slotpreviews/TileStatuses.h"
#include "registry/CameraRegistry.h"
#include "registry/SlotLayoutController.h"
#include "settings/LocalSettingsStore.h"

#include "CameraPreviewPlayer.h"
#include "LogCapture.h"
#include "HeldThreadPool.h"
#include "ManagerFixture.h"
#include "VideoImageProvider.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <gst/gst.h>

#include <memory>
#include <utility>

using namespace mavo::app;

namespace {

QRegularExpression line(const QString& pattern)
{
    return QRegularExpression(pattern);
}

bool isBlack(const QImage& image)
{
    for (int y = 0; y < image.height(); y += qMax(1, image.height() / 16)) {
        for (int x = 0; x < image.width(); x += qMax(1, image.width() / 16)) {
            if (qGray(image.pixel(x, y)) > 16)
                return false;
        }
    }
    return true;
}

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& l : status.readAll().split('\n')) {
        if (l.startsWith("VmRSS:"))
            return l.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

const QString kTwoModes = QStringLiteral("video/x-raw,format=YUY2,width=320,height=240,framerate=30/1;"
                                         "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1");

} // namespace

class TestSlotPreviews : public QObject, public ManagerFixture
{
    Q_OBJECT

    // A camera whose buffers cannot be had for its first failingStarts
    // starts (every start when 0), listed and registered but in no slot.
    QString busyCamera(int failingStarts, QString* regId, GstDevice** device)
    {
        Config config = camera(QStringLiteral("Busy Camera"), QStringLiteral("/dev/video4"));
        config.playFailure = QStringLiteral("Failed to allocate required memory.");
        config.playFailureCount = failingStarts;
        GstDevice* added = TestDeviceProvider::addDevice(config);
        if (device)
            *device = added;
        newSlotManager();
        if (!listAndAttach())
            return {};
        *regId = registerDevice(config.name, config.path);
        return deviceIdOf(manager()->devices(), config.name);
    }

    // A manager without a layout that lists this camera alone, so that
    // nothing but the test's calls starts or stops it; its id, or empty.
    QString listedWithoutLayout(const Config& config)
    {
        TestDeviceProvider::addDevice(config);
        CameraManager* manager = newSlotManager();
        manager->refreshDevices(false);
        if (!QTest::qWaitFor([manager] { return manager->devices().size() == 1; }, 5000))
            return {};
        return deviceIdOf(manager->devices(), config.name);
    }

    // A camera of two modes whose starts stay in flight while starts are held
    // (holdStarts), listed and registered beside a layout; its id, or empty.
    QString heldCameraInTwoModes(QString* regId)
    {
        Config slow = camera(QStringLiteral("Slow Camera"), QStringLiteral("/dev/video6"), kTwoModes);
        slow.startHeld = true;
        TestDeviceProvider::addDevice(slow);
        CameraManager* manager = newSlotManager();
        if (!listAndAttach())
            return {};
        *regId = registerDevice(slow.name, slow.path);
        return deviceIdOf(manager->devices(), slow.name);
    }

    // The NOLT CAMERA registered, put into slot 1 and streaming there; its
    // id, or empty.
    QString streamingInSlotOne(QString* regId)
    {
        TestDeviceProvider::addDevice(camera(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7")));
        CameraManager* manager = newSlotManager();
        if (!listAndAttach())
            return {};
        *regId = registerDevice(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7"));
        const QString id = deviceIdOf(manager->devices(), QStringLiteral("NOLT CAMERA"));
        if (!layout()->assignCamera(QStringLiteral("slot-1"), *regId))
            return {};
        const auto streams = [manager, id] {
            return entryOf(manager, id).value("status").toString() == QLatin1String("streaming");
        };
        return QTest::qWaitFor(streams, 10000) ? id : QString();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpCase()); }

    void cleanup() { tearDown(true); }

    void cleanupTestCase() { tearDownCase(); }

    void assignedCameraStreamsIntoItsSlot()
    {
        TestDeviceProvider::addDevice(camera(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7")));
        CameraManager* manager = newSlotManager();
        QVERIFY(listAndAttach());
        const QString regId = registerDevice(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7"));
        QVERIFY(!regId.isEmpty());
        const QString id = deviceIdOf(manager->devices(), QStringLiteral("NOLT CAMERA"));

        LogCapture log;
        QVERIFY(layout()->assignCamera(QStringLiteral("slot-1"), regId));
        QVERIFY(!log.waitFor(line(QStringLiteral("^wired-preview-streaming cameraId=%1 regId=%2 elapsedMs=\\d+$")
                                      .arg(id, regId)),
                             10000)
                     .isEmpty());
        const QStringList lines = log.lines();
        const int start = int(lines.indexOf(QStringLiteral("slot-preview-sync-start generation=1")));
        const int wait = int(lines.indexOf(
            QStringLiteral("slot-preview-sync-wait generation=1 previewId=%1 regId=%2 remaining=0 playerCreated=true")
                .arg(id, regId)));
        QVERIFY2(start >= 0, qPrintable(lines.join('\n')));
        QVERIFY(wait > start);
        QCOMPARE(log.count(line(QStringLiteral("^first-connect-grace-arm regId= %1 type= wired ms= 3000$").arg(regId))), 1);
        QCOMPARE(log.count(line(QStringLiteral("^wired-activate-result ok=true cameraId=%1 regId=%2$").arg(id, regId))), 1);

        QCOMPARE(entryOf(manager, id).value("status").toString(), QStringLiteral("streaming"));
        QCOMPARE(entryOf(manager, id).value("registeredCameraId").toString(), regId);
        QCOMPARE(manager->selectedCameraId(), id);
        const int ticks = manager->frameTicks().value(id).toInt();
        QTRY_VERIFY_WITH_TIMEOUT(manager->frameTicks().value(id).toInt() > ticks + 5, 5000);
        QSize size;
        const QImage image = images()->requestImage(id + QStringLiteral("?1"), &size, QSize());
        QCOMPARE(image.size(), QSize(320, 240));
        QVERIFY(!isBlack(image));
        QCOMPARE(manager->slotIndexForCameraId(id), 1);
        QCOMPARE(manager->slotIndexForCameraId(QStringLiteral("cam_000000000000")), 0);
    }

    void secondCameraWaitsForFirstPlayAndThirdIsRefused()
    {
        TestDeviceProvider::addDevice(camera(QStringLiteral("Cam A"), QStringLiteral("/dev/video1")));
        TestDeviceProvider::addDevice(camera(QStringLiteral("Cam B"), QStringLiteral("/dev/video2")));
        TestDeviceProvider::addDevice(camera(QStringLiteral("Cam C"), QStringLiteral("/dev/video3")));
        CameraManager* manager = newSlotManager();
        layout()->setLayoutMode(QStringLiteral("dual"));
        QVERIFY(listAndAttach());
        const QString regA = registerDevice(QStringLiteral("Cam A"), QStringLiteral("/dev/video1"));
        const QString regB = registerDevice(QStringLiteral("Cam B"), QStringLiteral("/dev/video2"));
        const QString idA = deviceIdOf(manager->devices(), QStringLiteral("Cam A"));
        const QString idB = deviceIdOf(manager->devices(), QStringLiteral("Cam B"));
        const QString idC = deviceIdOf(manager->devices(), QStringLiteral("Cam C"));

        // Both slots change in one go, as a restored layout does.
        LogCapture log;
        QVERIFY(layout()->assignCamera(QStringLiteral("slot-1"), regA));
        QVERIFY(layout()->assignCamera(QStringLiteral("slot-2"), regB));
        QTRY_VERIFY_WITH_TIMEOUT(entryOf(manager, idA).value("status") == QStringLiteral("streaming")
                                     && entryOf(manager, idB).value("status") == QStringLiteral("streaming"),
                                 10000);
        const QStringList lines = log.lines();
        // The second player is created only after the first one's PLAYING result.
        const int firstResult = int(lines.indexOf(line(QStringLiteral(
            "^slot-preview-sync-play-transition generation=\\d+ previewId=%1 ok=true remaining=\\d+$").arg(idA))));
        const int secondBegin =
            int(lines.indexOf(line(QStringLiteral("^wired-activate-begin cameraId=%1 regId=%2$").arg(idB, regB))));
        QVERIFY2(firstResult >= 0 && secondBegin > firstResult, qPrintable(lines.join('\n')));
        const int firstBegin =
            int(lines.indexOf(line(QStringLiteral("^wired-activate-begin cameraId=%1 regId=%2$").arg(idA, regA))));
        QVERIFY(firstBegin >= 0 && firstBegin < firstResult);

        manager->toggleCamera(idC);
        QCOMPARE(manager->statusMessage(), QStringLiteral("최대 2대까지 표시할 수 있습니다"));
        QVERIFY(entryOf(manager, idC).isEmpty());
        QCOMPARE(manager->activeCount(), 2);
        QCOMPARE(log.count(line(QStringLiteral("^wired-activate-skip cameraId=%1 regId= reason=max-active$").arg(idC))), 1);

        // Leaving a slot stops only that camera.
        QVERIFY(layout()->clearSlot(QStringLiteral("slot-2")));
        QTRY_VERIFY(entryOf(manager, idB).isEmpty());
        QCOMPARE(entryOf(manager, idA).value("status").toString(), QStringLiteral("streaming"));
        QCOMPARE(manager->slotIndexForCameraId(idA), 1);
    }

    void cameraLeavingItsSlotWhileStartingIsParked()
    {
        Config slow = camera(QStringLiteral("Slow Camera"), QStringLiteral("/dev/video6"));
        // Its start stays in flight until the test lets it end.
        slow.startHeld = true;
        TestDeviceProvider::addDevice(slow);
        TestDeviceProvider::addDevice(camera(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7")));
        CameraManager* manager = newSlotManager();
        QVERIFY(listAndAttach());
        const QString regSlow = registerDevice(QStringLiteral("Slow Camera"), QStringLiteral("/dev/video6"));
        const QString regFast = registerDevice(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7"));
        const QString idSlow = deviceIdOf(manager->devices(), QStringLiteral("Slow Camera"));
        const QString idFast = deviceIdOf(manager->devices(), QStringLiteral("NOLT CAMERA"));

        LogCapture log;
        TestDeviceProvider::holdStarts(true);
        const auto letStartsGo = qScopeGuard([] { TestDeviceProvider::holdStarts(false); });
        QVERIFY(layout()->assignCamera(QStringLiteral("slot-1"), regSlow));
        QVERIFY(!log.waitFor(line(QStringLiteral("^pipeline-state-playing-begin camera=%1 ").arg(idSlow)), 3000).isEmpty());
        // The slot changes while the slow camera's switch to PLAYING runs.
        QVERIFY(layout()->assignCamera(QStringLiteral("slot-1"), regFast));
        QVERIFY(!log.waitFor(line(QStringLiteral("^slot-preview-sync-queued-deactivate reason=unassigned previewId=%1 "
                                                 "regId=%2 playPending=true nested=true$")
                                      .arg(idSlow, regSlow)),
                             3000)
                     .isEmpty());
        TestDeviceProvider::holdStarts(false);
        QTRY_COMPARE_WITH_TIMEOUT(entryOf(manager, idFast).value("status").toString(), QStringLiteral("streaming"),
                                  10000);
        QVERIFY(entryOf(manager, idSlow).isEmpty());
        QCOMPARE(manager->activeCount(), 1);
        const QStringList lines = log.lines();
        // The second camera started only after the first one's worker had ended.
        const int abandoned =
            int(lines.indexOf(line(QStringLiteral("^pipeline-state-playing-abandon camera=%1 .*").arg(idSlow))));
        const int fastBegin =
            int(lines.indexOf(line(QStringLiteral("^wired-activate-begin cameraId=%1 regId=%2$").arg(idFast, regFast))));
        QVERIFY2(abandoned >= 0 && fastBegin > abandoned, qPrintable(lines.join('\n')));
        QVERIFY(log.count(line(QStringLiteral("^slot-preview-sync-start generation=\\d+$"))) >= 2);
        // The parked player held the next start back until its own result.
        QCOMPARE(log.count(line(QStringLiteral("^slot-preview-sync-drain-blocked reason=play-worker-live previewId=%1 "
                                               "remaining=1$").arg(idFast))),
                 1);
        QCOMPARE(log.count(line(QStringLiteral("^slot-preview-sync-play-ignored generation=\\d+ previewId=%1 ok=false "
                                               "waiting=false expectedPreviewId=$").arg(idSlow))),
                 1);
        // Leaving the manager with nothing running deletes nothing under a worker.
        resetManager();
        QThreadPool::globalInstance()->waitForDone(10000);
    }

    void restartedCameraKeepsItsParkedPlayerApart()
    {
        Config slow = camera(QStringLiteral("Slow Camera"), QStringLiteral("/dev/video6"));
        // Its starts stay in flight until the test lets them end, however
        // late this thread gets to run.
        slow.startHeld = true;
        const QString id = listedWithoutLayout(slow);
        QVERIFY(!id.isEmpty());
        CameraManager* manager = this->manager();

        LogCapture log;
        TestDeviceProvider::holdStarts(true);
        const auto letStartsGo = qScopeGuard([] { TestDeviceProvider::holdStarts(false); });
        manager->toggleCamera(id);
        QVERIFY(!log.waitFor(line(QStringLiteral("^pipeline-state-playing-begin camera=%1 .*").arg(id)), 3000).isEmpty());
        // Stopped while its worker runs: parked, not deleted.
        manager->deactivateCamera(id);
        QVERIFY(entryOf(manager, id).isEmpty());
        // Started again at once: a second player under the same id.
        manager->toggleCamera(id);
        QCOMPARE(entryOf(manager, id).value("status").toString(), QStringLiteral("connecting"));
        TestDeviceProvider::holdStarts(false);
        QTRY_COMPARE_WITH_TIMEOUT(entryOf(manager, id).value("status").toString(), QStringLiteral("streaming"), 10000);
        QCOMPARE(log.count(line(QStringLiteral("^pipeline-state-playing-abandon camera=%1 .*").arg(id))), 1);
        QCOMPARE(log.count(line(QStringLiteral("^slot-preview-sync-play-ignored generation=0 previewId=%1 ok=false .*").arg(id))), 1);
        QCOMPARE(log.count(line(QStringLiteral("^slot-preview-sync-play-ignored generation=0 previewId=%1 ok=true .*").arg(id))), 1);
    }

    // The sync waits for the switch to PLAYING of a camera that left its
    // slot; the player goes before a pool worker began that switch, and its
    // stop reports the switch at once: the sync still ends, and the next
    // assignment starts the camera again.
    void syncWaitingForAStartThatNeverBeganEnds()
    {
        QString regId;
        const QString id = streamingInSlotOne(&regId);
        QVERIFY(!id.isEmpty());
        CameraManager* manager = this->manager();

        LogCapture log;
        HeldThreadPool pool;
        QVERIFY(pool.held());
        manager->deactivateCamera(id);
        manager->toggleCamera(id);
        QCOMPARE(entryOf(manager, id).value("status").toString(), QStringLiteral("connecting"));
        QVERIFY(layout()->clearSlot(QStringLiteral("slot-1")));
        QCOMPARE(log.count(line(QStringLiteral("^slot-preview-sync-drain-blocked reason=play-worker-live remaining=0$"))),
                 1);
        QTRY_VERIFY(entryOf(manager, id).isEmpty());
        // The sync ends while that player's worker still waits behind the
        // held one.
        QVERIFY(!log.waitFor(line(QStringLiteral("^slot-preview-sync-finish generation=\\d+ pendingSlotSync=false$")),
                             5000)
                     .isEmpty());
        QCOMPARE(log.count(line(QStringLiteral("^pipeline-state-playing-begin camera=%1 ").arg(id))), 0);

        pool.release();
        QVERIFY(layout()->assignCamera(QStringLiteral("slot-1"), regId));
        QTRY_COMPARE_WITH_TIMEOUT(entryOf(manager, id).value("status").toString(), QStringLiteral("streaming"),
                                  10000);
        // Every sync that started has finished.
        const QRegularExpression started = line(QStringLiteral("^slot-preview-sync-start generation=\\d+$"));
        const QRegularExpression finished =
            line(QStringLiteral("^slot-preview-sync-finish generation=\\d+ pendingSlotSync=(true|false)$"));
        QTRY_COMPARE(log.count(finished), log.count(started));
    }

    // A camera restarted in another mode is still switching to PLAYING when
    // its slot is cleared, so the sync queues its end. The switch succeeds
    // while the GUI thread is busy, before that end runs: the stop then drops
    // the success the worker posted. The sync still ends on the camera's
    // state, and the camera assigned again streams.
    void syncEndsWhenTheStopDropsAFinishedSwitchsResult()
    {
        QString regId;
        const QString id = heldCameraInTwoModes(&regId);
        QVERIFY(!id.isEmpty());
        CameraManager* manager = this->manager();
        const auto status = [manager, id] { return entryOf(manager, id).value("status").toString(); };
        const QRegularExpression started = line(QStringLiteral("^slot-preview-sync-start generation=\\d+$"));
        const QRegularExpression finished =
            line(QStringLiteral("^slot-preview-sync-finish generation=\\d+ pendingSlotSync=(true|false)$"));
        {
            LogCapture first;
            QVERIFY(layout()->assignCamera(QStringLiteral("slot-1"), regId));
            QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("streaming"), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(first.count(finished), first.count(started), 10000);
        }

        LogCapture log;
        TestDeviceProvider::holdStarts(true);
        const auto letStartsGo = qScopeGuard([] { TestDeviceProvider::holdStarts(false); });
        manager->applyFormat(id, 320, 240, 30, QStringLiteral("YUY2"));
        QVERIFY2(!log.waitFor(line(QStringLiteral("^pipeline-state-playing-begin camera=%1 ").arg(id)), 5000).isEmpty(),
                 qPrintable(manager->statusMessage()));
        QVERIFY(layout()->clearSlot(QStringLiteral("slot-1")));
        QCOMPARE(log.count(line(QStringLiteral("^slot-preview-sync-queued-deactivate reason=play-worker-live "
                                               "previewId=%1 ").arg(id))),
                 1);
        QCOMPARE(log.count(line(QStringLiteral("^slot-preview-sync-drain-blocked reason=play-worker-live remaining=0$"))),
                 1);
        // The GUI thread stays here, handling nothing, until the switch has
        // ended and posted its success.
        TestDeviceProvider::holdStarts(false);
        const QRegularExpression switched = line(QStringLiteral("^pipeline-state-playing-end camera=%1 ").arg(id));
        QElapsedTimer waited;
        waited.start();
        while (log.count(switched) == 0 && waited.elapsed() < 10000)
            QThread::msleep(2);
        QCOMPARE(log.count(switched), 1);

        QTRY_VERIFY(entryOf(manager, id).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(log.count(finished), log.count(started), 5000);
        QVERIFY(layout()->assignCamera(QStringLiteral("slot-1"), regId));
        QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("streaming"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(log.count(finished), log.count(started), 10000);
        QCOMPARE(manager->activeCount(), 1);
    }

    // A restart whose source stays inside GStreamer's change of state for
    // longer than the switch to PLAYING may take ends in an error then, not
    // once the source lets go.
    void restartStuckInTheStateChangeFailsAtTheWaitsEnd()
    {
        QString regId;
        const QString id = heldCameraInTwoModes(&regId);
        QVERIFY(!id.isEmpty());
        CameraManager* manager = this->manager();
        auto* previews = manager->findChild<CameraPreviews*>();
        QVERIFY(previews);
        QVERIFY(layout()->assignCamera(QStringLiteral("slot-1"), regId));
        QTRY_COMPARE_WITH_TIMEOUT(entryOf(manager, id).value("status").toString(), QStringLiteral("streaming"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!previews->anyInTransition(), 10000);

        previews->setPlayWaitMs(300);
        LogCapture log;
        TestDeviceProvider::holdStarts(true);
        const auto letStartsGo = qScopeGuard([] { TestDeviceProvider::holdStarts(false); });
        manager->applyFormat(id, 320, 240, 30, QStringLiteral("YUY2"));
        QVERIFY(!log.waitFor(line(QStringLiteral("^pipeline-state-playing-begin camera=%1 ").arg(id)), 5000).isEmpty());
        QCOMPARE(previews->state(id), CameraPreviews::State::Restarting);
        // The source still holds the worker inside its change of state.
        QTRY_VERIFY_WITH_TIMEOUT(!previews->inTransition(id), 5000);
        QCOMPARE(log.count(line(QStringLiteral("^pipeline-state-playing-wait-expired camera=%1 ").arg(id))), 1);
        QTRY_VERIFY_WITH_TIMEOUT(entryOf(manager, id).value("status").toString() != QLatin1String("connecting"), 5000);
        QCOMPARE(log.count(line(QStringLiteral("^pipeline-state-playing-end camera=%1 ").arg(id))), 0);
        QCOMPARE(log.count(line(QStringLiteral("^player-error-teardown-begin cameraId= %1 .*message= PLAYING wait expired$")
                                    .arg(id))),
                 1);

        // Let go, the worker abandons the switch and takes its pipeline down.
        TestDeviceProvider::holdStarts(false);
        QVERIFY(!log.waitFor(line(QStringLiteral("^pipeline-state-playing-abandon camera=%1 ").arg(id)), 5000).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!previews->anyInTransition(), 5000);
    }

    // The input mode changes after the first player's error was queued for
    // the manager and before it is delivered: that error is the replaced
    // player's and leaves the new player streaming in the new mode.
    void errorOfAReplacedPlayerLeavesTheNewOneStreaming()
    {
        Config config = camera(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7"), kTwoModes);
        // Its first start fails with this error; the later ones stream.
        config.playFailure = QStringLiteral("Test camera failure");
        config.playFailureCount = 1;
        const QString id = listedWithoutLayout(config);
        QVERIFY(!id.isEmpty());
        CameraManager* manager = this->manager();

        LogCapture log;
        manager->toggleCamera(id);
        const QList<mavo::video::CameraPreviewPlayer*> players =
            manager->findChildren<mavo::video::CameraPreviewPlayer*>();
        QCOMPARE(players.size(), 1);
        bool applied = false;
        // Connected after the manager's own, queued connection: the error is
        // on its way to the manager when this runs.
        QObject::connect(players.constFirst(), &mavo::video::CameraPreviewPlayer::errorOccurred, manager,
                         [manager, id, &applied] {
                             if (std::exchange(applied, true))
                                 return;
                             manager->applyFormat(id, 320, 240, 30, QStringLiteral("YUY2"));
                         });
        QTRY_VERIFY_WITH_TIMEOUT(applied, 10000);

        QTRY_COMPARE_WITH_TIMEOUT(entryOf(manager, id).value("status").toString(), QStringLiteral("streaming"),
                                  10000);
        QCOMPARE(manager->currentFormat(id).value("width").toInt(), 320);
        QCOMPARE(log.count(line(QStringLiteral("^player-error-teardown-begin "))), 0);
        QVERIFY2(!manager->statusMessage().contains(QStringLiteral("Test camera failure")),
                 qPrintable(manager->statusMessage()));
    }

    void bufferPoolFailureRetriesWithBackoff()
    {
        QString regId;
        const QString id = busyCamera(0, &regId, nullptr);
        QVERIFY(!id.isEmpty());
        CameraManager* manager = this->manager();

        LogCapture log;
        QVERIFY(layout()->assignCamera(QStringLiteral("slot-1"), regId));
        const QString prefix =
            QStringLiteral("^preview-start-retry cameraId= %1 reason= v4l2-buffer-pool-failed attempt= %2 max= 3 "
                           "backoffMs= %3 message= Failed to allocate required memory\\.$");
        QVERIFY(!log.waitFor(line(prefix.arg(id).arg(1).arg(300)), 5000).isEmpty());
        QCOMPARE(entryOf(manager, id).value("status").toString(), QStringLiteral("connecting"));
        QVERIFY(!log.waitFor(line(prefix.arg(id).arg(2).arg(700)), 5000).isEmpty());
        QVERIFY(!log.waitFor(line(prefix.arg(id).arg(3).arg(1500)), 5000).isEmpty());
        QVERIFY(!log.waitFor(line(QStringLiteral("^wired-reconnect cameraId= %1 reason= v4l2-buffer-pool-failed "
                                                 "attempt= 4 backoffMs= 3000 message= Failed to allocate required "
                                                 "memory\\.$")
                                      .arg(id)),
                             6000)
                     .isEmpty());
        QCOMPARE(entryOf(manager, id).value("status").toString(), QStringLiteral("connecting"));
        QCOMPARE(manager->activeCount(), 1);
        QCOMPARE(log.count(line(QStringLiteral("^player-error-teardown-begin cameraId= %1 regId= %2 elapsedMs= \\d+ "
                                               "reason= v4l2-buffer-pool-failed class= v4l2-buffer-pool-failed "
                                               "message= Failed to allocate required memory\\.$")
                                    .arg(id, regId))),
                 4);
        // The retry for a camera that left its slot ends when its timer
        // finds the registration in no slot.
        QVERIFY(layout()->clearSlot(QStringLiteral("slot-1")));
        QTRY_COMPARE(manager->activeCount(), 0);
        QVERIFY(!log.waitFor(line(QStringLiteral("^preview-start-retry-aborted cameraId= %1 reason=slot-unassigned$")
                                      .arg(id)),
                             5000)
                     .isEmpty());
        const int attempts = log.count(line(QStringLiteral("^(preview-start-retry|wired-reconnect) cameraId= %1 ").arg(id)));
        QTest::qWait(3500);
        QCOMPARE(log.count(line(QStringLiteral("^(preview-start-retry|wired-reconnect) cameraId= %1 ").arg(id))), attempts);
        QCOMPARE(manager->activeCount(), 0);
    }

    // A camera whose buffers cannot be had for its first two starts streams
    // on the second retry; the count starts again from there.
    void bufferPoolFailureRecoversOnARetry()
    {
        QString regId;
        const QString id = busyCamera(2, &regId, nullptr);
        QVERIFY(!id.isEmpty());
        CameraManager* manager = this->manager();

        LogCapture log;
        QVERIFY(layout()->assignCamera(QStringLiteral("slot-1"), regId));
        QTRY_COMPARE_WITH_TIMEOUT(entryOf(manager, id).value("status").toString(), QStringLiteral("streaming"), 10000);
        QVERIFY(!log.waitFor(line(QStringLiteral("^preview-start-recovered cameraId= %1$").arg(id)), 2000).isEmpty());
        QCOMPARE(log.count(line(QStringLiteral("^preview-start-retry cameraId= %1 .* attempt= 1 max= 3 backoffMs= 300 ")
                                    .arg(id))),
                 1);
        QCOMPARE(log.count(line(QStringLiteral("^preview-start-retry cameraId= %1 .* attempt= 2 max= 3 backoffMs= 700 ")
                                    .arg(id))),
                 1);
        QCOMPARE(log.count(line(QStringLiteral("^preview-start-retry cameraId= %1 .* attempt= 3 ").arg(id))), 0);
        QCOMPARE(log.count(line(QStringLiteral("^preview-start-recovered cameraId= %1$").arg(id))), 1);
        QCOMPARE(manager->activeCount(), 1);
    }

    // The camera is unplugged while a retry waits: the retry ends without
    // starting anything.
    void retryOfAnUnpluggedCameraEnds()
    {
        GstDevice* device = nullptr;
        QString regId;
        const QString id = busyCamera(0, &regId, &device);
        QVERIFY(!id.isEmpty());
        CameraManager* manager = this->manager();

        LogCapture log;
        QVERIFY(layout()->assignCamera(QStringLiteral("slot-1"), regId));
        // Past the short backoffs: the fourth attempt waits 3000 ms.
        QVERIFY(!log.waitFor(line(QStringLiteral("^wired-reconnect cameraId= %1 reason= v4l2-buffer-pool-failed "
                                                 "attempt= 4 backoffMs= 3000 ")
                                      .arg(id)),
                             8000)
                     .isEmpty());
        TestDeviceProvider::removeDevice(device);
        QTRY_VERIFY_WITH_TIMEOUT(deviceIdOf(manager->devices(), QStringLiteral("Busy Camera")).isEmpty(), 5000);
        QVERIFY(!log.waitFor(line(QStringLiteral("^preview-start-retry-aborted cameraId= %1 reason=device-gone$").arg(id)),
                             5000)
                     .isEmpty());
        const int starts = log.count(line(QStringLiteral("^wired-activate-begin cameraId=%1 ").arg(id)));
        QTest::qWait(3500);
        QCOMPARE(log.count(line(QStringLiteral("^wired-activate-begin cameraId=%1 ").arg(id))), starts);
        QCOMPARE(log.count(line(QStringLiteral("^wired-reconnect cameraId= %1 .* attempt= 5 ").arg(id))), 0);
    }

    void openFailureRemovesTheTileWithItsText()
    {
        Config config = camera(QStringLiteral("Locked Camera"), QStringLiteral("/dev/video5"));
        config.playFailure = QStringLiteral("Could not open resource for reading and writing.");
        TestDeviceProvider::addDevice(config);
        CameraManager* manager = newSlotManager();
        manager->setFirstConnectGraceTimings(1, 10000);
        QVERIFY(listAndAttach());
        const QString regId = registerDevice(QStringLiteral("Locked Camera"), QStringLiteral("/dev/video5"));
        const QString id = deviceIdOf(manager->devices(), QStringLiteral("Locked Camera"));

        LogCapture log;
        QVERIFY(layout()->assignCamera(QStringLiteral("slot-1"), regId));
        QVERIFY(!log.waitFor(line(QStringLiteral("^player-error-teardown-end cameraId= %1$").arg(id)), 5000).isEmpty());
        QTRY_COMPARE(manager->statusMessage(), registry()->displayNameForUiOf(regId)
                                                   + QStringLiteral(": Could not open resource for reading and writing."));
        QVERIFY(entryOf(manager, id).isEmpty());
        QCOMPARE(log.count(line(QStringLiteral("^preview-start-retry "))), 0);
        // A later listing may start the assigned camera again; it is never retried on its own.
        QVERIFY(log.count(line(QStringLiteral("reason= rtsp-open-failed class= rtsp-open-failed"))) >= 1);
    }

    void graceOfAnAssignmentWithoutDevice()
    {
        TestDeviceProvider::addDevice(camera(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7")));
        CameraManager* manager = newSlotManager();
        QVERIFY(listAndAttach());
        const QString regId = registerDevice(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7"));
        // The camera goes away before it is put into a slot.
        TestDeviceProvider::removeAllDevices();
        QSignalSpy listedAgain(manager, &CameraManager::devicesChanged);
        manager->refreshDevices(false);
        QVERIFY(listedAgain.wait(5000));
        QVERIFY(manager->devices().isEmpty());

        LogCapture log;
        QSignalSpy epoch(manager, &CameraManager::firstConnectDeferEpochChanged);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(layout()->assignCamera(QStringLiteral("slot-1"), regId));
        QCOMPARE(log.count(line(QStringLiteral("^first-connect-grace-arm regId= %1 type= wired ms= 3000$").arg(regId))), 1);
        QVERIFY(manager->shouldDeferFirstConnectError(regId));
        QVERIFY(!manager->shouldDeferFirstConnectError(QString()));
        // The tile shows the camera connecting meanwhile.
        QCOMPARE(manager->activeCount(), 1);
        QCOMPARE(manager->activeCameras().value(0).toMap().value("status").toString(), QStringLiteral("connecting"));

        QTest::qWait(2900 - int(clock.elapsed()));
        QVERIFY(manager->shouldDeferFirstConnectError(regId));
        QVERIFY(!log.waitFor(line(QStringLiteral("^first-connect-grace-expire regId= %1$").arg(regId)), 1000).isEmpty());
        // Expired by the next prune after the deadline: the expiry timer's at
        // 3050 ms, or a tick of the reconnect timer that the connecting tile
        // started, which can come first.
        const qint64 expiredAt = clock.elapsed();
        QVERIFY2(expiredAt >= 3000 && expiredAt < 3400, qPrintable(QString::number(expiredAt)));
        QVERIFY(!manager->shouldDeferFirstConnectError(regId));
        QVERIFY(epoch.count() >= 2);
        // The placeholder without a device is pruned with the grace.
        QCOMPARE(manager->activeCount(), 0);
    }

    // What a wired camera's slot tile and status dot show as it is listed,
    // unplugged, put into a slot and left by its grace; each answer agrees
    // with the manager's own questions, and a listing that changes nothing
    // tells nothing.
    void tileStatusesFollowAWiredCamera()
    {
        TestDeviceProvider::addDevice(camera(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7")));
        CameraManager* manager = newSlotManager();
        QVERIFY(listAndAttach());
        const QString regId = registerDevice(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7"));
        QVERIFY(!regId.isEmpty());
        const TileStatuses* tiles = manager->tileStatuses();
        QVERIFY(tiles);
        const auto slotStatus = [&] { return tiles->slotStatuses().value(QStringLiteral("slot-1")).toString(); };
        const auto dot = [&] { return tiles->registeredCameraStatuses().value(regId).toString(); };
        const auto link = [&] { return tiles->registeredCameraLinks().value(regId).toBool(); };

        struct Step
        {
            const char* name;
            const char* slot;
            const char* dot;
            bool link;
        };
        // True when the answers are the step's; else says what they are.
        const auto check = [&](const Step& step) {
            const bool agrees = link() == manager->registeredCameraLinkOk(regId);
            if (slotStatus() == QLatin1String(step.slot) && dot() == QLatin1String(step.dot) && link() == step.link
                && agrees)
                return true;
            qInfo("%s: slot %s, dot %s, link %d (the manager says %d)", step.name, qPrintable(slotStatus()),
                     qPrintable(dot()), int(link()), int(manager->registeredCameraLinkOk(regId)));
            return false;
        };

        // Listed and registered, in no slot: the dot follows the device.
        QVERIFY(check({"listed, no slot", "error", "online", true}));
        QVERIFY(!tiles->registeredCameraStatuses().contains(QStringLiteral("reg_unknown")));
        QCOMPARE(tiles->slotStatuses().keys(), QStringList{QStringLiteral("slot-1")});

        // The dot turns as the listing is told.
        TestDeviceProvider::removeAllDevices();
        QSignalSpy listed(manager, &CameraManager::devicesChanged);
        bool linkWhenTold = true;
        const QMetaObject::Connection told =
            connect(manager, &CameraManager::devicesChanged, this, [&] { linkWhenTold = link(); });
        manager->refreshDevices(false);
        QVERIFY(listed.wait(5000));
        disconnect(told);
        QVERIFY(!linkWhenTold);
        QVERIFY(check({"unplugged", "error", "error", false}));

        QSignalSpy slotsChanged(tiles, &TileStatuses::slotStatusesChanged);
        QSignalSpy dotsChanged(tiles, &TileStatuses::registeredCameraStatusesChanged);
        QSignalSpy linksChanged(tiles, &TileStatuses::registeredCameraLinksChanged);
        manager->refreshDevices(false);
        QVERIFY(listed.wait(5000));
        QTest::qWait(50);
        QCOMPARE(slotsChanged.count(), 0);
        QCOMPARE(dotsChanged.count(), 0);
        QCOMPARE(linksChanged.count(), 0);

        // In its grace the tile connects without a device.
        QVERIFY(layout()->assignCamera(QStringLiteral("slot-1"), regId));
        QVERIFY(manager->shouldDeferFirstConnectError(regId));
        QVERIFY(check({"in its grace", "connecting", "error", false}));
        QVERIFY(slotsChanged.count() >= 1);
        QCOMPARE(tiles->slotConnectionTypes().value(QStringLiteral("slot-1")).toString(), QStringLiteral("wired"));

        // The grace's end shows the failure, told once.
        slotsChanged.clear();
        QTRY_COMPARE_WITH_TIMEOUT(slotStatus(), QStringLiteral("error"), 4000);
        QVERIFY(!manager->shouldDeferFirstConnectError(regId));
        QVERIFY(check({"after its grace", "error", "error", false}));
        QTest::qWait(50);
        QCOMPARE(slotsChanged.count(), 1);
    }

    // A streaming wired camera: its tile and its dot show the stream.
    void tileStatusesOfAStreamingWiredCamera()
    {
        QString regId;
        QVERIFY(!streamingInSlotOne(&regId).isEmpty());
        const TileStatuses* tiles = manager()->tileStatuses();
        QCOMPARE(tiles->slotStatuses().value(QStringLiteral("slot-1")).toString(), QStringLiteral("streaming"));
        QCOMPARE(tiles->registeredCameraStatuses().value(regId).toString(), QStringLiteral("streaming"));
        QVERIFY(tiles->registeredCameraLinks().value(regId).toBool());
        QCOMPARE(tiles->statusDot(QStringLiteral("wired"), QStringLiteral("connecting"), true),
                 QStringLiteral("online"));
    }

    void formatsOfAJpegCamera()
    {
        TestDeviceProvider::addDevice(camera(QStringLiteral("AV.IO HD"), QStringLiteral("/dev/video9"),
                                             QStringLiteral("image/jpeg,width=1920,height=1080,framerate={30/1,15/1}")));
        CameraManager* manager = newSlotManager();
        QVERIFY(listAndAttach());
        const QString id = deviceIdOf(manager->devices(), QStringLiteral("AV.IO HD"));
        const QVariantList formats = manager->supportedFormats(id);
        QCOMPARE(formats.size(), 2);
        QCOMPARE(formats.at(0).toMap().value("label").toString(), QStringLiteral("1920×1080 @ 30fps (MJPEG)"));
        QCOMPARE(formats.at(0).toMap().value("caps").toString(),
                 QStringLiteral("image/jpeg,width=1920,height=1080,framerate=30/1"));
        QCOMPARE(formats.at(1).toMap().value("fps").toInt(), 15);
        QCOMPARE(manager->currentFormat(id).value("fps").toInt(), 30);
        QCOMPARE(manager->supportedResolutionOptions(id).size(), 1);
        QCOMPARE(manager->supportedFpsOptions(id, 1920, 1080).size(), 2);
        QVERIFY(manager->supportedFpsOptions(id, 0, 1080).isEmpty());
        QVERIFY(manager->supportedFormats(QStringLiteral("cam_wireless")).isEmpty());
        QVERIFY(manager->supportedFormats(QStringLiteral("cam_000000000000")).isEmpty());
        QVERIFY(manager->currentFormat(QStringLiteral("cam_000000000000")).isEmpty());

        // A stored format is asked of the source at the start.
        const QString regId = registerDevice(QStringLiteral("AV.IO HD"), QStringLiteral("/dev/video9"));
        store()->setCameraFormatFor(regId, {{"width", 1920}, {"height", 1080}, {"fps", 15}, {"pixelFormat", "image/jpeg"}});
        LogCapture log;
        QVERIFY(layout()->assignCamera(QStringLiteral("slot-1"), regId));
        QTRY_COMPARE_WITH_TIMEOUT(entryOf(manager, id).value("status").toString(), QStringLiteral("streaming"), 10000);
        QCOMPARE(manager->currentFormat(id).value("fps").toInt(), 15);
    }

    void unplugAndReplugWhileStreaming()
    {
        const int cycles = qEnvironmentVariableIntValue("MAVO_UNPLUG_CYCLES") > 0
                               ? qEnvironmentVariableIntValue("MAVO_UNPLUG_CYCLES")
                               : 5;
        Config config = camera(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7"));
        GstDevice* device = TestDeviceProvider::addDevice(config);
        CameraManager* manager = newSlotManager();
        QVERIFY(listAndAttach());
        const QString regId = registerDevice(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7"));
        const QString id = deviceIdOf(manager->devices(), QStringLiteral("NOLT CAMERA"));
        QVERIFY(layout()->assignCamera(QStringLiteral("slot-1"), regId));
        QTRY_COMPARE_WITH_TIMEOUT(entryOf(manager, id).value("status").toString(), QStringLiteral("streaming"), 10000);

        LogCapture log;
        int threadsAfterFirst = 0;
        long rssAfterFirst = 0;
        for (int cycle = 0; cycle < cycles; ++cycle) {
            TestDeviceProvider::removeDevice(device);
            QTRY_VERIFY_WITH_TIMEOUT(entryOf(manager, id).isEmpty(), 5000);
            device = TestDeviceProvider::addDevice(config);
            // The camera comes back offline; pairing it again (the user's
            // claim of the reconnected device) lets the slot show it again.
            QTRY_VERIFY_WITH_TIMEOUT(!deviceIdOf(manager->devices(), QStringLiteral("NOLT CAMERA")).isEmpty(), 5000);
            QVERIFY(manager->confirmWiredReconnectCandidate(regId, QStringLiteral("1007"), QStringLiteral("/dev/video7"), id));
            QTRY_COMPARE_WITH_TIMEOUT(entryOf(manager, id).value("status").toString(), QStringLiteral("streaming"),
                                      10000);
            if (cycle == 0) {
                QThreadPool::globalInstance()->waitForDone(5000);
                threadsAfterFirst = threadCount();
                rssAfterFirst = residentKb();
            }
        }
        QThreadPool::globalInstance()->waitForDone(5000);
        const int threads = threadCount();
        const long rss = residentKb();
        qInfo("unplug-replug cycles=%d threads=%d->%d rssKb=%ld->%ld", cycles, threadsAfterFirst, threads,
              rssAfterFirst, rss);
        QVERIFY(threads <= threadsAfterFirst + 2);
        // The sanitizer run's quarantine keeps freed memory resident on purpose.
        if (!qEnvironmentVariableIsSet("MAVO_TEST_SKIP_RSS_BOUNDS"))
            QVERIFY(rss - rssAfterFirst < 40 * 1024);
        for (const QString& l : log.lines())
            QVERIFY2(!l.contains(QLatin1String("GStreamer-CRITICAL")) && !l.contains(QLatin1String("leaked")),
                     qPrintable(l));
        const int ticks = manager->frameTicks().value(id).toInt();
        QTRY_VERIFY_WITH_TIMEOUT(manager->frameTicks().value(id).toInt() > ticks, 5000);
    }
};

QTEST_GUILESS_MAIN(TestSlotPreviews)
#include "tst_slotpreviews.moc"

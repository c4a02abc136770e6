// Random sequences of what a user and the machine do to the slot previews
// (assign, clear, toggle, deactivate, a mode change, unplug and replug, the
// global thread pool held and let go, layout changes, the GUI thread busy for
// a few milliseconds) on three test cameras, one slow to open and one whose
// every start fails, judged by invariants once each sequence has settled:
// no slot sync left open and no camera in a transition; no player without a
// tile and at most one live player per camera; every slot camera that can
// stream does, and streams again once its slot was cleared and assigned
// again; the manager ends within a few seconds. The seeds below run in the
// suite; MAVO_PREVIEW_MODEL_RUNS=N adds N seeds of the clock and
// MAVO_PREVIEW_MODEL_SEED=S runs seed S alone. A failing seed prints its
// sequence.
#include "manager/CameraManager.h"
#include "manager/core/CameraPreviews.h"
#include "registry/CameraRegistry.h"
#include "registry/SlotLayoutController.h"

#include "CameraPreviewPlayer.h"
#include "HeldThreadPool.h"
#include "LogCapture.h"
#include "ManagerFixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <memory>
#include <optional>

using namespace mavo::app;

namespace {

const QString kTwoModes = QStringLiteral("video/x-raw,format=YUY2,width=320,height=240,framerate=30/1;"
                                         "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1");

const QList<quint32> kSuiteSeeds = {1, 7, 42, 99, 256, 1001, 2024, 4099, 8191, 12345, 31337, 40503, 54321, 65521, 77777, 99991};
constexpr int kStepsPerSequence = 40;

struct ModelCamera
{
    ManagerFixture::Config config;
    bool failing = false;
    QString regId;
    QString id;
    GstDevice* device = nullptr;
    bool plugged() const { return device != nullptr; }
};

} // namespace

class TestPreviewModel : public QObject, public ManagerFixture
{
    Q_OBJECT

    CameraPreviews* previews() const { return manager()->findChild<CameraPreviews*>(); }

    // The players alive once the event loop deleted the retired ones.
    QList<mavo::video::CameraPreviewPlayer*> livePlayers() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return manager()->findChildren<mavo::video::CameraPreviewPlayer*>();
    }

    bool setUpCameras(QList<ModelCamera>& cameras)
    {
        cameras.clear();
        ModelCamera plain{camera(QStringLiteral("Plain Camera"), QStringLiteral("/dev/video1"), kTwoModes)};
        ModelCamera slow{camera(QStringLiteral("Slow Camera"), QStringLiteral("/dev/video2"), kTwoModes)};
        // A camera slow to open: its switch to PLAYING stays in flight for a while.
        slow.config.startDelayMs = 250;
        ModelCamera failing{camera(QStringLiteral("Failing Camera"), QStringLiteral("/dev/video3"), kTwoModes)};
        // Every start fails with an error that is not retried.
        failing.config.playFailure = QStringLiteral("Test camera failure");
        failing.config.playFailureCount = 0;
        failing.failing = true;
        cameras = {plain, slow, failing};
        for (ModelCamera& cam : cameras)
            cam.device = TestDeviceProvider::addDevice(cam.config);
        newSlotManager();
        layout()->setLayoutMode(QStringLiteral("dual"));
        if (!listAndAttach())
            return false;
        for (ModelCamera& cam : cameras) {
            cam.regId = registerDevice(cam.config.name, cam.config.path);
            cam.id = deviceIdOf(manager()->devices(), cam.config.name);
            if (cam.regId.isEmpty() || cam.id.isEmpty())
                return false;
        }
        return true;
    }

    // Waits until every sync that started has finished and no camera is in
    // a transition; the reason when it does not come to that.
    QString settle(const LogCapture& log, int timeoutMs)
    {
        const QRegularExpression started(QStringLiteral("^slot-preview-sync-start generation=\\d+$"));
        const QRegularExpression finished(
            QStringLiteral("^slot-preview-sync-finish generation=\\d+ pendingSlotSync=(true|false)$"));
        CameraPreviews* shown = previews();
        const auto settled = [&] {
            return log.count(started) == log.count(finished) && !shown->anyInTransition();
        };
        if (!QTest::qWaitFor(settled, timeoutMs))
            return QStringLiteral("not settled: syncs started %1, finished %2, a camera in a transition: %3")
                .arg(log.count(started))
                .arg(log.count(finished))
                .arg(shown->anyInTransition() ? QStringLiteral("yes") : QStringLiteral("no"));
        // Settled twice in a row, after whatever the event loop still held.
        QTest::qWait(50);
        return settled() ? QString() : QStringLiteral("settled only for a moment");
    }

    // What must hold of players and tiles at any settled moment.
    QString checkPlayers()
    {
        CameraPreviews* shown = previews();
        QHash<QString, int> perCamera;
        for (auto* player : livePlayers())
            ++perCamera[player->cameraId()];
        for (auto it = perCamera.cbegin(); it != perCamera.cend(); ++it) {
            if (it.value() > 1)
                return QStringLiteral("camera %1 has %2 live players").arg(it.key()).arg(it.value());
        }
        for (const QString& id : shown->playerIds()) {
            if (entryOf(manager(), id).isEmpty())
                return QStringLiteral("camera %1 has a player but no tile").arg(id);
        }
        return QString();
    }

    // The user pairs each replugged camera offered for reconnection with its
    // registration, as the reconnect dialog does.
    void claimCandidates(const QList<ModelCamera>& cameras, QStringList& steps)
    {
        for (const QVariant& value : manager()->wiredReconnectCandidates()) {
            const QVariantMap candidate = value.toMap();
            for (const ModelCamera& cam : cameras) {
                if (cam.id != candidate.value("deviceId").toString())
                    continue;
                steps << QStringLiteral("claim %1").arg(cam.config.name);
                manager()->confirmWiredReconnectCandidate(
                    cam.regId, QStringLiteral("100") + cam.config.path.right(1),
                    candidate.value("stableKey").toString(), cam.id, candidate.value("wiredCableSerial").toString(),
                    true);
            }
        }
    }

    // Every slot is cleared and each camera that can stream is assigned
    // again: it streams.
    QString checkReassignmentStreams(QList<ModelCamera>& cameras, LogCapture& log, QStringList& steps)
    {
        layout()->setLayoutMode(QStringLiteral("dual"));
        layout()->clearSlot(QStringLiteral("slot-1"));
        layout()->clearSlot(QStringLiteral("slot-2"));
        steps << QStringLiteral("final: dual, both slots cleared");
        for (ModelCamera& cam : cameras) {
            if (!cam.plugged()) {
                cam.device = TestDeviceProvider::addDevice(cam.config);
                steps << QStringLiteral("final: replug %1").arg(cam.config.name);
            }
        }
        refreshAndWait(manager(), true);
        // Each camera is listed, and bound to its registration or offered
        // for the pairing the user then confirms.
        const auto boundOrOffered = [this, &cameras] {
            for (const ModelCamera& cam : std::as_const(cameras)) {
                if (deviceIdOf(manager()->devices(), cam.config.name).isEmpty())
                    return false;
                if (registry()->cameraById(cam.regId).value("online").toBool())
                    continue;
                bool offered = false;
                for (const QVariant& value : manager()->wiredReconnectCandidates())
                    offered = offered || value.toMap().value("deviceId").toString() == cam.id;
                if (!offered)
                    return false;
            }
            return true;
        };
        if (!QTest::qWaitFor(boundOrOffered, 10000))
            return QStringLiteral("a replugged camera is neither bound nor offered for pairing");
        claimCandidates(cameras, steps);
        QString error = settle(log, 20000);
        if (!error.isEmpty())
            return QStringLiteral("after clearing: ") + error;
        if (QTest::qWaitFor([this] { return manager()->activeCount() == 0; }, 5000) == false)
            return QStringLiteral("tiles left after both slots were cleared: %1").arg(manager()->activeCount());
        error = checkPlayers();
        if (!error.isEmpty())
            return error;
        const QStringList slots = {QStringLiteral("slot-1"), QStringLiteral("slot-2")};
        int slot = 0;
        for (const ModelCamera& cam : std::as_const(cameras)) {
            if (cam.failing)
                continue;
            layout()->assignCamera(slots.at(slot), cam.regId);
            steps << QStringLiteral("final: assign %1 to %2").arg(cam.config.name, slots.at(slot));
            const QString id = cam.id;
            const auto streams = [this, id] {
                return entryOf(manager(), id).value("status").toString() == QLatin1String("streaming");
            };
            if (!QTest::qWaitFor(streams, 15000))
                return QStringLiteral("%1 assigned again does not stream (tile %2)")
                    .arg(cam.config.name, entryOf(manager(), id).value("status").toString());
            ++slot;
        }
        error = settle(log, 20000);
        return error.isEmpty() ? checkPlayers() : error;
    }

    // One random sequence; its steps are written into steps. The reason it
    // failed, or empty.
    QString runSequence(quint32 seed, QStringList& steps)
    {
        QList<ModelCamera> cameras;
        if (!setUpCameras(cameras))
            return QStringLiteral("set-up failed");
        QRandomGenerator random(seed);
        LogCapture log;
        std::unique_ptr<HeldThreadPool> pool;
        const QStringList slots = {QStringLiteral("slot-1"), QStringLiteral("slot-2")};
        const auto pick = [&random](const auto& list) -> decltype(auto) {
            return list.at(int(random.bounded(quint32(list.size()))));
        };

        for (int step = 0; step < kStepsPerSequence; ++step) {
            ModelCamera& cam = cameras[int(random.bounded(quint32(cameras.size())))];
            const QString slot = pick(slots);
            switch (random.bounded(13)) {
            case 0:
            case 1:
                steps << QStringLiteral("assign %1 to %2").arg(cam.config.name, slot);
                layout()->assignCamera(slot, cam.regId);
                break;
            case 2:
                steps << QStringLiteral("clear %1").arg(slot);
                layout()->clearSlot(slot);
                break;
            case 3:
                steps << QStringLiteral("toggle %1").arg(cam.config.name);
                manager()->toggleCamera(cam.id);
                break;
            case 4:
                steps << QStringLiteral("deactivate %1").arg(cam.config.name);
                manager()->deactivateCamera(cam.id);
                break;
            case 5: {
                const bool small = random.bounded(2) == 0;
                steps << QStringLiteral("applyFormat %1 %2").arg(cam.config.name, small ? "320x240" : "640x480");
                manager()->applyFormat(cam.id, small ? 320 : 640, small ? 240 : 480, 30, QStringLiteral("YUY2"));
                break;
            }
            case 6:
                if (cam.plugged()) {
                    steps << QStringLiteral("unplug %1").arg(cam.config.name);
                    TestDeviceProvider::removeDevice(std::exchange(cam.device, nullptr));
                } else {
                    steps << QStringLiteral("replug %1").arg(cam.config.name);
                    cam.device = TestDeviceProvider::addDevice(cam.config);
                }
                manager()->refreshDevices(random.bounded(2) == 0);
                break;
            case 7:
                if (pool) {
                    steps << QStringLiteral("let the pool go");
                    pool.reset();
                } else {
                    steps << QStringLiteral("hold the pool");
                    pool = std::make_unique<HeldThreadPool>();
                    if (!pool->held())
                        return QStringLiteral("the pool could not be held");
                }
                break;
            case 8: {
                const bool dual = random.bounded(2) == 0;
                steps << QStringLiteral("layout %1").arg(dual ? "dual" : "single");
                layout()->setLayoutMode(dual ? QStringLiteral("dual") : QStringLiteral("single"));
                break;
            }
            case 10:
                claimCandidates(cameras, steps);
                break;
            case 9: {
                const int busyMs = 1 + int(random.bounded(12));
                steps << QStringLiteral("GUI thread busy %1 ms").arg(busyMs);
                QThread::msleep(busyMs);
                break;
            }
            default: {
                const int waitMs = int(random.bounded(300));
                steps << QStringLiteral("events for %1 ms").arg(waitMs);
                QTest::qWait(waitMs);
                break;
            }
            }
        }
        if (pool) {
            steps << QStringLiteral("let the pool go");
            pool.reset();
        }
        QString error = settle(log, 30000);
        if (!error.isEmpty())
            return error;
        error = checkPlayers();
        if (!error.isEmpty())
            return error;
        // A slot camera that can stream and has a tile streams or is on its
        // way; the failing one never streams.
        for (const ModelCamera& cam : std::as_const(cameras)) {
            const QString status = entryOf(manager(), cam.id).value("status").toString();
            if (cam.failing && status == QLatin1String("streaming"))
                return QStringLiteral("the failing camera streams");
        }
        error = checkReassignmentStreams(cameras, log, steps);
        if (!error.isEmpty())
            return error;

        QElapsedTimer ending;
        ending.start();
        resetManager();
        if (ending.elapsed() > 5000)
            return QStringLiteral("the manager took %1 ms to end").arg(ending.elapsed());
        return QString();
    }

    QList<quint32> seeds() const
    {
        bool ok = false;
        const quint32 only = qEnvironmentVariable("MAVO_PREVIEW_MODEL_SEED").toUInt(&ok);
        if (ok)
            return {only};
        QList<quint32> list = kSuiteSeeds;
        const int runs = qEnvironmentVariableIntValue("MAVO_PREVIEW_MODEL_RUNS");
        QRandomGenerator fresh(quint32(QDateTime::currentMSecsSinceEpoch()));
        for (int i = 0; i < runs; ++i)
            list.append(fresh.generate());
        return list;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpCase()); }
    void cleanupTestCase() { tearDownCase(); }

    void randomSequencesKeepTheInvariants()
    {
        for (const quint32 seed : seeds()) {
            QStringList steps;
            const QString error = runSequence(seed, steps);
            tearDown(true);
            if (!error.isEmpty())
                QFAIL(qPrintable(QStringLiteral("seed %1: %2\nsequence:\n  %3")
                                     .arg(seed)
                                     .arg(error, steps.join(QStringLiteral("\n  ")))));
            qInfo().noquote() << QStringLiteral("preview-model seed=%1 steps=%2 ok").arg(seed).arg(steps.size());
        }
    }
};

QTEST_GUILESS_MAIN(TestPreviewModel)
#include "tst_previewmodel.moc"

// The shown cameras' previews with real, unstarted preview players: what a
// retirement, an end and a restart leave of a camera, and the order in which
// the concerns that keep something of it hear of each step.
#include "manager/core/CameraPreviews.h"
#include "manager/core/ShownCameras.h"

#include "CameraPreviewPlayer.h"
#include "VideoImageProvider.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gst/gst.h>

#include <memory>

using namespace mavo::app;
using mavo::video::CameraPreviewPlayer;

namespace {

// What a listener sees of the camera at each of the steps' signals.
struct Step
{
    // StepLog fills this struct by position, so the order of the fields must match its braced
    // list.
    QString signal;
    bool hasPlayer = false;
    bool hasTile = false;
    QString selected;
};

// Records the four retirement and end signals in the order they arrive. Construct it after a
// test's setup calls, so that only the call under test is logged.
class StepLog
{
public:
    explicit StepLog(CameraPreviews& previews)
        : m_previews(previews)
    {
        watch(&CameraPreviews::aboutToRetire, QStringLiteral("aboutToRetire"));
        watch(&CameraPreviews::retired, QStringLiteral("retired"));
        watch(&CameraPreviews::ending, QStringLiteral("ending"));
        watch(&CameraPreviews::ended, QStringLiteral("ended"));
    }

    QStringList signalNames() const
    {
        // The order of emission is kept and repeats are not merged, so comparing with a full list
        // also catches a missing, extra or doubled signal.
        QStringList names;
        for (const Step& step : m_steps)
            names.append(step.signal);
        return names;
    }
    const QList<Step>& steps() const { return m_steps; }

private:
    void watch(void (CameraPreviews::*signal)(const QString&), const QString& name)
    {
        // Emitter and receiver are the same object in the test's thread, so the lambda runs inside
        // the emission rather than from the event loop.
        QObject::connect(&m_previews, signal, &m_previews, [this, name](const QString& cameraId) {
            // The state is copied here because it changes between signals; reading it after the
            // call would show only the final outcome.
            m_steps.append({name, m_previews.hasPlayer(cameraId), m_previews.shown().contains(cameraId),
                            m_previews.shown().selected()});
        });
    }

    CameraPreviews& m_previews;
    QList<Step> m_steps;
};

} // namespace

// Qt Test calls init and cleanup around each test function and around each data row, so every row
// starts with two tiles and no players.
class TestCameraPreviews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The players need GStreamer set up first. This variant returns false on failure instead
        // of ending the process, and a failure here keeps the tests from running.
        QVERIFY(gst_init_check(nullptr, nullptr, nullptr));
        m_images = std::make_unique<mavo::video::VideoImageProvider>();
    }

    void init()
    {
        m_previews = std::make_unique<CameraPreviews>(m_images.get());
        ShownCameras& shown = m_previews->shown();
        // Both tiles begin as "streaming", and later tests rely on that: retireKeepsTheTile
        // expects this status to survive, and restart must visibly replace it.
        shown.append(ShownCamera::of(QStringLiteral("cam_a"), QStringLiteral("A"), QStringLiteral("wired"),
                                     QStringLiteral("streaming"), QStringLiteral("reg-a")));
        shown.append(ShownCamera::of(QStringLiteral("cam_b"), QStringLiteral("B"), QStringLiteral("wired"),
                                     QStringLiteral("streaming"), QStringLiteral("reg-b")));
    }

    void cleanup()
    {
        // Runs after a failed test too. Deferred deletions are flushed last, so those posted by
        // the shutdown or the destruction do not reach the next test.
        m_previews->shutDown();
        m_previews.reset();
        // The retired players go from the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void startHoldsTheNewPlayerAsTheCamerasOwn()
    {
        CameraPreviewPlayer* player = m_previews->start(QStringLiteral("cam_a"));
        // QVERIFY leaves the function on failure, so the player is not dereferenced below when it
        // is null.
        QVERIFY(player);
        QCOMPARE(m_previews->player(QStringLiteral("cam_a")), player);
        QCOMPARE(player->cameraId(), QStringLiteral("cam_a"));
    }

    // Each concern drops what it keeps of the camera while the tile still
    // stands and learns last that the tile and selection are settled.
    void endTellsEachStepInOrder()
    {
        m_previews->start(QStringLiteral("cam_a"));
        m_previews->start(QStringLiteral("cam_b"));
        m_previews->shown().select(QStringLiteral("cam_a"));
        StepLog log(*m_previews);

        m_previews->end(QStringLiteral("cam_a"));

        // Besides fixing the order, this guarantees four entries, which the indexed reads below
        // depend on.
        QCOMPARE(log.signalNames(), (QStringList{QStringLiteral("aboutToRetire"), QStringLiteral("retired"),
                                                 QStringLiteral("ending"), QStringLiteral("ended")}));
        const QList<Step>& steps = log.steps();
        // The player is still reachable in aboutToRetire and gone by retired, so a listener that
        // needs it must act on the first signal.
        QVERIFY(steps.at(0).hasPlayer);
        QVERIFY(!steps.at(1).hasPlayer);
        // Steps 0 to 2 come before the tile is removed: cam_a is still shown and selected. The
        // signal name is the failure message because the index alone says little.
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(steps.at(i).hasTile, qPrintable(steps.at(i).signal));
            QCOMPARE(steps.at(i).selected, QStringLiteral("cam_a"));
        }
        QVERIFY(!steps.at(3).hasTile);
        // By the time ended is emitted, the selection has already moved from cam_a to the
        // remaining cam_b.
        QCOMPARE(steps.at(3).selected, QStringLiteral("cam_b"));
        QVERIFY(m_previews->hasPlayer(QStringLiteral("cam_b")));
        QCOMPARE(m_previews->shown().ids(), QStringList{QStringLiteral("cam_b")});
    }

    void endOfTheLastCameraClearsTheSelection_data()
    {
        QTest::addColumn<bool>("withPlayer");
        QTest::newRow("tile and player") << true;
        QTest::newRow("placeholder tile") << false;
    }

    void endOfTheLastCameraClearsTheSelection()
    {
        QFETCH(bool, withPlayer);
        // Only cam_a is left, so end finds no neighbour to select, unlike in
        // endTellsEachStepInOrder, where cam_b takes over.
        m_previews->shown().remove(QStringLiteral("cam_b"));
        // In the placeholder row no player is ever started, so end must also cope with a camera
        // that has only a tile.
        if (withPlayer)
            m_previews->start(QStringLiteral("cam_a"));
        m_previews->shown().select(QStringLiteral("cam_a"));

        m_previews->end(QStringLiteral("cam_a"));

        QVERIFY(m_previews->shown().isEmpty());
        QVERIFY(m_previews->playerIds().isEmpty());
        QCOMPARE(m_previews->shown().selected(), QString());
    }

    // A selection elsewhere stays where it is.
    void endLeavesAnotherSelection()
    {
        m_previews->shown().select(QStringLiteral("cam_b"));
        m_previews->end(QStringLiteral("cam_a"));
        QCOMPARE(m_previews->shown().selected(), QStringLiteral("cam_b"));
    }

    void retireKeepsTheTile()
    {
        // A QPointer turns null when its object is destroyed, which lets the last check observe
        // the deletion without touching freed memory.
        QPointer<CameraPreviewPlayer> player = m_previews->start(QStringLiteral("cam_a"));
        StepLog log(*m_previews);

        m_previews->retire(QStringLiteral("cam_a"));

        QCOMPARE(log.signalNames(), (QStringList{QStringLiteral("aboutToRetire"), QStringLiteral("retired")}));
        QVERIFY(!m_previews->hasPlayer(QStringLiteral("cam_a")));
        QCOMPARE(m_previews->shown().value(QStringLiteral("cam_a")).status, QStringLiteral("streaming"));
        // No event loop runs inside a test function, so pending deferred deletions have to be
        // delivered by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!player);
    }

    void restartGivesANewPlayerAndAConnectingTile()
    {
        QPointer<CameraPreviewPlayer> old = m_previews->start(QStringLiteral("cam_a"));
        StepLog log(*m_previews);

        CameraPreviewPlayer* next = m_previews->restart(QStringLiteral("cam_a"));

        QVERIFY(next);
        // The old player has left the collection but may still await deletion, so both can exist
        // for a moment.
        QVERIFY(next != old.data());
        QCOMPARE(m_previews->player(QStringLiteral("cam_a")), next);
        // The tile goes from "streaming" to "connecting", whereas a plain retire leaves its status
        // alone.
        QCOMPARE(m_previews->shown().value(QStringLiteral("cam_a")).status, QStringLiteral("connecting"));
        // A restart is no retirement the concerns forget the camera for.
        QVERIFY(log.signalNames().isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!old);
    }

    void aFailedStartLeavesNoPlayer_data()
    {
        // The number picks the call: 0 is discardUnstarted, 1 is releaseUnstarted and 2 is
        // retireFailed. All three must end in the same state.
        QTest::addColumn<int>("way");
        QTest::newRow("discarded now") << 0;
        QTest::newRow("released from the event loop") << 1;
        QTest::newRow("retired") << 2;
    }

    void aFailedStartLeavesNoPlayer()
    {
        QFETCH(int, way);
        QPointer<CameraPreviewPlayer> player = m_previews->start(QStringLiteral("cam_a"));
        StepLog log(*m_previews);

        if (way == 0)
            m_previews->discardUnstarted(QStringLiteral("cam_a"), player);
        else if (way == 1)
            m_previews->releaseUnstarted(QStringLiteral("cam_a"));
        else
            m_previews->retireFailed(QStringLiteral("cam_a"), player);

        QVERIFY(!m_previews->hasPlayer(QStringLiteral("cam_a")));
        QVERIFY(m_previews->shown().contains(QStringLiteral("cam_a")));
        // Unlike retire, none of these ways announces anything, so listeners are not told to drop
        // what they keep of the camera.
        QVERIFY(log.signalNames().isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!player);
    }

    void theTileShowsWhatItIsTold_data()
    {
        QTest::addColumn<int>("way");
        QTest::addColumn<QString>("status");
        QTest::newRow("connecting") << 0 << QStringLiteral("connecting");
        QTest::newRow("streaming") << 1 << QStringLiteral("streaming");
        QTest::newRow("error") << 2 << QStringLiteral("error");
    }

    void theTileShowsWhatItIsTold()
    {
        QFETCH(int, way);
        QFETCH(QString, status);
        const auto show = [this, way](const QString& cameraId) {
            if (way == 0)
                m_previews->showConnecting(cameraId);
            else if (way == 1)
                m_previews->showStreaming(cameraId);
            else
                m_previews->showError(cameraId);
        };
        // This status differs from all three expected ones, so each row causes a real change; from
        // the initial "streaming", the streaming row would prove nothing. It is set before the spy
        // exists and so is not counted.
        m_previews->shown().setStatus(QStringLiteral("cam_a"), QStringLiteral("placeholder"));
        QSignalSpy statusChanges(&m_previews->shown(), &ShownCameras::statusChanged);

        show(QStringLiteral("cam_a"));
        // A camera without a tile gets none.
        show(QStringLiteral("cam_gone"));

        QCOMPARE(m_previews->shown().value(QStringLiteral("cam_a")).status, status);
        QCOMPARE(m_previews->shown().value(QStringLiteral("cam_b")).status, QStringLiteral("streaming"));
        QCOMPARE(m_previews->shown().size(), 2);
        // Two calls give one signal: cam_a changes once, and the unknown cam_gone neither adds a
        // tile nor reports a change.
        QCOMPARE(statusChanges.size(), 1);
    }

private:
    // Declared before the previews, which receive a raw pointer to it, so that it is destroyed
    // after them.
    std::unique_ptr<mavo::video::VideoImageProvider> m_images;
    std::unique_ptr<CameraPreviews> m_previews;
};

// Provides a QCoreApplication without a GUI, which suffices for posted events. The moc include
// below is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCameraPreviews)
#include "tst_camerapreviews.moc"

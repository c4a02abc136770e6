/*
 * Checks how several guards compete for one lock file and how a later one reaches the holder
 * through a local socket. Tests build their guards after init() has applied a fresh environment,
 * and the lock path is expected inside it. The primary answers from the event loop of the test
 * thread, so the tests wait with the QTRY macros, which keep that loop running. Two of them put a
 * competing guard on a thread of its own for the same reason.
 */
#include "shell/SingleInstanceGuard.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

using mavo::app::SingleInstanceGuard;

// The guard inside one process; the program-level test starts two instances.
class TestSingleInstance : public QObject
{
    Q_OBJECT

    TestEnvironment* m_env = nullptr;

    // Returns a connected socket that the caller owns, or null when the connection fails or takes
    // longer than five seconds. A raw client lets a test choose the bytes it sends.
    static QLocalSocket* connectTo(const QString& name)
    {
        auto* socket = new QLocalSocket;
        socket->connectToServer(name);
        if (!socket->waitForConnected(5000)) {
            delete socket;
            return nullptr;
        }
        return socket;
    }

private Q_SLOTS:
    // The environment has to be applied before a test builds a guard, because the lock path is
    // checked against its config home.
    void init()
    {
        m_env = new TestEnvironment;
        m_env->applyToCurrentProcess();
    }

    // Qt Test calls this after the test function has returned, so the guards on its stack are gone
    // before the environment is.
    void cleanup()
    {
        delete m_env;
        m_env = nullptr;
    }

    void primaryListensOnAPerUserSocket()
    {
        SingleInstanceGuard guard;
        QVERIFY(guard.serverName().startsWith("MAVO-CameraManager-"));
        // Rules out a name in which nothing follows the prefix.
        QVERIFY(guard.serverName() != "MAVO-CameraManager-");
        QVERIFY(guard.tryBecomePrimary());
        QCOMPARE(QFileInfo(guard.lockPath()).fileName(), QString("single-instance.lock"));
        QVERIFY(guard.lockPath().startsWith(m_env->configHome()));
        QVERIFY(QFileInfo::exists(guard.lockPath()));

        // Only the owner may open the socket.
        const QFileInfo socketFile(QDir(QDir::tempPath()).filePath(guard.serverName()));
        QVERIFY2(socketFile.exists(), qPrintable(socketFile.filePath()));
        QVERIFY(socketFile.filePath().startsWith(m_env->tempDir()));
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::WriteOther | QFile::ExeOther;
        // The mask leaves just the group and other bits: mode 0700 gives zero and passes, 0755
        // does not.
        QCOMPARE(socketFile.permissions() & others, QFile::Permissions());
    }

    void raiseRequestsAndOtherData()
    {
        SingleInstanceGuard guard;
        QVERIFY(guard.tryBecomePrimary());
        QSignalSpy raised(&guard, &SingleInstanceGuard::raiseRequested);

        std::unique_ptr<QLocalSocket> other(connectTo(guard.serverName()));
        QVERIFY(other);
        other->write("hello\n");
        other->flush();
        // Other data gets no reaction, and the primary closes the connection.
        QTRY_COMPARE_WITH_TIMEOUT(other->state(), QLocalSocket::UnconnectedState, 5000);
        // The wait for the close gives the primary time to read the data. Straight after the
        // write, a count of zero would prove nothing.
        QCOMPARE(raised.count(), 0);

        std::unique_ptr<QLocalSocket> request(connectTo(guard.serverName()));
        QVERIFY(request);
        request->write("raise\n");
        request->flush();
        QTRY_COMPARE_WITH_TIMEOUT(raised.count(), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(request->state(), QLocalSocket::UnconnectedState, 5000);

        // "raise" anywhere in the data counts.
        std::unique_ptr<QLocalSocket> embedded(connectTo(guard.serverName()));
        QVERIFY(embedded);
        // This request has no line end either, so a match must not depend on a complete line. The
        // count is cumulative, hence 2 below.
        embedded->write("please raise now");
        embedded->flush();
        QTRY_COMPARE_WITH_TIMEOUT(raised.count(), 2, 5000);
    }

    void secondGuardNotifiesTheFirst()
    {
        SingleInstanceGuard first;
        QVERIFY(first.tryBecomePrimary());
        QSignalSpy raised(&first, &SingleInstanceGuard::raiseRequested);

        // The second guard blocks while it delivers, so it runs on a thread
        // of its own while this one serves the primary.
        bool secondIsPrimary = true;
        // The flag starts as true, so the check below fails if the thread never stores a result.
        // The guard is created and destroyed inside the lambda and so lives wholly on that thread.
        QThread* thread = QThread::create([&secondIsPrimary] {
            SingleInstanceGuard second;
            secondIsPrimary = second.tryBecomePrimary();
        });
        thread->start();
        // A plain thread->wait() would block this thread and keep the first guard from answering.
        QTRY_VERIFY_WITH_TIMEOUT(thread->isFinished(), 10000);
        delete thread;
        QVERIFY(!secondIsPrimary);
        // The request may still be unread when the thread ends, so the count gets a wait of its
        // own.
        QTRY_COMPARE_WITH_TIMEOUT(raised.count(), 1, 5000);
    }

    void lockHolderWithoutServerStillStopsTheSecond()
    {
        // Another instance holds the lock but is not listening yet: the
        // second start gives up on the delivery and still does not run.
        SingleInstanceGuard probe;
        // The probe only supplies the path and does not compete; the plain lock file plays the
        // silent holder.
        QLockFile held(probe.lockPath());
        QVERIFY(held.tryLock(1000));
        SingleInstanceGuard second;
        QVERIFY(!second.tryBecomePrimary());
    }

    void releasedOnDestruction()
    {
        QString lockPath;
        {
            SingleInstanceGuard guard;
            QVERIFY(guard.tryBecomePrimary());
            lockPath = guard.lockPath();
        }
        // Only the path outlives the guard. Taking the lock directly shows that the destructor has
        // freed it.
        QLockFile again(lockPath);
        QVERIFY(again.tryLock(100));
        // Otherwise the next guard would lose to the test's own lock.
        again.unlock();
        SingleInstanceGuard next;
        QVERIFY(next.tryBecomePrimary());
    }

    void anEndingPrimaryIsWaitedForUntilItsLockIsFree()
    {
        // On the heap, so that reset() can end this instance in mid-test while the second guard
        // lives on.
        auto first = std::make_unique<SingleInstanceGuard>();
        QVERIFY(first->tryBecomePrimary());
        QSignalSpy raised(first.get(), &SingleInstanceGuard::raiseRequested);
        first->stopAnswering();
        // The lock stays with the ending instance.
        QLockFile held(first->lockPath());
        // A timeout of zero means one attempt without waiting.
        QVERIFY(!held.tryLock(0));

        SingleInstanceGuard second;
        QVERIFY(!second.tryBecomePrimary());
        // Tells a holder that does not answer from one that took the request; the third guard
        // below expects the opposite value.
        QVERIFY(second.holderUnreachable());
        // Asked twice, because a poll that finds the lock taken must leave the guard able to poll
        // again.
        QCOMPARE(second.pollEndingHolder(), SingleInstanceGuard::HolderPoll::Waiting);
        QCOMPARE(second.pollEndingHolder(), SingleInstanceGuard::HolderPoll::Waiting);
        // Gives a request sent by mistake the chance to arrive before the count is checked.
        QCoreApplication::processEvents();
        QCOMPARE(raised.count(), 0);

        first.reset();
        QCOMPARE(second.pollEndingHolder(), SingleInstanceGuard::HolderPoll::Primary);
        // Still refused, but now because the second guard holds the lock.
        QVERIFY(!held.tryLock(0));

        // The one that waited is an ordinary primary: a later start raises it.
        QSignalSpy raisedSecond(&second, &SingleInstanceGuard::raiseRequested);
        bool thirdIsPrimary = true;
        bool thirdUnreachable = true;
        // Both flags start with the value that fails the checks below.
        QThread* thread = QThread::create([&thirdIsPrimary, &thirdUnreachable] {
            SingleInstanceGuard third;
            thirdIsPrimary = third.tryBecomePrimary();
            thirdUnreachable = third.holderUnreachable();
        });
        thread->start();
        QTRY_VERIFY_WITH_TIMEOUT(thread->isFinished(), 10000);
        delete thread;
        QVERIFY(!thirdIsPrimary);
        QVERIFY(!thirdUnreachable);
        QTRY_COMPARE_WITH_TIMEOUT(raisedSecond.count(), 1, 5000);
    }

    void aWaitThatFindsAnAnsweringPrimaryRaisesIt()
    {
        // Another start that waited took the lock first: this one asks it
        // to raise its windows instead of waiting on.
        auto ending = std::make_unique<SingleInstanceGuard>();
        QVERIFY(ending->tryBecomePrimary());
        ending->stopAnswering();
        SingleInstanceGuard waiting;
        QVERIFY(!waiting.tryBecomePrimary());
        QVERIFY(waiting.holderUnreachable());

        ending.reset();
        SingleInstanceGuard answering;
        QSignalSpy raised(&answering, &SingleInstanceGuard::raiseRequested);
        // This has to come before the poll: the lock is free here, and a poll by `waiting` would
        // make that guard the primary.
        QVERIFY(answering.tryBecomePrimary());
        QCOMPARE(waiting.pollEndingHolder(), SingleInstanceGuard::HolderPoll::Raised);
        // The poll can return before the primary has read the request, so the signal is waited for
        // separately.
        QTRY_COMPARE_WITH_TIMEOUT(raised.count(), 1, 5000);
    }

    void raiseShowsHiddenAndMinimisedWindows()
    {
        // Never shown, so only the call under test can make it visible.
        QWindow hidden;
        hidden.resize(100, 100);
        QWindow minimised;
        minimised.resize(100, 100);
        minimised.showMinimized();
        mavo::app::raiseExistingWindows();
        QVERIFY(hidden.isVisible());
        QVERIFY(minimised.isVisible());
        // A minimised window also counts as visible, so the state needs its own check.
        QVERIFY(!(minimised.windowStates() & Qt::WindowMinimized));
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"

// The warning guard's handlers run on whatever thread sends a message, while
// the GUI thread puts the guard back on top of the test log and changes the
// tap: messages of several threads at once are each written out once, a
// warning of another thread is still collected, and the handler below the
// guard (QtTest's, whose state is the GUI thread's alone) never runs on
// another thread.
#include "QmlWarningGuard.h"
#include "StandardErrorCapture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 4;
constexpr int kMessagesPerThread = 5000;

QtMessageHandler g_qtTestLog = nullptr;
std::atomic<int> g_logged{0};
std::atomic<int> g_tapped{0};
std::atomic<int> g_belowOnGuiThread{0};
std::atomic<int> g_belowOffGuiThread{0};

bool onGuiThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

bool isStress(const QString& message)
{
    return message.startsWith(QLatin1String("stress-"));
}

// Stands for QtTest's log, which the guard finds below itself.
void stressLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (isStress(message)) {
        g_logged.fetch_add(1);
        return;
    }
    if (g_qtTestLog)
        g_qtTestLog(type, context, message);
}

bool isBelow(const QString& message)
{
    return message.startsWith(QLatin1String("below-"));
}

// Stands for QtTest's log below the guard, counting the threads it runs on.
void belowLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (isBelow(message)) {
        (onGuiThread() ? g_belowOnGuiThread : g_belowOffGuiThread).fetch_add(1);
        return;
    }
    if (g_qtTestLog && onGuiThread())
        g_qtTestLog(type, context, message);
}

void tapA(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (isStress(message))
        g_tapped.fetch_add(1);
}

void tapB(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (isStress(message))
        g_tapped.fetch_add(1);
}

// Any event the application sees makes the guard take its place again.
void letTheGuardReclaim()
{
    QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::User));
    QCoreApplication::processEvents();
}

} // namespace

class tst_QmlWarningGuardThreads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        g_qtTestLog = qInstallMessageHandler(nullptr);
        qInstallMessageHandler(g_qtTestLog);
        QmlWarningGuard::install();
    }

    void cleanupTestCase() { QmlWarningGuard::setMessageTap(nullptr); }

    void messagesOfManyThreadsWhileTheGuardMoves()
    {
        qInstallMessageHandler(stressLog);
        letTheGuardReclaim();

        StandardErrorCapture printed;
        QVERIFY(printed.isActive());
        std::atomic<bool> go{false};
        std::atomic<int> done{0};
        std::vector<std::thread> senders;
        for (int t = 0; t < kThreads; ++t) {
            senders.emplace_back([t, &go, &done] {
                while (!go.load())
                    std::this_thread::yield();
                for (int i = 0; i < kMessagesPerThread; ++i)
                    qInfo("stress-%d %d", t, i);
                done.fetch_add(1);
            });
        }
        go.store(true);
        // What the GUI thread does to the guard's state during a run: a test
        // log that starts again below it, the guard taking its place on top,
        // a test changing the tap.
        for (int round = 0; done.load() < kThreads; ++round) {
            QmlWarningGuard::setMessageTap(round % 2 ? tapA : tapB);
            qInstallMessageHandler(stressLog);
            letTheGuardReclaim();
        }
        for (std::thread& sender : senders)
            sender.join();

        // Each message reached the log while it stood on top of the guard, or
        // the guard, which printed it.
        QCOMPARE(g_logged.load() + printed.count("stress-"), kThreads * kMessagesPerThread);
        // A message that came while the log stood on top passed the tap by.
        QVERIFY(g_tapped.load() <= kThreads * kMessagesPerThread);

        // With the guard on top, another thread's warning is kept for the end
        // of the run and printed; the tap sees it, the log below does not.
        letTheGuardReclaim();
        const int tappedBefore = g_tapped.load();
        const int loggedBefore = g_logged.load();
        const int printedBefore = printed.count("stress-warning of a worker");
        std::thread([] { qWarning("stress-warning of a worker"); }).join();
        QCOMPARE(g_tapped.load(), tappedBefore + 1);
        QCOMPARE(g_logged.load(), loggedBefore);
        QCOMPARE(printed.count("stress-warning of a worker"), printedBefore + 1);
        QVERIFY(QmlWarningGuard::warningsOutsideLog().contains(QStringLiteral("stress-warning of a worker")));
    }

    // The handler below the guard runs on the GUI thread only; the messages
    // of other threads are printed in QtTest's shape instead.
    void theHandlerBelowRunsOnTheGuiThreadOnly()
    {
        qInstallMessageHandler(belowLog);
        letTheGuardReclaim();
        StandardErrorCapture printed;
        QVERIFY(printed.isActive());
        std::thread([] {
            qInfo("below-info of a worker");
            qWarning("below-warning of a worker");
        }).join();
        qInfo("below-info of the GUI thread");
        QCOMPARE(g_belowOffGuiThread.load(), 0);
        QCOMPARE(g_belowOnGuiThread.load(), 1);
        QCOMPARE(printed.count("QINFO  : "), 1);
        QCOMPARE(printed.count("below-info of a worker"), 1);
        QCOMPARE(printed.count("QWARN  : "), 1);
        QCOMPARE(printed.count("below-warning of a worker"), 1);
        QCOMPARE(printed.count("below-info of the GUI thread"), 0);
        QVERIFY(QmlWarningGuard::warningsOutsideLog().contains(QStringLiteral("below-warning of a worker")));
    }
};

QTEST_GUILESS_MAIN(tst_QmlWarningGuardThreads)
#include "tst_qmlwarningguardthreads.moc"

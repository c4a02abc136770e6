// The warning guard's handlers run on whatever thread sends a message, while
// the GUI thread puts the guard back on top of the test log and changes the
// tap: messages of several threads at once each reach the test log once, and
// a warning of another thread is still collected.
#include "QmlWarningGuard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 4;
constexpr int kMessagesPerThread = 5000;

QtMessageHandler g_qtTestLog = nullptr;
std::atomic<int> g_logged{0};
std::atomic<int> g_tapped{0};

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

        QCOMPARE(g_logged.load(), kThreads * kMessagesPerThread);
        // A message that came while the log stood on top passed the tap by.
        QVERIFY(g_tapped.load() <= kThreads * kMessagesPerThread);

        // With the guard on top, another thread's warning is kept for the end
        // of the run, and the tap and the log still see it.
        letTheGuardReclaim();
        const int tappedBefore = g_tapped.load();
        const int loggedBefore = g_logged.load();
        std::thread([] { qWarning("stress-warning of a worker"); }).join();
        QCOMPARE(g_tapped.load(), tappedBefore + 1);
        QCOMPARE(g_logged.load(), loggedBefore + 1);
        QVERIFY(QmlWarningGuard::warningsOutsideLog().contains(QStringLiteral("stress-warning of a worker")));
    }
};

QTEST_GUILESS_MAIN(tst_QmlWarningGuardThreads)
#include "tst_qmlwarningguardthreads.moc"

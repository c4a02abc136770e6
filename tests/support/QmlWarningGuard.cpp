#include "QmlWarningGuard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cstdio>

namespace {

// The handlers run on whatever thread sends a message, while the GUI thread
// sets these: each is read and written whole.
std::atomic<QtMessageHandler> g_original{nullptr};
// QtTest's handler while its log runs, else null.
std::atomic<QtMessageHandler> g_testLog{nullptr};
QMutex g_mutex;
QStringList g_outsideLog;
std::atomic<QmlWarningGuard::MessageTap> g_tap{nullptr};
QList<QRegularExpression> g_expectedOffThread;
QList<QRegularExpression> g_tolerated;

bool isTolerated(const QString& message)
{
    QMutexLocker lock(&g_mutex);
    for (const QRegularExpression& pattern : std::as_const(g_tolerated)) {
        if (pattern.match(message).hasMatch())
            return true;
    }
    return false;
}

// Messages of the offscreen platform itself, not of the program's QML.
bool isPlatformNoise(const QString& message)
{
    static const char* const noise[] = {
        "This plugin does not support propagateSizeHints()",
        "This plugin does not support raise()",
        "This plugin does not support grabbing the keyboard",
        "QStandardPaths: XDG_RUNTIME_DIR not set",
    };
    for (const char* text : noise) {
        if (message.startsWith(QLatin1String(text)))
            return true;
    }
    return false;
}

void forward(QtMessageHandler next, QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (next) {
        next(type, context, message);
        return;
    }
    const QString line = qFormatLogMessage(type, context, message);
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

void collect(const QString& message)
{
    QMutexLocker lock(&g_mutex);
    for (const QRegularExpression& expected : std::as_const(g_expectedOffThread)) {
        if (expected.match(message).hasMatch())
            return;
    }
    g_outsideLog.append(message);
}

bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// QtTest's handler keeps its state (the test function that runs, the
// messages to ignore or fail on) unguarded for the GUI thread, and the
// handler the guard found below itself may be QtTest's: a message of another
// thread never goes to either. The guard prints it itself, in the shape of
// QtTest's log with the thread named.
void printOffGuiThread(QtMsgType type, const QString& message)
{
    const char* tag = "QDEBUG ";
    switch (type) {
    case QtDebugMsg:
        break;
    case QtInfoMsg:
        tag = "QINFO  ";
        break;
    case QtWarningMsg:
        tag = "QWARN  ";
        break;
    case QtCriticalMsg:
        tag = "QSYSTEM";
        break;
    case QtFatalMsg:
        tag = "QFATAL ";
        break;
    }
    std::fprintf(stderr, "%s: (thread %p, not the GUI thread) %s\n", tag,
                 static_cast<void*>(QThread::currentThread()), message.toLocal8Bit().constData());
    std::fflush(stderr);
}

// On top of QtTest's handler while the test log runs. Only the GUI thread
// adds to QtTest's list of failing patterns and reaches its handler; a
// warning of another thread fails the run at its end.
void guardHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (const QmlWarningGuard::MessageTap tap = g_tap.load())
        tap(type, context, message);
    const bool guiThread = onGuiThread();
    if (type == QtWarningMsg && !isPlatformNoise(message) && !isTolerated(message)) {
        if (guiThread)
            QTest::failOnWarning(message.toUtf8().constData());
        else
            collect(message);
    }
    if (guiThread)
        forward(g_testLog.load(), type, context, message);
    else
        printOffGuiThread(type, message);
}

// Installed first; QtTest keeps it as its predecessor and puts it back when
// the log stops.
void outsideHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (const QmlWarningGuard::MessageTap tap = g_tap.load())
        tap(type, context, message);
    if (type == QtWarningMsg && !isPlatformNoise(message) && !isTolerated(message))
        collect(message);
    if (onGuiThread())
        forward(g_original.load(), type, context, message);
    else
        printOffGuiThread(type, message);
}

// QtTest installs its handler when the first test case starts; every event
// after that puts the guard back on top of it.
void reclaim()
{
    const QtMessageHandler previous = qInstallMessageHandler(guardHandler);
    if (previous == guardHandler)
        return;
    if (previous == outsideHandler) {
        // The log is not running (yet, or any more).
        qInstallMessageHandler(outsideHandler);
        return;
    }
    g_testLog.store(previous);
}

} // namespace

void QmlWarningGuard::install()
{
    static QmlWarningGuard* guard = nullptr;
    if (guard)
        return;
    guard = new QmlWarningGuard;
    g_original.store(qInstallMessageHandler(outsideHandler));
    QCoreApplication::instance()->installEventFilter(guard);
}

void QmlWarningGuard::expectOffThreadWarning(const QString& pattern)
{
    QMutexLocker lock(&g_mutex);
    g_expectedOffThread.append(QRegularExpression(pattern));
}

void QmlWarningGuard::tolerateWarning(const QString& pattern)
{
    QMutexLocker lock(&g_mutex);
    g_tolerated.append(QRegularExpression(pattern));
}

void QmlWarningGuard::setMessageTap(MessageTap tap)
{
    g_tap.store(tap);
}

bool QmlWarningGuard::eventFilter(QObject* watched, QEvent* event)
{
    reclaim();
    if (event->type() == QEvent::Expose) {
        if (auto* window = qobject_cast<QQuickWindow*>(watched))
            followTestResults(window->contentItem());
    }
    return false;
}

void QmlWarningGuard::followTestResults(QObject* root)
{
    if (!root)
        return;
    // Each test case keeps its results in a TestResult object, which names
    // the test function about to run before it runs.
    const QList<QObject*> objects = root->findChildren<QObject*>();
    for (QObject* object : objects) {
        if (m_followed.contains(object))
            continue;
        const QMetaObject* meta = object->metaObject();
        if (meta->indexOfSignal("functionNameChanged()") < 0 || meta->indexOfProperty("testCaseName") < 0)
            continue;
        m_followed.insert(object);
        connect(object, SIGNAL(functionNameChanged()), this, SLOT(testFunctionChanged()));
        connect(object, &QObject::destroyed, this, [this, object] { m_followed.remove(object); });
    }
}

void QmlWarningGuard::testFunctionChanged()
{
    reclaim();
}

QStringList QmlWarningGuard::warningsOutsideLog()
{
    QMutexLocker lock(&g_mutex);
    return g_outsideLog;
}

int QmlWarningGuard::finish(int testExitCode)
{
    const QStringList outside = warningsOutsideLog();
    if (outside.isEmpty())
        return testExitCode;
    std::fprintf(stderr, "FAIL!  : %d warning(s) outside any test function or off the GUI thread:\n", int(outside.size()));
    for (const QString& line : outside)
        std::fprintf(stderr, "   %s\n", line.toLocal8Bit().constData());
    return testExitCode != 0 ? testExitCode : 1;
}

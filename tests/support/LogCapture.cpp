/*
 * Installs one process-wide message handler for as long as at least one LogCapture exists and
 * stores each message in a list that all instances share. An instance filters that list by its
 * category only when it is read. The handler can run on any thread, so g_lock guards the shared
 * state.
 */
#include "LogCapture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QThread>

#include <utility>

namespace {

struct CapturedLine
{
    QByteArray category;
    QString message;
};

QMutex g_lock;
QList<CapturedLine> g_lines;
QtMessageHandler g_previous = nullptr;
int g_instances = 0;

void captureHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    QtMessageHandler previous = nullptr;
    {
        QMutexLocker locker(&g_lock);
        g_lines.append({QByteArray(context.category), message});
        previous = g_previous;
    }
    // Outside the lock, so that writing out one thread's message does not
    // hold up the capture of the others.
    if (previous)
        previous(type, context, message);
}

} // namespace

LogCapture::LogCapture(const char* category)
    : m_category(category)
{
    QMutexLocker locker(&g_lock);
    // Only the first instance empties the list and installs the handler; a nested one also sees
    // the lines captured before it was created.
    if (g_instances++ == 0) {
        g_lines.clear();
        g_previous = qInstallMessageHandler(captureHandler);
    }
}

LogCapture::~LogCapture()
{
    QMutexLocker locker(&g_lock);
    if (--g_instances == 0) {
        qInstallMessageHandler(g_previous);
        g_previous = nullptr;
    }
}

QStringList LogCapture::lines() const
{
    QMutexLocker locker(&g_lock);
    QStringList found;
    for (const CapturedLine& line : std::as_const(g_lines)) {
        if (m_category.isNull() || line.category == m_category)
            found << line.message;
    }
    return found;
}

QStringList LogCapture::matching(const QRegularExpression& pattern) const
{
    return lines().filter(pattern);
}

QString LogCapture::waitFor(const QRegularExpression& pattern, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Looks before checking the deadline, so a timeout of 0 still finds a line already
        // captured. Call clear() first to wait for a new one.
        const QStringList found = matching(pattern);
        if (!found.isEmpty())
            return found.constFirst();
        if (deadline.hasExpired())
            return QString();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

void LogCapture::clear()
{
    // Empties the list for every live instance, whatever its category.
    QMutexLocker locker(&g_lock);
    g_lines.clear();
}

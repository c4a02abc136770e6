#include "shell/StartupTiming.h"

#include <QDebug>
#include <QFile>
#include <QQuickWindow>

#include <time.h>
#include <unistd.h>

namespace mavo::app {

namespace {

qint64 g_fontsMs = -1;
qint64 g_snapshotMs = -1;

} // namespace

void recordStartupStepTime(StartupStep step, qint64 milliseconds)
{
    (step == StartupStep::Fonts ? g_fontsMs : g_snapshotMs) = milliseconds;
}

qint64 millisecondsSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The command name in parentheses may hold blanks; the fields after it
    // are plain. The start time is field 22 of the line, the 20th after it.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    bool ok = false;
    const qint64 startTicks = fields.value(19).toLongLong(&ok);
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    timespec now {};
    if (!ok || ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return -1;
    const qint64 nowMs = qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    return nowMs - startTicks * 1000 / ticksPerSecond;
}

QString startupTimingLine(qint64 sinceStartMs)
{
    return QStringLiteral("startup-timing mainPageFirstFrameMs=%1 fontsMs=%2 snapshotMs=%3")
        .arg(sinceStartMs)
        .arg(g_fontsMs)
        .arg(g_snapshotMs);
}

void logStartupTimingAfterNextFrame(QQuickWindow* window)
{
    if (!window)
        return;
    // The frame is swapped on the render thread; the line is written on the
    // GUI thread, where the recorded times live.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] { qDebug().noquote() << startupTimingLine(millisecondsSinceProcessStart()); },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}

} // namespace mavo::app

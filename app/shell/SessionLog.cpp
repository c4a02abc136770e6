/*
 * Writes the process's Qt messages to a dated text file and hands each one on. startFileLog()
 * opens the file, installs the handler and writes the first line; from then on Qt calls
 * fileLogMessageHandler() on whichever thread logs. stopFileLog() writes the last line, puts the
 * earlier handler back and closes the file. These functions share one LogState and touch it only
 * under its mutex, while the line builders keep no state.
 */
#include "shell/SessionLog.h"

#include "AppFolders.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QTextStream>

namespace mavo::app {
namespace {

constexpr auto kTimeFormat = "yyyy-MM-dd HH:mm:ss.zzz";

// `file` is set exactly while `installed` is true. The mutex is not recursive and the handler
// takes it, so code that holds it must not log through Qt.
struct LogState {
    QMutex mutex;
    QFile* file = nullptr;
    bool installed = false;
    QtMessageHandler previous = nullptr;
};

LogState& logState()
{
    // Lives for the whole process: messages may still arrive from other threads
    // while static destructors run.
    static LogState* state = new LogState;
    return *state;
}

// The caller holds the mutex. Without an open file the line is dropped, as for a message that was
// already on its way when stopFileLog() ran.
void writeLineLocked(LogState& state, const QString& line)
{
    if (!state.file || !state.file->isOpen())
        return;
    QByteArray bytes = line.toUtf8();
    bytes.append('\n');
    state.file->write(bytes);
    // Hands each line to the system at once, so the last lines before a crash of the process are
    // in the file.
    state.file->flush();
}

} // namespace

QString logLevelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return QStringLiteral("DEBUG");
    case QtInfoMsg: return QStringLiteral("INFO");
    case QtWarningMsg: return QStringLiteral("WARN");
    case QtCriticalMsg: return QStringLiteral("ERROR");
    case QtFatalMsg: return QStringLiteral("FATAL");
    }
    return QStringLiteral("INFO");
}

QString formatLogLine(const QDateTime& when, QtMsgType type, const char* category, const QString& message)
{
    // A null or empty category becomes "default": a warning "disk full" without one ends in
    // "[WARN] default: disk full".
    QString categoryName = (category && *category) ? QString::fromUtf8(category) : QString();
    if (categoryName.isEmpty())
        categoryName = QStringLiteral("default");
    // One arg() call fills all four places in a single pass, so a "%1" inside the message stays as
    // it is.
    return QStringLiteral("%1 [%2] %3: %4")
        .arg(when.toString(QLatin1String(kTimeFormat)), logLevelName(type), categoryName, message);
}

QString sessionStartLine(const QDateTime& when, const QString& version, const QString& fileName)
{
    QString v = version.trimmed();
    if (v.isEmpty())
        v = QStringLiteral("unknown");
    return QStringLiteral("%1 [INFO] mavo.log: session start version=%2 file=%3")
        .arg(when.toString(QLatin1String(kTimeFormat)), v, fileName);
}

QString sessionEndLine(const QDateTime& when)
{
    return QStringLiteral("%1 [INFO] mavo.log: session end").arg(when.toString(QLatin1String(kTimeFormat)));
}

void fileLogMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Built before the lock is taken, which keeps the lock short; lines from two threads can
    // therefore land slightly out of time order.
    const QString line = formatLogLine(QDateTime::currentDateTime(), type, context.category, message);
    LogState& state = logState();
    QtMessageHandler previous = nullptr;
    {
        QMutexLocker lock(&state.mutex);
        writeLineLocked(state, line);
        // Copied under the lock, because stopFileLog() may clear it on another thread.
        previous = state.previous;
    }
    // Called outside the lock, so a handler that logs again cannot deadlock.
    if (previous)
        previous(type, context, message);
}

void startFileLog()
{
    LogState& state = logState();
    QMutexLocker lock(&state.mutex);
    if (state.installed)
        return;
    const QString path = logFilePathForToday(logDirectory());
    auto* file = new QFile(path);
    // Append lets several sessions of one day share a file. When opening fails the state is
    // unchanged, and a later call can try again.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        delete file;
        return;
    }
    state.file = file;
    state.installed = true;
    // The lock is still held, so messages from other threads wait until the session's first line
    // is written.
    state.previous = qInstallMessageHandler(fileLogMessageHandler);
    writeLineLocked(state, sessionStartLine(QDateTime::currentDateTime(), QCoreApplication::applicationVersion(),
                                            QFileInfo(path).fileName()));
}

void stopFileLog()
{
    LogState& state = logState();
    QMutexLocker lock(&state.mutex);
    if (!state.installed)
        return;
    writeLineLocked(state, sessionEndLine(QDateTime::currentDateTime()));
    qInstallMessageHandler(state.previous);
    state.previous = nullptr;
    if (state.file) {
        state.file->close();
        delete state.file;
        state.file = nullptr;
    }
    state.installed = false;
}

bool isFileLogInstalled()
{
    LogState& state = logState();
    QMutexLocker lock(&state.mutex);
    return state.installed;
}

QString currentLogFilePath()
{
    LogState& state = logState();
    QMutexLocker lock(&state.mutex);
    return state.file ? state.file->fileName() : QString();
}

QString logDirectory()
{
    const QString path = QDir(base::appDataDir()).filePath(QStringLiteral("logs"));
    QDir().mkpath(path);
    return path;
}

QString logFilePathForToday(const QString& folder)
{
    return QDir(folder).filePath(
        QStringLiteral("mavo-camera-manager-%1.log").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
}

} // namespace mavo::app

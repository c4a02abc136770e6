#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The session log: every Qt message goes to the log file of the day the session
// started, and on to the handler that was installed before. The log folder lies
// in the program's data folder (base/AppFolders.h).
namespace mavo::app {

void startFileLog();
void stopFileLog();
void fileLogMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

// True between a successful startFileLog() and stopFileLog().
bool isFileLogInstalled();
// Path of the open log file, empty when no session runs.
QString currentLogFilePath();

// Pure helpers behind the line format; exposed so they can be checked alone.
QString logLevelName(QtMsgType type);
QString formatLogLine(const QDateTime& when, QtMsgType type, const char* category, const QString& message);
QString sessionStartLine(const QDateTime& when, const QString& version, const QString& fileName);
QString sessionEndLine(const QDateTime& when);

QString logDirectory();
QString logFilePathForToday(const QString& folder);

} // namespace mavo::app

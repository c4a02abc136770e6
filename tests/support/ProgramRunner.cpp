/*
 * Runs one child process and gives tests two views of it: its output streams and the newest log
 * file in the environment's log folder. Environment edits go into a private copy that start()
 * hands to the process, so they must be made before it. Log lines are found by rereading the file
 * in a polling loop. Ending the process goes through a signal and then waitForFinished(), which
 * also gathers the output left in the pipes.
 */
#include "ProgramRunner.h"

#include "TestEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <csignal>

ProgramRunner::ProgramRunner(const TestEnvironment& env, const QString& program)
    : m_env(env)
    , m_program(program)
    , m_processEnv(env.processEnvironment())
{
    // Set first, so a later setEnvironmentValue() can still replace it.
    m_processEnv.insert("QT_QPA_PLATFORM", "offscreen");
}

ProgramRunner::~ProgramRunner()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void ProgramRunner::setEnvironmentValue(const QString& name, const QString& value) { m_processEnv.insert(name, value); }
void ProgramRunner::unsetEnvironmentValue(const QString& name) { m_processEnv.remove(name); }

bool ProgramRunner::start(const QStringList& arguments)
{
    m_process.setProcessEnvironment(m_processEnv);
    m_process.setWorkingDirectory(m_env.root());
    m_process.start(m_program, arguments);
    return m_process.waitForStarted(10000);
}

bool ProgramRunner::isRunning() const { return m_process.state() == QProcess::Running; }
qint64 ProgramRunner::pid() const { return m_process.processId(); }

QString ProgramRunner::logFilePath() const
{
    const QDir dir(m_env.logDir());
    // QDir::Time puts the latest modified file first, so with several logs the newest one wins.
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("mavo-camera-manager-*.log")}, QDir::Files, QDir::Time);
    if (!files.isEmpty())
        return files.constFirst().absoluteFilePath();
    return dir.filePath(
        QStringLiteral("mavo-camera-manager-%1.log").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
}

QStringList ProgramRunner::logLines() const
{
    QFile file(logFilePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Text ending in a newline splits into one extra empty piece: "a\nb\n" gives "a", "b" and "".
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

QString ProgramRunner::waitForLogLine(const QRegularExpression& pattern, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The log is searched at least once, even with a time-out of 0, and from its start, so a line
    // written before this call also matches.
    do {
        for (const QString& line : logLines()) {
            if (pattern.match(line).hasMatch())
                return line;
        }
        QTest::qWait(50);
    } while (timer.elapsed() < timeoutMs);
    return {};
}

bool ProgramRunner::terminate(int timeoutMs, int signalNumber)
{
    // Without a process the id is 0, and kill(0, ...) would signal the test's own process group.
    if (m_process.state() == QProcess::NotRunning)
        return true;
    ::kill(static_cast<pid_t>(m_process.processId()), signalNumber);
    return waitForFinished(timeoutMs);
}

bool ProgramRunner::waitForFinished(int timeoutMs)
{
    // QProcess::waitForFinished() returns false for a process that has already ended, so the state
    // is checked first.
    const bool done = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
    m_stderr += m_process.readAllStandardError();
    m_stdout += m_process.readAllStandardOutput();
    return done;
}

int ProgramRunner::exitCode() const { return m_process.exitCode(); }
QProcess::ExitStatus ProgramRunner::exitStatus() const { return m_process.exitStatus(); }

QByteArray ProgramRunner::standardError()
{
    m_stderr += m_process.readAllStandardError();
    return m_stderr;
}

QByteArray ProgramRunner::standardOutput()
{
    m_stdout += m_process.readAllStandardOutput();
    return m_stdout;
}

#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

class TestEnvironment;

// Starts the real program inside a TestEnvironment on the offscreen platform
// and reads the session log it writes there.
class ProgramRunner
{
public:
    explicit ProgramRunner(const TestEnvironment& env, const QString& program = QStringLiteral(MAVO_PROGRAM_PATH));
    ~ProgramRunner();

    void setEnvironmentValue(const QString& name, const QString& value);
    void unsetEnvironmentValue(const QString& name);

    bool start(const QStringList& arguments = {});
    bool isRunning() const;
    qint64 pid() const;

    // Polls the log until a line matches; returns the line, or an empty string on time-out.
    QString waitForLogLine(const QRegularExpression& pattern, int timeoutMs);
    QString logFilePath() const;
    QStringList logLines() const;

    // Sends a signal (SIGTERM by default) and waits for the process to end.
    bool terminate(int timeoutMs = 15000, int signalNumber = 15);
    bool waitForFinished(int timeoutMs);
    int exitCode() const;
    QProcess::ExitStatus exitStatus() const;
    QByteArray standardError();
    QByteArray standardOutput();

private:
    const TestEnvironment& m_env;
    QString m_program;
    QProcessEnvironment m_processEnv;
    QProcess m_process;
    QByteArray m_stderr;
    QByteArray m_stdout;
};

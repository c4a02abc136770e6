#pragma once

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QTimer>

#include <memory>

class QTemporaryDir;

namespace mavo::app {

// Installs the settings port rule with administrator rights: the rule text
// goes to a private temporary folder, then pkexec runs the fixed helper with
// that file as its only argument. No shell builds a command line, and a
// prompt that nobody answers ends after a time-out.
class SerialUdevInstaller : public QObject
{
    Q_OBJECT
public:
    enum class Result { Installed, Failed, TimedOut, HelperMissing, PrepareFailed, TempDirFailed };
    Q_ENUM(Result)

    explicit SerialUdevInstaller(QObject* parent = nullptr);
    ~SerialUdevInstaller() override;

    bool isRunning() const;
    // False (and finished() with the reason) when nothing could be started.
    bool start(const QString& ruleText);

    // The helper beside the program, else in ../libexec/mavo-camera-manager.
    static QString defaultHelperPath();

    void setLauncherProgram(const QString& program) { m_launcher = program; }
    void setHelperPath(const QString& path) { m_helperPath = path; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    QString launcherProgram() const { return m_launcher; }

Q_SIGNALS:
    void finished(mavo::app::SerialUdevInstaller::Result result);

private:
    void finish(Result result);
    void onProcessFinished(int exitCode, QProcess::ExitStatus status);
    void onTimeout();

    QString m_launcher = QStringLiteral("/usr/bin/pkexec");
    QString m_helperPath;
    int m_timeoutMs = 120000;
    QPointer<QProcess> m_process;
    QTimer m_timer;
    std::unique_ptr<QTemporaryDir> m_workDir;
};

} // namespace mavo::app

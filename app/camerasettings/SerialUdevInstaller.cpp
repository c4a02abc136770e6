/*
 * Runs one install helper at a time through a launcher program and reports the outcome by signal.
 * start() checks the helper, writes the rule to a temporary folder and launches the process;
 * process exit, launch failure and time-out then all end in finish(), which cleans up and emits
 * the result. The process pointer doubles as the running flag. A start() that fails its checks
 * also signals through finish() before it returns false, but a call during a run returns false
 * without a signal.
 */
#include "camerasettings/SerialUdevInstaller.h"

#include "camerasettings/CameraSettingsLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

namespace mavo::app {

SerialUdevInstaller::SerialUdevInstaller(QObject* parent)
    : QObject(parent)
    , m_helperPath(defaultHelperPath())
{
    m_timer.setSingleShot(true);
    // The helper may take all of its time (a password prompt); a coarse timer may fire early.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SerialUdevInstaller::onTimeout);
}

SerialUdevInstaller::~SerialUdevInstaller()
{
    if (m_process) {
        // Disconnected first, so that the kill cannot call back into an object being destroyed.
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(2000);
        delete m_process;
    }
}

bool SerialUdevInstaller::isRunning() const
{
    return !m_process.isNull();
}

QString SerialUdevInstaller::defaultHelperPath()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    const QStringList candidates{
        appDir + QStringLiteral("/mavo-serial-udev-helper"),
        QDir::cleanPath(appDir + QStringLiteral("/../libexec/mavo-camera-manager/mavo-serial-udev-helper")),
    };
    for (const QString& path : candidates) {
        if (QFileInfo(path).isExecutable())
            return path;
    }
    // With no executable found, the first path is still returned, so start() has a path to log
    // when it reports HelperMissing.
    return candidates.constFirst();
}

bool SerialUdevInstaller::start(const QString& ruleText)
{
    if (isRunning())
        return false;
    const QFileInfo helper(m_helperPath);
    // isFile() is needed because a folder can count as executable too.
    if (m_helperPath.isEmpty() || !helper.isFile() || !helper.isExecutable()) {
        qCWarning(cameraSettingsLog()).noquote() << QStringLiteral("serial-udev-helper-missing path=%1").arg(m_helperPath);
        finish(Result::HelperMissing);
        return false;
    }
    m_workDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/mavo-serial-udev-XXXXXX"));
    if (!m_workDir->isValid()) {
        qCWarning(cameraSettingsLog()).noquote() << QStringLiteral("serial-udev-tempdir-failed detail=%1").arg(m_workDir->errorString());
        m_workDir.reset();
        finish(Result::TempDirFailed);
        return false;
    }
    const QString rulePath = m_workDir->filePath(QStringLiteral("99-mavo-camera-serial.rules"));
    QSaveFile file(rulePath);
    // QSaveFile gives the file its final name only on commit(), so the helper cannot meet a
    // half-written rule. An empty rule text ends here before the file is opened.
    if (ruleText.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(ruleText.toUtf8()) < 0 || !file.commit()) {
        qCWarning(cameraSettingsLog()).noquote() << QStringLiteral("serial-udev-prepare-failed path=%1").arg(rulePath);
        m_workDir.reset();
        finish(Result::PrepareFailed);
        return false;
    }

    auto* process = new QProcess(this);
    m_process = process;
    process->setProcessChannelMode(QProcess::MergedChannels);
    connect(process, &QProcess::finished, this, &SerialUdevInstaller::onProcessFinished);
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        // Only a failed launch is handled here, because QProcess sends no finished() for it. A
        // crash does send finished() and would otherwise be reported twice.
        if (error == QProcess::FailedToStart && process == m_process) {
            qCWarning(cameraSettingsLog()).noquote()
                << QStringLiteral("serial-udev-launch-failed program=%1 detail=%2").arg(m_launcher, process->errorString());
            finish(Result::Failed);
        }
    });
    qCInfo(cameraSettingsLog()).noquote()
        << QStringLiteral("serial-udev-install-start program=%1 helper=%2").arg(m_launcher, helper.absoluteFilePath());
    // Started before the process: a launch that fails at once runs finish(), which must find the
    // timer running to stop it.
    m_timer.start(m_timeoutMs);
    process->start(m_launcher, {helper.absoluteFilePath(), rulePath});
    return true;
}

void SerialUdevInstaller::onProcessFinished(int exitCode, QProcess::ExitStatus status)
{
    // Read before finish() lets go of the process; the cut to 400 bytes keeps the log line short.
    const QByteArray output = m_process ? m_process->readAll().left(400) : QByteArray();
    const bool ok = status == QProcess::NormalExit && exitCode == 0;
    qCInfo(cameraSettingsLog()).noquote()
        << QStringLiteral("serial-udev-install-finished exitCode=%1 crashed=%2 output=%3")
               .arg(exitCode)
               .arg(status == QProcess::CrashExit ? 1 : 0)
               .arg(QString::fromLocal8Bit(output).simplified());
    finish(ok ? Result::Installed : Result::Failed);
}

void SerialUdevInstaller::onTimeout()
{
    if (!m_process)
        return;
    qCWarning(cameraSettingsLog()).noquote() << QStringLiteral("serial-udev-install-timeout ms=%1").arg(m_timeoutMs);
    finish(Result::TimedOut);
}

void SerialUdevInstaller::finish(Result result)
{
    m_timer.stop();
    if (QProcess* process = m_process.data()) {
        // Cleared and disconnected before the kill, because waitForFinished() can emit finished()
        // and would re-enter this method.
        m_process = nullptr;
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(2000);
        }
        // Deletion is deferred because this can run inside a signal of the same process.
        process->deleteLater();
    }
    // The folder must outlive the helper that reads from it. It goes before the signal, so a
    // listener may call start() again at once.
    m_workDir.reset();
    Q_EMIT finished(result);
}

} // namespace mavo::app

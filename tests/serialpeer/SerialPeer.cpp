/*
 * Runs socat and the simulator as child processes and reads back the frames the simulator records.
 * socat has to come up first, because the simulator opens one end of its pair, and stop() ends
 * them in the opposite order. The simulator signals readiness with a word on standard output, and
 * its frames arrive through frames.txt in the temporary directory.
 */
#include "SerialPeer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

// The condition is tested before the deadline, so it runs at least once even with a timeout of 0.
// The sleep blocks the thread without running its event loop.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

// Asks politely first and kills after 3 seconds. The pointer ends up null, so a repeated stop()
// does nothing.
void endProcess(std::unique_ptr<QProcess>& process)
{
    if (!process)
        return;
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(3000)) {
            process->kill();
            process->waitForFinished(3000);
        }
    }
    process.reset();
}

} // namespace

SerialPeer::SerialPeer() = default;

SerialPeer::~SerialPeer()
{
    stop();
}

QString SerialPeer::simulatorPath()
{
    return QStringLiteral(SERIAL_REGISTER_SIM_PATH);
}

QString SerialPeer::portPath() const
{
    return m_dir.filePath(QStringLiteral("cam-usbserial"));
}

bool SerialPeer::start(const QStringList& simulatorArguments)
{
    if (!m_dir.isValid())
        return false;
    const QString farEnd = m_dir.filePath(QStringLiteral("sim-end"));
    m_socat = std::make_unique<QProcess>();
    m_socat->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_socat->start(QStringLiteral("socat"),
                   {QStringLiteral("pty,raw,echo=0,link=%1").arg(portPath()),
                    QStringLiteral("pty,raw,echo=0,link=%1").arg(farEnd)});
    if (!m_socat->waitForStarted(5000))
        return false;
    // A started process has not necessarily created its links yet, so both ends are awaited.
    if (!waitUntil([&] { return QFileInfo::exists(portPath()) && QFileInfo::exists(farEnd); }, 10000))
        return false;
    return startSimulator(simulatorArguments);
}

bool SerialPeer::startSimulator(const QStringList& arguments)
{
    m_simulator = std::make_unique<QProcess>();
    m_simulator->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{QStringLiteral("--port"), m_dir.filePath(QStringLiteral("sim-end")), QStringLiteral("--record"),
                     m_dir.filePath(QStringLiteral("frames.txt"))};
    args << arguments;
    m_simulator->start(simulatorPath(), args);
    if (!m_simulator->waitForStarted(5000))
        return false;
    QByteArray out;
    QDeadlineTimer deadline(10000);
    // Output is accumulated because the word may arrive in pieces. A simulator that exits early
    // ends the wait at once.
    while (!out.contains("ready")) {
        if (deadline.hasExpired() || m_simulator->state() == QProcess::NotRunning)
            return false;
        m_simulator->waitForReadyRead(100);
        out += m_simulator->readAllStandardOutput();
    }
    return true;
}

void SerialPeer::stopSimulator()
{
    endProcess(m_simulator);
}

bool SerialPeer::restartSimulator(const QStringList& simulatorArguments)
{
    stopSimulator();
    return startSimulator(simulatorArguments);
}

void SerialPeer::stop()
{
    stopSimulator();
    endProcess(m_socat);
}

QStringList SerialPeer::frames() const
{
    QFile file(m_dir.filePath(QStringLiteral("frames.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList SerialPeer::writeFrames() const
{
    QStringList out;
    for (const QString& frame : frames()) {
        if (frame.startsWith(QLatin1String("02 10 ")))
            out << frame;
    }
    return out;
}

bool SerialPeer::waitForFrameCount(int count, int timeoutMs) const
{
    return waitUntil([&] { return frames().size() >= count; }, timeoutMs);
}

void SerialPeer::clearFrames()
{
    // Emptied in place and not deleted: the running simulator holds the file open in append mode,
    // so its next frame lands at the new start.
    QFile file(m_dir.filePath(QStringLiteral("frames.txt")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.close();
}

// The caller owns the process, and destroying it ends the hold on the port.
std::unique_ptr<QProcess> SerialPeer::startHolder() const
{
    auto holder = std::make_unique<QProcess>();
    holder->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder->start(simulatorPath(), {QStringLiteral("--hold"), portPath()});
    if (!holder->waitForStarted(5000))
        return nullptr;
    QByteArray out;
    QDeadlineTimer deadline(10000);
    while (!out.contains("held")) {
        if (deadline.hasExpired() || holder->state() == QProcess::NotRunning)
            return nullptr;
        holder->waitForReadyRead(100);
        out += holder->readAllStandardOutput();
    }
    return holder;
}

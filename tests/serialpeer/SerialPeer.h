#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A wired camera's settings port for tests: a socat pseudo-terminal pair whose
// far end is served by serial_register_sim. portPath() is the end the program
// opens; its name contains "usbserial" so that it counts as a candidate.
class SerialPeer
{
public:
    SerialPeer();
    ~SerialPeer();

    SerialPeer(const SerialPeer&) = delete;
    SerialPeer& operator=(const SerialPeer&) = delete;

    // Starts socat and the simulator with extra arguments (--mode silent, --reg 8011=34050000, ...).
    bool start(const QStringList& simulatorArguments = {});
    // Replaces the simulator (the record is kept).
    bool restartSimulator(const QStringList& simulatorArguments);
    // Ends socat and the simulator: the port disappears.
    void stop();

    QString portPath() const;
    // Every frame the simulator received so far, as "02 20 80 11 03" lines.
    QStringList frames() const;
    // Frames that are writes (02 10 ...).
    QStringList writeFrames() const;
    bool waitForFrameCount(int count, int timeoutMs = 5000) const;
    void clearFrames();

    // Starts another process that opens and keeps the port like the program
    // would; nullptr when it could not.
    std::unique_ptr<QProcess> startHolder() const;

    static QString simulatorPath();

private:
    bool startSimulator(const QStringList& arguments);
    void stopSimulator();

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_socat;
    std::unique_ptr<QProcess> m_simulator;
};

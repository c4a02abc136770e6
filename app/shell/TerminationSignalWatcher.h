#pragma once

#include <QObject>

class QSocketNotifier;

namespace mavo::app {

// Turns SIGINT and SIGTERM into a normal end of the event loop, so that Ctrl+C
// or a logout runs the ordered shutdown and the session end line is written.
// The signal handler only writes a byte to a pipe; the GUI thread reads it.
class TerminationSignalWatcher : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignalWatcher(QObject* parent = nullptr);
    ~TerminationSignalWatcher() override;

    bool isActive() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void terminationRequested(int signalNumber);

private:
    void onReadable();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace mavo::app

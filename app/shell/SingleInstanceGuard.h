#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace mavo::app {

// One running instance per user: the first holds a lock file in the
// configuration folder and listens on a local socket that only its own user
// can open; a later start asks it over that socket to raise its windows
// ("raise\n") and exits.
class SingleInstanceGuard : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstanceGuard(QObject* parent = nullptr);
    ~SingleInstanceGuard() override;

    // True when this instance is to run; false when another one holds the lock.
    bool tryBecomePrimary();
    bool notifyPrimary();

    QString lockPath() const { return m_lockPath; }
    QString serverName() const { return m_serverName; }

    // The per-user socket name ("MAVO-CameraManager-<uid>").
    static QString serverNameForCurrentUser();

Q_SIGNALS:
    void raiseRequested();

private:
    void acceptRaiseConnections();
    void handleRaiseSocket(QLocalSocket* socket);

    QString m_lockPath;
    QString m_serverName;
    std::unique_ptr<QLockFile> m_lockFile;
    QLocalServer* m_server = nullptr;
};

// Brings every top-level window of the process to the front.
void raiseExistingWindows();

} // namespace mavo::app

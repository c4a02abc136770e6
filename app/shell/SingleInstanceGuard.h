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
// ("raise\n") and exits. A start that finds the lock held but nobody
// answering, as when the holder is ending (its windows gone, its recordings
// still being saved), can wait for the lock instead (pollEndingHolder).
class SingleInstanceGuard : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstanceGuard(QObject* parent = nullptr);
    ~SingleInstanceGuard() override;

    // True when this instance is to run; false when another one holds the lock.
    bool tryBecomePrimary();
    bool notifyPrimary();

    // The process is ending and has no window left to raise: it stops
    // answering, so that a later start sees it is ending and waits for the
    // lock, which stays held until the guard goes.
    void stopAnswering();

    // After tryBecomePrimary() returned false: whether the holder of the lock
    // took no connection, as one that is ending (or just starting) does.
    bool holderUnreachable() const { return m_holderUnreachable; }

    enum class HolderPoll {
        Waiting, // the holder still holds the lock and answers nobody
        Primary, // the lock was free: this instance is the primary now
        Raised   // a primary answers again and was asked to raise its windows
    };
    // One quiet look while waiting for an ending holder.
    HolderPoll pollEndingHolder();

    QString lockPath() const { return m_lockPath; }
    QString serverName() const { return m_serverName; }

    // The per-user socket name ("MAVO-CameraManager-<uid>").
    static QString serverNameForCurrentUser();

Q_SIGNALS:
    void raiseRequested();

private:
    void acceptRaiseConnections();
    void handleRaiseSocket(QLocalSocket* socket);
    bool takeLock(int timeoutMs);
    void listenAsPrimary();
    bool deliverRaise(QLocalSocket& socket);

    QString m_lockPath;
    QString m_serverName;
    std::unique_ptr<QLockFile> m_lockFile;
    QLocalServer* m_server = nullptr;
    bool m_holderUnreachable = false;
};

// Brings every top-level window of the process to the front.
void raiseExistingWindows();

} // namespace mavo::app

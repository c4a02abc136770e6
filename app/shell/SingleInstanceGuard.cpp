/*
 * Lets one process per user run and carries a later start's request to the one that does.
 * tryBecomePrimary() either takes the lock and listens or sends the request; pollEndingHolder()
 * repeats the same choice for a start that waits. In the primary, a new connection goes through
 * acceptRaiseConnections() to handleRaiseSocket(), which emits raiseRequested(), so its event loop
 * must run. The lock decides who is primary, and only its holder may touch the socket name.
 */
#include "shell/SingleInstanceGuard.h"

#include <QDebug>
#include <QDir>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QWindow>

#include <unistd.h>

namespace mavo::app {

SingleInstanceGuard::SingleInstanceGuard(QObject* parent)
    : QObject(parent)
    , m_serverName(serverNameForCurrentUser())
{
    const QString configDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(configDir);
    m_lockPath = QDir(configDir).filePath(QStringLiteral("single-instance.lock"));
}

// The socket name goes before the lock. In the other order, a new primary could take the lock and
// listen, and this cleanup would then remove its name.
SingleInstanceGuard::~SingleInstanceGuard()
{
    if (m_server) {
        m_server->close();
        QLocalServer::removeServer(m_serverName);
    }
    if (m_lockFile)
        m_lockFile->unlock();
    delete m_server;
    m_server = nullptr;
    m_lockFile.reset();
}

QString SingleInstanceGuard::serverNameForCurrentUser()
{
    // A fixed name would let another user on the machine squat it (and so
    // keep this user's program from starting) or talk to it; the user id
    // keeps each user's socket apart.
    return QStringLiteral("MAVO-CameraManager-%1").arg(static_cast<qulonglong>(::getuid()));
}

bool SingleInstanceGuard::takeLock(int timeoutMs)
{
    // QLockFile takes over a lock file whose process no longer runs, so a crash does not block the
    // next start.
    m_lockFile = std::make_unique<QLockFile>(m_lockPath);
    m_lockFile->setStaleLockTime(10000);
    if (m_lockFile->tryLock(timeoutMs))
        return true;
    // m_lockFile is set only while the lock is held; the destructor relies on that.
    m_lockFile.reset();
    return false;
}

// The caller must hold the lock. A crashed primary leaves its socket file behind, and listen()
// would fail on it; without the lock, removing the name could cut off a running primary.
void SingleInstanceGuard::listenAsPrimary()
{
    QLocalServer::removeServer(m_serverName);
    delete m_server;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (m_server->listen(m_serverName)) {
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstanceGuard::acceptRaiseConnections);
        qInfo().noquote() << "single-instance-primary lock=" << m_lockPath;
    } else {
        qWarning().noquote() << "single-instance-listen-failed"
                             << "error=" << m_server->errorString();
        m_lockFile->unlock();
        m_lockFile.reset();
        delete m_server;
        m_server = nullptr;
    }
}

bool SingleInstanceGuard::tryBecomePrimary()
{
    m_holderUnreachable = false;
    if (takeLock(100)) {
        listenAsPrimary();
        return true;
    }
    // The result is not needed here: a holder that took no connection is remembered in
    // m_holderUnreachable.
    notifyPrimary();
    return false;
}

bool SingleInstanceGuard::notifyPrimary()
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName, QIODevice::ReadWrite);
    if (!socket.waitForConnected(500)) {
        // Set only when connecting fails. After a failed write it stays false, since the holder
        // did take the connection.
        m_holderUnreachable = true;
        qWarning().noquote() << "single-instance-notify-failed reason=connect"
                             << "error=" << socket.errorString();
        return false;
    }
    return deliverRaise(socket);
}

bool SingleInstanceGuard::deliverRaise(QLocalSocket& socket)
{
    const QByteArray request("raise\n");
    if (socket.write(request) == request.size() && socket.waitForBytesWritten(500)) {
        // Gives the primary up to half a second to read and hang up before the socket is
        // destroyed. The request is already written, so a timeout still counts as sent.
        socket.waitForDisconnected(500);
        qInfo("single-instance-secondary raise-sent");
        return true;
    }
    qWarning().noquote() << "single-instance-notify-failed reason=write"
                         << "error=" << socket.errorString();
    return false;
}

void SingleInstanceGuard::stopAnswering()
{
    if (!m_server)
        return;
    // Closing the server removes its name: a later start finds nobody to
    // ask, even while this process is too busy saving to read a request.
    m_server->close();
    QLocalServer::removeServer(m_serverName);
    // With m_server null the destructor leaves the name alone and only releases the lock.
    delete m_server;
    m_server = nullptr;
    qInfo("single-instance-primary closing");
}

SingleInstanceGuard::HolderPoll SingleInstanceGuard::pollEndingHolder()
{
    // Does not wait for the lock; the caller is expected to poll again.
    if (takeLock(0)) {
        listenAsPrimary();
        return HolderPoll::Primary;
    }
    // A primary that took the lock meanwhile (another start that waited, or
    // one that was only starting) is asked to raise its windows as usual.
    QLocalSocket socket;
    // Does not go through notifyPrimary(), which would log a warning at every poll that finds
    // nobody.
    socket.connectToServer(m_serverName, QIODevice::ReadWrite);
    if (!socket.waitForConnected(500))
        return HolderPoll::Waiting;
    deliverRaise(socket);
    return HolderPoll::Raised;
}

void SingleInstanceGuard::acceptRaiseConnections()
{
    // One signal may stand for several connections. m_server is checked on each round because a
    // receiver of raiseRequested() may call stopAnswering().
    while (m_server && m_server->hasPendingConnections()) {
        QLocalSocket* socket = m_server->nextPendingConnection();
        if (!socket)
            break;
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { handleRaiseSocket(socket); });
        // Bytes that arrived before the connect above may bring no further readyRead, so they are
        // handled now.
        if (socket->bytesAvailable() > 0)
            handleRaiseSocket(socket);
    }
}

void SingleInstanceGuard::handleRaiseSocket(QLocalSocket* socket)
{
    if (!socket)
        return;
    // Each connection is read once: data that comes later is not looked at.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    const QByteArray data = socket->readAll();
    if (data.contains("raise")) {
        qInfo("single-instance-raise-requested");
        Q_EMIT raiseRequested();
    }
    // Hanging up ends the sender's wait in deliverRaise(). The socket is deleted later because
    // this may run inside its own signal.
    socket->disconnectFromServer();
    socket->deleteLater();
}

void raiseExistingWindows()
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    qInfo().noquote() << "single-instance-raise windows=" << windows.size();
    for (QWindow* window : windows) {
        if (!window)
            continue;
        if (window->windowStates() & Qt::WindowMinimized)
            window->showNormal();
        else
            window->show();
        window->raise();
        window->requestActivate();
    }
}

} // namespace mavo::app

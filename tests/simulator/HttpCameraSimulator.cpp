/*
 * Serves scripted or default HTTP answers from a Qt event loop and keeps a record of what clients
 * sent. Each socket has a byte buffer in m_buffers; onReadyRead() cuts complete requests out of
 * it, records them, has answer() reply and then emits the path. replyFor() picks the reply, which
 * writeReply() sends at once or after a timer. An entry in m_buffers also marks the socket as
 * live, so code that continues after a signal handler has run must look there again. Nothing
 * locks, so the object belongs to one thread.
 */
#include "HttpCameraSimulator.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Codes not listed get a filler phrase, so a redirect goes out as "HTTP/1.1 302 Status"; clients
// go by the number.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

qint64 monotonicMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

} // namespace

HttpCameraSimulator::HttpCameraSimulator(QObject* parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &HttpCameraSimulator::onNewConnection);
}

HttpCameraSimulator::~HttpCameraSimulator()
{
    dropConnections();
}

bool HttpCameraSimulator::start(quint16 port, const QHostAddress& address)
{
    // Taken before listening, so receivedAtMs is counted from a point ahead of the first request.
    m_startedMs = monotonicMs();
    return m_server->listen(address, port);
}

void HttpCameraSimulator::stop()
{
    // Closing the listener first keeps new clients from coming in while the old ones are dropped.
    m_server->close();
    dropConnections();
}

quint16 HttpCameraSimulator::port() const
{
    return m_server->serverPort();
}

QString HttpCameraSimulator::host() const
{
    return m_server->serverAddress().toString();
}

QUrl HttpCameraSimulator::url(const QString& path) const
{
    QUrl u;
    u.setScheme(QStringLiteral("http"));
    u.setHost(host());
    u.setPort(port());
    u.setPath(path);
    return u;
}

void HttpCameraSimulator::setIdentity(const QString& model, const QString& ssid)
{
    m_model = model;
    m_ssid = ssid;
}

void HttpCameraSimulator::setReply(const QString& path, const Reply& reply)
{
    // A list of one is never shortened by replyFor(), so this reply stays until it is replaced or
    // cleared.
    m_scripts.insert(path, {reply});
}

void HttpCameraSimulator::setReply(const QString& path, int status, const QByteArray& body)
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    setReply(path, reply);
}

void HttpCameraSimulator::setReplySequence(const QString& path, const QList<Reply>& replies)
{
    // replyFor() takes the first element unchecked, so an empty list must not get into m_scripts.
    // The path returns to its default answer instead.
    if (replies.isEmpty())
        m_scripts.remove(path);
    else
        m_scripts.insert(path, replies);
}

void HttpCameraSimulator::clearReply(const QString& path)
{
    m_scripts.remove(path);
}

QList<HttpCameraSimulator::Request> HttpCameraSimulator::requests(const QString& path) const
{
    QList<Request> matching;
    for (const Request& r : m_requests) {
        if (r.path == path)
            matching.append(r);
    }
    return matching;
}

int HttpCameraSimulator::requestCount(const QString& path) const
{
    return int(requests(path).size());
}

void HttpCameraSimulator::dropConnections()
{
    // The keys are copied and the handlers cut before abort(), which would otherwise emit
    // disconnected and run the lambda that edits m_buffers. deleteLater() is needed because this
    // may be called from a requestReceived handler, while onReadyRead() is still using the socket.
    const QList<QTcpSocket*> sockets = m_buffers.keys();
    m_buffers.clear();
    for (QTcpSocket* socket : sockets) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

void HttpCameraSimulator::onNewConnection()
{
    // One newConnection signal can stand for several waiting sockets, so the queue is emptied.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void HttpCameraSimulator::onReadyRead(QTcpSocket* socket)
{
    auto it = m_buffers.find(socket);
    if (it == m_buffers.end())
        return;
    it->append(socket->readAll());
    // A connection may carry several requests one after the other.
    for (;;) {
        // Looked up anew each round, because a requestReceived handler may have changed the hash
        // and made an older reference invalid.
        QByteArray& buffer = m_buffers[socket];
        const int headerEnd = int(buffer.indexOf("\r\n\r\n"));
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        Request request;
        // "GET /httpapi/disp?x=1 HTTP/1.1" gives method GET, path /httpapi/disp and query x=1.
        const QList<QByteArray> startLine = lines.value(0).trimmed().split(' ');
        request.method = startLine.value(0);
        const QUrl target(QString::fromUtf8(startLine.value(1)));
        request.path = target.path();
        request.query = target.query();
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = int(lines[i].indexOf(':'));
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const int length = request.headers.value("content-length").toInt();
        // With headerEnd 100 and a length of 20, 124 bytes are needed. Until then the buffer stays
        // whole and the headers are parsed again on the next read. A missing Content-Length counts
        // as 0.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        request.receivedAtMs = monotonicMs() - m_startedMs;
        // Recorded before the signal, so a handler finds this request last in requests().
        m_requests.append(request);
        answer(socket, request);
        Q_EMIT requestReceived(request.path);
        // The handler may have dropped the connections; another round would put the socket back
        // into m_buffers through operator[].
        if (!m_buffers.contains(socket))
            return;
    }
}

// A POST script wins over the script for the path, and that wins over the camera's default. For a
// sequence A, B the answers are A, B, B and so on; POST scripts are not used up.
HttpCameraSimulator::Reply HttpCameraSimulator::replyFor(const Request& request)
{
    const QString& path = request.path;
    if (request.method == "POST") {
        auto posted = m_postScripts.constFind(path);
        if (posted != m_postScripts.constEnd())
            return *posted;
    }
    auto it = m_scripts.find(path);
    if (it != m_scripts.end()) {
        Reply reply = it->constFirst();
        if (it->size() > 1)
            it->removeFirst();
        return reply;
    }
    return cameraDefaultReply(request);
}

void HttpCameraSimulator::answer(QTcpSocket* socket, const Request& request)
{
    const Reply reply = replyFor(request);
    if (reply.hang)
        return;
    const bool keepAlive = request.headers.value("connection").toLower() != "close";
    if (reply.delayMs <= 0) {
        writeReply(socket, reply, keepAlive);
        return;
    }
    // The socket may be gone when the timer fires, which the QPointer shows as null. With this as
    // the context, the timer's call is also dropped once the simulator is destroyed.
    QPointer<QTcpSocket> guarded(socket);
    QTimer::singleShot(reply.delayMs, this, [guarded, reply, keepAlive] {
        if (guarded && guarded->state() == QAbstractSocket::ConnectedState)
            writeReply(guarded, reply, keepAlive);
    });
}

void HttpCameraSimulator::writeReply(QTcpSocket* socket, const Reply& reply, bool keepAlive)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    out += "Content-Type: " + reply.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    for (const auto& [name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "\r\n" + reply.body;
    socket->write(out);
    // Closes only after the bytes queued by write() have gone out, where abort() would discard
    // them.
    if (!keepAlive)
        socket->disconnectFromHost();
}

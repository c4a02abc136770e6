/*
 * Opens a TCP connection to an RTSP server, sends one DESCRIBE and turns the status line of the
 * answer into a ready or not-ready result. start() arms the timer and connects, onConnected writes
 * the request, and then data, a socket error or the timeout ends the probe through finish().
 * m_active marks a running probe, and every socket or timer handler checks it, so late events are
 * ignored. cancel() ends a probe without emitting finished().
 */
#include "network/WirelessRtspReadyProbe.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace mavo::app {

WirelessRtspReadyProbe::WirelessRtspReadyProbe(QObject* parent)
    : QObject(parent), m_socket(new QTcpSocket(this)), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the limit is part of the contract.
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_socket, &QTcpSocket::connected, this, &WirelessRtspReadyProbe::onConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &WirelessRtspReadyProbe::onReadyRead);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &WirelessRtspReadyProbe::onSocketError);
    connect(m_timer, &QTimer::timeout, this, &WirelessRtspReadyProbe::onTimeout);
}

WirelessRtspReadyProbe::~WirelessRtspReadyProbe() = default;

QString WirelessRtspReadyProbe::requestUrlFor(const QString& rtspUrl)
{
    // Credentials in the address must never travel in the clear on the
    // request line.
    const QUrl url(rtspUrl);
    // An address without user information is returned exactly as given, not re-encoded.
    if (!url.isValid() || (url.userName().isEmpty() && url.password().isEmpty()))
        return rtspUrl;
    return url.adjusted(QUrl::RemoveUserInfo).toString(QUrl::FullyEncoded);
}

int WirelessRtspReadyProbe::parseRtspStatusCode(const QString& reply)
{
    const qsizetype lf = reply.indexOf(QLatin1Char('\n'));
    const QString firstLine = (lf >= 0 ? reply.left(lf) : reply).trimmed();
    const QStringList parts = firstLine.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // "RTSP/1.0 200 OK" splits into three parts and the second gives 200. A second part that is
    // not a positive number falls through to the text search below.
    if (parts.size() >= 2 && parts.at(0).startsWith(QLatin1String("RTSP/"), Qt::CaseInsensitive)) {
        bool ok = false;
        const int status = parts.at(1).toInt(&ok, 10);
        if (ok && status > 0)
            return status;
    }
    if (firstLine.contains(QLatin1String("403")) || firstLine.contains(QLatin1String("Forbidden"), Qt::CaseInsensitive))
        return 403;
    return 0;
}

void WirelessRtspReadyProbe::reset()
{
    m_timer->stop();
    // Cleared before the abort, so any signal the socket emits while closing finds no active
    // probe.
    m_active = false;
    m_requestSent = false;
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
}

void WirelessRtspReadyProbe::start(const QString& rtspUrl)
{
    reset();
    m_rtspUrl = rtspUrl.trimmed();
    const QUrl url(m_rtspUrl);
    const QString host = url.host(QUrl::FullyDecoded);
    if (host.isEmpty()) {
        // Emitted before start() returns, so a caller must be ready for the result while still
        // inside the call.
        Q_EMIT finished(m_rtspUrl, false, 0, QStringLiteral("bad-url"));
        return;
    }
    m_active = true;
    m_requestSent = false;
    // Started before connecting, so the limit covers the connection, the request and the wait for
    // the answer together.
    m_timer->start(kProbeLimitMs);
    // The default applies when the address names no port; an explicit port 0 is replaced by the
    // check that follows.
    int port = url.port(554);
    if (port < 1)
        port = 554;
    m_socket->connectToHost(host, quint16(port), QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

void WirelessRtspReadyProbe::cancel()
{
    reset();
}

void WirelessRtspReadyProbe::onConnected()
{
    if (!m_active || m_requestSent)
        return;
    m_requestSent = true;
    const QString request = QStringLiteral("DESCRIBE %1 RTSP/1.0\r\nCSeq: 1\r\nAccept: application/sdp\r\n\r\n")
                                .arg(requestUrlFor(m_rtspUrl));
    m_socket->write(request.toLatin1());
    m_socket->flush();
}

void WirelessRtspReadyProbe::onReadyRead()
{
    if (!m_active)
        return;
    // The first data to arrive settles the probe, since finish() closes the socket; the rest of
    // the answer is not awaited.
    const QString reply = QString::fromLatin1(m_socket->readAll());
    const int status = parseRtspStatusCode(reply);
    QString detail;
    switch (status) {
    case 200: detail = QStringLiteral("ok-200"); break;
    case 401: detail = QStringLiteral("unauthorized-401"); break;
    case 403: detail = QStringLiteral("forbidden-403"); break;
    default: detail = QStringLiteral("status-%1").arg(status); break;
    }
    // 401 counts as ready: the request carries no credentials, so a server that asks for them has
    // still answered for the stream.
    finish(status == 200 || status == 401, status, detail);
}

void WirelessRtspReadyProbe::onSocketError()
{
    if (!m_active)
        return;
    const QAbstractSocket::SocketError error = m_socket->error();
    // A server may close the connection after the request was sent. That alone is no result here,
    // so the probe stays active until data or the timeout ends it.
    if (error == QAbstractSocket::RemoteHostClosedError && m_requestSent)
        return;
    if (error == QAbstractSocket::ConnectionRefusedError)
        finish(false, 0, QStringLiteral("refused"));
    else
        finish(false, 0, QStringLiteral("socket-error"));
}

void WirelessRtspReadyProbe::onTimeout()
{
    if (m_active)
        finish(false, 0, QStringLiteral("timeout"));
}

void WirelessRtspReadyProbe::finish(bool ready, int status, const QString& detail)
{
    if (!m_active)
        return;
    // reset() comes before the signal, so a receiver can call start() again from its handler. The
    // address is copied first because such a call overwrites m_rtspUrl while the signal is still
    // being delivered.
    const QString url = m_rtspUrl;
    reset();
    Q_EMIT finished(url, ready, status, detail);
}

} // namespace mavo::app

// The simulated camera's RTSP server answers as a camera does: every
// DESCRIBE gets the stream's description, however closely the connections
// follow each other, as the program's readiness probe and its player do.
#include "RtspCameraSimulator.h"

#include <QTcpSocket>
#include <QTest>

#include <gst/gst.h>

namespace {

// One RTSP request on the socket and its reply's status line ("" when
// none came); the headers go to *headers.
QByteArray request(QTcpSocket& socket, const QByteArray& method, const QByteArray& url, int cseq,
                   const QByteArray& extra = {}, QByteArray* headers = nullptr)
{
    socket.write(method + ' ' + url + " RTSP/1.0\r\nCSeq: " + QByteArray::number(cseq) + "\r\n" + extra + "\r\n");
    QByteArray reply;
    while (!reply.contains("\r\n\r\n")) {
        if (!socket.waitForReadyRead(10000))
            return {};
        reply += socket.readAll();
    }
    const QByteArray head = reply.left(reply.indexOf("\r\n\r\n"));
    if (headers)
        *headers = head;
    return head.left(head.indexOf("\r\n"));
}

QByteArray sessionOf(const QByteArray& headers)
{
    for (const QByteArray& line : headers.split('\n')) {
        if (line.toLower().startsWith("session:"))
            return line.mid(8).trimmed().split(';').value(0);
    }
    return {};
}

} // namespace

class TestRtspCameraSimulator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { gst_init(nullptr, nullptr); }

    // A DESCRIBE that closes its connection (the readiness probe), at once
    // a client that streams for a moment and tears down (the player), then
    // the next probe: none of them may meet the stream the one before left.
    void everyDescribeIsAnsweredWhenClientsFollowEachOther()
    {
        RtspCameraSimulator camera;
        QVERIFY(camera.start());
        const QByteArray url = camera.url().toLatin1();
        const QByteArray accept = "Accept: application/sdp\r\n";
        for (int round = 0; round < 20; ++round) {
            {
                QTcpSocket probe;
                probe.connectToHost(QStringLiteral("127.0.0.1"), quint16(camera.port()));
                QVERIFY(probe.waitForConnected(5000));
                QCOMPARE(request(probe, "DESCRIBE", url, 1, accept), QByteArray("RTSP/1.0 200 OK"));
            }
            QTcpSocket player;
            player.connectToHost(QStringLiteral("127.0.0.1"), quint16(camera.port()));
            QVERIFY(player.waitForConnected(5000));
            QCOMPARE(request(player, "DESCRIBE", url, 1, accept), QByteArray("RTSP/1.0 200 OK"));
            QByteArray headers;
            QCOMPARE(request(player, "SETUP", url + "/stream=0", 2, "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n",
                             &headers),
                     QByteArray("RTSP/1.0 200 OK"));
            const QByteArray session = sessionOf(headers);
            QVERIFY(!session.isEmpty());
            player.write("PLAY " + url + " RTSP/1.0\r\nCSeq: 3\r\nSession: " + session + "\r\n\r\n");
            // The reply, then interleaved RTP packets ('$' frames).
            QByteArray received;
            while (!received.contains('$') && player.waitForReadyRead(10000))
                received += player.readAll();
            QVERIFY2(received.startsWith("RTSP/1.0 200 OK") && received.contains('$'), received.left(200).constData());
            player.write("TEARDOWN " + url + " RTSP/1.0\r\nCSeq: 4\r\nSession: " + session + "\r\n\r\n");
            player.waitForBytesWritten(5000);
        }
    }

    // Two clients at the same time each get the stream.
    void clientsAtTheSameTimeAreEachAnswered()
    {
        RtspCameraSimulator camera;
        QVERIFY(camera.start());
        const QByteArray url = camera.url().toLatin1();
        QTcpSocket first;
        QTcpSocket second;
        for (QTcpSocket* socket : {&first, &second}) {
            socket->connectToHost(QStringLiteral("127.0.0.1"), quint16(camera.port()));
            QVERIFY(socket->waitForConnected(5000));
        }
        for (QTcpSocket* socket : {&first, &second})
            QCOMPARE(request(*socket, "DESCRIBE", url, 1, "Accept: application/sdp\r\n"), QByteArray("RTSP/1.0 200 OK"));
        QTRY_COMPARE(camera.clientCount(), 2);
    }
};

QTEST_GUILESS_MAIN(TestRtspCameraSimulator)
#include "tst_rtspcamerasimulator.moc"

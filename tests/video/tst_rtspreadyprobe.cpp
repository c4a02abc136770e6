// The RTSP readiness probe against a scripted TCP server on loopback.
#include "network/WirelessRtspReadyProbe.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using mavo::app::WirelessRtspReadyProbe;

namespace {

// Answers each connection the way a test asks: a canned reply after the
// request, a close, or silence. Keeps every request it read.
class ScriptedServer : public QObject
{
public:
    // Silent has no branch of its own in the read handler: the request is kept and the connection
    // stays open without an answer.
    enum class Mode { Reply, CloseAfterRequest, Silent };

    ScriptedServer(Mode mode, const QByteArray& reply = {})
        : m_mode(mode), m_reply(reply)
    {
        // Port 0 lets the system choose a free port, which port() then reports to the test.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this]() {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // Moves the socket from the listening server to this object, which now owns it.
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket]() {
                    // Adds one entry per readyRead, not per parsed request. The tests that expect
                    // exactly one entry count on the short request arriving in one piece.
                    requests << socket->readAll();
                    if (m_mode == Mode::Reply) {
                        socket->write(m_reply);
                        socket->flush();
                    } else if (m_mode == Mode::CloseAfterRequest) {
                        socket->close();
                    }
                });
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    // Filled in order of arrival and read directly by the tests after the probe has finished.
    QList<QByteArray> requests;

private:
    QTcpServer m_server;
    Mode m_mode;
    QByteArray m_reply;
};

// Lets the system pick a port and gives it back: the local server closes on return, so nothing
// listens there and a connection is refused.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

} // namespace

class TestRtspReadyProbe : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statusParsing_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("status");
        QTest::newRow("200") << "RTSP/1.0 200 OK\r\nCSeq: 1\r\n\r\n" << 200;
        QTest::newRow("lower case") << "rtsp/1.0 401 Unauthorized\r\n" << 401;
        QTest::newRow("404") << "RTSP/1.0 404 Not Found\r\n" << 404;
        QTest::newRow("http forbidden") << "HTTP/1.1 403 Forbidden\r\n" << 403;
        // A first line without any number still gives 403 through the word "forbidden".
        QTest::newRow("forbidden word") << "go away, forbidden\r\n" << 403;
        QTest::newRow("no status line") << "hello\r\n" << 0;
        QTest::newRow("cut status") << "RTSP/1." << 0;
        // A parsed 0 cannot be told from a missing status line, since both give 0.
        QTest::newRow("zero status") << "RTSP/1.0 0 Odd\r\n" << 0;
        // Only the first line counts. Neither the number nor the word on the second line is taken,
        // so the result is 0.
        QTest::newRow("403 on second line only") << "hello\r\n403 Forbidden\r\n" << 0;
    }
    void statusParsing()
    {
        QFETCH(QString, reply);
        QFETCH(int, status);
        QCOMPARE(WirelessRtspReadyProbe::parseRtspStatusCode(reply), status);
    }

    void replies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("detail");
        QTest::newRow("ok") << QByteArray("RTSP/1.0 200 OK\r\nCSeq: 1\r\n\r\n") << true << 200 << "ok-200";
        // A 401 counts as ready although access was denied, because the server does answer RTSP
        // requests. The rows for 403 and 404 are not ready.
        QTest::newRow("401") << QByteArray("RTSP/1.0 401 Unauthorized\r\nCSeq: 1\r\n\r\n") << true << 401
                             << "unauthorized-401";
        QTest::newRow("403") << QByteArray("RTSP/1.0 403 Forbidden\r\n\r\n") << false << 403 << "forbidden-403";
        QTest::newRow("404") << QByteArray("RTSP/1.0 404 Not Found\r\n\r\n") << false << 404 << "status-404";
        QTest::newRow("no status line") << QByteArray("garbage\r\n") << false << 0 << "status-0";
    }
    void replies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, ready);
        QFETCH(int, status);
        QFETCH(QString, detail);
        ScriptedServer server(ScriptedServer::Mode::Reply, reply);
        WirelessRtspReadyProbe probe;
        QSignalSpy finished(&probe, &WirelessRtspReadyProbe::finished);
        const QString url = QStringLiteral("rtsp://127.0.0.1:%1/live").arg(server.port());
        // The blanks around the URL must be gone both in the reported URL and in the request line,
        // which are compared with the bare url below.
        probe.start(QStringLiteral("  ") + url + QStringLiteral(" "));
        // The result arrives through the event loop, so right after start the probe is still
        // active and the spy is empty.
        QVERIFY(probe.isActive());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
        QCOMPARE(finished.at(0).at(0).toString(), url);
        QCOMPARE(finished.at(0).at(1).toBool(), ready);
        QCOMPARE(finished.at(0).at(2).toInt(), status);
        QCOMPARE(finished.at(0).at(3).toString(), detail);
        QVERIFY(!probe.isActive());
        QCOMPARE(server.requests.size(), 1);
        // Compared byte for byte, including the empty line that ends an RTSP request.
        QCOMPARE(server.requests.at(0),
                 QByteArray("DESCRIBE ") + url.toLatin1() + " RTSP/1.0\r\nCSeq: 1\r\nAccept: application/sdp\r\n\r\n");
    }

    void credentialsStayOffTheRequestLine()
    {
        ScriptedServer server(ScriptedServer::Mode::Reply, "RTSP/1.0 401 Unauthorized\r\n\r\n");
        WirelessRtspReadyProbe probe;
        QSignalSpy finished(&probe, &WirelessRtspReadyProbe::finished);
        probe.start(QStringLiteral("rtsp://user:pw@127.0.0.1:%1/live").arg(server.port()));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
        QCOMPARE(finished.at(0).at(3).toString(), QStringLiteral("unauthorized-401"));
        QCOMPARE(server.requests.size(), 1);
        const QByteArray request = server.requests.at(0);
        QVERIFY(request.startsWith(QStringLiteral("DESCRIBE rtsp://127.0.0.1:%1/live RTSP/1.0\r\n").arg(server.port()).toLatin1()));
        // Searches the whole request and not just its first line, so a header with the name or
        // password in clear text would fail too.
        QVERIFY(!request.contains("user"));
        QVERIFY(!request.contains("pw"));
    }

    void refusedPort()
    {
        WirelessRtspReadyProbe probe;
        QSignalSpy finished(&probe, &WirelessRtspReadyProbe::finished);
        probe.start(QStringLiteral("rtsp://127.0.0.1:%1/live").arg(closedPort()));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
        QCOMPARE(finished.at(0).at(1).toBool(), false);
        // Without a reply there is no status, so the number stays 0 and only the detail text tells
        // a refusal from a time-out.
        QCOMPARE(finished.at(0).at(2).toInt(), 0);
        QCOMPARE(finished.at(0).at(3).toString(), QStringLiteral("refused"));
    }

    void badUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("no host") << "rtsp:///live";
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << "   ";
    }
    void badUrls()
    {
        QFETCH(QString, url);
        WirelessRtspReadyProbe probe;
        QSignalSpy finished(&probe, &WirelessRtspReadyProbe::finished);
        // The spy has to be connected before this call, because finished is emitted inside it and
        // no event loop runs in between.
        probe.start(url);
        // Before start returns.
        QCOMPARE(finished.size(), 1);
        // For the blank row the reported URL is the empty string, the same as for the empty row.
        QCOMPARE(finished.at(0).at(0).toString(), url.trimmed());
        QCOMPARE(finished.at(0).at(1).toBool(), false);
        QCOMPARE(finished.at(0).at(3).toString(), QStringLiteral("bad-url"));
        QVERIFY(!probe.isActive());
    }

    void silenceAndCloseTimeOut_data()
    {
        // The mode travels as an int because the enum is not registered with Qt's type system; the
        // test casts it back.
        QTest::addColumn<int>("mode");
        QTest::newRow("silence") << int(ScriptedServer::Mode::Silent);
        QTest::newRow("close after request") << int(ScriptedServer::Mode::CloseAfterRequest);
    }
    // A connection closed after the request is not reported as its own failure: it ends in the
    // same "timeout" as silence, and after the same wait.
    void silenceAndCloseTimeOut()
    {
        QFETCH(int, mode);
        // The braces matter: with round brackets this line would declare a function taking a
        // parameter named mode.
        ScriptedServer server{ScriptedServer::Mode(mode)};
        WirelessRtspReadyProbe probe;
        QSignalSpy finished(&probe, &WirelessRtspReadyProbe::finished);
        QElapsedTimer timer;
        timer.start();
        probe.start(QStringLiteral("rtsp://127.0.0.1:%1/live").arg(server.port()));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
        const qint64 elapsed = timer.elapsed();
        QCOMPARE(finished.at(0).at(3).toString(), QStringLiteral("timeout"));
        QCOMPARE(finished.at(0).at(2).toInt(), 0);
        // The lower bound shows that the probe really waited, also when the server closed early.
        // The upper bound leaves room for a slow machine.
        QVERIFY2(elapsed >= 790 && elapsed < 3000, qPrintable(QString::number(elapsed)));
        // A single request also shows that the probe did not connect and ask again after the
        // close.
        QCOMPARE(server.requests.size(), 1);
    }

    void restartEndsTheFirstSilently()
    {
        ScriptedServer silent(ScriptedServer::Mode::Silent);
        ScriptedServer answering(ScriptedServer::Mode::Reply, "RTSP/1.0 200 OK\r\n\r\n");
        WirelessRtspReadyProbe probe;
        QSignalSpy finished(&probe, &WirelessRtspReadyProbe::finished);
        const QString first = QStringLiteral("rtsp://127.0.0.1:%1/live").arg(silent.port());
        const QString second = QStringLiteral("rtsp://127.0.0.1:%1/live").arg(answering.port());
        probe.start(first);
        // Gives the first probe time to connect and send its request, so that the restart
        // interrupts one already under way.
        QTest::qWait(100);
        probe.start(second);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
        QCOMPARE(finished.at(0).at(0).toString(), second);
        QCOMPARE(finished.at(0).at(3).toString(), QStringLiteral("ok-200"));
        // Long enough for a time-out left over from the first start to fire, had the restart not
        // ended it. The count must stay at the one result of the second URL.
        QTest::qWait(1000);
        QCOMPARE(finished.size(), 1);

        probe.start(first);
        // Cancelling is silent as well: the probe turns inactive at once, and the count is still 1
        // after the wait.
        probe.cancel();
        QVERIFY(!probe.isActive());
        QTest::qWait(1000);
        QCOMPARE(finished.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestRtspReadyProbe)
#include "tst_rtspreadyprobe.moc"

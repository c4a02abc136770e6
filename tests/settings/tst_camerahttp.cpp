#include "settings/CameraHttpRequest.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>

using mavo::app::sendCameraHttpRequest;

namespace {

constexpr int kTimeoutMs = 300;
constexpr qint64 kTimeoutNs = qint64(kTimeoutMs) * 1000000;

// One piece of the camera's answer: written this long after the connection
// was accepted.
struct Write
{
    int atMs;
    QByteArray bytes;
};

// A camera on loopback that accepts a connection and then writes its script,
// or nothing at all, never closing. It notes when it wrote last.
class ScriptedCamera : public QObject
{
public:
    explicit ScriptedCamera(QList<Write> script)
        : m_script(std::move(script))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                for (const Write& write : std::as_const(m_script)) {
                    QTimer::singleShot(write.atMs, Qt::PreciseTimer, socket, [this, socket, write] {
                        socket->write(write.bytes);
                        socket->flush();
                        m_lastWrite.start();
                    });
                }
            }
        });
    }

    bool listening() const { return m_server.isListening(); }

    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

    // Invalid until the first write.
    const QElapsedTimer& lastWrite() const { return m_lastWrite; }

private:
    QTcpServer m_server;
    QList<Write> m_script;
    QElapsedTimer m_lastWrite;
};

struct Outcome
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
    QByteArray body;
    qint64 sinceSentNs = -1;
    bool finished = false;
};

Outcome exchange(QNetworkAccessManager& network, const QUrl& url, const QByteArray* formBody,
                 const std::function<void()>& atFinish = {})
{
    Outcome outcome;
    QElapsedTimer sent;
    sent.start();
    const std::unique_ptr<QNetworkReply> reply(sendCameraHttpRequest(network, url, kTimeoutMs, formBody));
    if (!reply)
        return outcome;
    QObject::connect(reply.get(), &QNetworkReply::finished, reply.get(), [&] {
        outcome.sinceSentNs = sent.nsecsElapsed();
        if (atFinish)
            atFinish();
    });
    // An event loop, not a polling wait, so the end is seen when it comes.
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kTimeoutMs + 5000, &loop, &QEventLoop::quit);
    loop.exec();
    outcome.finished = reply->isFinished();
    outcome.error = reply->error();
    outcome.errorText = reply->errorString();
    if (reply->isOpen())
        outcome.body = reply->readAll();
    return outcome;
}

// Waits until the monotonic clock, which timers run on, stands the given
// time past a whole 100 ms.
void waitForClockPhase(qint64 phaseNs)
{
    constexpr qint64 kStretchNs = 100LL * 1000000;
    const qint64 now = QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
    const qint64 waitNs = ((phaseNs - now) % kStretchNs + kStretchNs) % kStretchNs;
    QThread::usleep(waitNs / 1000);
}

QString ms(qint64 ns)
{
    return QString::number(double(ns) / 1e6, 'f', 2);
}

const QByteArray kHead = QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                           "Content-Length: 7\r\nConnection: close\r\n\r\n");

} // namespace

class TestCameraHttp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void silentCameraTimesOutNeverEarly_data()
    {
        QTest::addColumn<bool>("post");
        QTest::newRow("GET") << false;
        QTest::newRow("form POST") << true;
    }

    // A camera that takes the connection and says nothing: the request ends
    // as a cancelled transfer, never before the time-out's length. A coarse
    // timer moves its end to a round time of the clock, earlier or later by
    // up to 5 %, so the requests go out at points spread over 100 ms.
    void silentCameraTimesOutNeverEarly()
    {
        QFETCH(bool, post);
        ScriptedCamera camera({});
        QVERIFY(camera.listening());
        QNetworkAccessManager network;
        const QByteArray form = QByteArrayLiteral("ssid=CAMERA01");
        constexpr int kRounds = 8;
        for (int round = 0; round < kRounds; ++round) {
            waitForClockPhase(round * 100LL * 1000000 / kRounds);
            const Outcome outcome =
                exchange(network, camera.url(QStringLiteral("/httpapi/system")), post ? &form : nullptr);
            QVERIFY2(outcome.finished, qPrintable(QStringLiteral("round %1 never ended").arg(round)));
            QCOMPARE(outcome.error, QNetworkReply::OperationCanceledError);
            QCOMPARE(outcome.errorText, QStringLiteral("Operation canceled"));
            QVERIFY2(outcome.sinceSentNs >= kTimeoutNs,
                     qPrintable(QStringLiteral("round %1 ended after %2 ms").arg(round).arg(ms(outcome.sinceSentNs))));
            QVERIFY2(outcome.sinceSentNs < kTimeoutNs + 1000LL * 1000000,
                     qPrintable(QStringLiteral("round %1 ended after %2 ms").arg(round).arg(ms(outcome.sinceSentNs))));
        }
    }

    void timeOutBoundsSilenceNotTheExchange_data()
    {
        QTest::addColumn<QList<Write>>("script");
        QTest::addColumn<bool>("completes");
        // Each gap is under the time-out, the whole answer takes well over it.
        QTest::newRow("slow but steady answer")
            << QList<Write>{{0, kHead}, {150, "{\"a\""}, {300, ":"}, {450, "1"}, {600, "}"}} << true;
        QTest::newRow("silence after the head") << QList<Write>{{0, kHead}} << false;
        QTest::newRow("silence in the body")
            << QList<Write>{{0, kHead}, {150, "{\"a\""}, {300, ":"}} << false;
    }

    // Every byte that arrives starts the time-out again; once the camera
    // falls silent, the request ends no earlier than the time-out after the
    // last byte it wrote.
    void timeOutBoundsSilenceNotTheExchange()
    {
        QFETCH(QList<Write>, script);
        QFETCH(bool, completes);
        ScriptedCamera camera(script);
        QVERIFY(camera.listening());
        QNetworkAccessManager network;
        qint64 sinceLastWriteNs = -1;
        const Outcome outcome = exchange(network, camera.url(QStringLiteral("/httpapi/disp")), nullptr,
                                         [&camera, &sinceLastWriteNs] {
                                             if (camera.lastWrite().isValid())
                                                 sinceLastWriteNs = camera.lastWrite().nsecsElapsed();
                                         });
        QVERIFY(outcome.finished);
        if (completes) {
            QCOMPARE(outcome.error, QNetworkReply::NoError);
            QCOMPARE(outcome.body, QByteArrayLiteral("{\"a\":1}"));
            return;
        }
        QCOMPARE(outcome.error, QNetworkReply::OperationCanceledError);
        QVERIFY2(sinceLastWriteNs >= kTimeoutNs,
                 qPrintable(QStringLiteral("ended %1 ms after the last byte").arg(ms(sinceLastWriteNs))));
    }
};

QTEST_GUILESS_MAIN(TestCameraHttp)
#include "tst_camerahttp.moc"

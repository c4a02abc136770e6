/*
 * Drives HttpCameraSimulator through a real QNetworkAccessManager over the loopback interface and
 * checks both sides of each exchange: what the client receives and what the simulator recorded.
 * Each test starts its own simulator, so request counts and scripted replies do not carry over
 * from one test to the next. Replies have to be scripted before the request they answer is sent.
 */
#include "HttpCameraSimulator.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

class TestHttpCameraSimulator : public QObject
{
    Q_OBJECT

private:
    QNetworkReply* get(QNetworkAccessManager& nam, const QUrl& url)
    {
        QNetworkRequest request(url);
        request.setRawHeader("User-Agent", "probe/1");
        return nam.get(request);
    }

private Q_SLOTS:
    void defaultSystemAnswerAndRecord()
    {
        HttpCameraSimulator sim;
        QVERIFY(sim.start());
        QCOMPARE(sim.host(), QStringLiteral("127.0.0.1"));
        QVERIFY(sim.port() > 0);
        QNetworkAccessManager nam;
        QNetworkReply* reply = get(nam, sim.url("/httpapi/system"));
        // Attaching the spy after the request is sent loses nothing: the reply only makes progress
        // once the event loop runs, which first happens inside wait().
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(10000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(reply->readAll().contains("\"model\":\"RKA510\""));
        QCOMPARE(sim.requestCount("/httpapi/system"), 1);
        const auto request = sim.requests().constFirst();
        QCOMPARE(request.method, QByteArray("GET"));
        // The client sent this header as "User-Agent", so the lookup also pins that a lower-case
        // name finds it.
        QCOMPARE(request.headers.value("user-agent"), QByteArray("probe/1"));
        reply->deleteLater();
    }

    void scriptedStatusBodyHeadersAndPost()
    {
        HttpCameraSimulator sim;
        QVERIFY(sim.start());
        HttpCameraSimulator::Reply scripted;
        scripted.status = 503;
        scripted.body = "busy";
        scripted.headers = {{"X-Camera", "1"}};
        sim.setReply("/httpapi/wifi", scripted);
        QNetworkAccessManager nam;
        QNetworkRequest request(sim.url("/httpapi/wifi"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply* reply = nam.post(request, QByteArray(R"({"ssid":"NOLT_x"})"));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(10000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 503);
        QCOMPARE(reply->rawHeader("X-Camera"), QByteArray("1"));
        QCOMPARE(reply->readAll(), QByteArray("busy"));
        QCOMPARE(sim.requests().constFirst().body, QByteArray(R"({"ssid":"NOLT_x"})"));
        QCOMPARE(sim.requests().constFirst().method, QByteArray("POST"));
        reply->deleteLater();
    }

    void sequenceDelayAndHang()
    {
        HttpCameraSimulator sim;
        QVERIFY(sim.start());
        HttpCameraSimulator::Reply slow;
        slow.body = "slow";
        slow.delayMs = 300;
        HttpCameraSimulator::Reply hang;
        hang.hang = true;
        // The replies are used up in order, so the second request must not go out before the first
        // has finished.
        sim.setReplySequence("/p", {slow, hang});
        QNetworkAccessManager nam;
        QElapsedTimer clock;
        clock.start();
        QNetworkReply* first = get(nam, sim.url("/p"));
        QSignalSpy firstDone(first, &QNetworkReply::finished);
        QVERIFY(firstDone.wait(10000));
        // The clock starts before the request and the scripted delay is 300 ms; the bound of 250
        // leaves 50 ms for timer inaccuracy.
        QVERIFY(clock.elapsed() >= 250);
        QCOMPARE(first->readAll(), QByteArray("slow"));
        QNetworkReply* second = get(nam, sim.url("/p"));
        second->setProperty("x", 1);
        QSignalSpy secondDone(second, &QNetworkReply::finished);
        // A hung request gives the client no signal, so the simulator's count is the only sign
        // that it arrived. Without this wait, the check below could pass merely because the
        // request was still on its way.
        QTRY_COMPARE_WITH_TIMEOUT(sim.requestCount("/p"), 2, 10000);
        QVERIFY(!secondDone.wait(300));
        second->abort();
        QCOMPARE(sim.requestCount("/unknown"), 0);
        first->deleteLater();
        second->deleteLater();
    }
};

QTEST_GUILESS_MAIN(TestHttpCameraSimulator)
#include "tst_httpcamerasimulator.moc"

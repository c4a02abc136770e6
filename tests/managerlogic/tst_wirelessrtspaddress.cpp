// The RTSP address as log lines show it.
#include "manager/wireless/WirelessRtspAddress.h"

#include <QTest>

using mavo::app::rtspUrlForLog;

class TestWirelessRtspAddress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addressForLog_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("logged");
        QTest::newRow("user and password") << "rtsp://admin:s3cret@127.0.0.1:8554/live"
                                           << "rtsp://127.0.0.1:8554/live";
        QTest::newRow("user only") << "rtsp://admin@127.0.0.1/live" << "rtsp://127.0.0.1/live";
        QTest::newRow("escaped password") << "rtsp://u:p%40ss%3Aw@cam.local/live?x=1"
                                          << "rtsp://cam.local/live?x=1";
        QTest::newRow("plain, trimmed") << "  rtsp://127.0.0.1/live \n" << "rtsp://127.0.0.1/live";
        QTest::newRow("no host") << "  not a url  " << "not a url";
        QTest::newRow("empty") << "" << "";
    }
    void addressForLog()
    {
        QFETCH(QString, url);
        QFETCH(QString, logged);
        QCOMPARE(rtspUrlForLog(url), logged);
    }
};

QTEST_GUILESS_MAIN(TestWirelessRtspAddress)
#include "tst_wirelessrtspaddress.moc"

/*
 * Checks how the camera's HTTP and RTSP URLs follow from the environment. The table test sets host
 * and ports through a TestEnvironment and then compares both URLs; the other test unsets the host
 * and the HTTP port and expects the built-in defaults.
 */
#include "settings/CameraAddress.h"
#include "TestEnvironment.h"

#include <QTest>

using namespace mavo::app;

class TestCameraAddress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addresses_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("httpPort");
        QTest::addColumn<QString>("rtspPort");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("http");
        QTest::addColumn<QString>("rtsp");
        QTest::newRow("loopback with ports") << "127.0.0.1" << "18080" << "18554" << "/httpapi/system"
                                             << "http://127.0.0.1:18080/httpapi/system"
                                             << "rtsp://127.0.0.1:18554/live";
        // The spaces around the host are trimmed, and a path without a leading slash gets one.
        QTest::newRow("default ports are left out") << " 127.0.0.1 " << "80" << "554" << "httpapi/wifi"
                                                   << "http://127.0.0.1/httpapi/wifi" << "rtsp://127.0.0.1/live";
        // "abc" is no number and 70000 is above the highest port, 65535, so the defaults 80 and
        // 554 apply and are left out of the URLs.
        QTest::newRow("bad ports fall back") << "127.0.0.1" << "abc" << "70000" << "/wifi.esp"
                                            << "http://127.0.0.1/wifi.esp" << "rtsp://127.0.0.1/live";
        // An IPv6 host needs brackets in a URL, or its colons could not be told from the one
        // before the port.
        QTest::newRow("ipv6 loopback") << "::1" << "8081" << "8554" << "/httpapi/disp"
                                       << "http://[::1]:8081/httpapi/disp" << "rtsp://[::1]:8554/live";
    }

    void addresses()
    {
        QFETCH(QString, host);
        QFETCH(QString, httpPort);
        QFETCH(QString, rtspPort);
        QFETCH(QString, path);
        QFETCH(QString, http);
        QFETCH(QString, rtsp);
        TestEnvironment env;
        env.applyToCurrentProcess();
        env.set("MAVO_CAMERA_ADDRESS", host);
        env.set("MAVO_CAMERA_HTTP_PORT", httpPort);
        env.set("MAVO_CAMERA_RTSP_PORT", rtspPort);
        QCOMPARE(cameraHttpUrl(path).toString(), http);
        QCOMPARE(defaultCameraRtspUrl(), rtsp);
    }

    void defaultIsTheCameraOwnAddress()
    {
        TestEnvironment env;
        env.applyToCurrentProcess();
        env.unset("MAVO_CAMERA_ADDRESS");
        env.unset("MAVO_CAMERA_HTTP_PORT");
        QCOMPARE(cameraAddress(), QString::fromLatin1(kDefaultCameraAddress));
        QCOMPARE(cameraHttpPort(), 80);
        // Only the address is built here; nothing is sent.
        QCOMPARE(cameraHttpUrl("/httpapi/system").host(), QString::fromLatin1(kDefaultCameraAddress));
    }
};

QTEST_GUILESS_MAIN(TestCameraAddress)
#include "tst_cameraaddress.moc"

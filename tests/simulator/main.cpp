// A stand-in for the wireless camera on loopback: start it, then point the
// program at it with MAVO_CAMERA_ADDRESS=127.0.0.1 and the printed port in
// MAVO_CAMERA_HTTP_PORT.
#include "HttpCameraSimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mavo-camera-simulator"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serves the wireless camera's HTTP API on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption httpPort(QStringLiteral("http-port"), QStringLiteral("HTTP port (0: a free one)."),
                                      QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption model(QStringLiteral("model"), QStringLiteral("Model the camera reports."),
                                   QStringLiteral("model"), QStringLiteral("RKA510"));
    const QCommandLineOption ssid(QStringLiteral("ssid"), QStringLiteral("Network name the camera reports."),
                                  QStringLiteral("ssid"), QStringLiteral("NOLT_Camera1234"));
    parser.addOptions({httpPort, model, ssid});
    parser.process(app);

    HttpCameraSimulator http;
    http.setIdentity(parser.value(model), parser.value(ssid));
    if (!http.start(quint16(parser.value(httpPort).toUInt()))) {
        std::fprintf(stderr, "mavo-camera-simulator: cannot listen on 127.0.0.1:%s\n",
                     qPrintable(parser.value(httpPort)));
        return 1;
    }
    std::printf("http-port=%u\n", unsigned(http.port()));
    std::printf("try: MAVO_CAMERA_ADDRESS=127.0.0.1 MAVO_CAMERA_HTTP_PORT=%u mavo-camera-manager\n",
                unsigned(http.port()));
    std::fflush(stdout);
    return app.exec();
}

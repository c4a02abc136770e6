// A stand-in for the wireless camera on loopback: start it, then point the
// program at it with MAVO_CAMERA_ADDRESS=127.0.0.1 and the printed ports in
// MAVO_CAMERA_HTTP_PORT (and MAVO_CAMERA_RTSP_PORT with --rtsp).
#include "HttpCameraSimulator.h"
#include "RtspCameraSimulator.h"

#include <gst/gst.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <cstdio>
#include <memory>

// Sets up the HTTP side, then the optional stream, prints the ports and runs the event loop. Setup
// failures exit with 1 and a bad pattern name with 2. Errors go to stderr, so stdout carries only
// the port lines and the hint.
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
    const QCommandLineOption rtsp(QStringLiteral("rtsp"), QStringLiteral("Also stream H.264 at /live over RTSP."));
    const QCommandLineOption rtspPort(QStringLiteral("rtsp-port"), QStringLiteral("RTSP port (0: a free one)."),
                                      QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption rtspSize(QStringLiteral("rtsp-size"), QStringLiteral("Stream size, WIDTHxHEIGHT."),
                                      QStringLiteral("size"), QStringLiteral("1280x720"));
    const QCommandLineOption requestLog(QStringLiteral("request-log"),
                                        QStringLiteral("Appends each request as \"METHOD path body\" to this file."),
                                        QStringLiteral("file"));
    const QCommandLineOption rtspPattern(QStringLiteral("rtsp-pattern"),
                                         QStringLiteral("Picture of the stream: a videotestsrc pattern name."),
                                         QStringLiteral("pattern"), QStringLiteral("ball"));
    parser.addOptions({httpPort, model, ssid, rtsp, rtspPort, rtspSize, requestLog, rtspPattern});
    // Ends the program by itself for --help or an unknown option, before any port is opened.
    parser.process(app);

    HttpCameraSimulator http;
    http.setIdentity(parser.value(model), parser.value(ssid));
    QFile log(parser.value(requestLog));
    if (parser.isSet(requestLog)) {
        // Unbuffered, so another process can read a line as soon as the request has arrived;
        // Append keeps the lines of earlier runs. A file that cannot be opened stops the program
        // before it listens.
        if (!log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            std::fprintf(stderr, "mavo-camera-simulator: cannot write %s\n", qPrintable(log.fileName()));
            return 1;
        }
        // One line per request, written as it arrives, for whoever checks
        // what a program sent.
        QObject::connect(&http, &HttpCameraSimulator::requestReceived, &app, [&http, &log] {
            // The signal carries only the path. The simulator records a request before it emits,
            // so the last entry is the one meant.
            const HttpCameraSimulator::Request request = http.requests().constLast();
            QByteArray body = request.body;
            // Line feeds in the body would break the rule of one line per request. A display
            // change is logged as: POST /httpapi/disp {"flip":1}
            body.replace('\n', ' ');
            log.write(request.method + ' ' + request.path.toUtf8() + ' ' + body + '\n');
        });
    }
    if (!http.start(quint16(parser.value(httpPort).toUInt()))) {
        std::fprintf(stderr, "mavo-camera-simulator: cannot listen on 127.0.0.1:%s\n",
                     qPrintable(parser.value(httpPort)));
        return 1;
    }
    // Asked from the server and not taken from the option, because the default of 0 lets the
    // system choose.
    std::printf("http-port=%u\n", unsigned(http.port()));

    // Declared outside the branch so that the stream lives until the event loop ends; its
    // destructor then stops the server thread.
    std::unique_ptr<RtspCameraSimulator> stream;
    if (parser.isSet(rtsp)) {
        // Done here so that GStreamer sees the command line; start() finds it initialized and
        // skips its own call.
        gst_init(&argc, &argv);
        RtspCameraSimulator::Options options;
        options.port = parser.value(rtspPort).toInt();
        // "1280x720" gives two positive numbers and is used. Anything else, such as "1280" or
        // "0x720", keeps the 640x360 of Options without a message.
        const QStringList size = parser.value(rtspSize).split(QLatin1Char('x'));
        if (size.size() == 2 && size.at(0).toInt() > 0 && size.at(1).toInt() > 0) {
            options.width = size.at(0).toInt();
            options.height = size.at(1).toInt();
        }
        // A name only: it becomes part of the stream's pipeline description.
        static const QRegularExpression patternName(QStringLiteral("^[a-z0-9-]{1,32}$"));
        // A space or an exclamation mark in the value could add elements to the pipeline text.
        // Only the form is checked here, not whether videotestsrc knows the name.
        if (!patternName.match(parser.value(rtspPattern)).hasMatch()) {
            std::fprintf(stderr, "mavo-camera-simulator: --rtsp-pattern takes a pattern name such as ball or colors\n");
            return 2;
        }
        options.pattern = parser.value(rtspPattern);
        stream = std::make_unique<RtspCameraSimulator>(options);
        // False when no encoder was found or the port could not be bound, so the message names
        // both the port and the encoder.
        if (!stream->start()) {
            std::fprintf(stderr, "mavo-camera-simulator: cannot serve RTSP on 127.0.0.1:%s (is openh264enc installed?)\n",
                         qPrintable(parser.value(rtspPort)));
            return 1;
        }
        std::printf("rtsp-port=%d url=%s\n", stream->port(), qPrintable(stream->url()));
        std::printf("try: MAVO_CAMERA_ADDRESS=127.0.0.1 MAVO_CAMERA_HTTP_PORT=%u MAVO_CAMERA_RTSP_PORT=%d "
                    "mavo-camera-manager\n",
                    unsigned(http.port()), stream->port());
    } else {
        std::printf("try: MAVO_CAMERA_ADDRESS=127.0.0.1 MAVO_CAMERA_HTTP_PORT=%u mavo-camera-manager\n",
                    unsigned(http.port()));
    }
    // Output to a pipe or file is held back in a buffer, and exec() does not return while serving.
    // Without the flush, a script waiting for the port lines would see nothing.
    std::fflush(stdout);
    // HTTP requests are handled only from here on; clients that connected earlier wait in the
    // listening socket's queue. The RTSP stream does not depend on this loop.
    return app.exec();
}

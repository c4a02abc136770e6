// A process that records and is then killed by its test: a wired test camera
// and an RTSP stream recorded by the real preview players, each reported on
// standard output as "ready <path>" once its recording runs.
//   mavo_recording_child <wired file> <rtsp url> <wireless file>
#include "CameraPreviewPlayer.h"
#include "TestDeviceProvider.h"
#include "VideoImageProvider.h"

#include <QGuiApplication>
#include <QTimer>

#include <cstdio>

using mavo::video::CameraPreviewPlayer;

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: %s <wired file> <rtsp url> <wireless file>\n", argv[0]);
        return 2;
    }
    gst_init(nullptr, nullptr);
    if (!TestDeviceProvider::registerProvider())
        return 3;

    mavo::video::VideoImageProvider images;
    CameraPreviewPlayer wired(&images, QStringLiteral("cam_0123456789ab"));
    CameraPreviewPlayer wireless(&images, QStringLiteral("cam_wireless_0123456789ab"));
    TestDeviceProvider::DeviceConfig config;
    config.caps = QStringLiteral("video/x-raw,format=I420,width=320,height=240,framerate=30/1");
    GstDevice* device = TestDeviceProvider::createDevice(config);

    const auto recordOnFirstFrame = [](CameraPreviewPlayer& player, const QString& path, const QString& profile) {
        QObject::connect(&player, &CameraPreviewPlayer::streaming, &player, [&player, path, profile] {
            if (!player.isRecording() && !player.startRecording(path, profile, QStringLiteral("standard"))) {
                std::fprintf(stderr, "start failed %s: %s\n", qPrintable(path), qPrintable(player.lastError()));
                QCoreApplication::exit(4);
            }
        });
        QObject::connect(&player, &CameraPreviewPlayer::recordingReady, &player, [path] {
            std::printf("ready %s\n", qPrintable(path));
            std::fflush(stdout);
        });
    };
    recordOnFirstFrame(wired, args.at(1), QStringLiteral("240p30"));
    recordOnFirstFrame(wireless, args.at(3), QStringLiteral("original"));
    if (!wired.startDevice(device, config.caps) || !wireless.startRtsp(args.at(2), 8000)) {
        std::fprintf(stderr, "preview failed: %s %s\n", qPrintable(wired.lastError()), qPrintable(wireless.lastError()));
        return 5;
    }
    // Runs until it is killed.
    const int result = app.exec();
    gst_object_unref(device);
    return result;
}

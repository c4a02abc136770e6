// A process that records and is then killed by its test: a wired test camera
// and an RTSP stream recorded by the real preview players, each reported on
// standard output as "ready <path>" once its recording runs.
//   mavo_recording_child <wired file> <rtsp url> <wireless file>
// Or the start-up recovery of the staging files in a recording folder:
//   mavo_recording_child --recover <folder>
// With MAVO_RECORDING_CHILD_HOLD_PUBLISHED set, each recording stops two
// seconds after it runs, and the process stops itself (SIGSTOP) at the first
// flush of a published recording, right after its move into place, having
// reported "held <path>"; its test kills it there.
#include "CameraPreviewPlayer.h"
#include "RecordingRecovery.h"
#include "TestDeviceProvider.h"
#include "VideoImageProvider.h"

#include <QFile>
#include <QGuiApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>

using mavo::video::CameraPreviewPlayer;

namespace {

const bool kHoldPublished = qEnvironmentVariableIsSet("MAVO_RECORDING_CHILD_HOLD_PUBLISHED");

} // namespace

extern "C" int fsync(int fd)
{
    if (kHoldPublished) {
        char target[4096];
        const ssize_t length = ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), target,
                                          sizeof target - 1);
        if (length > 0 && QByteArray(target, int(length)).endsWith(".mp4")) {
            std::printf("held %s\n", QByteArray(target, int(length)).constData());
            std::fflush(stdout);
            ::raise(SIGSTOP);
        }
    }
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    return real ? real(fd) : -1;
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--recover")) {
        mavo::video::recoverStagingFiles(args.at(2));
        return 0;
    }
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: %s <wired file> <rtsp url> <wireless file> | --recover <folder>\n", argv[0]);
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
        QObject::connect(&player, &CameraPreviewPlayer::recordingReady, &player, [&player, path] {
            std::printf("ready %s\n", qPrintable(path));
            std::fflush(stdout);
            if (kHoldPublished)
                QTimer::singleShot(2000, &player, [&player] { player.stopRecording(QStringLiteral("user_stop")); });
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

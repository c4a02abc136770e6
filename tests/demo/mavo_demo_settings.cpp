// Writes the demonstration's own settings: one test USB camera and the
// simulated wireless camera registered and placed in the two slots. Run with
// the same MAVO_TEST_SETTINGS_DIR and XDG folders as the program it prepares.
#include "registry/CameraRegistry.h"
#include "registry/SlotLayoutController.h"
#include "settings/LocalSettingsStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QSettings>

#include <cstdio>

using namespace mavo::app;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("MAVO"));
    QCoreApplication::setApplicationName(QStringLiteral("CameraManager"));
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption wiredPath(QStringLiteral("wired-path"), QStringLiteral("Device path of the test USB camera."),
                                       QStringLiteral("path"), QStringLiteral("/dev/video7"));
    const QCommandLineOption wiredName(QStringLiteral("wired-name"), QStringLiteral("Name of the test USB camera."),
                                       QStringLiteral("name"), QStringLiteral("NOLT CAMERA"));
    const QCommandLineOption ssid(QStringLiteral("ssid"), QStringLiteral("The wireless camera's network name."),
                                  QStringLiteral("ssid"), QStringLiteral("NOLT_DEMO0001"));
    const QCommandLineOption rtspUrl(QStringLiteral("rtsp-url"), QStringLiteral("The wireless camera's stream."),
                                     QStringLiteral("url"));
    parser.addOptions({wiredPath, wiredName, ssid, rtspUrl});
    parser.process(app);

    const QString settingsDir = qEnvironmentVariable("MAVO_TEST_SETTINGS_DIR");
    if (settingsDir.isEmpty()) {
        std::fprintf(stderr, "mavo-demo-settings: MAVO_TEST_SETTINGS_DIR must name the demo's own folder\n");
        return 2;
    }
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir);

    LocalSettingsStore store;
    store.load();
    CameraRegistry registry(&store);
    registry.loadFromSettings();
    SlotLayoutController layout(&store, &registry);

    const QString path = parser.value(wiredPath);
    // The device id discovery gives the device at this path.
    const QString deviceId = QStringLiteral("cam_")
        + QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Md5).toHex().left(12));
    const QString wired = registry.registerWired(path, QStringLiteral("Demo USB"), deviceId, QStringLiteral("RL9+"),
                                                 QStringLiteral("20250001"));
    const QString wireless = registry.registerWireless(QStringLiteral("20250002"), parser.value(ssid),
                                                       parser.value(rtspUrl), QString(), QStringLiteral("RKA510"),
                                                       parser.value(ssid));
    if (wired.isEmpty() || wireless.isEmpty()) {
        std::fprintf(stderr, "mavo-demo-settings: registration failed (%s)\n", qPrintable(registry.statusMessage()));
        return 1;
    }
    layout.setLayoutMode(QStringLiteral("dual"));
    if (!layout.assignCamera(QStringLiteral("slot-1"), wired) || !layout.assignCamera(QStringLiteral("slot-2"), wireless)) {
        std::fprintf(stderr, "mavo-demo-settings: slot assignment failed\n");
        return 1;
    }
    std::printf("wired=%s wireless=%s\n", qPrintable(wired), qPrintable(wireless));
    return 0;
}

// Writes the demonstration's own settings: test USB cameras and the simulated
// wireless camera registered and placed in the two slots (by default one USB
// camera and the wireless camera). Run with the same MAVO_TEST_SETTINGS_DIR
// and XDG folders as the program it prepares. Settings kept from an earlier
// run (a kept MAVO_DEMO_DIR) keep their registrations: a camera whose serial
// number is registered already is used as it is, and the wireless camera is
// registered again only when its stream has moved to another port.
#include "registry/CameraRegistry.h"
#include "registry/SlotLayoutController.h"
#include "settings/LocalSettingsStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSettings>

#include <cstdio>

using namespace mavo::app;

namespace {

// The registration of that type holding the serial number, else empty.
QVariantMap registeredWithSerial(const CameraRegistry& registry, const QString& type, const QString& serial)
{
    // Type and serial number must both match, so a wired and a wireless camera with the same
    // number stay distinct. Callers test the result with isEmpty() to tell a kept registration
    // from none.
    for (const QVariant& v : registry.cameras()) {
        const QVariantMap camera = v.toMap();
        if (camera.value(QStringLiteral("type")).toString() == type
            && camera.value(QStringLiteral("serialNumber")).toString() == serial)
            return camera;
    }
    return {};
}

} // namespace

// Prepares the settings in one pass: options, settings location, store and registry, USB cameras,
// wireless camera, then slots. It returns 2 for a missing settings folder or a malformed mode, and
// 1 when the registry or the layout refuses a step.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // QSettings builds its file name from these two names, so they must equal those of the program
    // that will read the settings, and must be set before the store is created.
    QCoreApplication::setOrganizationName(QStringLiteral("MAVO"));
    QCoreApplication::setApplicationName(QStringLiteral("CameraManager"));
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption wiredPath(QStringLiteral("wired-path"),
                                       QStringLiteral("Device path of a test USB camera to register (repeatable)."),
                                       QStringLiteral("path"));
    const QCommandLineOption ssid(QStringLiteral("ssid"), QStringLiteral("The wireless camera's network name."),
                                  QStringLiteral("ssid"), QStringLiteral("NOLT_DEMO0001"));
    const QCommandLineOption rtspUrl(QStringLiteral("rtsp-url"), QStringLiteral("The wireless camera's stream."),
                                     QStringLiteral("url"));
    const QCommandLineOption wiredModel(QStringLiteral("wired-model"),
                                        QStringLiteral("Camera model the USB cameras are registered as."),
                                        QStringLiteral("model"), QStringLiteral("RL9+"));
    const QCommandLineOption noWireless(QStringLiteral("no-wireless"), QStringLiteral("Register no wireless camera."));
    const QCommandLineOption firstMode(QStringLiteral("first-camera-mode"),
                                       QStringLiteral("Input mode kept for the first USB camera, as 640x480@30/YUY2."),
                                       QStringLiteral("mode"));
    parser.addOptions({wiredPath, wiredModel, ssid, rtspUrl, noWireless, firstMode});
    // For --help or an unknown option this call ends the program itself, so nothing below runs and
    // no settings are touched.
    parser.process(app);

    const QString settingsDir = qEnvironmentVariable("MAVO_TEST_SETTINGS_DIR");
    // Stopping here, before the store exists, keeps the demo cameras out of the user's own
    // settings.
    if (settingsDir.isEmpty()) {
        std::fprintf(stderr, "mavo-demo-settings: MAVO_TEST_SETTINGS_DIR must name the demo's own folder\n");
        return 2;
    }
    // Both calls affect only QSettings objects created afterwards, so they must stay above the
    // store. With the folder /tmp/demo, a default QSettings then uses
    // /tmp/demo/MAVO/CameraManager.ini.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir);

    // The store is loaded before the registry reads from it. Registry and layout are given
    // pointers to the store, so they are declared after it and destroyed before it.
    LocalSettingsStore store;
    store.load();
    CameraRegistry registry(&store);
    registry.loadFromSettings();
    SlotLayoutController layout(&store, &registry);

    // The default path keeps the list from being empty, so at least one USB camera is handled and
    // the insertion at index 1 further down is valid.
    QStringList paths = parser.values(wiredPath);
    if (paths.isEmpty())
        paths << QStringLiteral("/dev/video7");
    // Slot 1 takes the first USB camera, slot 2 the wireless camera or else
    // the second USB camera.
    QStringList registered;
    for (int i = 0; i < paths.size(); ++i) {
        // The path is the only input of the device id: the first 12 of the 32 hex digits of its
        // MD5 hash, so the same path gives the same id on each run.
        const QString& path = paths.at(i);
        // The device id discovery gives the device at this path.
        const QString deviceId = QStringLiteral("cam_")
            + QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Md5).toHex().left(12));
        // USB cameras take the odd numbers, 20250001, 20250003 and so on. The wireless camera's
        // 20250002 is even and cannot collide with them, however many paths are given.
        const QString serial = QString::number(20250001 + 2 * i);
        const QString name = i == 0 ? QStringLiteral("Demo USB") : QStringLiteral("Demo USB %1").arg(i + 1);
        // The serial number follows the position on the command line, not the path. On a rerun the
        // first path therefore finds the registration made for the first path before, and its
        // stored name, model and path are left alone.
        const QVariantMap kept = registeredWithSerial(registry, QStringLiteral("wired"), serial);
        const QString wired = !kept.isEmpty()
            ? kept.value(QStringLiteral("registeredCameraId")).toString()
            : registry.registerWired(path, name, deviceId, parser.value(wiredModel), serial);
        if (wired.isEmpty()) {
            std::fprintf(stderr, "mavo-demo-settings: registration failed (%s)\n", qPrintable(registry.statusMessage()));
            return 1;
        }
        std::printf("wired=%s serial=%s path=%s%s\n", qPrintable(wired), qPrintable(serial), qPrintable(path),
                    kept.isEmpty() ? "" : " kept");
        if (i == 0 && parser.isSet(firstMode)) {
            // What a kept input-mode change leaves in the settings.
            static const QRegularExpression form(QStringLiteral("^(\\d+)x(\\d+)@(\\d+)/(\\w+)$"));
            // The pattern is anchored at both ends, so extra text is refused. 640x480@30/YUY2
            // yields width 640, height 480, fps 30 and pixelFormat YUY2.
            const QRegularExpressionMatch m = form.match(parser.value(firstMode));
            if (!m.hasMatch()) {
                std::fprintf(stderr, "mavo-demo-settings: --first-camera-mode takes WxH@FPS/FORMAT\n");
                return 2;
            }
            store.setCameraFormatFor(wired, {{QStringLiteral("width"), m.captured(1).toInt()},
                                             {QStringLiteral("height"), m.captured(2).toInt()},
                                             {QStringLiteral("fps"), m.captured(3).toInt()},
                                             {QStringLiteral("pixelFormat"), m.captured(4)}});
            store.save();
        }
        registered << wired;
    }
    if (!parser.isSet(noWireless)) {
        const QString serial = QStringLiteral("20250002");
        const QVariantMap kept = registeredWithSerial(registry, QStringLiteral("wireless"), serial);
        const QString keptId = kept.value(QStringLiteral("registeredCameraId")).toString();
        // The isEmpty() test matters when --rtsp-url is not given: the option's value is then
        // empty, and so is the rtspUrl looked up in an empty map, so the comparison alone would
        // report a match with no camera kept.
        const bool reuse = !kept.isEmpty() && kept.value(QStringLiteral("rtspUrl")).toString() == parser.value(rtspUrl);
        // The old registration goes first, because the new one uses the same serial number. The
        // short-circuit leaves the registry alone when nothing was kept or the kept camera is
        // reused.
        if (!kept.isEmpty() && !reuse && !registry.unregisterCamera(keptId)) {
            std::fprintf(stderr, "mavo-demo-settings: the kept wireless camera could not be replaced (%s)\n",
                         qPrintable(registry.statusMessage()));
            return 1;
        }
        const QString wireless = reuse ? keptId
                                       : registry.registerWireless(serial, parser.value(ssid), parser.value(rtspUrl),
                                                                   QString(), QStringLiteral("RKA510"),
                                                                   parser.value(ssid));
        if (wireless.isEmpty()) {
            std::fprintf(stderr, "mavo-demo-settings: registration failed (%s)\n", qPrintable(registry.statusMessage()));
            return 1;
        }
        std::printf("wireless=%s%s\n", qPrintable(wireless), reuse ? " kept" : "");
        // Position 1 is the second slot. USB cameras A and B become A, wireless, B, so B stays
        // registered but gets no slot; with A alone the result is A, wireless.
        registered.insert(1, wireless);
    }
    // A single camera remains only when one USB path is combined with --no-wireless.
    layout.setLayoutMode(registered.size() > 1 ? QStringLiteral("dual") : QStringLiteral("single"));
    const QStringList slots{QStringLiteral("slot-1"), QStringLiteral("slot-2")};
    // Bounded by both lists: one camera leaves slot-2 unassigned here, and cameras beyond the
    // second are registered without a slot.
    for (int i = 0; i < registered.size() && i < slots.size(); ++i) {
        if (!layout.assignCamera(slots.at(i), registered.at(i))) {
            std::fprintf(stderr, "mavo-demo-settings: slot assignment failed\n");
            return 1;
        }
    }
    return 0;
}

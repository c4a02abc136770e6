#include "settings/CameraAddress.h"
#include "registry/CameraRegistry.h"
#include "camerasettings/CameraSettingsService.h"
#include "shell/CrashBacktrace.h"
#include "shell/DigitOnlyImeGuard.h"
#include "shell/FontBootstrap.h"
#include "shell/FontDiagnostics.h"
#include "shell/FontPolicy.h"
#include "settings/LocalSettingsStore.h"
#include "PlatformAdapter.h"
#include "shell/RuntimeSupport.h"
#include "shell/SessionLog.h"
#include "shell/SingleInstanceGuard.h"
#include "shell/StartupDigests.h"
#include "shell/StartupTiming.h"
#include "registry/SlotLayoutController.h"
#include "shell/Startup.h"
#include "shell/StartupWindows.h"
#include "shell/TerminationSignalWatcher.h"
#include "VideoImageProvider.h"
#include "network/WifiChannelSurveyService.h"
#include "network/WifiConnectService.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QIcon>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSettings>
#include <QTranslator>
#include <QtQml/qqmlextensionplugin.h>

#include <gst/gst.h>

#include <atomic>
#include <memory>

Q_IMPORT_QML_PLUGIN(MAVOCameraManagerPlugin)
Q_IMPORT_QML_PLUGIN(MAVOStylePlugin)

using namespace mavo::app;

namespace {

void setWindowIcons(QQmlApplicationEngine& engine, const QIcon& icon)
{
    for (QObject* root : engine.rootObjects()) {
        if (auto* window = qobject_cast<QWindow*>(root))
            window->setIcon(icon);
    }
}

} // namespace

int main(int argc, char** argv)
{
    installCrashBacktraceFilter();
    // The fonts and the program's own file are hashed on worker threads from
    // here on; the font checks and the snapshot take the results.
    const StartupDigests startupDigests;

    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("CameraManager"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MAVO_APP_VERSION));
    QCoreApplication::setOrganizationName(QStringLiteral("MAVO"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("MAVO Camera Manager"));
    const QIcon appIcon(QStringLiteral(":/icons/mavo.ico"));
    QGuiApplication::setWindowIcon(appIcon);

    startFileLog();

    // Ctrl+C and a logout end the event loop like closing the window does.
    // A request that arrives while start-up still pumps is remembered, since
    // exit() is ignored until the event loop runs.
    TerminationSignalWatcher terminationWatcher;
    bool terminationRequested = false;
    QObject::connect(&terminationWatcher, &TerminationSignalWatcher::terminationRequested, &app,
                     [&terminationRequested](int) {
                         terminationRequested = true;
                         QCoreApplication::exit(0);
                     });

    SingleInstanceGuard instanceGuard;
    QObject::connect(&instanceGuard, &SingleInstanceGuard::raiseRequested, &app, &raiseExistingWindows);
    if (!instanceGuard.tryBecomePrimary()) {
        stopFileLog();
        return 0;
    }

    QQuickStyle::setStyle(QStringLiteral("MAVOStyle"));
    QQuickStyle::setFallbackStyle(QStringLiteral("Basic"));
    QQuickWindow::setTextRenderType(QQuickWindow::NativeTextRendering);

    // AppFonts is declared before the first import of the module; the
    // instance it serves is published once the fonts are loaded.
    FontPolicy::declareQmlSingleton();
    auto* engine = new QQmlApplicationEngine;
    engine->addImportPath(QStringLiteral(":/styles"));
    QObject::connect(
        engine, &QQmlApplicationEngine::objectCreationFailed, &app,
        [](const QUrl&) { qWarning("AppShell failed to create"); }, Qt::QueuedConnection);
    engine->load(QUrl(QStringLiteral("qrc:/MAVOCameraManager/AppShell.qml")));

    QQuickWindow* hostWindow = nullptr;
    for (QObject* root : engine->rootObjects()) {
        if ((hostWindow = qobject_cast<QQuickWindow*>(root)))
            break;
    }
    QPointer<QObject> shell = engine->rootObjects().isEmpty() ? nullptr : engine->rootObjects().constFirst();

    std::atomic_bool firstFrame{false};
    if (hostWindow) {
        setWindowIcons(*engine, appIcon);
        QObject::connect(
            hostWindow, &QQuickWindow::frameSwapped, hostWindow, [&firstFrame] { firstFrame = true; },
            Qt::SingleShotConnection);
        if (!hostWindow->isVisible())
            hostWindow->show();
        QElapsedTimer waited;
        waited.start();
        while (!firstFrame && waited.elapsed() < 5000)
            pumpEvents(50);
        if (!firstFrame)
            qWarning("AppShell first frame timed out; continuing startup");
    } else {
        qWarning("AppShell failed to load; continuing without splash shell");
    }

    const ResolvedFontSet fontSet = bootstrapResourceFonts([] { pumpEvents(16); });
    if (!isFontSetUsable(fontSet)) {
        deleteRootObjects(*engine);
        delete engine;
        stopFileLog();
        return 1;
    }
    pumpEvents(16);
    auto fontPolicy = std::make_unique<FontPolicy>(fontSet);
    FontPolicy::publish(fontPolicy.get());
    logFontDiagnostics(fontSet);
    pumpEvents(16);

    const QString testSettingsDir = qEnvironmentVariable("MAVO_TEST_SETTINGS_DIR").trimmed();
    if (!testSettingsDir.isEmpty()) {
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, testSettingsDir);
    }

    // The start-up windows of the system check speak English whatever language
    // the user chose; the catalogue is gone again before either window exists.
    auto startupTranslator = std::make_unique<QTranslator>();
    loadAppTranslation(startupTranslator.get(), QStringLiteral("en"));

    const RuntimeEnvironment runtimeEnvironment = detectRuntimeEnvironment();
    const RuntimeSupportVerdict runtimeVerdict = evaluateRuntimeSupport(runtimeEnvironment);
    qInfo().noquote() << runtimeVerdict.logLine;
    if (!runtimeVerdict.allowed) {
        // The gate is the last window of the process; no session end line.
        deleteRootObjects(*engine);
        QCoreApplication::removeTranslator(startupTranslator.get());
        const int gateResult = runCompatibilityGate(app, runtimeVerdict);
        delete engine;
        return gateResult;
    }
    QCoreApplication::removeTranslator(startupTranslator.get());

    if (!shell) {
        qCritical("AppShell missing; cannot host UI");
        deleteRootObjects(*engine);
        delete engine;
        stopFileLog();
        return 1;
    }

    if (runtimeVerdict.showWarning)
        runSupportWarning(runtimeVerdict);

    configureGstPluginPath(QCoreApplication::applicationDirPath());
    pumpEvents(16);
    gstInitWhilePumpingSplash();
    pumpEvents(16);

    std::unique_ptr<mavo::platform::PlatformAdapter> platformAdapter = mavo::platform::createPlatformAdapter(mavo::app::cameraAddress());

    // The engine owns the provider once it is registered below.
    auto* imageProvider = new mavo::video::VideoImageProvider;
    auto* settingsStore = new LocalSettingsStore;
    settingsStore->load();
    pumpEvents(16);
    auto* registry = new CameraRegistry(settingsStore);
    auto* slotLayout = new SlotLayoutController(settingsStore, registry);

    auto* cameraSettings = new CameraSettingsService;
    cameraSettings->setSettingsStore(settingsStore);

    auto* wifiConnect = new WifiConnectService;
    wifiConnect->setPlatformAdapter(platformAdapter.get());
    wifiConnect->setSettingsStore(settingsStore);

    auto* wifiChannelSurvey = new WifiChannelSurveyService;
    wifiChannelSurvey->setPlatformAdapter(platformAdapter.get());

    auto imeGuard = std::make_unique<DigitOnlyImeGuard>();
    pumpEvents(16);

    registry->loadFromSettings();
    slotLayout->loadFromSettings();
    {
        bool ok = false;
        const int wanted = qEnvironmentVariable("MAVO_SEED_DUMMY_CAMERAS").trimmed().toInt(&ok);
        if (ok && wanted > 0) {
            const int added = registry->seedDummyCameras(wanted);
            qInfo().noquote() << "MAVO_SEED_DUMMY_CAMERAS wired=" << wanted << "added=" << added;
        }
    }

    QObject::connect(registry, &CameraRegistry::cameraRegistered, slotLayout,
                     &SlotLayoutController::onCameraRegistered);
    QObject::connect(registry, &CameraRegistry::cameraUnregistered, slotLayout,
                     &SlotLayoutController::onCameraUnregistered);

    // A camera that took a new network name is a different access point now:
    // its registration goes.
    QObject::connect(cameraSettings, &CameraSettingsService::wifiSsidApplied, registry,
                     [registry](const QString& registeredCameraId, const QString& ssid) {
                         handleWifiSsidApplied(registry, registeredCameraId, ssid);
                     });

    // Each language change logs which fonts the system really draws for it.
    QObject::connect(settingsStore, &LocalSettingsStore::languageChanged, &app,
                     [languageFonts = fontSet, settingsStore] {
                         logLanguageSnapshot(languageFonts, settingsStore->language());
                     });

    settingsStore->setEngine(engine);
    settingsStore->applyStoredLanguage();
    registry->retranslateDefaultNames();

    pumpEvents(16);
    engine->addImageProvider(QStringLiteral("preview"), imageProvider);
    engine->rootContext()->setContextProperty(QStringLiteral("settingsStore"), settingsStore);
    engine->rootContext()->setContextProperty(QStringLiteral("registry"), registry);
    engine->rootContext()->setContextProperty(QStringLiteral("layout"), slotLayout);
    engine->rootContext()->setContextProperty(QStringLiteral("cameraSettings"), cameraSettings);
    engine->rootContext()->setContextProperty(QStringLiteral("wifiConnect"), wifiConnect);
    engine->rootContext()->setContextProperty(QStringLiteral("wifiChannelSurvey"), wifiChannelSurvey);
    engine->rootContext()->setContextProperty(QStringLiteral("digitOnlyIme"), imeGuard.get());

    int exitCode = 0;
    QMetaObject::invokeMethod(shell, "loadMain");
    QElapsedTimer mainWait;
    mainWait.start();
    bool mainLoaded = false;
    while (mainWait.elapsed() < 15000 && !terminationRequested) {
        if ((mainLoaded = shell && shell->property("mainLoaded").toBool()))
            break;
        pumpEvents(50);
    }
    if (!mainLoaded)
        mainLoaded = shell && shell->property("mainLoaded").toBool();

    if (!mainLoaded && terminationRequested) {
        exitCode = 0;
    } else if (!mainLoaded) {
        qCritical("AppShell failed to load Main into Loader");
        deleteRootObjects(*engine);
        exitCode = 1;
    } else {
        QMetaObject::invokeMethod(shell, "hideSplash");
        pumpEvents(50);
        setWindowIcons(*engine, appIcon);
        // The first device scan runs after the main window's next frame.
        if (hostWindow) {
            QObject::connect(
                hostWindow, &QQuickWindow::frameSwapped, cameraSettings,
                [cameraSettings] { cameraSettings->maybeOfferSerialUdevAtStartup(); },
                static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
            logStartupTimingAfterNextFrame(hostWindow);
            hostWindow->requestUpdate();
        }
        if (!terminationRequested)
            exitCode = app.exec();
    }

    deleteRootObjects(*engine);
    engine->rootContext()->setContextProperty(QStringLiteral("settingsStore"), nullptr);
    engine->rootContext()->setContextProperty(QStringLiteral("registry"), nullptr);
    engine->rootContext()->setContextProperty(QStringLiteral("layout"), nullptr);
    engine->rootContext()->setContextProperty(QStringLiteral("cameraSettings"), nullptr);
    engine->rootContext()->setContextProperty(QStringLiteral("wifiConnect"), nullptr);
    engine->rootContext()->setContextProperty(QStringLiteral("wifiChannelSurvey"), nullptr);
    engine->rootContext()->setContextProperty(QStringLiteral("digitOnlyIme"), nullptr);
    delete slotLayout;
    delete registry;
    delete cameraSettings;
    delete wifiConnect;
    delete wifiChannelSurvey;
    delete settingsStore;
    imeGuard.reset();
    // The Wi-Fi services are gone, so no adapter call is left running.
    platformAdapter.reset();
    startupTranslator.reset();
    fontPolicy.reset();
    delete engine;
    gst_deinit();
    stopFileLog();
    return exitCode;
}

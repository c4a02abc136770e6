#include "shell/CrashBacktrace.h"
#include "shell/FontBootstrap.h"
#include "shell/FontDiagnostics.h"
#include "shell/FontPolicy.h"
#include "settings/LocalSettingsStore.h"
#include "shell/RuntimeSupport.h"
#include "shell/ServiceWiring.h"
#include "shell/SessionLog.h"
#include "shell/SingleInstanceGuard.h"
#include "shell/StartupDigests.h"
#include "shell/StartupTiming.h"
#include "shell/Startup.h"
#include "shell/StartupWindows.h"
#include "shell/TerminationSignalWatcher.h"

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
    // Wayland desktops find the window's icon and name through the installed
    // desktop entry of this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("mavo-camera-manager"));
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
    addProgramImportPaths(*engine);
    QObject::connect(
        engine, &QQmlApplicationEngine::objectCreationFailed, &app,
        [](const QUrl&) { qWarning("AppShell failed to create"); }, Qt::QueuedConnection);
    engine->load(QUrl(QStringLiteral("qrc:/MAVOCameraManager/startup/AppShell.qml")));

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

    AppServices services;
    ServiceWiringHooks wiringHooks;
    wiringHooks.pump = [] { pumpEvents(16); };
    // Each language change logs which fonts the system really draws for it.
    wiringHooks.onLanguageChanged = [languageFonts = fontSet, &services] {
        if (services.settingsStore)
            logLanguageSnapshot(languageFonts, services.settingsStore->language());
    };
    createAndPublishServices(services, *engine, wiringHooks);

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
        logStartupTimingAfterNextFrame(hostWindow);
        armFirstDeviceScan(services, hostWindow);
        if (!terminationRequested)
            exitCode = app.exec();
    }

    deleteRootObjects(*engine);
    unpublishServices(*engine);
    deleteServices(services);
    startupTranslator.reset();
    fontPolicy.reset();
    delete engine;
    gst_deinit();
    stopFileLog();
    return exitCode;
}

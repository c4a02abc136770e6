#include "camerasettings/WiredCameraSettings.h"
#include "shell/CrashBacktrace.h"
#include "shell/EarlierInstanceWait.h"
#include "shell/FontBootstrap.h"
#include "shell/FontDiagnostics.h"
#include "shell/FontPolicy.h"
#include "settings/LocalSettingsStore.h"
#include "shell/RuntimeSupport.h"
#include "shell/SceneGraphChoice.h"
#include "shell/SerialPortPrefetch.h"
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
#include <QQmlComponent>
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
#include <optional>

Q_IMPORT_QML_PLUGIN(MAVOCameraManagerPlugin)
Q_IMPORT_QML_PLUGIN(MAVOStylePlugin)

using namespace mavo::app;

namespace {

// The QML engine of the main user interface and what start-up drives in it.
struct HostShell
{
    QQmlApplicationEngine* engine = nullptr; // deleted by shutdown or an early exit
    QQuickWindow* window = nullptr;
    QPointer<QObject> shell;
    // Main's documents, compiling on the engine's loader thread; a child of the engine.
    QPointer<QQmlComponent> mainPage;
};

void setWindowIcons(QQmlApplicationEngine& engine, const QIcon& icon)
{
    for (QObject* root : engine.rootObjects()) {
        if (auto* window = qobject_cast<QWindow*>(root))
            window->setIcon(icon);
    }
}

// The application's names and icon, before anything shows or logs them.
void nameApplication(const QIcon& appIcon)
{
    QCoreApplication::setApplicationName(QStringLiteral("CameraManager"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MAVO_APP_VERSION));
    QCoreApplication::setOrganizationName(QStringLiteral("MAVO"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("MAVO Camera Manager"));
    // Wayland desktops find the window's icon and name through the installed
    // desktop entry of this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("mavo-camera-manager"));
    QGuiApplication::setWindowIcon(appIcon);
}

void useTestSettingsFolder()
{
    const QString testSettingsDir = qEnvironmentVariable("MAVO_TEST_SETTINGS_DIR").trimmed();
    if (!testSettingsDir.isEmpty()) {
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, testSettingsDir);
    }
}

// The scene graph, the control style and the text rendering of every Qt
// Quick window, chosen before the first one exists.
void prepareQuickWindows()
{
    preferSoftwareSceneGraphOnSoftwareOpenGl();
    QQuickStyle::setStyle(QStringLiteral("MAVOStyle"));
    QQuickStyle::setFallbackStyle(QStringLiteral("Basic"));
    QQuickWindow::setTextRenderType(QQuickWindow::NativeTextRendering);
}

// A start refused by the lock goes on only when the holder answered nobody,
// as an instance does that is still saving its recordings after its window
// closed: this start waits for it and then runs. Any other refused start
// ends here, its raise request delivered.
bool startAfterEndingInstance(SingleInstanceGuard& guard)
{
    if (!guard.holderUnreachable())
        return false;
    // The window of the wait is the first of the process and speaks the
    // stored language.
    prepareQuickWindows();
    useTestSettingsFolder();
    return waitForEarlierInstance(guard, LocalSettingsStore::storedLanguage()) == EarlierInstanceWaitResult::Primary;
}

// Ctrl+C and a logout end the event loop like closing the window does.
// A request that arrives while start-up still pumps is remembered, since
// exit() is ignored until the event loop runs.
void endOnTermination(TerminationSignalWatcher& watcher, QGuiApplication& app, bool& terminationRequested)
{
    QObject::connect(&watcher, &TerminationSignalWatcher::terminationRequested, &app,
                     [&terminationRequested](int signalNumber) {
                         qInfo("termination-requested signal=%d", signalNumber);
                         terminationRequested = true;
                         QCoreApplication::exit(0);
                     });
}

// Main is the largest document tree of the program. Its types are compiled
// on the engine's loader thread while the GUI thread loads the fonts and
// the services, so that loadMain() finds them in the engine's type cache
// and only creates the page. The page itself is still created where
// start-up asks for it; the component only holds the compiled types until
// then.
void precompileMainPage(HostShell& host)
{
    QObject* loader = host.shell ? host.shell->findChild<QObject*>(QStringLiteral("mainLoader")) : nullptr;
    const QQmlContext* context = loader ? qmlContext(loader) : nullptr;
    if (!context)
        return;
    // The loader's source is written relative to AppShell; resolved the same
    // way, it names the same entry of the type cache.
    const QUrl source = context->resolvedUrl(loader->property("source").toUrl());
    if (source.isValid())
        host.mainPage = new QQmlComponent(host.engine, source, QQmlComponent::Asynchronous, host.engine);
}

// The engine and AppShell in it, loaded before any slow work.
HostShell loadHostShell(QGuiApplication& app)
{
    // AppFonts is declared before the first import of the module; the
    // instance it serves is published once the fonts are loaded.
    FontPolicy::declareQmlSingleton();
    HostShell host;
    host.engine = new QQmlApplicationEngine;
    addProgramImportPaths(*host.engine);
    QObject::connect(
        host.engine, &QQmlApplicationEngine::objectCreationFailed, &app,
        [](const QUrl&) { qWarning("AppShell failed to create"); }, Qt::QueuedConnection);
    host.engine->load(QUrl(QStringLiteral("qrc:/MAVOCameraManager/startup/AppShell.qml")));

    const QList<QObject*> roots = host.engine->rootObjects();
    for (QObject* root : roots) {
        if ((host.window = qobject_cast<QQuickWindow*>(root)))
            break;
    }
    host.shell = roots.isEmpty() ? nullptr : roots.constFirst();
    precompileMainPage(host);
    return host;
}

// Shows the host window and pumps until its first frame, 5000 ms at most.
void showHostShell(const HostShell& host, const QIcon& appIcon, std::atomic_bool& firstFrame)
{
    if (!host.window) {
        qWarning("AppShell failed to load; continuing without splash shell");
        return;
    }
    setWindowIcons(*host.engine, appIcon);
    QObject::connect(
        host.window, &QQuickWindow::frameSwapped, host.window, [&firstFrame] { firstFrame = true; },
        Qt::SingleShotConnection);
    if (!host.window->isVisible())
        host.window->show();
    QElapsedTimer waited;
    waited.start();
    while (!firstFrame && waited.elapsed() < 5000)
        pumpEvents(50);
    if (!firstFrame)
        qWarning("AppShell first frame timed out; continuing startup");
}

// Ends start-up before the services exist: the windows go, then the engine.
int leaveEarly(HostShell& host, int exitCode)
{
    deleteRootObjects(*host.engine);
    delete host.engine;
    host.engine = nullptr;
    stopFileLog();
    return exitCode;
}

// The embedded fonts, then the policy QML sees as AppFonts and the start-up
// snapshot. No policy when the fonts are unusable.
std::unique_ptr<FontPolicy> loadFonts(ResolvedFontSet& fontSet)
{
    fontSet = bootstrapResourceFonts([] { pumpEvents(16); });
    if (!isFontSetUsable(fontSet))
        return nullptr;
    pumpEvents(16);
    auto fontPolicy = std::make_unique<FontPolicy>(fontSet);
    FontPolicy::publish(fontPolicy.get());
    logFontDiagnostics(fontSet);
    pumpEvents(16);
    return fontPolicy;
}

// The operating-system check with its windows. Returns the exit code when
// start-up ends here.
std::optional<int> checkSystem(QGuiApplication& app, HostShell& host, QTranslator& startupTranslator)
{
    // The start-up windows of the system check speak English whatever language
    // the user chose; the catalogue is gone again before either window exists.
    loadAppTranslation(&startupTranslator, QStringLiteral("en"));

    const RuntimeEnvironment runtimeEnvironment = detectRuntimeEnvironment();
    const RuntimeSupportVerdict runtimeVerdict = evaluateRuntimeSupport(runtimeEnvironment);
    qInfo().noquote() << runtimeVerdict.logLine;
    if (!runtimeVerdict.allowed) {
        // The gate is the last window of the process; no session end line.
        deleteRootObjects(*host.engine);
        QCoreApplication::removeTranslator(&startupTranslator);
        const int gateResult = runCompatibilityGate(app, runtimeVerdict);
        delete host.engine;
        host.engine = nullptr;
        return gateResult;
    }
    QCoreApplication::removeTranslator(&startupTranslator);

    if (!host.shell) {
        qCritical("AppShell missing; cannot host UI");
        return leaveEarly(host, 1);
    }
    if (runtimeVerdict.showWarning)
        runSupportWarning(runtimeVerdict);
    return std::nullopt;
}

// GStreamer's plug-in path, then its initialisation on a worker thread while
// the splash turns. Listing the serial ports takes about as long, so it runs
// meanwhile on a worker of its own, and the camera settings service takes
// that list when the wiring creates it. The listing starts only once the
// plug-in path variables are set: nothing may change the environment while
// it reads it.
SerialPortLister initGStreamer()
{
    configureGstPluginPath(QCoreApplication::applicationDirPath());
    const SerialPortPrefetch serialPorts(systemSerialPorts);
    pumpEvents(16);
    gstInitWhilePumpingSplash();
    pumpEvents(16);
    return serialPorts.lister();
}

void wireServices(AppServices& services, QQmlEngine& engine, const ResolvedFontSet& fontSet)
{
    ServiceWiringHooks wiringHooks;
    wiringHooks.pump = [] { pumpEvents(16); };
    // Each language change logs which fonts the system really draws for it.
    wiringHooks.onLanguageChanged = [languageFonts = fontSet, &services] {
        if (services.settingsStore)
            logLanguageSnapshot(languageFonts, services.settingsStore->language());
    };
    createAndPublishServices(services, engine, wiringHooks);
}

// Loads Main into AppShell, ends the splash, arms the first device scan and
// runs the event loop. Returns the exit code.
int runMainPage(QGuiApplication& app, HostShell& host, const AppServices& services, const QIcon& appIcon,
                const bool& terminationRequested)
{
    QMetaObject::invokeMethod(host.shell, "loadMain");
    QElapsedTimer mainWait;
    mainWait.start();
    bool mainLoaded = false;
    while (mainWait.elapsed() < 15000 && !terminationRequested) {
        if ((mainLoaded = host.shell && host.shell->property("mainLoaded").toBool()))
            break;
        pumpEvents(50);
    }
    if (!mainLoaded)
        mainLoaded = host.shell && host.shell->property("mainLoaded").toBool();
    delete host.mainPage;

    if (!mainLoaded && terminationRequested)
        return 0;
    if (!mainLoaded) {
        qCritical("AppShell failed to load Main into Loader");
        deleteRootObjects(*host.engine);
        return 1;
    }
    // The frame that first shows the main page is drawn while the pump
    // below runs; that is the one the timing line stands for.
    logStartupTimingAfterNextFrame(host.window);
    QMetaObject::invokeMethod(host.shell, "hideSplash");
    pumpEvents(50);
    setWindowIcons(*host.engine, appIcon);
    // The first device scan runs after the main window's next frame.
    armFirstDeviceScan(services, host.window);
    return terminationRequested ? 0 : app.exec();
}

void shutDown(HostShell& host, AppServices& services, std::unique_ptr<QTranslator>& startupTranslator,
              std::unique_ptr<FontPolicy>& fontPolicy)
{
    deleteRootObjects(*host.engine);
    unpublishServices(*host.engine);
    holdShutdownForTests();
    deleteServices(services);
    startupTranslator.reset();
    fontPolicy.reset();
    delete host.engine;
    host.engine = nullptr;
    gst_deinit();
    stopFileLog();
}

} // namespace

int main(int argc, char** argv)
{
    installCrashBacktraceFilter();
    // The fonts and the program's own file are hashed on worker threads from
    // here on; the font checks and the snapshot take the results.
    const StartupDigests startupDigests;

    QGuiApplication app(argc, argv);
    const QIcon appIcon(QStringLiteral(":/icons/mavo.ico"));
    nameApplication(appIcon);
    startFileLog();

    TerminationSignalWatcher terminationWatcher;
    bool terminationRequested = false;
    endOnTermination(terminationWatcher, app, terminationRequested);

    SingleInstanceGuard instanceGuard;
    QObject::connect(&instanceGuard, &SingleInstanceGuard::raiseRequested, &app, &raiseExistingWindows);
    if (instanceGuard.tryBecomePrimary())
        prepareQuickWindows();
    else if (!startAfterEndingInstance(instanceGuard)) {
        stopFileLog();
        return 0;
    }

    HostShell host = loadHostShell(app);
    std::atomic_bool firstFrame{false};
    showHostShell(host, appIcon, firstFrame);

    ResolvedFontSet fontSet;
    std::unique_ptr<FontPolicy> fontPolicy = loadFonts(fontSet);
    if (!fontPolicy)
        return leaveEarly(host, 1);

    useTestSettingsFolder();
    auto startupTranslator = std::make_unique<QTranslator>();
    if (const std::optional<int> exitCode = checkSystem(app, host, *startupTranslator))
        return *exitCode;

    AppServices services;
    services.serialPortLister = initGStreamer();
    wireServices(services, *host.engine, fontSet);

    const int exitCode = runMainPage(app, host, services, appIcon, terminationRequested);
    // From here the process only ends, which takes long while its recordings
    // are saved to slow storage; a start meanwhile waits for it instead of
    // asking a process without windows to raise them.
    instanceGuard.stopAnswering();
    shutDown(host, services, startupTranslator, fontPolicy);
    return exitCode;
}

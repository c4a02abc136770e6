/*
 * Shows two small QML windows, each in an engine that lives only as long as its function, and
 * holds the caller until the window is done. Both functions load their document and give up when
 * no root object results; only then are icon and texts set. The warning waits in a nested event
 * loop, the gate in the application's own.
 */
#include "shell/StartupWindows.h"

#include <QDebug>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QWindow>

#include <memory>

namespace mavo::app {

namespace {

void prepareRoots(QQmlApplicationEngine& engine, const RuntimeSupportVerdict& verdict)
{
    const QIcon icon(QStringLiteral(":/icons/mavo.ico"));
    for (QObject* root : engine.rootObjects()) {
        if (auto* window = qobject_cast<QWindow*>(root))
            window->setIcon(icon);
    }
    // constFirst() needs a non-empty list, so both callers check rootObjects() before they come
    // here.
    QObject* first = engine.rootObjects().constFirst();
    first->setProperty("gateTitle", verdict.title);
    first->setProperty("gateMessage", verdict.message);
    first->setProperty("gateConfirmLabel", verdict.confirmLabel);
}

} // namespace

void addProgramImportPaths(QQmlEngine& engine)
{
    // Each added path goes to the front of the list, so :/styles is searched before :/.
    engine.addImportPath(QStringLiteral(":/"));
    engine.addImportPath(QStringLiteral(":/styles"));
}

void runSupportWarning(const RuntimeSupportVerdict& verdict)
{
    qWarning().noquote() << verdict.logLine;
    auto engine = std::make_unique<QQmlApplicationEngine>();
    addProgramImportPaths(*engine);
    engine->load(QUrl(QStringLiteral("qrc:/MAVOCameraManager/startup/SupportWarning.qml")));
    if (engine->rootObjects().isEmpty()) {
        qWarning("SupportWarning failed to load; continuing with best-effort start");
        return;
    }
    prepareRoots(*engine, verdict);
    QEventLoop loop;
    // QObject declares no continued(), so the signal is looked up by name at run time.
    QObject::connect(engine->rootObjects().constFirst(), SIGNAL(continued()), &loop, SLOT(quit()));
    loop.exec();
}

int runCompatibilityGate(QGuiApplication& app, const RuntimeSupportVerdict& verdict)
{
    qWarning().noquote() << verdict.logLine;
    auto engine = std::make_unique<QQmlApplicationEngine>();
    addProgramImportPaths(*engine);
    QObject::connect(
        engine.get(), &QQmlApplicationEngine::objectCreationFailed, &app,
        [](const QUrl&) { QCoreApplication::exit(64); }, Qt::QueuedConnection);
    engine->load(QUrl(QStringLiteral("qrc:/MAVOCameraManager/startup/CompatibilityGate.qml")));
    if (engine->rootObjects().isEmpty()) {
        qCritical("CompatibilityGate failed to load");
        return 64;
    }
    prepareRoots(*engine, verdict);
    const int result = app.exec();
    // A plain close ends the loop with 0, which becomes 64; a loop ended with 3 returns 3.
    return result != 0 ? result : 64;
}

} // namespace mavo::app

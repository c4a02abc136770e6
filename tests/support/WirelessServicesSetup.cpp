#include "WirelessServicesSetup.h"

#include "QmlWarningGuard.h"
#include "TestFiles.h"
#include "WirelessCameraPeers.h"

#include "shell/ServiceWiring.h"

#include <QQmlContext>
#include <QQmlEngine>

#include <memory>

WirelessServicesSetup::WirelessServicesSetup(bool warningGuard)
    : m_warningGuard(warningGuard)
{
}

WirelessServicesSetup::~WirelessServicesSetup() = default;

void WirelessServicesSetup::applicationAvailable()
{
    if (m_warningGuard) {
        QmlWarningGuard::install();
        // A wireless camera's preview may pause for a second on a loaded
        // machine; the player logs the gap, which is no warning of the
        // documents under test.
        QmlWarningGuard::tolerateWarning(QStringLiteral("^rtsp-preview-stall "));
    }
    m_process.start();
    // Before anything in the process touches the system bus.
    if (!m_nm.start())
        qFatal("NetworkManager mock: %s", qPrintable(m_nm.lastError()));
    processStarted();
}

void WirelessServicesSetup::qmlEngineAvailable(QQmlEngine* engine)
{
    // One set of services per engine: the engine owns the image provider.
    auto services = std::make_shared<mavo::app::AppServices>();
    prepareServices(*services, engine);
    mavo::app::createAndPublishServices(*services, *engine);
    auto* wireless = new WirelessCameraPeers(&m_nm, services->camera, engine);
    engine->rootContext()->setContextProperty(QStringLiteral("wirelessPeers"), wireless);
    engine->rootContext()->setContextProperty(QStringLiteral("testFiles"), new TestFiles(engine));
    servicesPublished(*services, engine, wireless);
    connect(engine, &QObject::destroyed, this, [services] { mavo::app::deleteServices(*services); });
}

void WirelessServicesSetup::cleanupTestCase()
{
    m_nm.stop();
    m_process.stop();
}

void WirelessServicesSetup::processStarted() {}

void WirelessServicesSetup::prepareServices(mavo::app::AppServices&, QQmlEngine*) {}

void WirelessServicesSetup::servicesPublished(mavo::app::AppServices&, QQmlEngine*, WirelessCameraPeers*) {}

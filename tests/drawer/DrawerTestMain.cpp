// The settings drawer's Qt Quick Test runner: the program's real services as
// in the shared runner, with a camera settings service that lists the test's
// serial peer as its port, NetworkManager mocked on a private system bus, and
// the peers published as `drawerPeers` (and the files the program wrote as
// `testFiles`).
#include "DrawerPeers.h"
#include "NetworkManagerMock.h"
#include "QmlServicesProcess.h"
#include "QmlTestSetup.h"
#include "QmlWarningGuard.h"
#include "TestFiles.h"

#include "camerasettings/CameraSettingsService.h"
#include "shell/ServiceWiring.h"

#include <QLoggingCategory>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(MAVOCameraManagerPlugin)
Q_IMPORT_QML_PLUGIN(MAVOStylePlugin)

class DrawerServicesSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        QmlWarningGuard::install();
        // The settings service logs each step, each refused DTR/RTS of the
        // pseudo-terminal peers and the open failures the tests provoke: its
        // own log, not warnings of the documents under test.
        QLoggingCategory::setFilterRules(
            QStringLiteral("mavo.camera.settings.warning=false\nmavo.camera.settings.info=false"));
        // A wireless camera's preview may pause for a second on a loaded
        // machine; the player logs the gap, which is no warning of the
        // documents under test.
        QmlWarningGuard::tolerateWarning(QStringLiteral("^rtsp-preview-stall "));
        m_process.start();
        // Before anything in the process touches the system bus.
        if (!m_nm.start())
            qFatal("NetworkManager mock: %s", qPrintable(m_nm.lastError()));
    }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        auto services = std::make_shared<mavo::app::AppServices>();
        auto* peers = new DrawerPeers(engine, engine);
        services->cameraSettings = new mavo::app::CameraSettingsService(nullptr, peers->portLister());
        peers->setCameraSettings(services->cameraSettings);
        mavo::app::createAndPublishServices(*services, *engine);
        peers->setChannelSurvey(services->wifiChannelSurvey);
        peers->setNetworkManagerMock(&m_nm);
        peers->setCameraManager(services->camera);
        engine->rootContext()->setContextProperty(QStringLiteral("drawerPeers"), peers);
        engine->rootContext()->setContextProperty(QStringLiteral("testFiles"), new TestFiles(engine));
        connect(engine, &QObject::destroyed, this, [services] { mavo::app::deleteServices(*services); });
    }

    void cleanupTestCase()
    {
        m_nm.stop();
        m_process.stop();
    }

private:
    QmlServicesProcess m_process;
    NetworkManagerMock m_nm;
};

int main(int argc, char** argv)
{
    DrawerServicesSetup setup;
    return runQmlTests(argc, argv, "mavo_drawer_services", &setup);
}

#include "DrawerTestMain.moc"

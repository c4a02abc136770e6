// The settings drawer's Qt Quick Test runner: the program's real services
// with a wireless camera as in WirelessServicesSetup, a camera settings
// service that lists the test's serial peer as its port, and the drawer's
// own peers published as `drawerPeers`.
#include "DrawerPeers.h"
#include "QmlTestSetup.h"
#include "WirelessServicesSetup.h"

#include "camerasettings/CameraSettingsService.h"
#include "shell/ServiceWiring.h"

#include <QLoggingCategory>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(MAVOCameraManagerPlugin)
Q_IMPORT_QML_PLUGIN(MAVOStylePlugin)

namespace {

class DrawerServicesSetup : public WirelessServicesSetup
{
protected:
    void processStarted() override
    {
        // The settings service logs each step, each refused DTR/RTS of the
        // pseudo-terminal peers and the open failures the tests provoke: its
        // own log, not warnings of the documents under test.
        QLoggingCategory::setFilterRules(
            QStringLiteral("mavo.camera.settings.warning=false\nmavo.camera.settings.info=false"));
    }

    void prepareServices(mavo::app::AppServices& services, QQmlEngine* engine) override
    {
        m_peers = new DrawerPeers(engine, engine);
        services.cameraSettings = new mavo::app::CameraSettingsService(nullptr, m_peers->portLister());
        m_peers->setCameraSettings(services.cameraSettings);
    }

    void servicesPublished(mavo::app::AppServices& services, QQmlEngine* engine, WirelessCameraPeers* wireless) override
    {
        m_peers->setChannelSurvey(services.wifiChannelSurvey);
        m_peers->setWirelessPeers(wireless);
        engine->rootContext()->setContextProperty(QStringLiteral("drawerPeers"), m_peers);
    }

private:
    DrawerPeers* m_peers = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    DrawerServicesSetup setup;
    return runQmlTests(argc, argv, "mavo_drawer_services", &setup);
}

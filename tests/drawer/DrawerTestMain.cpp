// The settings drawer's Qt Quick Test runner: the program's real services as
// in the shared runner, with a camera settings service that lists the test's
// serial peer as its port, and the peers published as `drawerPeers`.
#include "DrawerPeers.h"
#include "QmlTestSetup.h"
#include "QmlWarningGuard.h"
#include "TestDeviceProvider.h"
#include "TestEnvironment.h"

#include "camerasettings/CameraSettingsService.h"
#include "shell/FontBootstrap.h"
#include "shell/FontPolicy.h"
#include "shell/ServiceWiring.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSettings>
#include <QtQml/qqmlextensionplugin.h>

#include <gst/gst.h>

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
        // The settings service logs each step and each refused DTR/RTS of the pseudo-terminal
        // peers and the open failures the tests provoke; those are its log,
        // not warnings of the documents under test.
        QLoggingCategory::setFilterRules(QStringLiteral("mavo.camera.settings.warning=false\nmavo.camera.settings.info=false"));
        m_env = std::make_unique<TestEnvironment>();
        m_env->applyToCurrentProcess();
        QCoreApplication::setOrganizationName(QStringLiteral("MAVO"));
        QCoreApplication::setApplicationName(QStringLiteral("CameraManager"));
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_env->settingsDir());

        mavo::app::FontPolicy::declareQmlSingleton();
        m_fonts = std::make_unique<mavo::app::FontPolicy>(mavo::app::bootstrapResourceFonts());
        mavo::app::FontPolicy::publish(m_fonts.get());

        gst_init(nullptr, nullptr);
        TestDeviceProvider::registerProvider();
    }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        auto services = std::make_shared<mavo::app::AppServices>();
        auto* peers = new DrawerPeers(engine, engine);
        services->cameraSettings = new mavo::app::CameraSettingsService(nullptr, peers->portLister());
        peers->setCameraSettings(services->cameraSettings);
        mavo::app::createAndPublishServices(*services, *engine);
        peers->setChannelSurvey(services->wifiChannelSurvey);
        engine->rootContext()->setContextProperty(QStringLiteral("drawerPeers"), peers);
        connect(engine, &QObject::destroyed, this, [services] { mavo::app::deleteServices(*services); });
    }

    void cleanupTestCase()
    {
        TestDeviceProvider::removeAllDevices();
        m_fonts.reset();
        m_env.reset();
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<mavo::app::FontPolicy> m_fonts;
};

int main(int argc, char** argv)
{
    DrawerServicesSetup setup;
    return runQmlTests(argc, argv, "mavo_drawer_services", &setup);
}

#include "DrawerTestMain.moc"

// Qt Quick Test runner of the registration wizard: the program's real
// services, created by the program's own wiring in an isolated home, with
// NetworkManager mocked on a private system bus (Wi-Fi networks
// "NOLT_ABCD1234" and "HomeNet"), the wireless camera's HTTP API simulated
// on loopback, and the test cameras of MAVO_TEST_CAMERAS in the in-process
// device provider. Any warning fails the test that printed it.
#include "NetworkManagerPlatformAdapter.h"
#include "QmlWarningGuard.h"
#include "TestDeviceProvider.h"
#include "TestEnvironment.h"
#include "WizardTestPeers.h"

#include "shell/FontBootstrap.h"
#include "shell/FontPolicy.h"
#include "shell/ServiceWiring.h"

#include <QCoreApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSettings>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include <gst/gst.h>

#include <cstdio>
#include <memory>

Q_IMPORT_QML_PLUGIN(MAVOCameraManagerPlugin)
Q_IMPORT_QML_PLUGIN(MAVOStylePlugin)

class WizardTestSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        QmlWarningGuard::install();
        QmlWarningGuard::setMessageTap(&WizardTestPeers::recordMessage);

        m_env = std::make_unique<TestEnvironment>();
        m_env->applyToCurrentProcess();
        QCoreApplication::setOrganizationName(QStringLiteral("MAVO"));
        QCoreApplication::setApplicationName(QStringLiteral("CameraManager"));
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_env->settingsDir());

        mavo::app::FontPolicy::declareQmlSingleton();
        m_fonts = std::make_unique<mavo::app::FontPolicy>(mavo::app::bootstrapResourceFonts());
        mavo::app::FontPolicy::publish(m_fonts.get());

        m_peers = std::make_unique<WizardTestPeers>();
        QString error;
        if (!m_peers->start(&error)) {
            std::fprintf(stderr, "wizard test peers did not start: %s\n", qPrintable(error));
            std::fflush(stderr);
        }

        gst_init(nullptr, nullptr);
        TestDeviceProvider::registerProvider();
        TestDeviceProvider::addDevicesFromEnvironment();
    }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->addImportPath(QStringLiteral(":/styles"));
        auto services = std::make_shared<mavo::app::AppServices>();
        // The product's scan waits 2500 ms for results; the mock has them at once.
        mavo::platform::NetworkManagerTimings timings;
        timings.scanWaitMs = 20;
        timings.connectIntervalMs = 50;
        timings.radioIntervalMs = 50;
        services->platformAdapter = std::make_unique<mavo::platform::NetworkManagerPlatformAdapter>(timings);
        mavo::app::createAndPublishServices(*services, *engine);
        mavo::app::armFirstDeviceScan(*services, nullptr);
        engine->rootContext()->setContextProperty(QStringLiteral("wizardPeers"), m_peers.get());
        connect(engine, &QObject::destroyed, this, [services] { mavo::app::deleteServices(*services); });
    }

    void cleanupTestCase()
    {
        TestDeviceProvider::removeAllDevices();
    }

public:
    ~WizardTestSetup() override
    {
        QmlWarningGuard::setMessageTap(nullptr);
        mavo::app::FontPolicy::publish(nullptr);
        m_peers.reset();
        m_fonts.reset();
        m_env.reset();
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<mavo::app::FontPolicy> m_fonts;
    std::unique_ptr<WizardTestPeers> m_peers;
};

int main(int argc, char** argv)
{
    WizardTestSetup setup;
    return QmlWarningGuard::finish(quick_test_main_with_setup(argc, argv, "mavo_registerwizard", nullptr, &setup));
}

#include "WizardTestMain.moc"

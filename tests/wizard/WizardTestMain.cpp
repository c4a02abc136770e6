// Qt Quick Test runner of the registration wizard: the program's real
// services, created by the program's own wiring in an isolated home, with
// NetworkManager mocked on a private system bus (Wi-Fi networks
// "NOLT_ABCD1234" and "HomeNet"), the wireless camera's HTTP API simulated
// on loopback, and the test cameras of MAVO_TEST_CAMERAS in the in-process
// device provider. Any warning fails the test that printed it.
#include "NetworkManagerPlatformAdapter.h"
#include "QmlTestSetup.h"
#include "QmlWarningGuard.h"
#include "TestDeviceProvider.h"
#include "TestEnvironment.h"
#include "WizardTestPeers.h"

#include "shell/ServiceWiring.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

#include <gst/gst.h>

#include <cstdio>
#include <memory>

Q_IMPORT_QML_PLUGIN(MAVOCameraManagerPlugin)
Q_IMPORT_QML_PLUGIN(MAVOStylePlugin)

class WizardTestSetup : public QmlTestSetup
{
    Q_OBJECT

public:
    ~WizardTestSetup() override
    {
        QmlWarningGuard::setMessageTap(nullptr);
        m_peers.reset();
        m_env.reset();
    }

public Q_SLOTS:
    void applicationAvailable()
    {
        QmlTestSetup::applicationAvailable();
        QmlWarningGuard::setMessageTap(&WizardTestPeers::recordMessage);

        m_env = std::make_unique<TestEnvironment>();
        m_env->applyToCurrentProcessAsProgram();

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
        QmlTestSetup::qmlEngineAvailable(engine);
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

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<WizardTestPeers> m_peers;
};

int main(int argc, char** argv)
{
    WizardTestSetup setup;
    return runQmlTests(argc, argv, "mavo_registerwizard", &setup);
}

#include "WizardTestMain.moc"

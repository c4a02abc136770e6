// Qt Quick Test runner on the real services: every test file's engine gets
// the program's services, created and published by the same wiring as the
// program, in an isolated home. The test cameras that MAVO_TEST_CAMERAS names
// are plugged into the in-process test device provider, and the first device
// scan runs once the engine is up. `testFiles` lets a test look at the files
// the program wrote.
#include "QmlServicesProcess.h"
#include "QmlTestSetup.h"
#include "QmlWarningGuard.h"
#include "TestDeviceProvider.h"
#include "TestFiles.h"

#include "shell/ServiceWiring.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(MAVOCameraManagerPlugin)
Q_IMPORT_QML_PLUGIN(MAVOStylePlugin)

class RealServicesSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        QmlWarningGuard::install();
        m_process.start();
        TestDeviceProvider::addDevicesFromEnvironment();
    }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        // One set of services per engine: the engine owns the image provider.
        auto services = std::make_shared<mavo::app::AppServices>();
        mavo::app::createAndPublishServices(*services, *engine);
        mavo::app::armFirstDeviceScan(*services, nullptr);
        engine->rootContext()->setContextProperty(QStringLiteral("testFiles"), new TestFiles(engine));
        connect(engine, &QObject::destroyed, this, [services] { mavo::app::deleteServices(*services); });
    }

    void cleanupTestCase()
    {
        m_process.stop();
    }

private:
    QmlServicesProcess m_process;
};

int main(int argc, char** argv)
{
    RealServicesSetup setup;
    return runQmlTests(argc, argv, "mavo_qml_services", &setup);
}

#include "QmlServicesTestMain.moc"

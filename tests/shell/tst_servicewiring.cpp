// The program's wiring: every service created and published under its
// context property, the collaborators handed over, an applied network name
// unregistering its camera, the first scan once, the serial ports listed
// ahead of the camera settings service, and the shutdown order.
#include "camerasettings/CameraSettingsService.h"
#include "manager/CameraManager.h"
#include "network/WifiChannelSurveyService.h"
#include "network/WifiConnectService.h"
#include "registry/CameraRegistry.h"
#include "registry/SlotLayoutController.h"
#include "settings/LocalSettingsStore.h"
#include "shell/SerialPortPrefetch.h"
#include "shell/ServiceWiring.h"

#include "LogCapture.h"
#include "TestEnvironment.h"

#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>

#include <gst/gst.h>

using namespace mavo::app;

// The test environment is a member so that its folders last for the whole run: both tests create
// services that work inside them.
class TestServiceWiring : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;

private Q_SLOTS:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnvironment>();
        // No NetworkManager on this bus: the Wi-Fi services only learn it when asked.
        m_env->set(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + m_env->runtimeDir() + QStringLiteral("/no-bus"));
        // The variables have to be in place before a service is created or a settings path is
        // looked up.
        m_env->applyToCurrentProcess();
        QCoreApplication::setOrganizationName(QStringLiteral("MAVO"));
        QCoreApplication::setApplicationName(QStringLiteral("CameraManager"));
        QSettings::setDefaultFormat(QSettings::IniFormat);
        // QSettings builds its file path from this folder and the organization and application
        // names above, so the run keeps away from the settings of the user who starts it.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_env->settingsDir());
        // GStreamer has to be initialized before other calls into it. No command line is passed,
        // which it accepts.
        gst_init(nullptr, nullptr);
    }

    void publishesEveryServiceAndShutsDownInOrder()
    {
        // The engine is created with new so that the test decides when it goes: services are
        // unpublished, then deleted, and the engine comes last.
        auto* engine = new QQmlEngine;
        AppServices services;
        int pumps = 0;
        ServiceWiringHooks hooks;
        hooks.pump = [&pumps] { ++pumps; };
        int languageChanges = 0;
        hooks.onLanguageChanged = [&languageChanges] { ++languageChanges; };
        createAndPublishServices(services, *engine, hooks);
        // The pump hook runs three times while the services are created. A change to the steps of
        // the wiring shows up here.
        QCOMPARE(pumps, 3);

        int count = 0;
        const char* const* names = serviceContextPropertyNames(&count);
        QCOMPARE(count, 8);
        // Listed in the same order as the published names, because the loop below pairs the two by
        // index.
        QObject* const expected[] = {services.settingsStore, services.registry, services.camera,
                                     services.layout, services.cameraSettings, services.wifiConnect,
                                     services.wifiChannelSurvey, services.digitOnlyIme.get()};
        const QStringList expectedNames{"settingsStore", "registry", "camera", "layout", "cameraSettings",
                                        "wifiConnect", "wifiChannelSurvey", "digitOnlyIme"};
        for (int i = 0; i < count; ++i) {
            QCOMPARE(QString::fromLatin1(names[i]), expectedNames.at(i));
            QVERIFY(expected[i]);
            // Compares the pointers, so a property holding some other object of the right kind
            // would fail too.
            QCOMPARE(engine->rootContext()->contextProperty(expectedNames.at(i)).value<QObject*>(), expected[i]);
        }
        QVERIFY(engine->imageProvider(QStringLiteral("preview")));
        QVERIFY(services.wifiConnect->property("available").toBool());

        // The registry's registrations reach the layout and the manager.
        const QString wirelessId = services.registry->registerWireless(QStringLiteral("1234"), QStringLiteral("NOLT_CAM1"));
        QVERIFY(!wirelessId.isEmpty());
        // An applied network name without an id unregisters the wireless camera.
        Q_EMIT services.cameraSettings->wifiSsidApplied(QStringLiteral("   "), QStringLiteral("NOLT_NEW"));
        // The id sent was three blanks, so a blank id counts as no id: the wireless camera is
        // unregistered and not renamed.
        QVERIFY(services.registry->cameraById(wirelessId).isEmpty());
        // The same signal again with nothing left to unregister, which has to leave the registry
        // empty and do no harm.
        Q_EMIT services.cameraSettings->wifiSsidApplied(QString(), QStringLiteral("NOLT_NEW"));
        QCOMPARE(services.registry->count(), 0);

        // One change of language reaches the hook once; a second connection to the same signal
        // would make this 2.
        services.settingsStore->setLanguage(QStringLiteral("en"));
        QCOMPARE(languageChanges, 1);

        // The first scan runs once, from the event loop.
        LogCapture log;
        // The log capture is in place before the scan is armed, so the line it waits for cannot be
        // missed.
        armFirstDeviceScan(services, nullptr);
        QVERIFY(!log.waitFor(QRegularExpression(QStringLiteral("^Device list periodic refresh enabled")), 3000).isEmpty());
        // Keeps the event loop turning a little longer, so that a second scan would have time to
        // write its line before the count.
        QTest::qWait(200);
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^Device list periodic refresh enabled"))), 1);

        // Collects the names in the order in which the objects die. It is declared ahead of the
        // connections because their lambdas keep a reference to it.
        QStringList destroyed;
        const auto watch = [&destroyed](QObject* object, const QString& name) {
            connect(object, &QObject::destroyed, [&destroyed, name] { destroyed.append(name); });
        };
        watch(services.camera, "camera");
        watch(services.layout, "layout");
        watch(services.registry, "registry");
        watch(services.cameraSettings, "cameraSettings");
        watch(services.wifiConnect, "wifiConnect");
        watch(services.wifiChannelSurvey, "wifiChannelSurvey");
        watch(services.settingsStore, "settingsStore");
        watch(services.digitOnlyIme.get(), "digitOnlyIme");

        // The context properties are cleared first, so the engine no longer refers to objects that
        // are about to be deleted.
        unpublishServices(*engine);
        for (const QString& name : expectedNames)
            QVERIFY(!engine->rootContext()->contextProperty(name).value<QObject*>());
        deleteServices(services);
        // This order is the contract of deleteServices: the camera manager goes before the layout
        // and the registry, and the settings store outlives the services before it.
        QCOMPARE(destroyed, (QStringList{"camera", "layout", "registry", "cameraSettings", "wifiConnect",
                                         "wifiChannelSurvey", "settingsStore", "digitOnlyIme"}));
        QVERIFY(!services.platformAdapter);
        delete engine;
    }

    void cameraSettingsTakeThePortsListedAhead()
    {
        // The system's ports as a lister sees them at each call, and where it ran.
        std::atomic<int> calls{0};
        // The lister runs on a worker first and on the test's thread later, so what it records is
        // kept in atomics.
        std::atomic<QThread*> firstThread{nullptr};
        std::atomic<QThread*> lastThread{nullptr};
        const SerialPortLister system = [&] {
            // The call number becomes part of the port name: "ttyUSB1" can only come from the
            // first call and "ttyUSB2" from the second. That lets the checks tell a stored list
            // from a fresh one.
            const int call = ++calls;
            (call == 1 ? firstThread : lastThread) = QThread::currentThread();
            SerialPortDescriptor port;
            port.name = QStringLiteral("ttyUSB%1").arg(call);
            port.description = QStringLiteral("USB Serial");
            return QList<SerialPortDescriptor>{port};
        };
        const auto portIds = [](CameraSettingsService* service) {
            QStringList ids;
            for (const QVariant& row : service->serialPorts())
                ids << row.toMap().value(QStringLiteral("id")).toString();
            return ids;
        };

        auto* engine = new QQmlEngine;
        AppServices services;
        {
            // The prefetch object is gone at the end of this block, before the services exist, so
            // the lister it hands out has to work without it.
            const SerialPortPrefetch prefetch(system);
            services.serialPortLister = prefetch.lister();
        }
        createAndPublishServices(services, *engine);
        // The service's first list is the one listed ahead, on a worker.
        QCOMPARE(portIds(services.cameraSettings), QStringList{QStringLiteral("ttyUSB1")});
        QVERIFY(firstThread.load());
        // Asking the system for its ports ran away from the test's thread, which is the reason for
        // listing ahead.
        QVERIFY(firstThread.load() != QThread::currentThread());
        // Still one call after the service has been created and read: it took the stored list and
        // did not ask the system again.
        QCOMPARE(calls.load(), 1);

        // A user's refresh lists the system again, here and now.
        services.cameraSettings->refreshSerialPorts(true);
        QCOMPARE(calls.load(), 2);
        QCOMPARE(lastThread.load(), QThread::currentThread());
        QCOMPARE(portIds(services.cameraSettings), QStringList{QStringLiteral("ttyUSB2")});

        unpublishServices(*engine);
        deleteServices(services);
        delete engine;

        // Without a lister there is nothing to list ahead, and nothing listed.
        QVERIFY(SerialPortPrefetch({}).lister()().isEmpty());
    }
};

QTEST_MAIN(TestServiceWiring)
#include "tst_servicewiring.moc"

/*
 * Runs the real program as a separate process against a prepared settings home and compares the
 * stored JSON before and after. The seeding line in the program's log serves as the sign that the
 * registry has loaded, so runOnce waits for it before ending the program. Settings are read
 * straight from the file, not through LocalSettingsStore, so the comparison sees what was really
 * written.
 */
#include "registry/CameraRegistry.h"
#include "settings/LocalSettingsStore.h"
#include "ProgramRunner.h"
#include "RegistryFixture.h"
#include "registry/SlotLayoutController.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QTest>

using namespace mavo::app;

// The real program loads the registrations, seeds test cameras on request
// and keeps registrations across restarts.
class TestRegistryProgram : public QObject
{
    Q_OBJECT

    static QJsonObject storedSettings(const SettingsHome& home)
    {
        QFile json(home.settingsJsonPath());
        // A missing or unparsable file ends up as an empty object, and storedCameras then returns
        // an empty array.
        if (!json.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(json.readAll()).object();
    }
    static QJsonArray storedCameras(const SettingsHome& home)
    {
        return storedSettings(home).value("registeredCameras").toArray();
    }

    // Counts log lines that name the variable; runOnce compares the number before and after a
    // start.
    static int seedLineCount(const ProgramRunner& program)
    {
        return int(program.logLines().filter(QStringLiteral("MAVO_SEED_DUMMY_CAMERAS")).size());
    }

    // Runs the program until the registry has loaded and seeded, then ends it.
    // Every run appends to the same day's log, so only a new line counts.
    static bool runOnce(TestEnvironment& env, const QString& seed, QString* seedLine)
    {
        ProgramRunner program(env);
        // Must be set before start(), as a process receives its environment when it is launched.
        program.setEnvironmentValue("MAVO_SEED_DUMMY_CAMERAS", seed);
        const int before = seedLineCount(program);
        if (!program.start())
            return false;
        QElapsedTimer waited;
        waited.start();
        // Ends on a new seeding line, after 30 seconds, or as soon as the program has quit, so a
        // crash at startup does not cost the full wait.
        while (seedLineCount(program) == before && waited.elapsed() < 30000 && program.isRunning())
            QTest::qWait(50);
        const QStringList lines = program.logLines().filter(QStringLiteral("MAVO_SEED_DUMMY_CAMERAS"));
        *seedLine = lines.size() > before ? lines.constLast() : QString();
        // Called even when no line appeared, so that no process is left running for the next run.
        const bool ended = program.terminate(20000);
        // The caller's QVERIFY would only show "false", so the details are printed here.
        if (seedLine->isEmpty() || !ended || program.exitCode() != 0)
            qWarning() << "program run failed:" << *seedLine << ended << program.exitCode()
                       << program.standardError().right(3000);
        return !seedLine->isEmpty() && ended && program.exitCode() == 0;
    }

private Q_SLOTS:
    // Writes two registrations and a layout in this process, then starts the program twice on the
    // same home.
    void registrationsSurviveRestarts()
    {
        SettingsHome home;
        {
            // The block destroys store, registry and layout before the program starts, so the two
            // processes do not work on the settings at the same time.
            LocalSettingsStore store;
            store.load();
            CameraRegistry registry(&store);
            registry.loadFromSettings();
            QVERIFY(!registry.registerWired("/dev/video0", "RKA510", "cam_0123456789ab", "RKA510", "0123", QString(),
                                            3)
                         .isEmpty());
            const QString wireless = registry.registerWireless("123", "Yard", "", "", "RKA510", "NOLT_Camera1234");
            QVERIFY(!wireless.isEmpty());
            SlotLayoutController layout(&store, &registry);
            layout.loadFromSettings();
            layout.setLayoutMode("dual");
            // Assigning also selects the slot, which is why slot-2 is expected as the selection
            // below.
            QVERIFY(layout.assignCamera("slot-2", wireless));
        }
        const QJsonArray before = storedCameras(home);
        const QJsonObject settingsBefore = storedSettings(home);
        QCOMPARE(settingsBefore.value("layoutMode").toString(), QStringLiteral("dual"));
        QCOMPARE(settingsBefore.value("slots").toArray().size(), 2);
        QCOMPARE(settingsBefore.value("selectedSlotId").toString(), QStringLiteral("slot-2"));
        QCOMPARE(before.size(), 2);
        // Seeding one camera marks the moment the registry has loaded; seeded
        // cameras are never stored, so the stored list must stay as it was.
        for (int run = 0; run < 2; ++run) {
            // The second run starts from whatever the first one left behind, so a change that
            // shows only after a restart is caught too.
            QString seedLine;
            QVERIFY(runOnce(home.env(), "1", &seedLine));
            QVERIFY2(seedLine.endsWith("added= 1"), qPrintable(seedLine));
        }
        QCOMPARE(storedCameras(home), before);
        const QJsonObject settingsAfter = storedSettings(home);
        // Only these layout values are compared; other settings may change during a run.
        for (const char* key : {"layoutMode", "slots", "selectedSlotId", "selectedRegisteredCameraId"})
            QCOMPARE(settingsAfter.value(key), settingsBefore.value(key));
    }

    void seededCamerasAreNeverStored()
    {
        SettingsHome home;
        QString seedLine;
        QVERIFY(runOnce(home.env(), "3", &seedLine));
        // Asking for 3 adds 4 cameras, while asking for 1 in the test above adds 1, so the added
        // number is not simply the request.
        QVERIFY2(seedLine.endsWith("MAVO_SEED_DUMMY_CAMERAS wired= 3 added= 4"), qPrintable(seedLine));
        QVERIFY(storedCameras(home).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRegistryProgram)
#include "tst_registryprogram.moc"

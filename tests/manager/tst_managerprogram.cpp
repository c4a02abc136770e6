// The real program started with test cameras from the loadable test device
// plug-in: it lists them, scans once after its first frame and stops in
// order, and a camera's kept input mode is what it asks of the camera after
// a restart.
#include "registry/CameraRegistry.h"
#include "registry/SlotLayoutController.h"
#include "settings/LocalSettingsStore.h"

#include "ProgramRunner.h"
#include "TestEnvironment.h"

#include <QRegularExpression>
#include <QTest>

using namespace mavo::app;

namespace {

// A camera behind a Windows device path, the one form of path under which
// the program re-keys a registration stored by name and caps to the listed
// camera of that name by itself, so that the registration is back online at
// start without being paired in the user interface.
const QString kWindowsPath = QStringLiteral("\\\\?\\usb#vid_1d6b&pid_0104&mi_00#7&1a2b3c4d&0&0000#"
                                            "{e5323777-f976-4f5b-9b55-b94699c46e44}\\global");

QStringList streamReports(const QByteArray& standardError)
{
    QStringList reports;
    for (const QByteArray& line : standardError.split('\n')) {
        if (line.startsWith("mavo-test-device-stream "))
            reports.append(QString::fromUtf8(line));
    }
    return reports;
}

} // namespace

class TestManagerProgram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsTestCamerasFromThePlugin()
    {
        TestEnvironment env;
        ProgramRunner program(env);
        program.setEnvironmentValue(QStringLiteral("GST_PLUGIN_PATH"), QStringLiteral(MAVO_TEST_GST_PLUGIN_DIR));
        program.setEnvironmentValue(QStringLiteral("MAVO_TEST_CAMERAS"),
                                    QStringLiteral("NOLT CAMERA|/dev/video7;AV.IO HD|/dev/video8||jpeg"));
        QVERIFY(program.start());
        QVERIFY2(!program.waitForLogLine(QRegularExpression(QStringLiteral(
                                             "\\[INFO\\] mavo\\.camera\\.manager: camera-device cameraId=cam_7037daa196b3 "
                                             "deviceName=NOLT CAMERA .* cameraModel=RL9\\+ ")),
                                         30000)
                      .isEmpty(),
                 program.standardError().constData());
        QVERIFY(!program.waitForLogLine(QRegularExpression(QStringLiteral("camera-device .*deviceName=AV\\.IO HD ")), 5000)
                     .isEmpty());
        QVERIFY(!program.waitForLogLine(QRegularExpression(QStringLiteral("GstDeviceMonitor started \\(hotplug refresh "
                                                                          "enabled\\) pid= \\d+$")),
                                        5000)
                     .isEmpty());
        // Past the monitor's own announcement and a periodic round.
        QTest::qWait(3500);
        QVERIFY(program.isRunning());
        QVERIFY(program.terminate(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);

        const QStringList lines = program.logLines();
        int firstScans = 0;
        int created = -1;
        int scan = -1;
        for (int i = 0; i < lines.size(); ++i) {
            if (lines.at(i).contains(QLatin1String("Device list periodic refresh enabled (interval 3000 ms)"))) {
                ++firstScans;
                scan = i;
            }
            if (lines.at(i).contains(QLatin1String("wired-diagnostics schema=1")))
                created = i;
        }
        QCOMPARE(firstScans, 1);
        QVERIFY(created >= 0 && scan > created);
        QVERIFY2(QRegularExpression(QStringLiteral("^\\S+ \\S+ \\[INFO\\] mavo\\.log: session end$"))
                     .match(lines.constLast())
                     .hasMatch(),
                 qPrintable(lines.constLast()));
        for (const QString& line : lines) {
            QVERIFY2(!line.contains(QLatin1String("[ERROR]")) && !line.contains(QLatin1String("CRITICAL")),
                     qPrintable(line));
        }
    }

    // The mode kept for a registered camera is stored with its registration;
    // the program started afresh on those settings asks the camera for that
    // mode, checks it and keeps it without falling back.
    void keptInputModeIsRequestedAfterARestart()
    {
        TestEnvironment env;
        env.applyToCurrentProcessAsProgram();
        const QString regId = QStringLiteral("reg_5eed0001");
        {
            // A registration kept by name and caps, as a camera without a
            // device path was once registered.
            LocalSettingsStore store;
            store.load();
            store.setRegisteredCameras({QVariantMap{{"registeredCameraId", regId},
                                                    {"type", "wired"},
                                                    {"stableKey", "NOLT CAMERA|video/x-raw"},
                                                    {"serialNumber", "20250001"},
                                                    {"displayName", "Desk camera"},
                                                    {"nameUserEdited", true},
                                                    {"cameraModel", "RL9+"}}});
            CameraRegistry registry(&store);
            registry.loadFromSettings();
            SlotLayoutController layout(&store, &registry);
            QVERIFY(layout.assignCamera(QStringLiteral("slot-1"), regId));
            store.setCameraFormatFor(regId, {{"width", 640}, {"height", 480}, {"fps", 30}, {"pixelFormat", "YUY2"}});
            store.save();
        }

        ProgramRunner program(env);
        program.setEnvironmentValue(QStringLiteral("GST_PLUGIN_PATH"), QStringLiteral(MAVO_TEST_GST_PLUGIN_DIR));
        // Without a mode asked for, the camera streams the first of its modes.
        program.setEnvironmentValue(QStringLiteral("MAVO_TEST_CAMERAS"),
                                    QStringLiteral("NOLT CAMERA|%1|video/x-raw,format=YUY2,width=320,height=240,"
                                                   "framerate=30/1+video/x-raw,format=YUY2,width=640,height=480,"
                                                   "framerate=30/1+video/x-raw,format=YUY2,width=800,height=600,"
                                                   "framerate=30/1")
                                        .arg(kWindowsPath));
        QVERIFY(program.start());
        QVERIFY2(!program.waitForLogLine(QRegularExpression(QStringLiteral("wired-stablekey-migrate regId=%1 ")
                                                                .arg(regId)),
                                         30000)
                      .isEmpty(),
                 program.standardError().constData());
        const QString streaming =
            program.waitForLogLine(QRegularExpression(QStringLiteral("wired-preview-streaming cameraId=cam_\\w+ regId=%1 ")
                                                          .arg(regId)),
                                   15000);
        QVERIFY2(!streaming.isEmpty(), program.standardError().constData());
        // Past the check of the mode: a fallback would start the camera again.
        QTest::qWait(4500);
        QVERIFY(program.isRunning());
        const QStringList reports = streamReports(program.standardError());
        QCOMPARE(reports.size(), 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^mavo-test-device-stream name=NOLT CAMERA caps=video/x-raw, "
                                                   "format=\\(string\\)YUY2, width=\\(int\\)640, height=\\(int\\)480, "
                                                   ".*framerate=\\(fraction\\)30/1"))
                     .match(reports.constFirst())
                     .hasMatch(),
                 qPrintable(reports.constFirst()));
        int streamingLines = 0;
        for (const QString& line : program.logLines())
            streamingLines += line.contains(QLatin1String("wired-preview-streaming cameraId=")) ? 1 : 0;
        QCOMPARE(streamingLines, 1);
        QVERIFY(program.terminate(20000));
        QCOMPARE(program.exitCode(), 0);

        // The program kept the mode: still stored after its own save.
        LocalSettingsStore reread;
        reread.load();
        QCOMPARE(reread.cameraFormatFor(regId).value("width").toInt(), 640);
        QCOMPARE(reread.cameraFormatFor(regId).value("fps").toInt(), 30);
    }
};

QTEST_GUILESS_MAIN(TestManagerProgram)
#include "tst_managerprogram.moc"

// The real program started with two test cameras from the loadable test
// device plug-in: it lists both, scans once after its first frame and stops
// in order.
#include "ProgramRunner.h"
#include "TestEnvironment.h"

#include <QRegularExpression>
#include <QTest>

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
};

QTEST_GUILESS_MAIN(TestManagerProgram)
#include "tst_managerprogram.moc"

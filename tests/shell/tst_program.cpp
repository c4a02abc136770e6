/*
 * Runs the program as a child process and judges it from outside, by its log, its exit state and
 * the files it leaves or maps. Each test builds its own environment first, then a runner on it,
 * waits for a log line that shows how far start-up has come, and ends the process with a
 * termination request. What must be read from a live process is read before that request, what
 * shutdown writes after it.
 */
#include "ProgramRunner.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

// The real program, started in an isolated home on the offscreen platform.
class TestProgram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsLogsAndStopsOnSignal_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << 15;
        QTest::newRow("SIGINT") << 2;
    }

    void startsLogsAndStopsOnSignal()
    {
        QFETCH(int, signalNumber);
        TestEnvironment env;
        ProgramRunner program(env);
        QVERIFY(program.start());
        const QRegularExpression start(
            "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\[INFO\\] mavo\\.log: session start "
            "version=0\\.1\\.0 file=mavo-camera-manager-\\d{8}\\.log$");
        QVERIFY2(!program.waitForLogLine(start, 20000).isEmpty(), program.standardError().constData());
        QVERIFY(QFileInfo(program.logFilePath()).fileName().startsWith("mavo-camera-manager-"));

        // Give start-up time to reach the event loop before asking it to stop.
        QTest::qWait(2500);
        // An early exit would otherwise be mistaken for a successful stop.
        QVERIFY(program.isRunning());
        QVERIFY(program.terminate(20000, signalNumber));
        // QProcess reports a process killed by an unhandled signal as CrashExit, so NormalExit
        // with code 0 shows that the signal led to an orderly shutdown.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);

        const QStringList lines = program.logLines();
        QVERIFY(!lines.isEmpty());
        // The end marker has to be the very last line; anything logged after it fails the test.
        QVERIFY2(QRegularExpression("^\\S+ \\S+ \\[INFO\\] mavo\\.log: session end$").match(lines.constLast()).hasMatch(),
                 qPrintable(lines.constLast()));
        for (const QString& line : lines)
            QVERIFY2(!line.contains("AppShell"), qPrintable(line));
    }

    // The page's texts are Korean at first; every one of them is shaped in the
    // embedded Korean font. A dialog's bands shaped before the dialog knows its
    // window would fall back to the system's CJK font and read it from disk.
    void mainPageReadsNoSystemCjkFont()
    {
        const QStringList systemCjk =
            QDir(QStringLiteral("/usr/share/fonts/opentype/noto")).entryList({QStringLiteral("*CJK*")}, QDir::Files);
        if (systemCjk.isEmpty())
            QSKIP("no system CJK font installed to fall back to");
        TestEnvironment env;
        ProgramRunner program(env);
        QVERIFY(program.start());
        // Once the first frame is out the page's texts have been shaped, so a fallback font would
        // already be mapped.
        QVERIFY2(!program.waitForLogLine(QRegularExpression("startup-timing mainPageFirstFrameMs="), 30000).isEmpty(),
                 program.standardError().constData());

        // The kernel lists the path of every file mapped into the process here. The entry
        // disappears with the process, so it is read before terminating.
        QFile maps(QStringLiteral("/proc/%1/maps").arg(program.pid()));
        QVERIFY(maps.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString mapped = QString::fromUtf8(maps.readAll());
        maps.close();
        QVERIFY(program.terminate(20000));
        QCOMPARE(program.exitCode(), 0);
        for (const QString& font : systemCjk)
            QVERIFY2(!mapped.contains(font), qPrintable(font));
    }

    void legacyDataFolderIsMovedAtStart()
    {
        TestEnvironment env;
        const QString legacyLogs = env.dataHome() + "/MAVO/MAVO Camera Manager/logs";
        QDir().mkpath(legacyLogs);
        QFile old(legacyLogs + "/mavo-camera-manager-20200101.log");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older session\n");
        // Closing flushes the line to disk before the program starts and looks at the folder.
        old.close();

        ProgramRunner program(env);
        QVERIFY(program.start());
        QVERIFY(!program.waitForLogLine(QRegularExpression("session start"), 20000).isEmpty());
        QVERIFY(program.terminate(20000));
        QCOMPARE(program.exitCode(), 0);

        // The two checks belong together: a copy would satisfy the first one but leave the old
        // folder behind and fail the second.
        QVERIFY(QFileInfo::exists(env.logDir() + "/mavo-camera-manager-20200101.log"));
        QVERIFY(!QFileInfo::exists(env.dataHome() + "/MAVO/MAVO Camera Manager"));
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"

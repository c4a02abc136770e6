/*
 * Runs the real program as child processes and judges them by exit codes and log lines. Runners
 * built on the same TestEnvironment share one lock and one log, so the lines of several processes
 * are counted together, while a separate environment gives an independent program. The instance
 * tests wait for a log line that proves the state of one process before starting the next. Two of
 * them hold the first process in its shutdown with a marker file until the test removes it. The
 * system tests replace the os-release data through an environment variable set before the start.
 */
#include "ProgramRunner.h"
#include "TestEnvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <csignal>

// The real program: one instance per user, the embedded fonts and the
// operating-system gate.
class TestProgramShell : public QObject
{
    Q_OBJECT

    static int countMatching(const QStringList& lines, const QString& pattern)
    {
        // Counts lines, not matches, and a pattern may match anywhere in a line unless it is
        // anchored. A trailing $ therefore matters where one message is the beginning of another.
        return lines.filter(QRegularExpression(pattern)).size();
    }

private Q_SLOTS:
    void secondInstanceRaisesTheFirstAndExits()
    {
        TestEnvironment env;
        ProgramRunner first(env);
        QVERIFY(first.start());
        // The second start must come after the first holds the lock; otherwise either of the two
        // could become the primary.
        QVERIFY2(!first.waitForLogLine(QRegularExpression("\\[INFO\\] default: single-instance-primary lock= .*"
                                                          "/MAVO/CameraManager/single-instance\\.lock$"),
                                       30000)
                      .isEmpty(),
                 first.standardError().constData());
        QVERIFY(!first.waitForLogLine(QRegularExpression(
                                          "font-policy-ready koFamily=\"MAVO Sans KR\" enFamily=\"MAVO Sans\" "
                                          "jaFamily=\"MAVO Sans JP\" jaSource=bundled-primary noFontMerging=true$"),
                                      30000)
                     .isEmpty());
        QVERIFY(!first.waitForLogLine(QRegularExpression("supported platform=ubuntu os=Ubuntu version=24\\.04"), 30000)
                     .isEmpty());

        // The same environment makes this a second start by the same user.
        ProgramRunner second(env);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(second.start());
        QVERIFY(second.waitForFinished(20000));
        const qint64 took = timer.elapsed();
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // The lock attempt and the delivery take well under 2 s; the rest is a loaded machine.
        QVERIFY2(took < 10000, qPrintable(QString::number(took)));

        // Exit code 0 of the second process does not prove delivery, so the first must log that it
        // received the request and acted on it.
        QVERIFY(!first.waitForLogLine(QRegularExpression("default: single-instance-raise-requested$"), 15000).isEmpty());
        QVERIFY(!first.waitForLogLine(QRegularExpression("default: single-instance-raise windows= \\d+$"), 15000)
                     .isEmpty());
        QVERIFY(first.isRunning());

        const QStringList lines = first.logLines();
        // Both processes write to this log: two sessions started, but only the second has ended,
        // as the first is still running.
        QCOMPARE(countMatching(lines, "mavo\\.log: session start "), 2);
        QCOMPARE(countMatching(lines, "mavo\\.log: session end$"), 1);
        QCOMPARE(countMatching(lines, "single-instance-secondary raise-sent$"), 1);
        QCOMPARE(countMatching(lines, "single-instance-notify-failed"), 0);
        // An LTS release starts without a window of the system check.
        QCOMPARE(countMatching(lines, "\\[WARN\\] default: (best-effort|unsupported) "), 0);

        // Another user's environment has its own lock and socket.
        TestEnvironment other;
        ProgramRunner elsewhere(other);
        QVERIFY(elsewhere.start());
        QVERIFY(!elsewhere.waitForLogLine(QRegularExpression("single-instance-primary lock="), 30000).isEmpty());
        QVERIFY(elsewhere.isRunning());
        // The count stays at 1, the request from the second start, so the start in the other
        // environment did not reach this instance.
        QCOMPARE(countMatching(first.logLines(), "single-instance-raise-requested$"), 1);

        QVERIFY(elsewhere.terminate(20000));
        QCOMPARE(elsewhere.exitCode(), 0);
        QVERIFY(first.terminate(20000));
        QCOMPARE(first.exitCode(), 0);
    }

    void aStartWhileTheFirstSavesOnWaitsAndThenStarts_data()
    {
        QTest::addColumn<QString>("hold");
        // The first instance reads events while its recordings close, or is
        // blocked in a write on its GUI thread.
        QTest::newRow("closing") << "pump";
        QTest::newRow("blocked in a write") << "block";
    }

    void aStartWhileTheFirstSavesOnWaitsAndThenStarts()
    {
        QFETCH(QString, hold);
        TestEnvironment env;
        // The marker must exist before the first instance shuts down. Its shutdown holds while the
        // file is there, and removing it lets the process finish.
        const QString holdFile = env.root() + "/hold-shutdown";
        QFile holdMark(holdFile);
        QVERIFY(holdMark.open(QIODevice::WriteOnly));
        holdMark.close();

        ProgramRunner first(env);
        // The value joins the kind of hold and the marker's path with a colon, for example "pump:"
        // followed by the path.
        first.setEnvironmentValue("MAVO_TEST_HOLD_SHUTDOWN", hold + ":" + holdFile);
        QVERIFY(first.start());
        QVERIFY2(!first.waitForLogLine(QRegularExpression("startup-timing mainPageFirstFrameMs="), 40000).isEmpty(),
                 first.standardError().constData());
        // Its window closes (a termination request ends the event loop the
        // same way); the shutdown then holds where the recordings are saved.
        ::kill(static_cast<pid_t>(first.pid()), SIGTERM);
        // These two lines show that the first instance has begun closing and has reached the hold,
        // so the second start meets it in exactly that state.
        QVERIFY(!first.waitForLogLine(QRegularExpression("default: single-instance-primary closing$"), 20000).isEmpty());
        QVERIFY(!first.waitForLogLine(QRegularExpression("default: shutdown-hold file= "), 20000).isEmpty());
        QVERIFY(first.isRunning());

        ProgramRunner second(env);
        QVERIFY(second.start());
        // The waiting line must name the process id of the first instance, which shows that the
        // second found the actual holder of the lock, and report window 1.
        QVERIFY2(!second.waitForLogLine(QRegularExpression("default: single-instance-secondary waiting pid= "
                                                           + QString::number(first.pid()) + " window= 1$"),
                                        20000)
                      .isEmpty(),
                 second.standardError().constData());
        QVERIFY(second.isRunning());
        QStringList lines = second.logLines();
        // A closing instance cannot be raised: the one connection attempt fails, no raise is sent
        // or received, and the second start waits instead of exiting.
        QCOMPARE(countMatching(lines, "single-instance-secondary raise-sent$"), 0);
        QCOMPARE(countMatching(lines, "single-instance-raise-requested$"), 0);
        QCOMPARE(countMatching(lines, "single-instance-notify-failed reason=connect"), 1);
        QCOMPARE(countMatching(lines, "EarlierInstanceWait failed to load"), 0);

        // The first has saved everything and ends; the second starts.
        QVERIFY(QFile::remove(holdFile));
        // The second can take over only after the first has really gone, so the first's clean exit
        // is checked before the result of the wait.
        QVERIFY(first.waitForFinished(30000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        QVERIFY(!second.waitForLogLine(QRegularExpression("default: single-instance-secondary wait-ended "
                                                          "result= primary waitedMs= \\d+$"),
                                       20000)
                     .isEmpty());
        // The shared log already holds this line from the first instance, so the second's first
        // frame shows as a count of 2. The same goes for the lock line below.
        QTRY_COMPARE_WITH_TIMEOUT(countMatching(second.logLines(), "startup-timing mainPageFirstFrameMs="), 2, 40000);
        QTRY_COMPARE_WITH_TIMEOUT(countMatching(second.logLines(), "default: single-instance-primary lock= "), 2, 1000);
        QVERIFY(second.isRunning());

        // Once it runs, a start raises it as usual: its window is there.
        ProgramRunner third(env);
        QVERIFY(third.start());
        QVERIFY(third.waitForFinished(20000));
        QCOMPARE(third.exitCode(), 0);
        // The pattern rejects a count of 0, so at least one window must have been there to raise.
        QVERIFY(!second.waitForLogLine(QRegularExpression("default: single-instance-raise windows= [1-9]\\d*$"), 15000)
                     .isEmpty());
        QVERIFY(second.terminate(20000));
        QCOMPARE(second.exitCode(), 0);

        lines = second.logLines();
        // Three processes used this log: the first, the second that waited and the third that only
        // raised. Each must have started and ended its session.
        QCOMPARE(countMatching(lines, "mavo\\.log: session start "), 3);
        QCOMPARE(countMatching(lines, "mavo\\.log: session end$"), 3);
        // Only the third start sent a raise, and only the second had to wait.
        QCOMPARE(countMatching(lines, "single-instance-secondary raise-sent$"), 1);
        QCOMPARE(countMatching(lines, "single-instance-secondary waiting "), 1);
    }

    void aWaitingStartEndsOnATerminationRequest()
    {
        TestEnvironment env;
        const QString holdFile = env.root() + "/hold-shutdown";
        QFile holdMark(holdFile);
        QVERIFY(holdMark.open(QIODevice::WriteOnly));
        holdMark.close();
        ProgramRunner first(env);
        // One kind of hold is enough here, because this test is about the waiting process and not
        // about how the first is held up.
        first.setEnvironmentValue("MAVO_TEST_HOLD_SHUTDOWN", "pump:" + holdFile);
        QVERIFY(first.start());
        QVERIFY2(!first.waitForLogLine(QRegularExpression("startup-timing mainPageFirstFrameMs="), 40000).isEmpty(),
                 first.standardError().constData());
        ::kill(static_cast<pid_t>(first.pid()), SIGTERM);
        QVERIFY(!first.waitForLogLine(QRegularExpression("default: shutdown-hold file= "), 20000).isEmpty());

        ProgramRunner second(env);
        QVERIFY(second.start());
        // Terminating before this line appears would test an interrupted start-up instead of a
        // cancelled wait.
        QVERIFY(!second.waitForLogLine(QRegularExpression("default: single-instance-secondary waiting "), 20000)
                     .isEmpty());
        // Given up, it ends as a refused start does and takes nothing over.
        QVERIFY(second.terminate(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // The first must still be held in its shutdown; giving up the wait may neither end it nor
        // release it.
        QVERIFY(first.isRunning());
        QVERIFY(QFile::remove(holdFile));
        QVERIFY(first.waitForFinished(30000));
        QCOMPARE(first.exitCode(), 0);
        const QStringList lines = first.logLines();
        QCOMPARE(countMatching(lines, "single-instance-secondary wait-ended result= cancelled waitedMs= \\d+$"), 1);
        // A single lock line, written by the first instance, proves that the cancelled start did
        // not become primary even after the lock came free.
        QCOMPARE(countMatching(lines, "default: single-instance-primary lock= "), 1);
        // One end comes from the cancelled start and one from the first instance.
        QCOMPARE(countMatching(lines, "mavo\\.log: session end$"), 2);
    }

    void nonLtsReleaseShowsTheWarningWindow()
    {
        TestEnvironment env;
        // The fixture path is joined from a macro and a literal at compile time. The variable is
        // set before the runner starts the program, which reads its system data from that file.
        env.set("MAVO_OS_RELEASE_FILE", QStringLiteral(MAVO_TEST_FIXTURES_DIR "/os-release-ubuntu-23.10"));
        ProgramRunner program(env);
        QVERIFY(program.start());
        const QString line = "best-effort platform=ubuntu os=Ubuntu version=23\\.10 arch=\\S+$";
        QVERIFY2(!program.waitForLogLine(QRegularExpression("\\[WARN\\] default: " + line), 40000).isEmpty(),
                 program.standardError().constData());
        // The same text is expected at both levels. The warning has already been seen, so one
        // second is enough for its INFO twin.
        QVERIFY(!program.waitForLogLine(QRegularExpression("\\[INFO\\] default: " + line), 1000).isEmpty());
        QVERIFY(program.isRunning());
        QVERIFY(program.terminate(20000));
        QCOMPARE(program.exitCode(), 0);
        const QStringList lines = program.logLines();
        QCOMPARE(countMatching(lines, "SupportWarning failed to load"), 0);
        // A best-effort system only warns: the program runs on and closes its session normally,
        // unlike the refusal in the next test.
        QCOMPARE(countMatching(lines, "session end$"), 1);
    }

    void debianIsRefusedWithExitCode64()
    {
        TestEnvironment env;
        env.set("MAVO_OS_RELEASE_FILE", QStringLiteral(MAVO_TEST_FIXTURES_DIR "/os-release-debian-12"));
        ProgramRunner program(env);
        QVERIFY(program.start());
        // The closing "detail=$" requires an empty detail, so any extra explanation in the log
        // line fails the match.
        const QString refusal =
            "unsupported reason=os-family platform=unknown os=Debian GNU/Linux version=12 arch=\\S+ detail=$";
        QVERIFY2(!program.waitForLogLine(QRegularExpression("\\[WARN\\] default: " + refusal), 40000).isEmpty(),
                 program.standardError().constData());
        QVERIFY(!program.waitForLogLine(QRegularExpression("\\[INFO\\] default: " + refusal), 1000).isEmpty());
        // The gate waits for the user; a termination request ends it the same way.
        QVERIFY(program.isRunning());
        QVERIFY(program.terminate(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        // Code 64 has to survive the termination request: the process ends by itself with the
        // refusal's code, not with 0 and not as killed by a signal.
        QCOMPARE(program.exitCode(), 64);
        const QStringList lines = program.logLines();
        // A refused start logs no session end and nothing from AppShell, which shows that it
        // stopped at the gate. The second half of the pattern catches a gate window that could not
        // be loaded.
        QCOMPARE(countMatching(lines, "session end"), 0);
        QCOMPARE(countMatching(lines, "AppShell|CompatibilityGate failed"), 0);
    }
};

QTEST_GUILESS_MAIN(TestProgramShell)
#include "tst_programshell.moc"

/*
 * Runs a separate probe program that faults on purpose and checks the report it leaves and the
 * signal that ends it. runProbe gives the child its environment, waits for its end and returns
 * exit status, code and error output; verifyReport reads one report line by line. The same report
 * is expected on standard error and in crash_backtrace.log, so tests compare both or read the log
 * from the environment's folders. Each run has its own TestEnvironment, so no log carries over
 * between tests.
 */
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <csignal>

// The crash filter in a child process that really faults.
class TestCrashBacktrace : public QObject
{
    Q_OBJECT

    struct Outcome
    {
        QProcess::ExitStatus status;
        // After a CrashExit on Unix, QProcess gives the number of the ending signal here, which is
        // why tests compare it with SIGSEGV or SIGABRT.
        int code;
        QString stderrText;
    };

    Outcome runProbe(const TestEnvironment& env, const QString& mode, const QProcessEnvironment* override = nullptr)
    {
        QProcess probe;
        probe.setProcessEnvironment(override ? *override : env.processEnvironment());
        // The last test looks for its log in this folder, so the child must run there and not
        // where the test was started.
        probe.setWorkingDirectory(env.root());
        probe.start(QStringLiteral(CRASH_PROBE), {mode});
        if (!probe.waitForFinished(60000))
            probe.kill();
        return {probe.exitStatus(), probe.exitCode(), QString::fromUtf8(probe.readAllStandardError())};
    }

    // A file that cannot be opened reads as an empty text, which then fails the header check or
    // the counts.
    static QString readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    static void verifyReport(const QString& text, const QString& access)
    {
        const QStringList lines = text.split('\n');
        // The pattern must match a whole line. The code has eight upper-case digits, the address
        // lower-case ones or "(nil)", as glibc prints a null pointer.
        const int header = lines.indexOf(QRegularExpression(
            "^=== CRASH code=0x[0-9A-F]{8} addr=(0x[0-9a-f]+|\\(nil\\)) tid=\\d+ ===$"));
        QVERIFY2(header >= 0, qPrintable(text));
        QVERIFY2(header > 0 && lines.at(header - 1).isEmpty(), "the header starts with a line feed");
        int line = header + 1;
        if (!access.isEmpty()) {
            QVERIFY2(QRegularExpression("^  access-violation " + access + " at 0x[0-9A-F]+$")
                         .match(lines.value(line)).hasMatch(),
                     qPrintable(lines.value(line)));
            ++line;
        }
        int frames = 0;
        const QRegularExpression frame("^  #(\\d\\d) \\S+!\\S+ \\+0x[0-9A-F]+  \\[0x[0-9A-F]+\\]$");
        // value() gives an empty string past the last line, so a cut-off report ends the loop
        // instead of reading out of range.
        while (frame.match(lines.value(line)).hasMatch()) {
            QCOMPARE(frame.match(lines.value(line)).captured(1).toInt(), frames);
            ++frames;
            ++line;
        }
        QVERIFY2(frames >= 1 && frames <= 48, qPrintable(text));
        // The end mark must follow the last frame directly; a frame line of another shape stops
        // the loop early and fails here.
        QCOMPARE(lines.value(line), QString("=== END CRASH ==="));
    }

private Q_SLOTS:
    void reportsAndDiesBySignal_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<QString>("access");
        QTest::addColumn<QString>("detail");
        QTest::newRow("null read") << "read" << SIGSEGV << "read" << "access-violation read at 0x0\n";
        QTest::newRow("bad write") << "write" << SIGSEGV << "write" << "access-violation write at 0x10\n";
        // An abort has no faulting access, so the empty strings make verifyReport expect frames
        // right after the header.
        QTest::newRow("abort") << "abort" << SIGABRT << "" << "";
        // The handler runs on its own stack, so even an overflow is reported.
        QTest::newRow("stack overflow") << "overflow" << SIGSEGV << "write" << "";
    }

    void reportsAndDiesBySignal()
    {
        QFETCH(QString, mode);
        QFETCH(int, signalNumber);
        QFETCH(QString, access);
        QFETCH(QString, detail);
        TestEnvironment env;
        const Outcome outcome = runProbe(env, mode);
        QCOMPARE(outcome.status, QProcess::CrashExit);
        QCOMPARE(outcome.code, signalNumber);

        const QString log = readFile(env.logDir() + "/crash_backtrace.log");
        for (const QString& text : {outcome.stderrText, log}) {
            verifyReport(text, access);
            // toUpper also changes the fixed text, which replace restores: signal 11 gives
            // "0000000b", then "CODE=0X0000000B", then "code=0x0000000B".
            QVERIFY(text.contains(QStringLiteral("=== CRASH code=0x%1 ").arg(signalNumber, 8, 16, QChar('0')).toUpper()
                                      .replace("=== CRASH CODE=0X", "=== CRASH code=0x")));
            if (!detail.isEmpty())
                QVERIFY2(text.contains(detail), qPrintable(text));
        }
        // The faulting function of the probe is named in the first frame.
        if (mode == "read")
            QVERIFY2(log.contains(" #00 crash_probe!mavoProbeRead +0x"), qPrintable(log));
        // With a data folder known, nothing may be written to the working folder as well.
        QVERIFY(!QFileInfo::exists(env.root() + "/crash_backtrace.log"));
    }

    void reportsAppendToTheLog()
    {
        TestEnvironment env;
        runProbe(env, "read");
        runProbe(env, "write");
        const QString log = readFile(env.logDir() + "/crash_backtrace.log");
        QCOMPARE(log.count("=== CRASH code="), 2);
        QCOMPARE(log.count("=== END CRASH ==="), 2);
    }

    void twoFaultingThreadsGiveOneReport()
    {
        TestEnvironment env;
        const Outcome outcome = runProbe(env, "threads");
        QCOMPARE(outcome.status, QProcess::CrashExit);
        QCOMPARE(outcome.code, int(SIGSEGV));
        const QString log = readFile(env.logDir() + "/crash_backtrace.log");
        // Two headers here would mean that the second thread wrote its own report beside the
        // first.
        QCOMPARE(log.count("=== CRASH code="), 1);
        QCOMPARE(outcome.stderrText.count("=== CRASH code="), 1);
        verifyReport(log, "read");
    }

    void withoutDataFolderTheLogGoesToTheWorkingFolder()
    {
        TestEnvironment env;
        QProcessEnvironment bare = env.processEnvironment();
        // Both variables must go, since either one could still lead to a data folder.
        bare.remove("XDG_DATA_HOME");
        bare.remove("HOME");
        const Outcome outcome = runProbe(env, "read", &bare);
        QCOMPARE(outcome.status, QProcess::CrashExit);
        verifyReport(readFile(env.root() + "/crash_backtrace.log"), "read");
        QVERIFY(!QFileInfo::exists(env.logDir() + "/crash_backtrace.log"));
    }
};

QTEST_GUILESS_MAIN(TestCrashBacktrace)
#include "tst_crashbacktrace.moc"

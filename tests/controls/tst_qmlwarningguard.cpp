// The Qt Quick Test runner turns QML warnings into failures: run it on small
// documents that warn, inside a test function, expectedly, or while loading.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

class tst_QmlWarningGuard : public QObject
{
    Q_OBJECT

private:
    // The -1 stands for a run without a usable exit code: one that did not start, timed out or
    // crashed.
    struct Run
    {
        int exitCode = -1;
        QString output;
    };

    // Runs the real test runner as a child process on one fixture folder, so that its failures
    // become data here and do not fail this test. Standard error is merged into the output, since
    // the checks search a single text.
    static Run runFixture(const QString& folder)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child needs no display and no graphics hardware with these two settings.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        env.insert(QStringLiteral("QT_QUICK_CONTROLS_STYLE"), QStringLiteral("MAVOStyle"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(QML_RUNNER),
                      {QStringLiteral("-import"), QStringLiteral("qrc:/"), QStringLiteral("-import"),
                       QStringLiteral("qrc:/styles"), QStringLiteral("-input"),
                       QStringLiteral(FIXTURES_DIR "/") + folder});
        Run run;
        // This is also false when the runner could not be started. The caller then gets the
        // default Run, with -1 and empty output. Waiting after the kill lets the process end
        // before QProcess is destroyed.
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        run.output = QString::fromLocal8Bit(process.readAll());
        // A crash may leave a meaningless exit code, so it is mapped to -1. That is still
        // non-zero, which is why the tests asking only for a non-zero code also look for the
        // message text.
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return run;
    }

private Q_SLOTS:
    void warningInTestFunctionFailsIt()
    {
        const Run run = runFixture(QStringLiteral("warn_in_test"));
        // QtTest exits with the number of failed functions, so a positive code means reported
        // failures, while -1 would mean a broken run.
        QVERIFY2(run.exitCode > 0, qPrintable(run.output));
        QVERIFY2(run.output.contains(QLatin1String("FAIL!  : mavo_qml::WarnsInTest::test_binding_warning()")),
                 qPrintable(run.output));
        // The neighbouring function still passes: the warning is charged to the function it came
        // from and not to the whole document.
        QVERIFY2(run.output.contains(QLatin1String("PASS   : mavo_qml::WarnsInTest::test_clean()")),
                 qPrintable(run.output));
        QVERIFY2(run.output.contains(QLatin1String("Received a warning that resulted in a failure")),
                 qPrintable(run.output));
        QVERIFY2(run.output.contains(QLatin1String("missingObject is not defined")), qPrintable(run.output));
    }

    void expectedWarningPasses()
    {
        const Run run = runFixture(QStringLiteral("warn_ignored"));
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        QVERIFY2(!run.output.contains(QLatin1String("FAIL!")), qPrintable(run.output));
    }

    void warningWhileLoadingFailsTheRun()
    {
        const Run run = runFixture(QStringLiteral("warn_at_load"));
        // No test function is running while the document loads, so the failure shows in the exit
        // code and the message, not in a FAIL line.
        QVERIFY2(run.exitCode != 0, qPrintable(run.output));
        QVERIFY2(run.output.contains(QLatin1String("outside any test function")), qPrintable(run.output));
        QVERIFY2(run.output.contains(QLatin1String("missingObject is not defined")), qPrintable(run.output));
    }

    void warningOfAnotherThreadFailsTheRun()
    {
        const Run run = runFixture(QStringLiteral("warn_in_thread"));
        QVERIFY2(run.exitCode != 0, qPrintable(run.output));
        QVERIFY2(run.output.contains(QLatin1String("off the GUI thread")), qPrintable(run.output));
        QVERIFY2(run.output.contains(QLatin1String("worker warning 1")), qPrintable(run.output));
    }

    void cleanRunPassesWithAppFonts()
    {
        const Run run = runFixture(QStringLiteral("clean"));
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        QVERIFY2(run.output.contains(QLatin1String("PASS   : mavo_qml::Clean::test_fonts_and_theme()")),
                 qPrintable(run.output));
    }
};

// This process only starts children and reads their output, so it needs no GUI application itself.
QTEST_GUILESS_MAIN(tst_QmlWarningGuard)
#include "tst_qmlwarningguard.moc"

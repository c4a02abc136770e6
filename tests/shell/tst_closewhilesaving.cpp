#include "ProgramRunner.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <csignal>

// The real program closed while its recordings are still being saved to a
// slow disk, and started again meanwhile: the second start runs only once
// the first has saved every recording, each under the stop the person gave,
// and finds nothing of the first's left to recover.
class TestCloseWhileSaving : public QObject
{
    Q_OBJECT

    static int countMatching(const QStringList& lines, const QString& pattern)
    {
        return lines.filter(QRegularExpression(pattern)).size();
    }

    // The first and the last line that matches anywhere in it; -1 for none.
    static int firstIndexOf(const QStringList& lines, const QString& pattern)
    {
        const QRegularExpression expression(pattern);
        for (int i = 0; i < lines.size(); ++i) {
            if (expression.match(lines.at(i)).hasMatch())
                return i;
        }
        return -1;
    }

    static int lastIndexOf(const QStringList& lines, const QString& pattern)
    {
        const QRegularExpression expression(pattern);
        for (int i = int(lines.size()) - 1; i >= 0; --i) {
            if (expression.match(lines.at(i)).hasMatch())
                return i;
        }
        return -1;
    }

    static QStringList filesUnder(const QString& folder, const QString& nameFilter)
    {
        QStringList files;
        QDirIterator it(folder, {nameFilter}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        files.sort();
        return files;
    }

    // What a failure shows of a log: the lines of the recordings, the
    // instances and the session.
    static QByteArray excerpt(const QStringList& lines)
    {
        return lines.filter(QRegularExpression("recording|single-instance|shutdown|session|ui-driver"))
            .join('\n')
            .right(8000)
            .toUtf8();
    }

    static bool touch(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly);
    }

    // Waits until the predicate holds, up to the time-out; true when it did.
    template<typename Predicate>
    static bool waitUntil(Predicate predicate, int timeoutMs)
    {
        QElapsedTimer waited;
        waited.start();
        while (!predicate()) {
            if (waited.elapsed() > timeoutMs)
                return false;
            QTest::qWait(50);
        }
        return true;
    }

private Q_SLOTS:
    void aStartWhileTheFirstStillSavesWaitsForEveryRecording_data()
    {
        QTest::addColumn<bool>("renamesOnly");
        QTest::addColumn<bool>("terminatedWhileSaving");
        // Every write waits: the closes run out of time, and the files are
        // completed and published once the muxers are done with them.
        QTest::newRow("closed once the tiles stopped") << false << false;
        // A termination request (a logout) while the files wait for the
        // disk does not cut their saving short.
        QTest::newRow("terminated while saving") << false << true;
        // The files are closed, but moving them into place waits; the window
        // closes at once, and each player's own bounded wait for its
        // recording in its stop runs out before the move is done.
        QTest::newRow("closed at once while publishing") << true << false;
    }

    void aStartWhileTheFirstStillSavesWaitsForEveryRecording()
    {
        QFETCH(bool, renamesOnly);
        QFETCH(bool, terminatedWhileSaving);
        TestEnvironment env;
        env.set("GST_PLUGIN_PATH", QStringLiteral(MAVO_TEST_GST_PLUGIN_DIR));
        env.set("MAVO_TEST_CAMERAS", "MAVO Cam A|/dev/video7;MAVO Cam B|/dev/video8");
        const QString recordings = env.home() + "/Videos";
        const QString holdFile = env.root() + "/hold-writes";
        const QString result = env.root() + "/scenario-result.txt";

        ProgramRunner first(env);
        first.setEnvironmentValue("LD_PRELOAD", QStringLiteral(MAVO_UI_DRIVER_LIBRARY ":" MAVO_HELD_WRITES_LIBRARY));
        first.setEnvironmentValue("MAVO_UI_DRIVER_SCRIPT", QStringLiteral(MAVO_SLOW_CLOSE_SCENARIO));
        first.setEnvironmentValue("MAVO_UI_DRIVER_RESULT", result);
        first.setEnvironmentValue("MAVO_E2E_WORK", env.root());
        first.setEnvironmentValue("MAVO_TEST_HELD_WRITES",
                                  recordings + "|" + holdFile + (renamesOnly ? "|renames" : ""));
        if (renamesOnly)
            first.setEnvironmentValue("MAVO_E2E_CLOSE_AT_ONCE", "1");
        QVERIFY(first.start());

        // Both recordings have written some of their files: from here on
        // the disk holds what the row says under the folder.
        const auto firstSays = [&first](const QString& what) {
            return QString::fromUtf8(first.standardError())
                .contains(QRegularExpression("^ui-driver: \\+[0-9.]+s " + what + "$",
                                             QRegularExpression::MultilineOption));
        };
        QVERIFY2(waitUntil([&] { return firstSays("recordings-started") || !first.isRunning(); }, 150000)
                     && first.isRunning(),
                 first.standardError().right(4000).constData());
        QVERIFY2(waitUntil(
                     [&] {
                         const QStringList staging = filesUnder(recordings, "*.mp4.part");
                         return staging.size() == 2
                             && std::all_of(staging.cbegin(), staging.cend(),
                                            [](const QString& file) { return QFileInfo(file).size() > 64 * 1024; });
                     },
                     60000),
                 qPrintable(filesUnder(recordings, "*").join(' ')));
        QVERIFY(touch(holdFile));
        QVERIFY(touch(env.root() + "/stop-recordings"));

        // The person stopped both and closed the window: the first ends,
        // its files still being saved.
        QVERIFY2(!first.waitForLogLine(QRegularExpression("default: single-instance-primary closing$"), 150000)
                      .isEmpty(),
                 first.standardError().right(4000).constData());
        // (The driver's words come through a pipe, the log line through the file.)
        QVERIFY2(waitUntil([&] { return firstSays("recordings-stopped"); }, 20000),
                 first.standardError().right(3000).constData());
        ProgramRunner second(env);
        QVERIFY(second.start());

        // The first keeps the lock for as long as it saves: the second,
        // which would take over as soon as the lock were free, waits for it
        // while the first's players have stopped (and, where only the
        // renames wait, the first's shutdown has nothing left to do but wait
        // for its recordings) and their files wait for the disk.
        const QString secondPrimary = "default: single-instance-primary lock= ";
        const auto stoppedPlayers = [&first] {
            const QStringList lines = first.logLines();
            const int closing = firstIndexOf(lines, "default: single-instance-primary closing$");
            return closing < 0 ? 0 : countMatching(lines.mid(closing), "default: preview-bus-detach camera=");
        };
        QVERIFY2(waitUntil(
                     [&] {
                         return countMatching(second.logLines(), secondPrimary) > 1
                             || (countMatching(second.logLines(), "single-instance-secondary waiting pid= ") == 1
                                 && stoppedPlayers() == 2
                                 && (!renamesOnly
                                     || countMatching(first.logLines(), "recording-shutdown-wait saving= 2$") == 1));
                     },
                     90000),
                 excerpt(second.logLines()).constData());
        QCOMPARE(countMatching(second.logLines(), secondPrimary), 1);
        QCOMPARE(countMatching(second.logLines(), "single-instance-secondary waiting pid= " + QString::number(first.pid())
                                                      + " window= 1$"),
                 1);
        QVERIFY(first.isRunning());
        QVERIFY(second.isRunning());
        QVERIFY(filesUnder(recordings, "*.mp4").isEmpty());
        if (terminatedWhileSaving) {
            ::kill(static_cast<pid_t>(first.pid()), SIGTERM);
            QVERIFY(!first.waitForLogLine(QRegularExpression("default: termination-requested signal=15$"), 20000).isEmpty());
        }

        // The disk catches up: the first saves both and ends, then the
        // second starts.
        QVERIFY(QFile::remove(holdFile));
        QVERIFY2(first.waitForFinished(120000), qPrintable(first.logLines().join('\n').right(4000)));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        QFile scenarioResult(result);
        QVERIFY(scenarioResult.open(QIODevice::ReadOnly));
        QCOMPARE(scenarioResult.readAll().trimmed(), QByteArray("PASS"));
        QVERIFY(!second.waitForLogLine(QRegularExpression("single-instance-secondary wait-ended result= primary "), 30000)
                     .isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(countMatching(second.logLines(), "startup-timing mainPageFirstFrameMs="), 2, 60000);

        // Both recordings were saved by the first, and before the second
        // became the primary; the second found nothing to recover.
        const QStringList lines = second.logLines();
        const int takenOver = lastIndexOf(lines, secondPrimary);
        const QString saved = "recording finalize camera=.* published=1 ";
        QCOMPARE(countMatching(lines, saved), 2);
        QVERIFY2(lastIndexOf(lines, saved) < takenOver, excerpt(lines).constData());
        QVERIFY(firstIndexOf(lines, "mavo\\.log: session end$") < takenOver);
        QCOMPARE(countMatching(lines, "recording finalize name-taken"), 0);
        QCOMPARE(countMatching(lines, "recording-recovery "), 0);
        QCOMPARE(countMatching(lines, "recording-shutdown-wait saving= 2$"), 1);
        QVERIFY(lastIndexOf(lines, "recording-shutdown-wait-ended waitedMs= ") < takenOver);

        // Two files, each written by the first alone and saved under the
        // stop the person gave.
        QCOMPARE(filesUnder(recordings, "*.part"), QStringList());
        const QStringList movies = filesUnder(recordings, "*.mp4");
        QCOMPARE(movies.size(), 2);
        for (const QString& movie : movies)
            QVERIFY2(!QFileInfo(movie).completeBaseName().endsWith("-1"), qPrintable(movie));
        const QStringList documents = filesUnder(env.appDataDir() + "/recording-meta", "*.json");
        QCOMPARE(documents.size(), 2);
        for (const QString& path : documents) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QJsonObject document = QJsonDocument::fromJson(file.readAll()).object();
            QCOMPARE(document.value("stopReason").toString(), QStringLiteral("user_stop"));
            QVERIFY2(movies.contains(document.value("filePath").toString()), qPrintable(path));
        }

        QVERIFY(second.terminate(30000));
        QCOMPARE(second.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestCloseWhileSaving)
#include "tst_closewhilesaving.moc"

/*
 * Checks the session log from the text of single lines up to a whole session written to disk, and
 * then the folders that the log and the recording metadata live in. Tests that ask for a path
 * first apply a TestEnvironment of their own to the process, because those paths follow the
 * environment. The session test puts a recording message handler in place before the log starts,
 * so it can compare what went to the file with what was passed on. The remaining tests cover the
 * move of an older data folder into the present one.
 */
#include "shell/SessionLog.h"
#include "AppFolders.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTest>

using namespace mavo::app;
using namespace mavo::base;

namespace {

// Drops the empty piece after the last newline: "a\nb\n" splits into three pieces and gives two
// lines. A file that cannot be opened gives an empty list, just as an empty file does.
QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// Creates the missing parent folders too. The file is closed on return, so its content can be read
// back at once. A failing QVERIFY in here marks the test as failed but leaves just this helper;
// the calling test goes on.
void touch(const QString& path, const QByteArray& content = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A Qt message handler is a plain function pointer and cannot carry state, so the forwarded
// messages are gathered in a global that the test clears first.
QStringList g_forwarded;
void recordingHandler(QtMsgType, const QMessageLogContext&, const QString& message) { g_forwarded << message; }

Q_LOGGING_CATEGORY(lcRegistry, "mavo.camera.registry")

} // namespace

class TestSessionLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The start marker prints this version, and the session test expects it as "version=0.1.0".
    void initTestCase() { QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0")); }

    void lineFormat_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("category");
        QTest::addColumn<QString>("expected");
        QTest::newRow("debug") << int(QtDebugMsg) << QByteArray("mavo.camera.manager")
                               << "2026-03-05 07:08:09.045 [DEBUG] mavo.camera.manager: hello";
        QTest::newRow("info") << int(QtInfoMsg) << QByteArray("default")
                              << "2026-03-05 07:08:09.045 [INFO] default: hello";
        // The null category reaches formatLogLine as a null pointer and has to print as "default".
        // An empty but non-null one is covered by emptyCategoryIsDefault.
        QTest::newRow("warning") << int(QtWarningMsg) << QByteArray()
                                 << "2026-03-05 07:08:09.045 [WARN] default: hello";
        QTest::newRow("critical") << int(QtCriticalMsg) << QByteArray("mavo.wifi.connect")
                                  << "2026-03-05 07:08:09.045 [ERROR] mavo.wifi.connect: hello";
        QTest::newRow("fatal") << int(QtFatalMsg) << QByteArray("x")
                               << "2026-03-05 07:08:09.045 [FATAL] x: hello";
    }

    void lineFormat()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, category);
        QFETCH(QString, expected);
        // Single digits and 45 milliseconds, so the padding shows: the time has to read
        // 07:08:09.045.
        const QDateTime when(QDate(2026, 3, 5), QTime(7, 8, 9, 45));
        QCOMPARE(formatLogLine(when, QtMsgType(type), category.isNull() ? nullptr : category.constData(),
                               QStringLiteral("hello")),
                 expected);
    }

    void emptyCategoryIsDefault()
    {
        const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5, 6));
        // The message contains ": " itself, which must come through unchanged behind the
        // separator.
        QCOMPARE(formatLogLine(when, QtWarningMsg, "", "a: b"), QString("2026-01-02 03:04:05.006 [WARN] default: a: b"));
    }

    void sessionMarkers()
    {
        // The version is trimmed, and one made of blanks is written as "unknown", so the field is
        // not left empty in the file.
        const QDateTime when(QDate(2026, 12, 21), QTime(23, 59, 59, 999));
        QCOMPARE(sessionStartLine(when, " 0.1.0 ", "mavo-camera-manager-20261221.log"),
                 QString("2026-12-21 23:59:59.999 [INFO] mavo.log: session start version=0.1.0 "
                         "file=mavo-camera-manager-20261221.log"));
        QCOMPARE(sessionStartLine(when, "  ", "f.log"),
                 QString("2026-12-21 23:59:59.999 [INFO] mavo.log: session start version=unknown file=f.log"));
        QCOMPARE(sessionEndLine(when), QString("2026-12-21 23:59:59.999 [INFO] mavo.log: session end"));
    }

    // One file per day: on 5 March 2026 the name would be mavo-camera-manager-20260305.log.
    // Sessions of the same day therefore share a name.
    void dayFileName()
    {
        const QString path = logFilePathForToday("/some/folder");
        QCOMPARE(path, QString("/some/folder/mavo-camera-manager-%1.log")
                           .arg(QDate::currentDate().toString("yyyyMMdd")));
    }

    void sessionWritesFileAndForwards()
    {
        TestEnvironment env;
        env.applyToCurrentProcess();
        g_forwarded.clear();
        // Installed ahead of startFileLog, so that the log finds this handler as the earlier one
        // and forwards to it.
        QtMessageHandler original = qInstallMessageHandler(recordingHandler);

        startFileLog();
        QVERIFY(isFileLogInstalled());
        startFileLog(); // a second start in the same session writes nothing
        qWarning("x");
        qCInfo(lcRegistry, "registry-loaded count=%d", 2);
        const QString path = currentLogFilePath();
        stopFileLog();
        stopFileLog(); // no session: nothing written
        qWarning("after-stop");

        // The handler found at the start is put back before the checks that follow, since a
        // failing one returns at once and would leave the recorder installed.
        qInstallMessageHandler(original);
        QVERIFY(!isFileLogInstalled());
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(env.logDir()).absolutePath());

        const QStringList lines = readLines(path);
        // The four lines are the start marker, the two messages and the end marker. The second
        // start, the second stop and the message after the stop add nothing.
        QCOMPARE(lines.size(), 4);
        const QRegularExpression start(
            "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\[INFO\\] mavo\\.log: session start "
            "version=0\\.1\\.0 file=mavo-camera-manager-\\d{8}\\.log$");
        QVERIFY2(start.match(lines[0]).hasMatch(), qPrintable(lines[0]));
        // The marker names the very file it stands in, not just a name of the right shape.
        QVERIFY(lines[0].endsWith(QFileInfo(path).fileName()));
        QVERIFY2(QRegularExpression("^\\S+ \\S+ \\[WARN\\] default: x$").match(lines[1]).hasMatch(), qPrintable(lines[1]));
        QVERIFY2(lines[2].endsWith(" [INFO] mavo.camera.registry: registry-loaded count=2"), qPrintable(lines[2]));
        QVERIFY2(QRegularExpression("^\\S+ \\S+ \\[INFO\\] mavo\\.log: session end$").match(lines[3]).hasMatch(),
                 qPrintable(lines[3]));

        // The earlier handler saw the ordinary messages, not the session markers.
        QCOMPARE(g_forwarded, QStringList({"x", "registry-loaded count=2", "after-stop"}));
    }

    void unwritableLogFolderRunsWithoutFile()
    {
        TestEnvironment env;
        // A data home below a regular file cannot be created, even as root.
        touch(env.root() + "/blocker");
        env.set("XDG_DATA_HOME", env.root() + "/blocker/data");
        env.applyToCurrentProcess();
        startFileLog();
        // The log gives up without a file and reports itself as not installed; the program goes
        // on, and both the message and the stop below have to work without a session.
        QVERIFY(!isFileLogInstalled());
        qWarning("no file for this one");
        stopFileLog();
    }

    void legacyFolderMovesIntoNewFolder()
    {
        TestEnvironment env;
        env.applyToCurrentProcess();
        const QString legacy = env.dataHome() + "/MAVO/MAVO Camera Manager";
        touch(legacy + "/logs/old.log", "old");
        touch(legacy + "/recording-meta/2026-01-01/a.mp4.json");
        touch(env.configHome() + "/MAVO/MAVO Camera Manager/settings.json", "{}");

        // Nothing but this call stands between the old layout and the checks: asking for the data
        // folder is what sets off the move, of the configuration folder as well.
        const QString data = appDataDir();
        QCOMPARE(data, env.dataHome() + "/MAVO/CameraManager");
        QVERIFY(!QFileInfo::exists(legacy));
        // The old and the new folder share this parent, so clearing away the old one must stop
        // below it.
        QVERIFY(QFileInfo::exists(env.dataHome() + "/MAVO"));
        QCOMPARE(readLines(data + "/logs/old.log"), QStringList{"old"});
        QVERIFY(QFileInfo::exists(data + "/recording-meta/2026-01-01/a.mp4.json"));
        QVERIFY(QFileInfo::exists(env.configHome() + "/MAVO/CameraManager/settings.json"));
        QVERIFY(!QFileInfo::exists(env.configHome() + "/MAVO/MAVO Camera Manager"));
    }

    // The move works on the folder's direct entries and does not merge them. "logs" exists on both
    // sides, so the old one stays behind whole, even though old.log has no counterpart;
    // "recording-meta" is free in the target and moves.
    void legacyEntryAlreadyInTargetStaysBehind()
    {
        TestEnvironment env;
        env.applyToCurrentProcess();
        const QString legacy = env.dataHome() + "/MAVO/MAVO Camera Manager";
        const QString target = env.dataHome() + "/MAVO/CameraManager";
        touch(legacy + "/logs/old.log", "old");
        touch(legacy + "/recording-meta/x.json", "meta");
        touch(target + "/logs/current.log", "current");

        moveLegacyFolderContents(target, legacy);
        QVERIFY(QFileInfo::exists(legacy + "/logs/old.log"));
        QVERIFY(!QFileInfo::exists(target + "/logs/old.log"));
        QCOMPARE(readLines(target + "/logs/current.log"), QStringList{"current"});
        QCOMPARE(readLines(target + "/recording-meta/x.json"), QStringList{"meta"});
        // The old folder is removed once it is empty, and here it still holds the logs.
        QVERIFY(QFileInfo::exists(legacy));

        // Once the conflicting entry is gone the next call finishes the move.
        QVERIFY(QDir(legacy + "/logs").removeRecursively());
        moveLegacyFolderContents(target, legacy);
        QVERIFY(!QFileInfo::exists(legacy));
    }

    void legacyMoveOfSameFolderDoesNothing()
    {
        TestEnvironment env;
        // The environment is not applied here, since both paths are passed in directly.
        const QString folder = env.root() + "/same";
        touch(folder + "/a");
        // With source and target the same, the file must neither be moved onto itself nor be
        // removed with the "old" folder.
        moveLegacyFolderContents(folder, folder);
        QVERIFY(QFileInfo::exists(folder + "/a"));
    }

    void recordingMetaPath_data()
    {
        QTest::addColumn<QString>("recording");
        QTest::addColumn<QString>("day");
        // The day comes from the folder right above the recording, not from the file's own date.
        QTest::newRow("dated folder") << "/rec/Cam 1/2026-03-05/clip.mp4" << "2026-03-05";
        QTest::newRow("undated folder") << "/rec/exports/clip.mp4" << QDate::currentDate().toString("yyyy-MM-dd");
        // The month has one digit, so the name does not fit yyyy-MM-dd and today's date is used,
        // as for a folder without a date.
        QTest::newRow("almost a date") << "/rec/2026-3-05/clip.mp4" << QDate::currentDate().toString("yyyy-MM-dd");
    }

    void recordingMetaPath()
    {
        QFETCH(QString, recording);
        QFETCH(QString, day);
        TestEnvironment env;
        env.applyToCurrentProcess();
        const QString meta = recordingMetaPathFor(recording);
        const QString folder = env.appDataDir() + "/recording-meta/" + day;
        // ".json" is added to the full file name, so clip.mp4 gives clip.mp4.json and the
        // recording's own suffix is kept.
        QCOMPARE(meta, folder + "/clip.mp4.json");
        // Asking for the path also creates the day's folder, so a caller can write the file
        // straight away.
        QVERIFY(QFileInfo(folder).isDir());
    }
};

QTEST_GUILESS_MAIN(TestSessionLog)
#include "tst_sessionlog.moc"

/*
 * Checks the rules for where a recording is written: default, stored and user-chosen folders,
 * clean folder names, settings tags and the final unique file path. The plan functions return what
 * to store, clear or show, and the tests inspect that result; nothing is written to the settings
 * by a plan, though a usable folder may be created on disk. initTestCase() has to run first,
 * because it points home, settings and current directory at a temporary environment that the later
 * tests share. Some rows use /proc and /dev/null as folders that cannot be written, so a Linux
 * system is needed.
 */
#include "manager/recording/RecordingPaths.h"
#include "settings/SettingsValues.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QTest>

using namespace mavo::app;

namespace {

// Creates the file or empties an existing one, then writes one byte. The folder has to exist
// already. The data reaches the disk when the local QFile closes on return.
bool touch(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

// Builds a complete set of the five values. The tag needs all of them, so a test for an incomplete
// set starts from this and removes one.
QVariantMap imageSettings(int flip, int mirror, int focus, int shading, int sense)
{
    return {{QStringLiteral("flip"), flip},
            {QStringLiteral("mirror"), mirror},
            {QStringLiteral("focus"), focus},
            {QStringLiteral("shading"), shading},
            {QStringLiteral("sense"), sense}};
}

// Status texts are UTF-8 C strings, with null for no message. Null becomes an empty string here,
// so a test that expects no message checks the pointer itself, as changingASlotFolder() does.
QString text(const char* source)
{
    return source ? QString::fromUtf8(source) : QString();
}

} // namespace

class TestRecordingPaths : public QObject
{
    Q_OBJECT

    TestEnvironment m_env;
    // Current directory of the process once initTestCase() has run, so relative paths in the tests
    // resolve against it.
    QString m_work;

private Q_SLOTS:
    // Qt Test calls this once before the first test. If a check in it fails, the tests are skipped
    // and do not run against the real home folder.
    void initTestCase()
    {
        QVERIFY(m_env.isValid());
        m_env.applyToCurrentProcess();
        // Both formats are redirected, so the user's own settings are neither read nor changed.
        // QSettings::setPath() has no effect on objects that exist already, so this has to come
        // before the first QSettings is created.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_env.settingsDir());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_env.settingsDir());
        m_work = QDir(m_env.root()).filePath(QStringLiteral("work"));
        QVERIFY(QDir().mkpath(m_work));
        QVERIFY(QDir::setCurrent(m_work));
        // A regular file for folderCheck(), which tries to use a path beneath it as a folder.
        QVERIFY(touch(QDir(m_work).filePath(QStringLiteral("plain-file"))));
    }

    void defaultFolderIsUnderMovies()
    {
        const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
        // Guards the rest of the test: the default folder has to lie in the temporary home and not
        // in the real one.
        QVERIFY(movies.startsWith(m_env.home()));
        QCOMPARE(defaultRecordingBasePath(), QDir(movies).filePath(QStringLiteral("MAVO/Recordings")));
        QCOMPARE(effectiveRecordingBasePath(QString()), defaultRecordingBasePath());
        QCOMPARE(effectiveRecordingBasePath(QStringLiteral("/srv/rec")), QStringLiteral("/srv/rec"));
        // The default folder is stored as an empty string, even when it is given with a trailing
        // slash. An empty value therefore means "use the default", and
        // effectiveRecordingBasePath() reads it back that way.
        QCOMPARE(storedRecordingBasePathValue(defaultRecordingBasePath() + QLatin1Char('/')), QString());
        QCOMPARE(storedRecordingBasePathValue(QString()), QString());
        QCOMPARE(storedRecordingBasePathValue(QStringLiteral("/srv/rec")), QStringLiteral("/srv/rec"));
    }

    void folderCheck_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << QString() << false << QString::fromUtf8("경로가 비어 있습니다");
        QTest::newRow("new nested folder") << QStringLiteral("new/nested/rec") << true << QString();
        // /proc exists, so creating the folder is not what fails; only the attempt to write in it
        // does. The two rows below fail one step earlier and so give the other reason.
        QTest::newRow("read-only file system") << QStringLiteral("/proc") << false
                                               << QString::fromUtf8("쓰기 권한이 없습니다");
        QTest::newRow("under a regular file") << QStringLiteral("plain-file/x") << false
                                              << QString::fromUtf8("폴더를 만들 수 없습니다");
        QTest::newRow("under a device") << QStringLiteral("/dev/null/x") << false
                                        << QString::fromUtf8("폴더를 만들 수 없습니다");
    }
    void folderCheck()
    {
        QFETCH(QString, path);
        QFETCH(bool, usable);
        QFETCH(QString, reason);
        // An empty path has to stay empty. Joined to the working folder it would become that
        // folder, which is usable, and the first row would test nothing.
        const QString target = path.isEmpty() || QDir::isAbsolutePath(path) ? path : QDir(m_work).filePath(path);
        QString actualReason;
        QCOMPARE(checkRecordingFolder(target, &actualReason), usable);
        // The reason stays empty on success, so a caller can show it without looking at the result
        // first.
        QCOMPARE(actualReason, reason);
        if (usable) {
            // The check creates missing parents itself: of new/nested/rec nothing existed before.
            QVERIFY(QFileInfo(target).isDir());
            // The probe leaves nothing behind.
            QCOMPARE(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        }
    }

    void userTextBecomesCleanAbsolutePath_data()
    {
        // "@work@" stands for the working folder, whose path is known only at run time. The test
        // puts it in before comparing.
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("file URL") << QStringLiteral("file:///tmp/rec") << QStringLiteral("/tmp/rec");
        QTest::newRow("file URL with escapes") << QStringLiteral("file:///tmp/my%20rec/") << QStringLiteral("/tmp/my rec");
        // Blanks are cut from the ends first, then "a/.." cancels out and the last slash goes.
        QTest::newRow("blanks and dot segments") << QStringLiteral("  /tmp/a/../b/  ") << QStringLiteral("/tmp/b");
        QTest::newRow("relative") << QStringLiteral("rel/dir") << QStringLiteral("@work@/rel/dir");
        QTest::newRow("blank") << QStringLiteral("   ") << QString();
        // A leading colon is part of a name, as the file system sees it.
        QTest::newRow("leading colon") << QStringLiteral(":e") << QStringLiteral("@work@/:e");
        // The newline belongs to the first segment, so ".." removes ":e" and the newline together
        // and only the working folder is left.
        QTest::newRow("leading colon, newline, parent") << QStringLiteral(":e\n/..") << QStringLiteral("@work@");
        // The URL has the path ":e", which is not absolute, so it is resolved like typed relative
        // text.
        QTest::newRow("file URL of a colon name") << QStringLiteral("file::e") << QStringLiteral("@work@/:e");
    }
    void userTextBecomesCleanAbsolutePath()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        // The working folder is cleaned as well, because the function returns clean paths and the
        // comparison is by text.
        expected.replace(QStringLiteral("@work@"), QDir::cleanPath(m_work));
        QCOMPARE(recordingFolderFromUserText(input), expected);
    }

    // Whatever the text, a folder the rules hand on is an absolute, clean
    // file system path, or the text is refused.
    void folderTextNeverYieldsARelativeOrResourceFolder_data()
    {
        // These rows have no expected value. The test checks a property that has to hold for each
        // input, so a new odd text can be added as a single line.
        QTest::addColumn<QString>("input");
        QTest::newRow("colon") << QStringLiteral(":");
        QTest::newRow("colon, two slashes") << QStringLiteral("://");
        QTest::newRow("resource-like file") << QStringLiteral(":/x");
        QTest::newRow("resource-like parent") << QStringLiteral(":/x/../..");
        QTest::newRow("colon name, newline, parent") << QStringLiteral(":e\n/..");
        QTest::newRow("colon after blanks") << QStringLiteral("  :rec  ");
        QTest::newRow("file URL of a colon path") << QStringLiteral("file::/x");
        QTest::newRow("qrc URL") << QStringLiteral("qrc:/x");
        QTest::newRow("embedded newline") << QStringLiteral("a\nb/../c");
        QTest::newRow("parent") << QStringLiteral("..");
        QTest::newRow("dot") << QStringLiteral(".");
        QTest::newRow("relative with dot segments") << QStringLiteral("./rel/../x/");
        QTest::newRow("newline only") << QStringLiteral("\n");
        QTest::newRow("empty") << QString();
    }
    void folderTextNeverYieldsARelativeOrResourceFolder()
    {
        QFETCH(QString, input);
        // The test for a leading colon is needed on its own: Qt takes a path that starts with a
        // colon as a resource and calls it absolute, so ":/x" would pass the first two conditions.
        const auto fileSystemFolder = [](const QString& path) {
            return QDir::isAbsolutePath(path) && path == QDir::cleanPath(path) && !path.startsWith(QLatin1Char(':'));
        };
        const QString typed = recordingFolderFromUserText(input);
        QVERIFY2(typed.isEmpty() || fileSystemFolder(typed), qPrintable(typed));

        // The same text goes through each way a folder can enter: the global change, the slot
        // change, the stored value and the slot URL.
        const RecordingFolderChange change = planRecordingBasePathChange(input, QStringLiteral("/base"));
        QVERIFY2(!change.ok || fileSystemFolder(change.cleanPath), qPrintable(change.cleanPath));
        const RecordingFolderChange slotChange = planRecordingSlotPathChange(1, input, true, QString());
        // Here write is checked and not ok, because a blank text for a slot is accepted without
        // naming a folder.
        QVERIFY2(!slotChange.write || fileSystemFolder(slotChange.cleanPath), qPrintable(slotChange.cleanPath));

        // The same text kept in the settings.
        const RecordingBasePathLoad load = planRecordingBasePathLoad(true, input, QString());
        // Loading has no way to refuse. An unusable value has to give way to the default folder,
        // so basePath is checked without a condition.
        QVERIFY2(fileSystemFolder(load.basePath), qPrintable(load.basePath));
        // Three outcomes are valid: nothing to store, an empty string for the default, or a proper
        // folder.
        QVERIFY2(!load.storeValue || load.storeValue->isEmpty() || fileSystemFolder(*load.storeValue),
                 qPrintable(load.storeValue.value_or(QString())));
        // Blank input means no slot folder and leads to the base folder instead, which
        // folderUrls() covers.
        if (!input.trimmed().isEmpty()) {
            const QString slotFolder = recordingSlotFolderUrl(input, QStringLiteral("/base")).toLocalFile();
            QVERIFY2(fileSystemFolder(slotFolder), qPrintable(slotFolder));
        }
    }

    void changingTheGlobalFolder()
    {
        const QString rec = QDir(m_env.tempDir()).filePath(QStringLiteral("rec"));
        // The folder does not exist yet. The plan accepts it, creates it and asks for the new
        // value to be written.
        RecordingFolderChange change =
            planRecordingBasePathChange(QUrl::fromLocalFile(rec).toString(), defaultRecordingBasePath());
        QVERIFY(change.ok);
        QVERIFY(change.write);
        QCOMPARE(change.cleanPath, rec);
        QCOMPARE(text(change.statusText), QString::fromUtf8("녹화 경로가 변경되었습니다"));
        QVERIFY(QFileInfo(rec).isDir());

        // The trailing slash is cleaned away before the comparison, so this is the folder already
        // in use: a success, but with nothing to write.
        change = planRecordingBasePathChange(rec + QLatin1Char('/'), rec);
        QVERIFY(change.ok);
        QVERIFY(!change.write);
        QCOMPARE(text(change.statusText), QString::fromUtf8("녹화 경로가 설정되어 있습니다"));

        // On failure write stays false, so the folder in use is kept. The general message and the
        // detailed reason come back in separate fields.
        change = planRecordingBasePathChange(QStringLiteral("/proc"), rec);
        QVERIFY(!change.ok);
        QVERIFY(!change.write);
        QCOMPARE(text(change.statusText), QString::fromUtf8("녹화 경로 변경 실패"));
        QCOMPARE(change.failureReason, QString::fromUtf8("쓰기 권한이 없습니다"));

        change = planRecordingBasePathChange(QStringLiteral("/dev/null/x"), rec);
        QVERIFY(!change.ok);
        QCOMPARE(text(change.statusText), QString::fromUtf8("녹화 경로 변경 실패"));
        QCOMPARE(change.failureReason, QString::fromUtf8("폴더를 만들 수 없습니다"));

        // Blank text is refused before the file system is asked and has its own message.
        change = planRecordingBasePathChange(QStringLiteral("  "), rec);
        QVERIFY(!change.ok);
        QCOMPARE(text(change.statusText), QString::fromUtf8("녹화 경로가 비어 있습니다"));
    }

    // A folder picked in a dialog keeps its name whole; typed text and a
    // kept value naming no such folder are trimmed.
    void aPickedFolderKeepsItsTrailingBlank()
    {
        // The folder with the trailing blank has to exist, because a kept value keeps its blanks
        // only while it names a real folder.
        const QString trail = QDir(m_env.tempDir()).filePath(QStringLiteral("trail "));
        // The same name without the blank is never created by the test. If it turns up, a rule has
        // trimmed a picked path and created the wrong folder.
        const QString trimmed = QDir(m_env.tempDir()).filePath(QStringLiteral("trail"));
        QVERIFY(QDir().mkpath(trail));

        QCOMPARE(recordingFolderFromChosenUrl(QUrl::fromLocalFile(trail + QStringLiteral("/./"))), trail);
        QCOMPARE(recordingFolderFromChosenUrl(QUrl()), QString());
        // A URL that is not a local file gives an empty path, the same as an empty URL.
        QCOMPARE(recordingFolderFromChosenUrl(QUrl(QStringLiteral("https://127.0.0.1/x"))), QString());
        // The same folder sent as text loses its blank, because text is trimmed. A picked folder
        // must therefore not take the way through text.
        QCOMPARE(recordingFolderFromUserText(QUrl::fromLocalFile(trail).toString()), trimmed);

        // The trimmed path is passed as the folder in use. A comparison that ignored blanks would
        // see no change here and leave write false.
        RecordingFolderChange change = planChosenRecordingBasePathChange(QUrl::fromLocalFile(trail), trimmed);
        QVERIFY(change.ok);
        QVERIFY(change.write);
        QCOMPARE(change.cleanPath, trail);
        change = planChosenRecordingBasePathChange(QUrl::fromLocalFile(trail), trail);
        QVERIFY(change.ok);
        QVERIFY(!change.write);
        QCOMPARE(text(change.statusText), QString::fromUtf8("녹화 경로가 설정되어 있습니다"));
        change = planChosenRecordingBasePathChange(QUrl(), trail);
        QVERIFY(!change.ok);
        QCOMPARE(text(change.statusText), QString::fromUtf8("녹화 경로가 비어 있습니다"));
        change = planChosenRecordingBasePathChange(QUrl::fromLocalFile(QStringLiteral("/proc")), trail);
        QVERIFY(!change.ok);
        QCOMPARE(change.failureReason, QString::fromUtf8("쓰기 권한이 없습니다"));
        QVERIFY(!QFileInfo::exists(trimmed));

        QCOMPARE(keptFolderPath(trail), trail);
        QCOMPARE(recordingFolderUrl(trail), QUrl::fromLocalFile(trail));
        // With a blank in front the value names no existing folder, so both ends are trimmed and
        // the result is the name without the trailing blank.
        QCOMPARE(keptFolderPath(QLatin1Char(' ') + trail), trimmed);
        QCOMPARE(keptFolderPath(trimmed + QStringLiteral("  ")), trimmed);
        RecordingBasePathLoad load = planRecordingBasePathLoad(true, trail, QString());
        QCOMPARE(load.basePath, trail);
        // The kept value is already clean, so loading must not write it back in a trimmed form.
        QVERIFY(!load.storeValue);
        QVERIFY(!QFileInfo::exists(trimmed));
    }

    void changingASlotFolder()
    {
        const QString slotRec = QDir(m_env.tempDir()).filePath(QStringLiteral("slot-rec"));
        // The valid slots here are 1 and 2. The number is refused before the folder is looked at,
        // even though this folder would be usable.
        RecordingFolderChange change = planRecordingSlotPathChange(3, slotRec, true, QString());
        QVERIFY(!change.ok);
        QCOMPARE(text(change.statusText), QString::fromUtf8("잘못된 슬롯입니다"));

        // The slot has no folder of its own, so there is nothing to reset. That is a success
        // without a message and not an error.
        change = planRecordingSlotPathChange(1, QStringLiteral(" "), true, QString());
        QVERIFY(change.ok);
        QVERIFY(!change.clearOverride);
        QVERIFY(!change.statusText);

        // Here a slot folder is in force, so an empty text clears it. The global folder has no
        // such case and refuses blank text.
        change = planRecordingSlotPathChange(2, QString(), true, slotRec);
        QVERIFY(change.ok);
        QVERIFY(change.clearOverride);
        QCOMPARE(text(change.statusText), QString::fromUtf8("슬롯 %1 녹화 경로를 기본값으로 되돌렸습니다"));
        // The text keeps its "%1" unfilled, and the slot number for it travels in statusSlot.
        QCOMPARE(change.statusSlot, 2);
        QCOMPARE(text(recordingSlotPathResetText()), text(change.statusText));

        // With false as the third argument nothing may be written, even for a usable folder. No
        // message is set, so this case can be told from a bad folder by the missing text.
        change = planRecordingSlotPathChange(1, slotRec, false, QString());
        QVERIFY(!change.ok);
        QVERIFY(!change.write);
        QVERIFY(!change.statusText);

        change = planRecordingSlotPathChange(1, QUrl::fromLocalFile(slotRec).toString(), true, QString());
        QVERIFY(change.ok);
        QVERIFY(change.write);
        QCOMPARE(change.cleanPath, slotRec);
        QCOMPARE(text(change.statusText), QString::fromUtf8("슬롯 %1 녹화 경로가 변경되었습니다"));
        QCOMPARE(change.statusSlot, 1);

        // As with the global folder, a trailing slash makes no difference: success without a
        // write.
        change = planRecordingSlotPathChange(1, slotRec, true, slotRec + QLatin1Char('/'));
        QVERIFY(change.ok);
        QVERIFY(!change.write);
        QCOMPARE(text(change.statusText), QString::fromUtf8("녹화 경로가 설정되어 있습니다"));

        change = planRecordingSlotPathChange(2, QStringLiteral("/proc"), true, QString());
        QVERIFY(!change.ok);
        QCOMPARE(text(change.statusText), QString::fromUtf8("녹화 경로 변경 실패"));
        QCOMPARE(change.failureReason, QString::fromUtf8("쓰기 권한이 없습니다"));
    }

    void loadingTheStoredFolder()
    {
        const QString stored = QDir(m_env.tempDir()).filePath(QStringLiteral("stored"));

        // With both sources empty the default is used but not stored, so the setting stays empty.
        RecordingBasePathLoad load = planRecordingBasePathLoad(true, QString(), QString());
        QCOMPARE(load.basePath, defaultRecordingBasePath());
        QVERIFY(!load.storeValue);
        QVERIFY(!load.removeFallbackKey);

        // An uncleaned store value is adopted cleaned and written back.
        load = planRecordingBasePathLoad(true, stored + QStringLiteral("/./"), QString());
        QCOMPARE(load.basePath, stored);
        QCOMPARE(load.storeValue, std::optional<QString>(stored));
        QVERIFY(QFileInfo(stored).isDir());

        // A value in the store wins, and the fallback is not looked at as long as the store has
        // one. The value is clean already, so nothing is written back.
        load = planRecordingBasePathLoad(true, stored, QStringLiteral("/ignored"));
        QCOMPARE(load.basePath, stored);
        QVERIFY(!load.storeValue);

        // A value found only in QSettings moves into the store.
        load = planRecordingBasePathLoad(true, QString(), stored);
        QCOMPARE(load.basePath, stored);
        QCOMPARE(load.storeValue, std::optional<QString>(stored));

        // Without a store, a usable fallback stays where it is.
        load = planRecordingBasePathLoad(false, QStringLiteral("/ignored"), stored);
        QCOMPARE(load.basePath, stored);
        QVERIFY(!load.storeValue);
        QVERIFY(!load.removeFallbackKey);

        load = planRecordingBasePathLoad(true, QStringLiteral("/proc"), QString());
        QCOMPARE(load.basePath, defaultRecordingBasePath());
        // A storeValue that holds an empty string means "overwrite with empty", while one without
        // a value means "leave the store alone". The bad folder is replaced, so it is not tried
        // again at the next start.
        QCOMPARE(load.storeValue, std::optional<QString>(QString()));
        QVERIFY(!load.removeFallbackKey);

        // Without a store the bad value can only have come from the fallback, so the plan asks for
        // that key to be removed and has nothing to store.
        load = planRecordingBasePathLoad(false, QString(), QStringLiteral("/dev/null/x"));
        QCOMPARE(load.basePath, defaultRecordingBasePath());
        QVERIFY(!load.storeValue);
        QVERIFY(load.removeFallbackKey);
    }

    void fallbackSettings()
    {
        QCOMPARE(readFallbackRecordingBasePath(), QString());
        {
            // Stands for settings saved under the older application name. Leaving the block
            // destroys the object, which writes the value out before it is read.
            QSettings older(QSettings::defaultFormat(), QSettings::UserScope, QStringLiteral("MAVO"),
                            QStringLiteral("MAVO Camera Manager"));
            older.setValue(QLatin1String(kRecordingBasePathKey), QStringLiteral(" /old/rec "));
        }
        // The current name has no value yet, so the older one is used, with its blanks trimmed.
        QCOMPARE(readFallbackRecordingBasePath(), QStringLiteral("/old/rec"));
        writeFallbackRecordingBasePath(QStringLiteral("/new/rec"));
        // The value under the current name hides the older one, which stays where it is.
        QCOMPARE(readFallbackRecordingBasePath(), QStringLiteral("/new/rec"));
        writeFallbackRecordingBasePath(QString());
        // Writing an empty path removes the current key, so the older value shows through again.
        QCOMPARE(readFallbackRecordingBasePath(), QStringLiteral("/old/rec"));
        QSettings current(QSettings::defaultFormat(), QSettings::UserScope, QStringLiteral("MAVO"),
                          QStringLiteral("CameraManager"));
        // Tells a removed key from one that was set to an empty string; the reads above would not
        // show the difference for certain.
        QVERIFY(!current.contains(QLatin1String(kRecordingBasePathKey)));
    }

    void folderUrls()
    {
        // A blank path gives an empty URL and not one for the current directory.
        QCOMPARE(recordingFolderUrl(QStringLiteral("  ")), QUrl());
        QCOMPARE(recordingFolderUrl(QStringLiteral(" /srv/rec ")), QUrl(QStringLiteral("file:///srv/rec")));
        QVERIFY(QDir(m_work).mkpath(QStringLiteral("here")));
        // An existing relative folder is made absolute against the current directory. The next
        // check shows that a name without a folder is passed on as it is.
        QCOMPARE(recordingFolderUrl(QStringLiteral("here")), QUrl::fromLocalFile(QDir(m_work).filePath("here")));
        QCOMPARE(recordingFolderUrl(QStringLiteral("not-here")), QUrl::fromLocalFile(QStringLiteral("not-here")));
        QCOMPARE(recordingSlotFolderUrl(QStringLiteral(" /slot "), QStringLiteral("/base")),
                 QUrl(QStringLiteral("file:///slot")));
        // The slot's folder comes first, then the base folder, and the default one when both are
        // empty.
        QCOMPARE(recordingSlotFolderUrl(QString(), QStringLiteral("/base")), QUrl(QStringLiteral("file:///base")));
        QCOMPARE(recordingSlotFolderUrl(QString(), QString()), QUrl::fromLocalFile(defaultRecordingBasePath()));
    }

    void folderNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        // The question mark is removed first. That leaves dots and blanks at the end, which are
        // trimmed together down to "Lab Cam".
        QTest::newRow("blanks, question mark, trailing dots") << "  Lab Cam?.. " << "Lab Cam";
        // When nothing is left the name becomes "camera", so a recording never lands directly in
        // the base folder for want of a folder name. A name of dots only falls under the same
        // rule, which also keeps ".." from leading out of it.
        QTest::newRow("refused characters only") << " ?*:<>| " << "camera";
        QTest::newRow("dots only") << ".." << "camera";
        QTest::newRow("dots and blanks") << ". . ." << "camera";
        // Refused characters are dropped and not replaced, so the letters close up.
        QTest::newRow("separators and control characters") << "a/b\\c\td\x01" << "abcd";
        QTest::newRow("empty") << "" << "camera";
        // A name is cut to 48 characters.
        QTest::newRow("60 characters") << QString(60, QLatin1Char('x')) << QString(48, QLatin1Char('x'));
        // The cut at 48 leaves 47 letters and the dot. The end has to be trimmed after cutting, or
        // the folder name would end in a dot.
        QTest::newRow("cut ends in a dot") << QString(47, QLatin1Char('y')) + QStringLiteral(".zzzz")
                                           << QString(47, QLatin1Char('y'));
        QTest::newRow("Korean name") << QString::fromUtf8("현관 카메라") << QString::fromUtf8("현관 카메라");
    }
    void folderNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QCOMPARE(sanitizeRecordingFolderName(name), folder);
    }

    void imageSettingsTags_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QString>("tag");
        // The third value is named by connection type: FocusAssist for a wired camera, ShowGrid
        // for a wireless one. The first three are shown as On or Off, the last two as numbers.
        QTest::newRow("wired") << "wired" << imageSettings(0, 1, 0, 5, 3)
                               << "Flip-Off_Mirror-On_FocusAssist-Off_Shading-5_Sense-3";
        // A focus value of 2 still reads as On, so the value is tested for zero and not compared
        // with 1.
        QTest::newRow("wireless") << "wireless" << imageSettings(1, 0, 2, 0, 10)
                                  << "Flip-On_Mirror-Off_ShowGrid-On_Shading-0_Sense-10";
        // One missing value drops the whole tag. A tag with a gap or a made-up value would
        // misstate how the recording was made.
        QVariantMap incomplete = imageSettings(1, 1, 1, 1, 1);
        incomplete.remove(QStringLiteral("sense"));
        QTest::newRow("incomplete") << "wired" << incomplete << "";
        // Values may arrive as booleans or as text, so they are converted before use; the text "1"
        // counts as On.
        QVariantMap flags{{QStringLiteral("flip"), true},     {QStringLiteral("mirror"), false},
                          {QStringLiteral("focus"), QStringLiteral("1")}, {QStringLiteral("shading"), 9},
                          {QStringLiteral("sense"), 0}};
        QTest::newRow("booleans and text") << "wired" << flags
                                           << "Flip-On_Mirror-Off_FocusAssist-On_Shading-9_Sense-0";
    }
    void imageSettingsTags()
    {
        QFETCH(QString, type);
        QFETCH(QVariantMap, settings);
        QFETCH(QString, tag);
        QCOMPARE(recordingImageSettingsTag(type, settings), tag);
    }

    void baseFileNames()
    {
        // Single-digit parts of date and time are padded with zeros, so names sort by time.
        const QDateTime start(QDate(2026, 3, 4), QTime(9, 5, 7));
        // An empty tag leaves no underscore at the end.
        QCOMPARE(recordingBaseFileName(start, QStringLiteral("wired"), QString()), QStringLiteral("20260304-090507_wired"));
        QCOMPARE(recordingBaseFileName(start, QStringLiteral("wireless"), QStringLiteral("T")),
                 QStringLiteral("20260304-090507_wireless_T"));
    }

    void uniqueNames()
    {
        const QString folder = QDir(m_env.tempDir()).filePath(QStringLiteral("unique"));
        QVERIFY(QDir().mkpath(folder));
        const QString base = QStringLiteral("20260304-090507_wired");
        const QString first = QDir(folder).filePath(base + QStringLiteral(".mp4"));
        // The function only picks a name and creates nothing. The same call would give the same
        // name again, so each name is taken with touch() before the next request.
        QCOMPARE(uniqueRecordingFilePath(folder, base), first);
        QVERIFY(touch(first));
        // Numbering starts with 2, since the plain name counts as the first.
        const QString second = QDir(folder).filePath(base + QStringLiteral("-2.mp4"));
        QCOMPARE(uniqueRecordingFilePath(folder, base), second);
        QVERIFY(touch(second));
        QCOMPARE(uniqueRecordingFilePath(folder, base), QDir(folder).filePath(base + QStringLiteral("-3.mp4")));

        // A recording still being written holds only its staging file; its
        // final name is taken all the same.
        const QString other = QStringLiteral("20260304-090508_wired");
        QVERIFY(touch(QDir(folder).filePath(other + QStringLiteral(".mp4.part"))));
        QCOMPARE(uniqueRecordingFilePath(folder, other), QDir(folder).filePath(other + QStringLiteral("-2.mp4")));
    }

    void allNumberedNamesTaken()
    {
        const QString folder = QDir(m_env.tempDir()).filePath(QStringLiteral("full"));
        QVERIFY(QDir().mkpath(folder));
        const QString base = QStringLiteral("b");
        QVERIFY(touch(QDir(folder).filePath(QStringLiteral("b.mp4"))));
        // Together with b.mp4 this takes each numbered name up to 9999, so the ordinary search
        // finds no free one.
        for (int n = 2; n <= 9999; ++n)
            QVERIFY(touch(QDir(folder).filePath(QStringLiteral("b-%1.mp4").arg(n))));
        const QString name = QFileInfo(uniqueRecordingFilePath(folder, base)).fileName();
        QVERIFY2(QRegularExpression(QStringLiteral("^b-\\d{3}\\.mp4$")).match(name).hasMatch(), qPrintable(name));
    }

    void recordingTargets_data()
    {
        QTest::addColumn<QString>("cameraId");
        QTest::addColumn<QVariantMap>("entry");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("registeredId");
        // Without an entry the id has to supply everything: it serves as the name, and its
        // beginning decides between wired and wireless, as the next row shows.
        QTest::newRow("no entry") << "cam_0123456789ab" << QVariantMap() << "wired" << "cam_0123456789ab" << "";
        QTest::newRow("unregistered wireless") << "cam_wireless" << QVariantMap() << "wireless" << "cam_wireless"
                                               << "";
        // With an entry the values come from there, and blanks around name and registered id are
        // cut.
        QTest::newRow("wireless entry")
            << "cam_wireless_abc"
            << QVariantMap{{QStringLiteral("id"), QStringLiteral("cam_wireless_abc")},
                           {QStringLiteral("type"), QStringLiteral("wireless")},
                           {QStringLiteral("name"), QStringLiteral(" Front ")},
                           {QStringLiteral("registeredCameraId"), QStringLiteral(" reg_1 ")}}
            << "wireless" << "Front" << "reg_1";
        // A blank name counts as missing and gives way to the camera id.
        QTest::newRow("wired entry with blank name")
            << "cam_1"
            << QVariantMap{{QStringLiteral("id"), QStringLiteral("cam_1")},
                           {QStringLiteral("type"), QStringLiteral("wired")},
                           {QStringLiteral("name"), QStringLiteral("  ")}}
            << "wired" << "cam_1" << "";
    }
    void recordingTargets()
    {
        QFETCH(QString, cameraId);
        QFETCH(QVariantMap, entry);
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(QString, registeredId);
        const RecordingTarget target = recordingTargetFor(cameraId, entry);
        QCOMPARE(target.connectionType, type);
        QCOMPARE(target.cameraName, name);
        QCOMPARE(target.registeredCameraId, registeredId);
    }

    void imageSettingsSources()
    {
        // Records each lookup in the order it is made, so the tests can check which sources were
        // asked as well as what came back.
        QStringList calls;
        QMap<QString, QVariantMap> stored;
        const QVariantMap known = imageSettings(1, 1, 1, 1, 1);
        RecordingImageSettingsLookup lookup;
        // An unknown id gives an empty map, which means "nothing stored" and sends the search on
        // to the next source.
        lookup.storedWired = [&](const QString& id) {
            calls << QStringLiteral("stored:") + id;
            return stored.value(id);
        };
        lookup.known = [&](const QString& cameraId, const QString& registeredId) {
            calls << QStringLiteral("known:%1,%2").arg(cameraId, registeredId);
            return known;
        };
        RecordingTarget wired{QStringLiteral("wired"), QStringLiteral("Cam"), QStringLiteral("reg_1")};

        // Settings under the registered id win, and the call list shows that the search stops
        // there.
        stored.insert(QStringLiteral("reg_1"), imageSettings(0, 0, 0, 2, 2));
        QCOMPARE(recordingImageSettingsFor(QStringLiteral("cam_1"), wired, lookup), stored.value("reg_1"));
        QCOMPARE(calls, QStringList{QStringLiteral("stored:reg_1")});

        calls.clear();
        stored.clear();
        // With nothing under the registered id, the camera's own id is tried next.
        stored.insert(QStringLiteral("cam_1"), imageSettings(0, 0, 0, 3, 3));
        QCOMPARE(recordingImageSettingsFor(QStringLiteral("cam_1"), wired, lookup), stored.value("cam_1"));
        QCOMPARE(calls, (QStringList{QStringLiteral("stored:reg_1"), QStringLiteral("stored:cam_1")}));

        calls.clear();
        stored.clear();
        // The values known at the moment come last, after both stored lookups were empty.
        QCOMPARE(recordingImageSettingsFor(QStringLiteral("cam_1"), wired, lookup), known);
        QCOMPARE(calls, (QStringList{QStringLiteral("stored:reg_1"), QStringLiteral("stored:cam_1"),
                                     QStringLiteral("known:cam_1,reg_1")}));

        calls.clear();
        // A wireless camera skips the stored lookups, which hold settings of wired cameras only,
        // and goes straight to the known values.
        RecordingTarget wireless{QStringLiteral("wireless"), QStringLiteral("W"), QStringLiteral("reg_w")};
        QCOMPARE(recordingImageSettingsFor(QStringLiteral("cam_wireless_x"), wireless, lookup), known);
        QCOMPARE(calls, QStringList{QStringLiteral("known:cam_wireless_x,reg_w")});

        // No collaborators: nothing known, no tag.
        QVERIFY(recordingImageSettingsFor(QStringLiteral("cam_1"), wired, RecordingImageSettingsLookup()).isEmpty());
    }

    void recordingFilePaths()
    {
        const QString base = QDir(m_env.tempDir()).filePath(QStringLiteral("recordings"));
        const QDateTime start(QDate(2026, 12, 22), QTime(1, 2, 3));
        const RecordingTarget target{QStringLiteral("wired"), QStringLiteral("  Lab Cam?.. "), QStringLiteral("reg_1")};
        // The path is built as base folder, cleaned camera name, day, then file name. The name in
        // the target is passed in raw, so the cleaning happens inside the call.
        const QString path = recordingFilePathFor(base, target, imageSettings(0, 1, 0, 5, 3), start);
        const QString day = base + QStringLiteral("/Lab Cam/2026-12-22");
        QCOMPARE(path, day + QStringLiteral("/20261222-010203_wired_Flip-Off_Mirror-On_FocusAssist-Off_Shading-5_Sense-3.mp4"));
        // The call creates the camera and day folders, so the recorder can open the file at once.
        // The file itself is not created.
        QVERIFY(QFileInfo(day).isDir());

        const QString plain = recordingFilePathFor(base, target, QVariantMap(), start);
        // Empty settings give no tag, so the name ends with the connection type.
        QCOMPARE(plain, day + QStringLiteral("/20261222-010203_wired.mp4"));
        QVERIFY(touch(plain));
        // The file made above takes the plain name, so the numbering applies to complete paths as
        // well.
        QCOMPARE(recordingFilePathFor(base, target, QVariantMap(), start), day + QStringLiteral("/20261222-010203_wired-2.mp4"));

        // An empty base folder means the default one, the same reading as for the stored value.
        const QString fallback = recordingFilePathFor(QString(), target, QVariantMap(), start);
        QCOMPARE(fallback, defaultRecordingBasePath() + QStringLiteral("/Lab Cam/2026-12-22/20261222-010203_wired.mp4"));
    }
};

QTEST_GUILESS_MAIN(TestRecordingPaths)
#include "tst_recordingpaths.moc"

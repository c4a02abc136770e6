/*
 * Starts the real program on a prepared INI file, waits for the log line that reports the English
 * catalogue, ends the program, and then reads both stored forms. The order matters: the files are
 * checked only after the program has exited with code 0.
 */
#include "ProgramRunner.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

// The real program loads the settings at start, writes them to the test's
// settings folder and installs the stored language's catalogue.
class TestSettingsProgram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void programLoadsStoreAndStoredLanguage()
    {
        TestEnvironment env;
        const QString iniPath = QDir(env.settingsDir()).filePath("MAVO/CameraManager.ini");
        {
            // The inner scope destroys this QSettings, which writes the values to disk before the
            // program starts and reads them.
            QSettings ini(iniPath, QSettings::IniFormat);
            ini.setValue("settingsVersion", 7);
            ini.setValue("ui/language", "en");
        }
        ProgramRunner program(env);
        QVERIFY(program.start());
        const QString line = program.waitForLogLine(
            QRegularExpression("translation-load language=en source=qrc resource=mavocameramanager_en\\.qm "
                               "size=\\d+ sha256=[0-9a-f]{64} loaded=true"),
            30000);
        QVERIFY2(!line.isEmpty(), program.standardError().constData());
        QVERIFY(program.terminate(20000));
        QCOMPARE(program.exitCode(), 0);

        QSettings ini(iniPath, QSettings::IniFormat);
        // The file was planted with version 7, so 11 shows that the program rewrote it. The slot
        // profile was not planted at all and comes from the defaults.
        QCOMPARE(ini.value("settingsVersion").toInt(), 11);
        QCOMPARE(ini.value("recording/slot/1/outputProfile").toString(), QStringLiteral("1080p30"));
        QFile json(env.configHome() + "/MAVO/CameraManager/settings.json");
        QVERIFY(json.open(QIODevice::ReadOnly));
        const QJsonObject written = QJsonDocument::fromJson(json.readAll()).object();
        QCOMPARE(written.value("settingsVersion").toInt(), 11);
        QCOMPARE(written.value("uiLanguage").toString(), QStringLiteral("en"));
        // Nothing was written to the user's own configuration.
        QVERIFY(!QFile::exists(env.configHome() + "/MAVO/CameraManager.conf"));
    }
};

QTEST_GUILESS_MAIN(TestSettingsProgram)
#include "tst_settingsprogram.moc"

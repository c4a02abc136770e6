/*
 * Checks how the interface language is chosen, installed, announced and stored, mostly through
 * LocalSettingsStore and partly through loadAppTranslation. The program's catalogue, the QML
 * engine, Qt's own catalogues and the default locale are each checked after a switch. Tests that
 * depend on the program's catalogues ask haveCatalogues() and skip themselves in the build they
 * don't fit. Translators belong to the whole process, so stores and translators live in narrow
 * scopes, and files placed beside the program are removed after each test.
 */
#include "settings/LocalSettingsStore.h"
#include "SettingsFixture.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTest>
#include <QTranslator>

using namespace mavo::app;

// Built twice: with the program's catalogues in the resources, and without
// any, to see what a missing catalogue does.
namespace {

// This is both the lookup key and the expected Korean result, because translate() returns the
// source text when no installed translator knows it. One changed character would make the English
// and Japanese lookups miss.
const char* const kLoadFailedKo = "설정을 불러오지 못해 기본값으로 시작합니다.";

QString loadFailedText()
{
    return QCoreApplication::translate("QObject", kLoadFailedKo);
}

bool haveCatalogues()
{
    return QFile::exists(QStringLiteral(":/i18n/mavocameramanager_en.qm"));
}

QString besideProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
}

// The pattern is anchored at both ends, so the whole message must fit. Size and digest stay open
// because they depend on the catalogue's content.
const QRegularExpression kLoadLine(
    QStringLiteral("^translation-load language=en source=qrc resource=mavocameramanager_en.qm "
                   "size=\\d+ sha256=[0-9a-f]{64} loaded=true$"));

} // namespace

class TestSettingsLanguage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName("MAVO");
        QCoreApplication::setApplicationName("CameraManager");
    }

    // Runs after each test function, failed or skipped ones included. A catalogue left here would
    // win over the one in the resources, as catalogueBesideProgramWins shows, and would change the
    // tests that follow.
    void cleanup() { QDir(besideProgram()).removeRecursively(); }

    void switchToEnglishRetranslatesEngine()
    {
        if (!haveCatalogues())
            QSKIP("built without catalogues");
        SettingsFixture fx;
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // qsTranslate names the context "QObject" itself, so this binding and loadFailedText()
        // look up the same entry.
        component.setData(QByteArray("import QtQml\nQtObject { property string text: qsTranslate(\"QObject\", \"")
                              + kLoadFailedKo + "\") }",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("text").toString(), QString::fromUtf8(kLoadFailedKo));

        LocalSettingsStore store;
        store.load();
        // The engine has to be known before the switch: the object below is created once, and its
        // binding must change its text in place.
        store.setEngine(&engine);
        SignalLog log(&store);
        // ignoreMessage also works as an expectation: the test fails if the message doesn't come.
        // It must therefore stand before the call that logs it.
        QTest::ignoreMessage(QtInfoMsg, kLoadLine);
        // The code is reduced to its language before use: "EN-us" is stored and reported as "en".
        QVERIFY(store.setLanguageAndRetranslate("EN-us"));
        QCOMPARE(store.language(), QStringLiteral("en"));
        QCOMPARE(log.take(), QStringList{"languageChanged"});
        QCOMPARE(loadFailedText(), QStringLiteral("Settings load failed; using defaults."));
        QCOMPARE(object->property("text").toString(), QStringLiteral("Settings load failed; using defaults."));
        QCOMPARE(fx.readJson().value("uiLanguage").toString(), QStringLiteral("en"));

        // The same language again reinstalls without announcing a change.
        QTest::ignoreMessage(QtInfoMsg, kLoadLine);
        QVERIFY(store.setLanguageAndRetranslate("en"));
        QVERIFY(log.take().isEmpty());

        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("language=ja source=qrc .* loaded=true"));
        QVERIFY(store.setLanguageAndRetranslate("ja"));
        QCOMPARE(object->property("text").toString(), QString::fromUtf8("設定を読み込めなかったため、既定値で起動します。"));

        // An unknown code means Korean, the language of the source texts.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("language=ko source=qrc"));
        QVERIFY(store.setLanguageAndRetranslate("fr"));
        QCOMPARE(store.language(), QStringLiteral("ko"));
        QCOMPARE(object->property("text").toString(), QString::fromUtf8(kLoadFailedKo));
        // Two entries, one for Japanese and one for Korean: the log was last emptied after the
        // repeated English.
        QCOMPARE(log.take(), (QStringList{"languageChanged", "languageChanged"}));
    }

    void catalogueBesideProgramWins()
    {
        if (!haveCatalogues())
            QSKIP("built without catalogues");
        SettingsFixture fx;
        // An English catalogue under the Japanese name shows which file was taken.
        QVERIFY(QDir().mkpath(besideProgram()));
        // QFile::copy refuses to overwrite, so this relies on no earlier test having left a file
        // of that name.
        QVERIFY(QFile::copy(":/i18n/mavocameramanager_en.qm", besideProgram() + "/mavocameramanager_ja.qm"));
        LocalSettingsStore store;
        QTest::ignoreMessage(QtInfoMsg,
                             QRegularExpression("language=ja source=install-dir resource=mavocameramanager_ja.qm .*loaded=true"));
        QVERIFY(store.setLanguageAndRetranslate("ja"));
        QCOMPARE(loadFailedText(), QStringLiteral("Settings load failed; using defaults."));
    }

    void unloadableFileIsSkipped()
    {
        if (!haveCatalogues())
            QSKIP("built without catalogues");
        SettingsFixture fx;
        QVERIFY(QDir().mkpath(besideProgram()));
        QFile bad(besideProgram() + "/mavocameramanager_en.qm");
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a catalogue");
        bad.close();
        LocalSettingsStore store;
        // The 15 bytes are the length of "not a catalogue". The failed load is logged and the
        // search goes on to the resources, so two messages are expected from one switch.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("source=install-dir resource=mavocameramanager_en.qm size=15 .*loaded=false"));
        QTest::ignoreMessage(QtInfoMsg, kLoadLine);
        QVERIFY(store.setLanguageAndRetranslate("en"));
    }

    void storedLanguageAppliedWithoutSignal()
    {
        if (!haveCatalogues())
            QSKIP("built without catalogues");
        SettingsFixture fx;
        fx.current()->setValue("settingsVersion", 11);
        fx.current()->setValue("ui/language", "en");
        {
            LocalSettingsStore store;
            store.load();
            SignalLog log(&store);
            QTest::ignoreMessage(QtInfoMsg, kLoadLine);
            // The code was already read by load(), so installing its catalogue changes no property
            // and is not announced.
            QVERIFY(store.applyStoredLanguage());
            QVERIFY(log.take().isEmpty());
            QCOMPARE(loadFailedText(), QStringLiteral("Settings load failed; using defaults."));
            // Writing the property stores the code but leaves the catalogue alone.
            store.setLanguage("ja");
            QCOMPARE(log.take(), QStringList{"languageChanged"});
            QCOMPARE(loadFailedText(), QStringLiteral("Settings load failed; using defaults."));
            QCOMPARE(fx.current()->value("ui/language").toString(), QStringLiteral("ja"));
        }
        // The store takes its catalogue with it.
        QCOMPARE(loadFailedText(), QString::fromUtf8(kLoadFailedKo));
    }

    void loadAppTranslationFindsEnglish()
    {
        if (!haveCatalogues())
            QSKIP("built without catalogues");
        QTranslator translator;
        // The function installs the translator itself: the text below is English without a call to
        // installTranslator here.
        QVERIFY(loadAppTranslation(&translator, "en"));
        QCOMPARE(loadFailedText(), QStringLiteral("Settings load failed; using defaults."));
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(loadFailedText(), QString::fromUtf8(kLoadFailedKo));
        // The code is used as given.
        QTranslator other;
        // Unlike setLanguageAndRetranslate, which turns "EN-us" into "en", this function doesn't
        // adapt the code.
        QVERIFY(!loadAppTranslation(&other, "EN"));
    }

    void missingCatalogue()
    {
        if (haveCatalogues())
            QSKIP("built with catalogues");
        SettingsFixture fx;
        LocalSettingsStore store;
        store.load();
        SignalLog log(&store);
        // A plain string must equal the message exactly, unlike the patterns used elsewhere.
        QTest::ignoreMessage(QtWarningMsg,
                             "translation-load language=ja source=none resource=mavocameramanager_ja.qm size=0 "
                             "sha256=unavailable loaded=false");
        // False reports the missing catalogue only; the language itself is still changed,
        // announced and stored.
        QVERIFY(!store.setLanguageAndRetranslate("ja"));
        QCOMPARE(store.language(), QStringLiteral("ja"));
        QCOMPARE(store.statusMessage(), QString::fromUtf8("번역 파일을 찾지 못했습니다: ja"));
        // The status is set while installing, before the change is announced.
        QCOMPARE(log.take(), (QStringList{"statusChanged", "languageChanged"}));
        QCOMPARE(fx.current()->value("ui/language").toString(), QStringLiteral("ja"));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("language=ko source=none"));
        // Korean succeeds without a catalogue, since the source texts are Korean, though the
        // search still logs a warning. The old status is cleared after the change is announced,
        // the reverse of the failing switch above.
        QVERIFY(store.setLanguageAndRetranslate("ko"));
        QCOMPARE(store.statusMessage(), QString());
        QCOMPARE(log.take(), (QStringList{"languageChanged", "statusChanged"}));
    }

    void loadAppTranslationWithoutCatalogues()
    {
        if (haveCatalogues())
            QSKIP("built with catalogues");
        // A null translator is refused even for Korean, which otherwise succeeds with the
        // translator left empty.
        QVERIFY(!loadAppTranslation(nullptr, "ko"));
        QTranslator translator;
        QVERIFY(loadAppTranslation(&translator, "ko"));
        QVERIFY(translator.isEmpty());
        QVERIFY(!loadAppTranslation(&translator, "en"));
    }

    // Qt's own texts (the standard buttons of its dialogs from qtbase, the
    // engine's from qtdeclarative) and the default locale follow each switch,
    // whether or not the program has a catalogue for the language.
    void qtCataloguesAndLocaleFollowTheLanguage()
    {
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        QVERIFY2(QFile::exists(folder + "/qtbase_ja.qm"),
                 qPrintable(folder + ": Qt's catalogues are missing (package qt6-translations-l10n)"));
        // One switch and what must hold after it: a text from qtbase, a text from qtdeclarative,
        // and the name of the default locale.
        struct Step
        {
            const char* code;
            const char* open;
            const char* engineText;
            const char* locale;
        };
        // Each switch replaces the catalogues of the one before.
        const Step steps[] = {
            {"ja", "開く", "無効なグループ化されたプロパティへのアクセスです", "ja_JP"},
            {"ko", "열기", "잘못된 그룹 속성 접근", "ko_KR"},
            {"en", "Open", "Invalid grouped property access", "en_US"},
            {"ja", "開く", "無効なグループ化されたプロパティへのアクセスです", "ja_JP"},
        };
        SettingsFixture fx;
        const auto open = [] { return QCoreApplication::translate("QPlatformTheme", "Open"); };
        {
            LocalSettingsStore store;
            for (const Step& step : steps) {
                // The result is left unchecked because it depends on the build: without the
                // program's catalogues "ja" gives false, yet Qt's texts must still follow.
                store.setLanguageAndRetranslate(QString::fromLatin1(step.code));
                QCOMPARE(open(), QString::fromUtf8(step.open));
                QCOMPARE(QCoreApplication::translate("QQmlPropertyValidator", "Invalid grouped property access"),
                         QString::fromUtf8(step.engineText));
                // A default-constructed QLocale is a copy of the process-wide default, so this
                // reads what the switch has set.
                QCOMPARE(QLocale().name(), QString::fromLatin1(step.locale));
            }
        }
        // The store takes Qt's catalogues with it.
        QCOMPARE(open(), QStringLiteral("Open"));
    }

    void searchOrder()
    {
        const QStringList folders = translationSearchFolders();
        QCOMPARE(folders.size(), 5);
        QCOMPARE(folders.at(0), QCoreApplication::applicationDirPath() + "/translations");
        // cleanPath resolves the "..": a program in /opt/app/bin gives /opt/app/translations. An
        // entry that kept the ".." would not compare equal.
        QCOMPARE(folders.at(1), QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../translations"));
        QCOMPARE(folders.at(2), QStringLiteral(":/i18n"));
        QCOMPARE(folders.at(3), QStringLiteral(":/translations"));
        QCOMPARE(folders.at(4), QDir::currentPath() + "/translations");
    }
};

QTEST_MAIN(TestSettingsLanguage)
#include "tst_settingslanguage.moc"

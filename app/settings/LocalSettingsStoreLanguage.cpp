// Language switching: catalogue search, installation and engine retranslation.
#include "settings/LocalSettingsStore.h"
#include "FlagText.h"

#include "settings/SettingsValues.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QQmlEngine>
#include <QTranslator>

using mavo::base::boolText;

namespace mavo::app {

namespace {

// Switches the interface language by swapping the installed translators. Catalogues are looked up
// folder by folder in the order of translationSearchFolders, and the first that loads wins. In the
// store, Qt's own catalogues are replaced first and the program's catalogue after them, with
// m_qtTranslators and m_translator holding what is installed so that the next switch can take it
// out. A full switch then refreshes the QML engine, announces the change and stores it.
QString catalogueBaseName(const QString& code)
{
    return QStringLiteral("mavocameramanager_") + code;
}

} // namespace

QStringList translationSearchFolders()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    // cleanPath folds the "..": a program in /opt/app/bin gives /opt/app/translations as the
    // second folder.
    return {
        programFolder + QStringLiteral("/translations"),
        QDir::cleanPath(programFolder + QStringLiteral("/../translations")),
        QStringLiteral(":/i18n"),
        QStringLiteral(":/translations"),
        QDir::currentPath() + QStringLiteral("/translations"),
    };
}

bool loadAppTranslation(QTranslator* translator, const QString& code)
{
    if (!translator)
        return false;
    // The code goes into the file name as given, without normalizeLanguage. The first catalogue
    // that loads ends the search, and the result is then that of its installation.
    for (const QString& folder : translationSearchFolders()) {
        if (translator->load(catalogueBaseName(code), folder))
            return QCoreApplication::installTranslator(translator);
    }
    return code == QLatin1String("ko");
}

void LocalSettingsStore::setEngine(QQmlEngine* engine)
{
    // Held through a QPointer, so it turns null when the engine is destroyed and a later language
    // switch skips the retranslation.
    m_engine = engine;
}

bool LocalSettingsStore::applyStoredLanguage()
{
    // Installs only: nothing is retranslated, announced or written, so texts an engine already
    // shows keep their old language.
    return installTranslators(m_language);
}

// Qt's own texts (the standard buttons, its non-native dialogs) and its
// date and number formats follow the interface language, not the system's.
// A catalogue Qt does not ship leaves them in English.
void LocalSettingsStore::installQtTranslators(const QString& language)
{
    // Destroying the old translators also takes them out of the application, so two languages
    // never mix here.
    m_qtTranslators.clear();
    QLocale::setDefault(QLocale(language));
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const QString& module : {QStringLiteral("qtbase"), QStringLiteral("qtdeclarative")}) {
        const QString name = module + QLatin1Char('_') + language;
        auto translator = std::make_unique<QTranslator>();
        const bool loaded = translator->load(name, folder);
        qInfo().noquote() << QStringLiteral("qt-catalogue language=%1 name=%2 folder=%3 loaded=%4")
                                 .arg(language, name, folder,
                                      boolText(loaded));
        // A translator that is not kept is destroyed at the end of its turn; one that is kept must
        // outlive this call, as the application does not own it.
        if (loaded && QCoreApplication::installTranslator(translator.get()))
            m_qtTranslators.push_back(std::move(translator));
    }
}

bool LocalSettingsStore::installTranslators(const QString& code)
{
    const QString language = normalizeLanguage(code);
    installQtTranslators(language);
    // The old catalogue goes before the search starts, so a failed search leaves source texts, not
    // the previous language.
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator);
        delete m_translator;
        m_translator = nullptr;
    }

    auto* translator = new QTranslator(this);
    const QStringList candidates{catalogueBaseName(language) + QStringLiteral(".qm"),
                                 language + QStringLiteral(".qm")};
    bool anyOpened = false;
    // Both names are tried in one folder before the next: for "en", mavocameramanager_en.qm, then
    // en.qm, then the second folder. A file that opens but does not load is logged and the search
    // goes on.
    for (const QString& folder : translationSearchFolders()) {
        for (const QString& name : candidates) {
            const QString path = folder + QLatin1Char('/') + name;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            anyOpened = true;
            // The bytes serve only the size and digest in the log; load reads the file again by
            // its path.
            const QByteArray bytes = file.readAll();
            file.close();
            const QString digest =
                QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
            const bool loaded = translator->load(path);
            qInfo().noquote() << QStringLiteral(
                                     "translation-load language=%1 source=%2 resource=%3 size=%4 "
                                     "sha256=%5 loaded=%6")
                                     .arg(language,
                                          folder.startsWith(QLatin1Char(':')) ? QStringLiteral("qrc")
                                                                             : QStringLiteral("install-dir"),
                                          name, QString::number(bytes.size()), digest,
                                          boolText(loaded));
            if (loaded) {
                QCoreApplication::installTranslator(translator);
                m_translator = translator;
                return true;
            }
        }
    }
    // Files that opened but failed have their own log line above, so this one covers only a search
    // that found nothing to open.
    if (!anyOpened)
        qWarning().noquote() << QStringLiteral(
                                    "translation-load language=%1 source=none resource=%2.qm size=0 "
                                    "sha256=unavailable loaded=false")
                                    .arg(language, catalogueBaseName(language));
    delete translator;

    // Korean is the language of the source texts: it works without a catalogue.
    if (language == QLatin1String("ko"))
        return true;
    setStatusMessage(QCoreApplication::translate("QObject", "번역 파일을 찾지 못했습니다: %1").arg(language));
    return false;
}

bool LocalSettingsStore::setLanguageAndRetranslate(const QString& code)
{
    const QString language = normalizeLanguage(code);
    const bool changed = language != m_language;
    // The new code is kept and later written even when no catalogue is found; the result and the
    // status message tell of the failure.
    m_language = language;
    const bool ok = installTranslators(language);
    // Retranslation needs the new translators in place, and comes before the signal so that its
    // receivers already get the new texts.
    if (m_engine)
        m_engine->retranslate();
    if (changed)
        Q_EMIT languageChanged();
    writeThrough();
    // An earlier message is cleared only on success; after a failure the one set by
    // installTranslators must stay.
    if (ok)
        setStatusMessage(QString());
    return ok;
}

} // namespace mavo::app

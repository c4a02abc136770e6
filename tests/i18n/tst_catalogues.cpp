/*
 * Runs lupdate once over copies of the translation catalogues, then checks the committed files and
 * lupdate's result against each other and against a few rules. The setup slot loads each
 * catalogue, updates its copy and parses both states into one shared list, which the test slots
 * read without changing it. Checks for lost, missing or altered Korean texts use the updated
 * state; checks for bracketed names and compiled catalogues use the committed one. Where a check
 * gathers offenders, they all go to the log first and the failure message gives only their number.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

// Translators keep the catalogues with lupdate and Qt Linguist. lupdate keeps
// only the texts it can see marked in the sources; an entry whose text it
// cannot find becomes obsolete and its translation is lost to the program.
// This test runs lupdate over the sources, exactly as the catalogues' update
// target does, into copies of the three catalogues.
namespace {

// One message of a catalogue. Context and source identify it together: the same source text can
// stand under several contexts, each with its own translation.
struct Entry
{
    QString context;
    QString source;
    QString translation;
    QString type; // "", "unfinished", "obsolete" or "vanished"
};

// One catalogue in two states: as committed, and as its copy reads after lupdate has run. The raw
// bytes are kept beside the parsed entries because the staleness check compares bytes while the
// other checks look at entries.
struct Catalogue
{
    QString fileName;
    // Only the part of the TS language attribute before an underscore, taken from the committed
    // file.
    QString language; // "ko", "en", "ja"
    QByteArray committed;
    QByteArray updated;
    QList<Entry> committedEntries;
    QList<Entry> updatedEntries;
};

// Texts that the catalogues carry without a translation on purpose.
struct Untranslated
{
    const char* context;
    // Holds Korean in UTF-8, so it is compared through fromUtf8; the context is plain ASCII and is
    // compared as Latin-1.
    const char* source;
    QStringList languages;
};

// Rows match exactly on context, source and language, so a text used in two contexts needs a row
// for each. When such a text changes in the sources, its row has to change too, or the entry
// counts as missing again.
const Untranslated kUntranslated[] = {
    // Shown in Korean in every language.
    {"QObject", "녹화 중에는 카메라 등록을 해제할 수 없습니다.", {"en", "ja"}},
    {"QObject", "PC에서 Wi-Fi를 켜세요.", {"en", "ja"}},
    {"Main", "녹화 중에는 카메라 등록을 해제할 수 없습니다.", {"en", "ja"}},
    {"mavo::app::WifiConnectService", "Wi-Fi를 켜는 중…", {"en", "ja"}},
    {"mavo::app::WifiConnectService", "PC에서 Wi-Fi를 켜세요.", {"en", "ja"}},
};

// Looks for a row that excuses this entry in this language. It does not look at the entry's type;
// the caller asks only about unfinished ones.
bool untranslatedOnPurpose(const QString& language, const Entry& entry)
{
    for (const Untranslated& u : kUntranslated) {
        if (entry.context == QLatin1String(u.context) && entry.source == QString::fromUtf8(u.source)
            && u.languages.contains(language))
            return true;
    }
    return false;
}

// Context "Main" and source "A" in x.ts give: x.ts: [Main] "A", indented by two spaces. The three
// texts go into one arg() call, so a "%1" inside a source text is not replaced by a later
// argument.
QString describe(const QString& fileName, const Entry& entry)
{
    return QStringLiteral("  %1: [%2] \"%3\"").arg(fileName, entry.context, entry.source);
}

// Reads a TS file in one forward pass. The context and the current entry carry over between
// elements, and an entry is stored once its translation element has been read, so a message
// without that element yields nothing. Both pointers may be null. The error is written only when
// parsing fails, and the entries read up to then are still returned.
QList<Entry> readEntries(const QByteArray& xml, QString* language, QString* error)
{
    QList<Entry> entries;
    QXmlStreamReader reader(xml);
    QString context;
    Entry entry;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        const auto name = reader.name();
        if (name == QLatin1String("TS")) {
            // Both "ko_KR" and "ko" become "ko".
            if (language)
                *language = reader.attributes().value(QLatin1String("language")).toString().section('_', 0, 0);
        } else if (name == QLatin1String("name")) {
            context = reader.readElementText();
        } else if (name == QLatin1String("message")) {
            // Starts from a blank entry, so that no text of the message before it carries over.
            entry = Entry{context, {}, {}, {}};
        } else if (name == QLatin1String("source")) {
            entry.source = reader.readElementText();
        } else if (name == QLatin1String("translation")) {
            entry.type = reader.attributes().value(QLatin1String("type")).toString();
            // Plural forms are child elements of the translation. Their texts are joined here; the
            // default mode would raise a parse error at the first of them.
            entry.translation = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            entries.append(entry);
        }
    }
    if (reader.hasError() && error)
        *error = reader.errorString();
    return entries;
}

// QTest cuts long failure messages short: the entries go to the log, one a line.
bool listed(const QString& header, const QStringList& lines)
{
    // An empty list is the passing case, and the result goes straight into QVERIFY2.
    if (lines.isEmpty())
        return true;
    // Without noquote the quotation marks inside a line would be printed escaped.
    qWarning().noquote() << header;
    for (const QString& line : lines)
        qWarning().noquote() << line;
    return false;
}

QString countText(const QStringList& lines)
{
    return QStringLiteral("%1 listed above").arg(lines.size());
}

// A file that cannot be opened gives the same empty result as an empty file. The setup therefore
// rejects empty committed bytes and an updated catalogue without entries.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// When initTestCase fails, QTest does not run the other slots, so they can rely on every catalogue
// being loaded and parsed.
class TestCatalogues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QStringList originals = QStringLiteral(MAVO_TS_FILES).split('|');
        QCOMPARE(originals.size(), 3);
        QStringList copies;
        for (const QString& original : originals) {
            Catalogue catalogue;
            catalogue.fileName = QFileInfo(original).fileName();
            catalogue.committed = readAll(original);
            QVERIFY2(!catalogue.committed.isEmpty(), qPrintable(original));
            const QString copy = m_dir.filePath(catalogue.fileName);
            QVERIFY(QFile::copy(original, copy));
            // QFile::copy carries the permissions over, so the copy of a read-only original could
            // not be written by lupdate.
            QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner));
            // Both lists grow in step; the loop after the run pairs copy and catalogue by their
            // index.
            copies << copy;
            m_catalogues << catalogue;
        }

        QProcess lupdate;
        // Warnings and errors arrive in one stream, so the check for empty output covers both
        // channels.
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        // An empty option text must give no argument at all, not one empty argument.
        QStringList arguments = QStringLiteral(MAVO_LUPDATE_OPTIONS).split('|', Qt::SkipEmptyParts);
        // The "@" makes lupdate read its source list from the file named after it; the paths after
        // "-ts" are the catalogues it rewrites.
        arguments << QStringLiteral("-silent") << QStringLiteral("@" MAVO_LUPDATE_LIST_FILE) << QStringLiteral("-ts")
                  << copies;
        lupdate.start(QStringLiteral(MAVO_LUPDATE), arguments);
        // The wait also returns false when lupdate could not be started.
        QVERIFY2(lupdate.waitForFinished(30000), "lupdate did not finish");
        const QByteArray output = lupdate.readAll();
        QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0, output.constData());
        // Silent, lupdate prints only what it could not make sense of (a class
        // it cannot place, a mark it cannot read), each a text in a wrong context.
        QVERIFY2(output.trimmed().isEmpty(), output.constData());

        for (int i = 0; i < m_catalogues.size(); ++i) {
            Catalogue& catalogue = m_catalogues[i];
            catalogue.updated = readAll(copies.at(i));
            QString error;
            catalogue.committedEntries = readEntries(catalogue.committed, &catalogue.language, &error);
            QVERIFY2(error.isEmpty(), qPrintable(catalogue.fileName + ": " + error));
            catalogue.updatedEntries = readEntries(catalogue.updated, nullptr, &error);
            QVERIFY2(error.isEmpty(), qPrintable(catalogue.fileName + ": " + error));
            QVERIFY2(!catalogue.updatedEntries.isEmpty(), qPrintable(catalogue.fileName));
        }
    }

    void noEntryBecomesObsolete()
    {
        QStringList lost;
        for (const Catalogue& catalogue : std::as_const(m_catalogues)) {
            for (const Entry& entry : catalogue.updatedEntries) {
                // Either type means that lupdate no longer finds the text in the sources.
                if (entry.type == QLatin1String("obsolete") || entry.type == QLatin1String("vanished"))
                    lost << describe(catalogue.fileName, entry);
            }
        }
        QVERIFY2(listed(QStringLiteral("lupdate finds no marked source text for these entries and would keep "
                                       "them only as obsolete (mark the text where it is written with "
                                       "tr/qsTr/QT_TRANSLATE_NOOP in the entry's context, or remove the entry "
                                       "when the text is gone):"),
                        lost),
                 qPrintable(countText(lost)));
    }

    void everyTextHasItsTranslations()
    {
        QStringList missing;
        for (const Catalogue& catalogue : std::as_const(m_catalogues)) {
            // Korean is the language of the sources, so its entries need no translation;
            // koreanCatalogueShowsTheSource looks at them instead.
            if (catalogue.language == QLatin1String("ko"))
                continue;
            // The updated entries also hold a text that was marked in the sources after the last
            // refresh: lupdate adds it as unfinished, so it is reported here.
            for (const Entry& entry : catalogue.updatedEntries) {
                if (entry.type == QLatin1String("unfinished") && !untranslatedOnPurpose(catalogue.language, entry))
                    missing << describe(catalogue.fileName, entry);
            }
        }
        QVERIFY2(listed(QStringLiteral("texts without a finished translation (refresh the catalogues with the "
                                       "update target and translate them, or list a text that stays "
                                       "untranslated on purpose in this test):"),
                        missing),
                 qPrintable(countText(missing)));
    }

    void koreanCatalogueShowsTheSource()
    {
        QStringList wrong;
        for (const Catalogue& catalogue : std::as_const(m_catalogues)) {
            if (catalogue.language != QLatin1String("ko"))
                continue;
            for (const Entry& entry : catalogue.updatedEntries) {
                // An empty translation passes, because the program then shows the source text
                // itself.
                if (!entry.translation.isEmpty() && entry.translation != entry.source)
                    wrong << describe(catalogue.fileName, entry) + QStringLiteral(" -> \"%1\"").arg(entry.translation);
            }
        }
        QVERIFY2(listed(QStringLiteral("Korean entries whose text differs from the source:"), wrong),
                 qPrintable(countText(wrong)));
    }

    void committedCataloguesAreWhatLupdateWrites()
    {
        QStringList stale;
        for (const Catalogue& catalogue : std::as_const(m_catalogues)) {
            // Compared byte for byte, so a changed order or layout counts as much as a changed
            // text.
            if (catalogue.updated != catalogue.committed)
                stale << QStringLiteral("  i18n/") + catalogue.fileName;
        }
        QVERIFY2(listed(QStringLiteral("lupdate changes these catalogues; run `cmake --build build --target "
                                       "update_translations` and commit what it writes:"),
                        stale),
                 qPrintable(countText(stale)));
    }

    // A text that names a button in brackets, as "[포트 새로고침]", names it
    // as the button reads in that language: every bracketed name in its
    // translation is the translation of a name bracketed in the source.
    void bracketedButtonNamesAreTheButtonsOwn()
    {
        // Accepts the full-width brackets U+FF3B and U+FF3D as well as the ASCII ones; the
        // captured group is the name without its brackets.
        static const QRegularExpression bracketed(QStringLiteral("[\\[\uFF3B]([^\\]\uFF3D]+)[\\]\uFF3D]"));
        QStringList wrong;
        for (const Catalogue& catalogue : std::as_const(m_catalogues)) {
            if (catalogue.language == QLatin1String("ko"))
                continue;
            // The same source text may be translated differently in two contexts. The multi-hash
            // keeps each of these translations, and any one of them is accepted as the button's
            // name.
            QMultiHash<QString, QString> shown;
            for (const Entry& entry : catalogue.committedEntries) {
                if (entry.type.isEmpty() && !entry.translation.isEmpty())
                    shown.insert(entry.source, entry.translation);
            }
            for (const Entry& entry : catalogue.committedEntries) {
                if (!entry.type.isEmpty() || entry.translation.isEmpty())
                    continue;
                QStringList names;
                // With two bracketed names in one source, the translations of both go into one
                // list, so the translated sentence may name them in another order.
                for (const QRegularExpressionMatch& m : bracketed.globalMatch(entry.source))
                    names << shown.values(m.captured(1));
                // A bracketed text without a finished translation of its own gives nothing to
                // compare with, so the entry is passed over.
                if (names.isEmpty())
                    continue;
                for (const QRegularExpressionMatch& m : bracketed.globalMatch(entry.translation)) {
                    if (!names.contains(m.captured(1)))
                        wrong << describe(catalogue.fileName, entry)
                                     + QStringLiteral(" -> [%1], the button reads %2").arg(m.captured(1), names.join(QLatin1String(" / ")));
                }
            }
        }
        QVERIFY2(listed(QStringLiteral("texts whose bracketed button name is not the button's own text:"), wrong),
                 qPrintable(countText(wrong)));
    }

    void compiledCataloguesShowEveryTranslation()
    {
        for (const Catalogue& catalogue : std::as_const(m_catalogues)) {
            // The resource is named after the catalogue: x.ts is looked up as :/i18n/x.qm.
            const QString qm = QStringLiteral(":/i18n/%1.qm").arg(QFileInfo(catalogue.fileName).completeBaseName());
            QTranslator translator;
            QVERIFY2(translator.load(qm), qPrintable(qm));
            for (const Entry& entry : catalogue.committedEntries) {
                if (!entry.type.isEmpty() || entry.translation.isEmpty())
                    continue;
                // A text that the compiled catalogue does not hold comes back empty and so differs
                // from the translation, which was checked not to be empty.
                const QString shown =
                    translator.translate(entry.context.toUtf8().constData(), entry.source.toUtf8().constData());
                QVERIFY2(shown == entry.translation, qPrintable(describe(catalogue.fileName, entry)));
            }
        }
    }

private:
    // Holds the copies lupdate writes to; the folder is removed with the test object.
    QTemporaryDir m_dir;
    // Filled once by initTestCase, in the order of MAVO_TS_FILES.
    QList<Catalogue> m_catalogues;
};

QTEST_GUILESS_MAIN(TestCatalogues)
#include "tst_catalogues.moc"

/*
 * Gathers the characters the interface shows and checks that each has a glyph in one of the
 * bundled font faces. The setup slot loads the fonts, parses each face from its resource, and
 * fills one table of characters from two sources: symbols in the string literals of the QML and
 * JavaScript files, and the texts of the catalogues. The data-driven test then takes the common
 * symbols together with one language's characters. It asks that language's face first and, where a
 * glyph is lacking, the face the font policy lends.
 */
#include "shell/FontBootstrap.h"
#include "shell/FontPolicy.h"

#include <QDirIterator>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHash>
#include <QMap>
#include <QRawFont>
#include <QTest>
#include <QXmlStreamReader>

using namespace mavo::app;

namespace {

// The characters of the string literals of one QML or JavaScript source,
// escapes decoded; comments are skipped.
QList<uint> literalCharacters(const QString& source)
{
    // One forward scan in which comments and literals are each consumed whole. A quote inside a
    // comment therefore opens no literal, and "//" inside a literal, as in a URL, opens no
    // comment.
    QList<uint> found;
    const int size = int(source.size());
    int i = 0;
    // When the piece is not a hexadecimal number, ok turns false and the escape falls through to
    // the general handling further down.
    const auto hexAt = [&source](int from, int length, bool* ok) {
        return source.mid(from, length).toUInt(ok, 16);
    };
    while (i < size) {
        const QChar c = source.at(i);
        if (c == QLatin1Char('/') && i + 1 < size && source.at(i + 1) == QLatin1Char('/')) {
            // Stops at the newline without consuming it; the main loop then skips it like any
            // other character outside a literal.
            while (i < size && source.at(i) != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < size && source.at(i + 1) == QLatin1Char('*')) {
            const int end = int(source.indexOf(QLatin1String("*/"), i + 2));
            // A comment that is never closed runs to the end of the source; otherwise the scan
            // goes on behind the two closing characters.
            i = end < 0 ? size : end + 2;
            continue;
        }
        if (c != QLatin1Char('"') && c != QLatin1Char('\'') && c != QLatin1Char('`')) {
            ++i;
            continue;
        }
        // Only the same kind of quote ends the literal, so the apostrophe in "it's" belongs to the
        // text.
        const QChar quote = c;
        ++i;
        QString literal;
        while (i < size && source.at(i) != quote) {
            // A backslash is taken together with the character after it, so an escaped quote never
            // reaches the loop condition and does not end the literal.
            if (source.at(i) == QLatin1Char('\\') && i + 1 < size) {
                const QChar escaped = source.at(i + 1);
                bool ok = false;
                if (escaped == QLatin1Char('u') && i + 2 < size && source.at(i + 2) == QLatin1Char('{')) {
                    const int close = int(source.indexOf(QLatin1Char('}'), i + 3));
                    const uint code = hexAt(i + 3, close - i - 3, &ok);
                    if (ok && close > 0) {
                        literal += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
                        i = close + 1;
                        continue;
                    }
                } else if (escaped == QLatin1Char('u')) {
                    // Exactly four digits, hence the step of six. They give one UTF-16 unit, so a
                    // character outside the basic plane arrives as two such escapes, which toUcs4
                    // joins afterwards.
                    const uint code = hexAt(i + 2, 4, &ok);
                    if (ok) {
                        literal += QChar(char16_t(code));
                        i += 6;
                        continue;
                    }
                } else if (escaped == QLatin1Char('x')) {
                    const uint code = hexAt(i + 2, 2, &ok);
                    // Two digits follow the x: \xB7 is four characters long and gives U+00B7.
                    if (ok) {
                        literal += QChar(char16_t(code));
                        i += 4;
                        continue;
                    }
                }
                // Other escapes stand for control characters or the escaped one.
                if (!escaped.isLetter())
                    literal += escaped;
                // Steps over the backslash and the character after it. An escape such as \n leaves
                // nothing in the text.
                i += 2;
                continue;
            }
            literal += source.at(i);
            ++i;
        }
        ++i;
        // Converted only when the literal is complete, so that both halves of a surrogate pair are
        // there and count as one code point.
        const QList<uint> codePoints = literal.toUcs4();
        found.append(codePoints);
    }
    return found;
}

// A symbol of the interface: printed, neither letter nor digit nor space.
// Letters of a literal are either a translated text (in the catalogues) or a
// name drawn in its own language's face.
bool isSymbol(uint codePoint)
{
    if (codePoint < 0x20 || QChar::isLetterOrNumber(codePoint) || QChar::isSpace(codePoint))
        return false;
    // Of what is left, these categories draw no glyph of their own: control and format characters,
    // unassigned code points and combining marks. The minus sign U+2212 is a mathematical symbol
    // and passes.
    const QChar::Category category = QChar::category(codePoint);
    return category != QChar::Other_Control && category != QChar::Other_Format
        && category != QChar::Other_NotAssigned && category != QChar::Mark_NonSpacing;
}

// Gives the character and its code, padded to four digits: a plus sign becomes "+ (U+002B)".
QString describe(uint codePoint)
{
    return QStringLiteral("%1 (U+%2)")
        .arg(QString::fromUcs4(reinterpret_cast<const char32_t*>(&codePoint), 1),
             QString::number(codePoint, 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

// A resource that cannot be opened gives an empty array; the face made from it is invalid, which
// initTestCase reports.
QByteArray readResource(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Every text of the interface itself is drawn with glyphs, in every language:
// the fixed symbols of the QML sources and every character of a language's
// catalogue come from the face of that language, or, where it lacks one,
// from the face of the program's own that the font policy lends. The faces
// are the bundled files, read from the resources, so that no font installed
// on the machine decides.
class TestInterfaceGlyphs : public QObject
{
    Q_OBJECT

    ResolvedFontSet m_set;
    // Each bundled family's face, parsed from its embedded file.
    QHash<QString, QRawFont> m_faces;
    // Characters to draw per language ("" for every language), each with
    // where it was found.
    QMap<QString, QMap<uint, QString>> m_texts;

    // Stores each symbol once under the empty language key, with the name of the first file that
    // holds it. A failing QVERIFY leaves only this function, but the test is already marked as
    // failed by then.
    void collectQmlSymbols()
    {
        const QStringList roots = QStringLiteral(MAVO_QML_SOURCE_DIRS).split(QLatin1Char('|'));
        int files = 0;
        for (const QString& root : roots) {
            QDirIterator it(root, {QStringLiteral("*.qml"), QStringLiteral("*.js")}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile file(path);
                QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
                ++files;
                for (const uint codePoint : literalCharacters(QString::fromUtf8(file.readAll()))) {
                    if (isSymbol(codePoint) && !m_texts[QString()].contains(codePoint))
                        m_texts[QString()].insert(codePoint, path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
                }
            }
        }
        // A wrong folder would simply yield no files, and the glyph test would then pass with
        // hardly anything to check.
        QVERIFY2(files > 50, "the QML sources are found");
    }

    // Fills the table of each catalogue's language. Source and translation are gathered while a
    // message is read and used at its end element, since only there is it known whether a
    // translation was given.
    void collectCatalogueTexts()
    {
        const QStringList catalogues = QStringLiteral(MAVO_TS_FILES).split(QLatin1Char('|'));
        QCOMPARE(catalogues.size(), 3);
        for (const QString& path : catalogues) {
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            QXmlStreamReader xml(&file);
            QString language;
            QString source;
            QStringList shown;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == QLatin1String("TS")) {
                    // The first two letters are the key, so "ko_KR" is stored under "ko", the form
                    // the test rows use.
                    language = xml.attributes().value(QLatin1String("language")).toString().left(2);
                } else if (xml.isStartElement() && xml.name() == QLatin1String("message")) {
                    source.clear();
                    shown.clear();
                } else if (xml.isStartElement() && xml.name() == QLatin1String("source")) {
                    source = xml.readElementText();
                } else if (xml.isStartElement() && xml.name() == QLatin1String("translation")) {
                    if (xml.attributes().value(QLatin1String("type")) == QLatin1String("obsolete")
                        || xml.attributes().value(QLatin1String("type")) == QLatin1String("vanished"))
                        continue;
                    // An unfinished translation that already has text is taken too. Plural forms
                    // are child elements, and their texts are joined.
                    const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                    if (!text.isEmpty())
                        shown << text;
                } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
                    // An untranslated text is shown in its source language.
                    if (shown.isEmpty())
                        shown << source;
                    for (const QString& text : std::as_const(shown)) {
                        for (const uint codePoint : text.toUcs4()) {
                            // Letters and digits count here, unlike in the QML sources. The start
                            // of the text is kept with each new character, so that a failure can
                            // show where it occurs.
                            if (codePoint >= 0x20 && !QChar::isSpace(codePoint)
                                && !m_texts[language].contains(codePoint))
                                m_texts[language].insert(codePoint, text.left(40));
                        }
                    }
                }
            }
            QVERIFY2(!xml.hasError(), qPrintable(path + QStringLiteral(": ") + xml.errorString()));
            QVERIFY2(m_texts.contains(language), qPrintable(path));
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_set = bootstrapResourceFonts();
        QVERIFY(isFontSetUsable(m_set));
        QCOMPARE(m_set.jaSource, JapaneseFontSource::ResourcePrimary);
        const FontAssets assets = embeddedFontAssets();
        for (const FontAsset& asset : {assets.ko, assets.en, assets.ja}) {
            // QRawFont reads the bytes itself, without the system's font database, so its answers
            // hold for this file alone. The pixel size has no influence on which characters it
            // supports.
            const QRawFont face(readResource(asset.resource), 16);
            QVERIFY2(face.isValid(), qPrintable(asset.resource));
            m_faces.insert(asset.family, face);
        }
        collectQmlSymbols();
        collectCatalogueTexts();
        // A known symbol serves as a probe: if the scan or the symbol filter lost it, the glyph
        // test could pass on an incomplete set.
        QVERIFY2(m_texts.value(QString()).contains(0x2212), "the zoom-out button's minus sign is found");
    }

    // One row per language, so a failure names its language and the other rows still run.
    void everyTextIsDrawnWithGlyphs_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("ko") << QStringLiteral("ko");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("ja") << QStringLiteral("ja");
    }

    void everyTextIsDrawnWithGlyphs()
    {
        QFETCH(QString, language);
        QVERIFY(m_texts.contains(language));
        const FontPolicy policy(m_set);
        const QFont languageFont = policy.fontForLanguage(language, 16);
        // QFontInfo names the family that is really used after matching, not the one asked for. If
        // that is not a bundled family, the lookup returns an invalid face and the next check
        // fails.
        const QRawFont languageFace = m_faces.value(QFontInfo(languageFont).family());
        QVERIFY2(languageFace.isValid(), qPrintable(QFontInfo(languageFont).family()));

        // Starts with the symbols common to every language. Where the catalogue has the same
        // character, its entry replaces the origin, so a report then quotes the catalogue text.
        QMap<uint, QString> wanted = m_texts.value(QString());
        const QMap<uint, QString> catalogue = m_texts.value(language);
        for (auto it = catalogue.cbegin(); it != catalogue.cend(); ++it)
            wanted.insert(it.key(), it.value());

        QStringList missing;
        QStringList lent;
        for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
            const uint codePoint = it.key();
            if (languageFace.supportsCharacter(codePoint))
                continue;
            // The face lacks it: the program's own face that the policy lends
            // instead must have it, without merging in a system face.
            const QFont drawn = policy.fontForOutsideText(
                QString::fromUcs4(reinterpret_cast<const char32_t*>(&codePoint), 1), languageFont, 16);
            // A family that is not bundled is absent from the table and gives an invalid face, so
            // a system font counts as missing even if it has the glyph.
            const QString family = QFontInfo(drawn).family();
            const QRawFont face = m_faces.value(family);
            const bool ownFace = face.isValid() && (drawn.styleStrategy() & QFont::NoFontMerging);
            if (ownFace && face.supportsCharacter(codePoint)) {
                // A lent glyph is no failure; it is listed for the log and for the check of the
                // English row at the end.
                lent << QStringLiteral("%1 in %2").arg(describe(codePoint), family);
                continue;
            }
            missing << QStringLiteral("%1 from %2 (drawn in %3)").arg(describe(codePoint), it.value(), family);
        }
        qInfo().noquote() << wanted.size() << "characters," << lent.size() << "lent:" << lent.join(QStringLiteral(", "));
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("; "))));
        // The English face lacks the minus sign: the walk sees it lent.
        if (language == QLatin1String("en"))
            QVERIFY(!lent.isEmpty());
    }
};

// Fonts need a GUI application object, which this main function creates.
QTEST_MAIN(TestInterfaceGlyphs)
#include "tst_interfaceglyphs.moc"

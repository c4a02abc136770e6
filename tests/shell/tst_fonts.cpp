/*
 * Checks how the interface fonts are loaded, chosen and described in the log. Loading runs on the
 * embedded font bytes, some damaged on purpose, and gives a ResolvedFontSet; a FontPolicy built
 * from such a set then picks a QFont for a language or a text, and the diagnostic functions turn
 * the set into log lines. A message handler installed once collects what the code logs in
 * g_messages, which is emptied before each test, so log lines can be checked as exactly as return
 * values. Some rows also rely on fonts installed on the system.
 */
#include "shell/FontBootstrap.h"
#include "shell/FontDiagnostics.h"
#include "shell/FontPolicy.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>

using namespace mavo::app;

namespace {

// Filled by recordMessage and read by the tests; init empties it, so contains() and constLast()
// see only the messages of the running test or data row.
QStringList g_messages;
QtMessageHandler g_previous = nullptr;

// Keeps a copy and hands the message on to the handler that was there before, so the test's normal
// output is not lost.
void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    g_messages << message;
    if (g_previous)
        g_previous(type, context, message);
}

// An unreadable resource gives empty bytes, the same input that a missing font would hand to the
// loader; initTestCase rules that out for the embedded fonts.
QByteArray readResource(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct EmbeddedData
{
    // Must stay the first member: members are initialised in the order they are declared, and each
    // of the reads below takes its path from it.
    FontAssets assets = embeddedFontAssets();
    QByteArray ko = readResource(assets.ko.resource);
    QByteArray en = readResource(assets.en.resource);
    QByteArray ja = readResource(assets.ja.resource);
    QByteArray jaRescue = readResource(assets.jaRescue.resource);
};

// Same font, one more byte: it still parses with its family, but its digest differs.
QByteArray withWrongDigest(QByteArray data)
{
    // The parameter is a copy, so the caller's embedded bytes stay as they were and can be used
    // again.
    return data.append('\0');
}

// Builds a set by hand, without loading or registering a font, for tests that only need the names
// and the source. Digests, stages and codes stay empty.
ResolvedFontSet setWith(JapaneseFontSource source, const QString& jaFamily)
{
    ResolvedFontSet set;
    set.koFamily = "MAVO Sans KR";
    set.enFamily = "MAVO Sans";
    set.jaFamily = jaFamily;
    set.jaSource = source;
    return set;
}

// Whether the digits, colon and space of this face share one advance, so
// that a ticking time keeps its width.
bool timeKeepsItsWidth(const QFont& font)
{
    // The floating-point metrics keep fractions of a pixel, so two advances that would only round
    // to the same width count as different.
    const QFontMetricsF metrics(font);
    const qreal advance = metrics.horizontalAdvance('0');
    for (const QChar c : QString("123456789: ")) {
        if (metrics.horizontalAdvance(c) != advance)
            return false;
    }
    // A face that reports no width at all would pass the loop, as zero equals zero; it is refused
    // here.
    return advance > 0;
}

// An installed face for a ticking time without Hangul, as Consolas is where
// it is installed; empty when this system has none. Its fixed-pitch flag is
// not asked: fontconfig leaves it off Noto Sans Mono.
QString latinOnlyFixedFace()
{
    // One Hangul syllable stands for the script. It is converted because inFontUcs4 asks for a
    // code point, not a QChar.
    const QList<uint> hangul = QString("경").toUcs4();
    for (const QString& family : QFontDatabase::families()) {
        if (QFontDatabase::isPrivateFamily(family))
            continue;
        QFont font(family);
        // Without merging, the metrics answer for this face alone and not for glyphs lent by
        // another one.
        font.setStyleStrategy(QFont::NoFontMerging);
        const QFontMetrics metrics(font);
        // Qt may answer a family name with a substitute, so the resolved family must be the one
        // asked for before its glyphs count. The first family that passes every check is taken.
        if (QFontInfo(font).family() == family && metrics.inFontUcs4('0') && !metrics.inFontUcs4(hangul.first())
            && timeKeepsItsWidth(font))
            return family;
    }
    return QString();
}

} // namespace

// Lets the enumeration be a column of test data. It has to stand outside any namespace, with the
// full name of the type.
Q_DECLARE_METATYPE(mavo::app::JapaneseFontSource)

class TestFonts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        g_previous = qInstallMessageHandler(recordMessage);
        const EmbeddedData data;
        // Checked once up front, so that a build without its font resources fails with a clear
        // message and not in every later test.
        QVERIFY2(data.ko.size() > 1000000 && data.en.size() > 100000 && data.ja.size() > 1000000
                     && data.jaRescue.size() > 1000000,
                 "the embedded fonts are in the resources");
    }

    void init() { g_messages.clear(); }

    void bootstrapUsesTheEmbeddedFonts()
    {
        int progressCalls = 0;
        const ResolvedFontSet set = bootstrapResourceFonts([&progressCalls] { ++progressCalls; });
        QVERIFY(isFontSetUsable(set));
        QCOMPARE(set.koFamily, QString("MAVO Sans KR"));
        QCOMPARE(set.enFamily, QString("MAVO Sans"));
        QCOMPARE(set.jaFamily, QString("MAVO Sans JP"));
        QCOMPARE(set.jaSource, JapaneseFontSource::ResourcePrimary);
        QVERIFY(set.fatalCode.isEmpty() && set.warningCode.isEmpty());
        QCOMPARE(set.koSha256, embeddedFontAssets().ko.sha256);
        // A SHA-256 digest is 32 bytes, written as 64 hexadecimal digits.
        QCOMPARE(set.jaSha256.size(), 64);
        // Counts the calls exactly, seven in all, so a step that reports twice or no longer
        // reports shows up here.
        QCOMPARE(progressCalls, 4 + 3);
        QVERIFY(g_messages.contains("font-policy-ready koFamily=\"MAVO Sans KR\" enFamily=\"MAVO Sans\" "
                                    "jaFamily=\"MAVO Sans JP\" jaSource=bundled-primary noFontMerging=true"));
        // The font must also be registered with Qt; a name in the set alone would let Qt draw with
        // a substitute.
        QVERIFY(QFontDatabase::families().contains("MAVO Sans JP"));
    }

    void badPrimaryDigestFallsBackToRescue()
    {
        const EmbeddedData data;
        // Only the primary Japanese bytes are damaged. They still register under the right family,
        // so the digest is what turns them down and the rescue font is taken.
        const ResolvedFontSet set =
            resolveFontSet(data.assets, data.ko, data.en, withWrongDigest(data.ja), data.jaRescue);
        QVERIFY(isFontSetUsable(set));
        QCOMPARE(set.jaSource, JapaneseFontSource::ResourceRescue);
        QCOMPARE(set.jaFamily, QString("MAVO Sans JP Rescue"));
        QCOMPARE(set.primaryStage, QString("sha256"));
        QVERIFY(set.rescueStage.isEmpty());
        // The rescue font is embedded too, so the fallback goes to the log and raises no warning
        // code.
        QVERIFY(set.warningCode.isEmpty());
        QVERIFY(g_messages.contains("font-load-failed language=ja role=primary stage=sha256 code=FONT-SHA-001"));
        QVERIFY(g_messages.contains("font-fallback-selected language=ja from=primary to=rescue reason=sha256"));
    }

    void bothJapaneseFailingUsesTheSystemFont()
    {
        const EmbeddedData data;
        // Neither empty bytes nor a plain text register as a font, so both Japanese roles fail at
        // the same stage and only the system font is left. The set stays usable all the same.
        const ResolvedFontSet set = resolveFontSet(data.assets, data.ko, data.en, QByteArray(), "not a font");
        QVERIFY(isFontSetUsable(set));
        QCOMPARE(set.jaSource, JapaneseFontSource::SystemFallback);
        QCOMPARE(set.jaFamily, QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
        QCOMPARE(set.warningCode, QString("FONT-JA-LOAD-001"));
        // The system font is known by its family only; there are no embedded bytes to take a
        // digest of.
        QVERIFY(set.jaSha256.isEmpty());
        QCOMPARE(set.primaryStage, QString("qt-register"));
        QCOMPARE(set.rescueStage, QString("qt-register"));
        QVERIFY(g_messages.contains("font-load-failed language=ja role=primary stage=qt-register code=FONT-PARSE-001"));
        // The name of the system font differs between machines, so a pattern is used, and the size
        // check requires the warning exactly once.
        QVERIFY(g_messages.filter(QRegularExpression("^font-policy-warning code=FONT-JA-LOAD-001 primaryStage=qt-register "
                                                     "rescueStage=qt-register systemFamily=\".+\"$")).size() == 1);
        // The ready line comes last, after the failures and the warning, and says that merging is
        // on for the system font.
        QVERIFY(g_messages.constLast().endsWith("jaSource=system-fallback noFontMerging=false"));
    }

    // Korean is the font the policy cannot do without: when it fails, the set is unusable even
    // though the English and Japanese bytes are good.
    void failingKoreanIsFatal()
    {
        const EmbeddedData data;
        const ResolvedFontSet set =
            resolveFontSet(data.assets, withWrongDigest(data.ko), data.en, data.ja, data.jaRescue);
        QVERIFY(!isFontSetUsable(set));
        QCOMPARE(set.fatalCode, QString("FONT-LOAD-001"));
        QCOMPARE(set.jaSource, JapaneseFontSource::Unavailable);
        QVERIFY(set.koFamily.isEmpty());
        // The digest is kept although the font was refused, so the bytes that failed can still be
        // identified.
        QCOMPARE(set.koSha256.size(), 64);
        QCOMPARE(set.enFamily, QString("MAVO Sans"));
        QVERIFY(g_messages.contains("font-policy-fatal code=FONT-LOAD-001"));
        // No message names Japanese, neither a failure nor a fallback, which fits the Unavailable
        // source above.
        QVERIFY(g_messages.filter("language=ja").isEmpty());
        QVERIFY(g_messages.filter("font-policy-ready").isEmpty());
    }

    void assetFailureCodes_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("digestKept");
        const EmbeddedData embedded;
        // This font has to be installed on the machine; without it the check below fails before
        // any row is added.
        QFile published("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");
        QVERIFY(published.open(QIODevice::ReadOnly));
        QTest::newRow("missing resource") << QByteArray() << "qt-register" << "FONT-PARSE-001" << false;
        QTest::newRow("not a font") << QByteArray("garbage bytes") << "qt-register" << "FONT-PARSE-001" << false;
        QTest::newRow("published Noto family") << published.readAll() << "family-mismatch" << "FONT-FAMILY-001"
                                               << false;
        // The Korean bytes are loaded as the English font, so both family and digest are wrong.
        // The family is what gets reported, and no digest is kept: the family is checked first.
        QTest::newRow("other embedded family") << embedded.ko << "family-mismatch" << "FONT-FAMILY-001" << false;
        // The one row with the right family, so it gets as far as the digest, which is then kept
        // in the result.
        QTest::newRow("wrong digest") << withWrongDigest(embedded.en) << "sha256" << "FONT-SHA-001" << true;
    }

    void assetFailureCodes()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, stage);
        QFETCH(QString, code);
        QFETCH(bool, digestKept);
        // Taken before loading, for the comparison at the end.
        const QStringList before = QFontDatabase::families();
        const FontAsset en = embeddedFontAssets().en;
        // Every row is loaded as the primary English font; only the bytes differ, so the stage and
        // the code follow from them alone.
        const FontAssetLoadResult result = loadFontAsset(data, "en", "primary", en.resource, en.family, en.sha256);
        QVERIFY(result.registeredFamily.isEmpty());
        QCOMPARE(result.stage, stage);
        QCOMPARE(result.sha256.isEmpty(), !digestKept);
        if (digestKept)
            QCOMPARE(result.sha256, sha256Hex(data));
        QCOMPARE(g_messages.constLast(),
                 QString("font-load-failed language=en role=primary stage=%1 code=%2").arg(stage, code));
        // A font of the wrong family or digest has to be registered before Qt can tell its name,
        // so a refused one must be taken out again. If it stayed, its family would show up here.
        QCOMPARE(QFontDatabase::families(), before);
    }

    // The language is matched without regard to case, with a region after "-" or "_", and
    // "english" counts as English. An empty or unknown code falls back to Korean.
    void fontForLanguage_data()
    {
        QTest::addColumn<JapaneseFontSource>("source");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("noMerging");
        const auto P = JapaneseFontSource::ResourcePrimary;
        const auto S = JapaneseFontSource::SystemFallback;
        QTest::newRow("ko") << P << "ko" << "MAVO Sans KR" << true;
        QTest::newRow("ko-KR") << P << "ko-KR" << "MAVO Sans KR" << true;
        QTest::newRow("en-US") << P << "en-US" << "MAVO Sans" << true;
        QTest::newRow("english") << P << "english" << "MAVO Sans" << true;
        QTest::newRow("JA_jp") << P << "JA_jp" << "MAVO Sans JP" << true;
        QTest::newRow("empty") << P << "" << "MAVO Sans KR" << true;
        QTest::newRow("zh") << P << "zh" << "MAVO Sans KR" << true;
        // The system font changes the result for Japanese only; the rows for Korean and English
        // with the same source keep their embedded face and stay without merging.
        QTest::newRow("ja system") << S << "ja" << "System UI" << false;
        QTest::newRow("JA system") << S << "JA" << "System UI" << false;
        QTest::newRow("ko with system ja") << S << "ko" << "MAVO Sans KR" << true;
        QTest::newRow("en with system ja") << S << "en" << "MAVO Sans" << true;
    }

    void fontForLanguage()
    {
        QFETCH(JapaneseFontSource, source);
        QFETCH(QString, language);
        QFETCH(QString, family);
        QFETCH(bool, noMerging);
        // No font needs to be loaded here: QFont::family() gives back the name that was asked for,
        // so "System UI" need not exist.
        const FontPolicy policy(setWith(source, source == JapaneseFontSource::SystemFallback ? "System UI"
                                                                                              : "MAVO Sans JP"));
        const QFont font = policy.fontForLanguage(language, 16);
        QCOMPARE(font.family(), family);
        QCOMPARE(font.pixelSize(), 16);
        QCOMPARE(font.weight(), QFont::Normal);
        QVERIFY(!font.italic());
        QVERIFY(font.styleStrategy() & QFont::PreferQuality);
        // Merging may be on for the system font, which can lack glyphs, but not for the embedded
        // ones.
        QCOMPARE(bool(font.styleStrategy() & QFont::NoFontMerging), noMerging);
        // 400 is QFont::Normal, so leaving the weight out and giving 400 must yield the same font.
        QCOMPARE(policy.fontForLanguage(language, 16, 400), font);
        QCOMPARE(policy.fontForLanguage(language, 13, 700).weight(), QFont::Bold);
    }

    void fontForText_data()
    {
        QTest::addColumn<JapaneseFontSource>("source");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QString>("language");
        // "latin face": the installed Latin-only face; "fixed": any face that
        // draws a time in one advance; otherwise the family itself.
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("noMerging");
        const auto P = JapaneseFontSource::ResourcePrimary;
        const auto S = JapaneseFontSource::SystemFallback;
        // Preferred faces in order. The first entry is a placeholder that the test replaces with
        // an installed face, as its name differs between machines.
        const QStringList latin{"latin face", "monospace"};
        QTest::newRow("time in the first face") << P << "REC 1:02:03" << latin << "ko" << "latin face" << true;
        QTest::newRow("english in the first face") << P << "REC warning" << latin << "en" << "latin face" << true;
        // One character that the preferred face lacks moves the whole text to the language's face;
        // "REC" is not drawn in one face and the rest in another.
        QTest::newRow("hangul in the language's face") << P << "REC 경고" << latin << "ko" << "MAVO Sans KR" << true;
        QTest::newRow("kanji in the language's face") << P << "REC 警告" << latin << "ja" << "MAVO Sans JP" << true;
        // The first name is not installed and must be skipped, not answered with a substitute, so
        // the second one decides.
        QTest::newRow("no such face, then monospace")
            << P << "REC 05:07" << QStringList{"No Such Face", "monospace"} << "en" << "fixed" << true;
        QTest::newRow("none preferred") << P << "REC 05:07" << QStringList() << "en" << "MAVO Sans" << true;
        QTest::newRow("japanese system face keeps merging") << S << "REC 警告" << latin << "ja" << "System UI" << false;
    }

    // Whatever face the text gets has every glyph of it on its own; only
    // the Japanese system face may borrow.
    void fontForText()
    {
        QFETCH(JapaneseFontSource, source);
        QFETCH(QString, text);
        QFETCH(QStringList, preferred);
        QFETCH(QString, language);
        QFETCH(QString, family);
        QFETCH(bool, noMerging);
        // The glyph checks below need real faces, so the embedded fonts are loaded here and not
        // just named.
        const ResolvedFontSet embedded = bootstrapResourceFonts();
        QVERIFY(isFontSetUsable(embedded));
        const QString latinFace = latinOnlyFixedFace();
        QVERIFY2(!latinFace.isEmpty(), "an installed face of fixed pitch without Hangul");
        // Changes only the placeholder; "monospace" and "No Such Face" stay as they are.
        preferred.replaceInStrings("latin face", latinFace);
        const FontPolicy policy(source == JapaneseFontSource::SystemFallback ? setWith(source, "System UI")
                                                                              : embedded);

        // The base font has 13 pixels and normal weight, the call asks for 14 and 700. The checks
        // below make sure that the size and weight of the call win, whichever face is chosen.
        const QFont font = policy.fontForText(text, preferred, policy.fontForLanguage(language, 13), 14, 700);
        QCOMPARE(font.pixelSize(), 14);
        QCOMPARE(font.weight(), QFont::Bold);
        QVERIFY(font.styleStrategy() & QFont::PreferQuality);
        QCOMPARE(bool(font.styleStrategy() & QFont::NoFontMerging), noMerging);
        // "monospace" stands for a different face on each system, so this row checks the equal
        // widths instead of a name.
        if (family == "fixed")
            QVERIFY2(timeKeepsItsWidth(font), qPrintable(QFontInfo(font).family()));
        else
            QCOMPARE(font.family(), family == "latin face" ? latinFace : family);
        // With merging on, glyphs may come from other faces, so the checks of the face's own
        // glyphs do not apply.
        if (!noMerging)
            return;
        // The face Qt really draws with must bear the name in the font, so no substitute was
        // chosen silently.
        QCOMPARE(QFontInfo(font).family(), font.family());
        const QFontMetrics metrics(font);
        // Goes through code points and not QChars, so that a character made of a surrogate pair is
        // looked up as one.
        for (const uint codePoint : text.toUcs4())
            QVERIFY2(metrics.inFontUcs4(codePoint), qPrintable(QString::number(codePoint, 16)));
    }

    void fontForOutsideText_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("noMerging");
        // The English face has no Hangul, so the name moves to another embedded face. Hangul leads
        // to the Korean face, also when kanji stand beside it; kana or kanji without Hangul lead
        // to the Japanese one.
        QTest::newRow("korean name, english interface") << "en" << "거실 카메라" << "MAVO Sans KR" << true;
        QTest::newRow("kana name, english interface") << "en" << "リビングのカメラ" << "MAVO Sans JP" << true;
        QTest::newRow("kanji name, english interface") << "en" << "東京 2" << "MAVO Sans JP" << true;
        QTest::newRow("hangul and kanji, english interface") << "en" << "거실 東京" << "MAVO Sans KR" << true;
        QTest::newRow("latin name, english interface") << "en" << "Hall cam" << "MAVO Sans" << true;
        QTest::newRow("latin name, japanese interface") << "ja" << "Hall cam" << "MAVO Sans JP" << true;
        // The Korean face has these kana itself, so the interface's face is kept. The next row is
        // the reverse: the Japanese face draws the Hangul of that name.
        QTest::newRow("kana name, korean interface") << "ko" << "リビング" << "MAVO Sans KR" << true;
        QTest::newRow("korean name, japanese interface") << "ja" << "거실" << "MAVO Sans JP" << true;
        // No embedded face has Thai letters. The interface's face keeps its name and merging is
        // switched on, so the system can supply the missing glyphs.
        QTest::newRow("thai name: a system face lends it") << "en" << "กล้อง" << "MAVO Sans" << false;
    }

    // A name from outside is drawn from a face that has every glyph of it,
    // whatever the interface language; the interface's own face is kept
    // where it can.
    void fontForOutsideText()
    {
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(QString, family);
        QFETCH(bool, noMerging);
        const ResolvedFontSet embedded = bootstrapResourceFonts();
        QVERIFY(isFontSetUsable(embedded));
        const FontPolicy policy(embedded);

        // 600 is QFont::DemiBold; size and weight come from the call and not from the 13-pixel
        // base font.
        const QFont font = policy.fontForOutsideText(text, policy.fontForLanguage(language, 13), 15, 600);
        QCOMPARE(font.family(), family);
        QCOMPARE(font.pixelSize(), 15);
        QCOMPARE(font.weight(), QFont::DemiBold);
        QCOMPARE(bool(font.styleStrategy() & QFont::NoFontMerging), noMerging);
        if (!noMerging)
            return;
        QCOMPARE(QFontInfo(font).family(), family);
        const QFontMetrics metrics(font);
        for (const uint codePoint : text.toUcs4())
            QVERIFY2(metrics.inFontUcs4(codePoint), qPrintable(QString::number(codePoint, 16)));
    }

    void probeLinesPerLanguage()
    {
        const ResolvedFontSet set = bootstrapResourceFonts();
        // The region is dropped: "ko-KR" is logged as "ko". Korean gets two lines, one for the
        // match and one for the face.
        const QStringList korean = fontProbeLines(set, "ko-KR");
        QCOMPARE(korean.size(), 2);
        QVERIFY(korean.at(0).startsWith("font-match language=ko requestedFamily=\"MAVO Sans KR\" "
                                        "actualFamily=\"MAVO Sans KR\""));
        QVERIFY(korean.at(1).startsWith("font-face-probe language=ko "));
        QVERIFY2(korean.at(1).endsWith("noFontMerging=true source=bundled-primary faceFile=\"unavailable\""),
                 qPrintable(korean.at(1)));

        const QStringList japanese = fontProbeLines(set, "ja_JP");
        // The same two lines as for Korean, followed by four glyph probes.
        QCOMPARE(japanese.size(), 6);
        QVERIFY(japanese.at(0).startsWith("font-match language=ja "));
        // The 76 characters end with the colon after the first code point. The glyph index behind
        // it depends on the font file and is left out.
        QCOMPARE(japanese.at(2).left(76), QString("font-glyph-probe language=ja family=\"MAVO Sans JP\" label=base "
                                                  "glyphs=U+65e5:").left(76));
        QVERIFY(japanese.at(3).contains("label=RKA310 mismatch=false glyphs=U+0052:"));
        QVERIFY(japanese.at(5).contains("label=quarter mismatch=false glyphs=U+0031:"));
        // Glyph index 0 is the font's sign for a missing character. The pattern asks for a comma
        // or the end of the line after the zero, so only an index of exactly 0 matches.
        for (const QString& line : japanese.mid(2))
            QVERIFY2(!line.contains(QRegularExpression(":0(,|$)")), qPrintable(line));

        // A language without a font of its own is probed as Korean, the same default as in
        // fontForLanguage.
        const QStringList french = fontProbeLines(set, "fr");
        QCOMPARE(french.size(), 2);
        QVERIFY(french.at(0).contains("language=ko ") && french.at(0).endsWith("source=bundled-primary"));

        // An empty code asks for all languages: six Japanese lines plus two each for Korean and
        // English.
        QCOMPARE(fontProbeLines(set, "").size(), 6 + 4);
    }

    void systemFallbackProbes()
    {
        const ResolvedFontSet set =
            setWith(JapaneseFontSource::SystemFallback, QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
        const QStringList lines = fontProbeLines(set, "ja");
        QVERIFY(lines.at(1).contains("noFontMerging=false source=system-fallback"));
        // Skips the match, the face and the base line; the glyph lines after them carry no verdict
        // when the face is the system's.
        for (const QString& line : lines.mid(3))
            QVERIFY2(line.contains("mismatch=n/a"), qPrintable(line));
    }

    void sanitizesValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("sanitized");
        QTest::newRow("quote") << "say \"hi\"" << "say 'hi'";
        // Outer spaces go, and each line-break character becomes one space, so "\r\n" leaves two
        // between b and c. A value thus stays on one log line, and with its double quotes replaced
        // it cannot end its quoted field early.
        QTest::newRow("line breaks") << " a\nb\r\nc " << "a b  c";
        QTest::newRow("empty") << "" << "";
    }

    void sanitizesValues()
    {
        QFETCH(QString, value);
        QFETCH(QString, sanitized);
        QCOMPARE(sanitizeLogValue(value), sanitized);
        QCOMPARE(quoteLogValue(value), "\"" + sanitized + "\"");
    }

    void collisionRisks_data()
    {
        QTest::addColumn<QStringList>("families");
        QTest::addColumn<QString>("risks");
        QTest::newRow("none") << QStringList{"MAVO Sans JP", "Noto Sans"} << "none";
        // The lower-case name still counts as the system font. Having it beside the embedded
        // Japanese font gives the combined mark first, then the plain one, joined by "|"; the next
        // row has no embedded font and gets the plain mark only.
        QTest::newRow("jp both") << QStringList{"MAVO Sans JP", "noto sans jp"}
                                 << "system-noto-jp+mavo-jp|system-noto-jp-present";
        QTest::newRow("kr only system") << QStringList{"Noto Sans KR"} << "system-noto-kr-present";
    }

    void collisionRisks()
    {
        QFETCH(QStringList, families);
        QFETCH(QString, risks);
        QCOMPARE(fontCollisionRisks(families), risks);
    }

    void snapshotLinesInOrder()
    {
        const ResolvedFontSet set = bootstrapResourceFonts();
        const QStringList lines = fontDiagnosticLines(set);
        const QStringList names{"font-env", "font-locale", "font-render-env", "font-system-scan", "font-substitution",
                                "font-collision-hint", "font-asset", "font-asset", "font-asset", "font-match"};
        // More lines may follow the ten named ones. The check also keeps the loop below within the
        // list.
        QVERIFY(lines.size() >= names.size());
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(lines.at(i).section(' ', 0, 0), names.at(i));
        // Pins every field and its order in the first line. The revision has twelve digits, and
        // the memory size must not be zero.
        QVERIFY(QRegularExpression("^font-env schema=1 appVersion=\\S* buildRevision=[0-9a-f]{12} buildDirty=(true|false) "
                                   "exeSha256=[0-9a-f]{64} qtCompile=6\\.\\S+ qtRuntime=6\\.\\S+ osProduct=\".*\" "
                                   "osEdition=\".*\" displayVersion=\".*\" osBuild=\\S+ ubr=unavailable "
                                   "cpuArch=\\S+ logicalCpu=\\d+ ramMiB=[1-9]\\d*$")
                    .match(lines.at(0)).hasMatch());
        // The test has to run on the offscreen platform with no scale factor set, as the line
        // repeats the process's environment.
        QVERIFY2(lines.at(2).contains(" QT_QPA_PLATFORM=\"offscreen\" QT_SCALE_FACTOR=\"\" "), qPrintable(lines.at(2)));
        QCOMPARE(lines.at(8), fontAssetLine("ja", "selected", ":/fonts/NotoSansJP-Regular.ttf", "MAVO Sans JP",
                                            set.jaSha256));
        // The comparison above would also pass if both lines left the digest out, so its presence
        // is checked on its own.
        QVERIFY(lines.at(8).contains(" sha256=" + set.jaSha256 + " "));
        QVERIFY(lines.at(6).startsWith("font-asset language=ko role=primary resource=\"NotoSansKR-Regular.ttf\" size="));

        // Copies of the good set with only the source changed show what each source logs, without
        // having to make a font fail.
        ResolvedFontSet rescue = set;
        rescue.jaSource = JapaneseFontSource::ResourceRescue;
        QVERIFY(japaneseAssetLine(rescue).contains("role=selected resource=\"NotoSansJP-Rescue.ttf\""));
        ResolvedFontSet fallback = set;
        fallback.jaSource = JapaneseFontSource::SystemFallback;
        fallback.warningCode = "FONT-JA-LOAD-001";
        fallback.jaFamily = "Sys";
        // A system font has no resource file, so this line gives the warning code and the family
        // instead of a file name and size.
        QCOMPARE(japaneseAssetLine(fallback),
                 QString("font-system-fallback warningCode=FONT-JA-LOAD-001 requestedFamily=\"Sys\" sha256=unavailable"));
    }

    void assetLineOfMissingResource()
    {
        // The line shows the file name without its folder. A missing file counts as size 0, and an
        // empty digest is written as "unavailable".
        QCOMPARE(fontAssetLine("ko", "primary", ":/fonts/missing.ttf", "F", ""),
                 QString("font-asset language=ko role=primary resource=\"missing.ttf\" size=0 sha256=unavailable "
                         "expectedFamily=\"F\""));
        QCOMPARE(fileSha256Hex("/no/such/file"), QString("unavailable"));
    }
};

// Fonts need a QGuiApplication, so the main function with a GUI is used here.
QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"

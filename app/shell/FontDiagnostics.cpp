/*
 * Builds one-line records about the machine, the locale, the screens and the fonts, and writes
 * them to the log with qInfo. fontDiagnosticLines puts the start-up snapshot together, from the
 * environment down to the probes; logLanguageSnapshot logs the probes for one language. A probe
 * takes the font FontPolicy hands out and sets it beside what Qt resolves it to, so a substituted
 * family shows up, which is why the fonts must be registered first. A fact that can't be had
 * becomes a placeholder word or a 0, and the rest of the record is still written.
 */
#include "shell/FontDiagnostics.h"
#include "FlagText.h"

#include "BuildRevision.h" // made by the build
#include "shell/FontPolicy.h"
#include "shell/OsRelease.h"
#include "shell/Sha256.h"
#include "shell/StartupDigests.h"
#include "shell/StartupTiming.h"

#include <QDebug>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QRawFont>
#include <QScreen>
#include <QSysInfo>
#include <QThread>

#include <fontconfig/fontconfig.h>
#include <langinfo.h>
#include <sys/utsname.h>

#include <algorithm>

using mavo::base::boolText;

namespace mavo::app {

namespace {

// Fills a field that has no value here, so that the key stays in the record.
const QString kUnavailable = QStringLiteral("unavailable");

// Size and weight are fixed so that records of different languages and runs can be compared.
QFont probeFont(const ResolvedFontSet& set, const QString& code)
{
    return FontPolicy(set).fontForLanguage(code, 16, 400);
}

// Reduces a language tag to one of the three probed codes: "ja-JP" gives "ja", and "fr" or an
// empty string gives "ko", the same default that FontPolicy::fontForLanguage uses.
QString probeCode(const QString& code)
{
    const QString lower = code.toLower();
    if (lower.startsWith(QLatin1String("ja")))
        return QStringLiteral("ja");
    if (lower.startsWith(QLatin1String("en")))
        return QStringLiteral("en");
    return QStringLiteral("ko");
}

// The requested font may be wanted by the caller as well; pass null when it isn't.
QString matchFields(const ResolvedFontSet& set, const QString& code, QFont* requested)
{
    const QFont font = probeFont(set, code);
    if (requested)
        *requested = font;
    // QFontInfo describes the font Qt matched, while QFont only repeats the request; a difference
    // between the two families means a substitution.
    const QFontInfo info(font);
    // All values go into one arg call, which fills the places in a single pass, so a "%1" inside a
    // family name is not taken for a place.
    return QStringLiteral("language=%1 requestedFamily=%2 actualFamily=%3 style=%4 weight=%5 exactMatch=%6")
        .arg(code, quoteLogValue(font.family()), quoteLogValue(info.family()), quoteLogValue(info.styleName()),
             QString::number(info.weight()), boolText(info.exactMatch()));
}

// An invalid font gives an empty list, which glyphList then prints as glyph 0 throughout.
QList<quint32> glyphIndexes(const QRawFont& font, const QString& text)
{
    if (!font.isValid())
        return {};
    const QList<quint32> indexes = font.glyphIndexesForString(text);
    return indexes;
}

// Pairs code points with glyph indexes by position; a position past the end of the list counts as
// glyph 0, the missing glyph. For "1/4" with the indexes 20, 18 and 23 the result is
// "U+0031:20,U+002f:18,U+0034:23".
QString glyphList(const QString& text, const QList<quint32>& indexes)
{
    QStringList entries;
    int position = 0;
    for (const char32_t codePoint : text.toUcs4()) {
        const quint32 glyph = position < indexes.size() ? indexes.at(position) : 0;
        entries << QStringLiteral("U+%1:%2").arg(uint(codePoint), 4, 16, QLatin1Char('0')).arg(glyph);
        ++position;
    }
    return entries.join(QLatin1Char(','));
}

// Duplicates are dropped by exact spelling but the order ignores case, so two names that differ
// only in case both stay.
QStringList uniqueSorted(QStringList values)
{
    values.removeDuplicates();
    std::sort(values.begin(), values.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return values;
}

// Six significant digits without trailing zeros: 96.0 becomes "96" and 1.25 stays "1.25".
QString realText(qreal value)
{
    return QString::number(value, 'g', 6);
}

QString buildRevision()
{
    return QStringLiteral(MAVO_BUILD_REVISION);
}

} // namespace

// Keeps a value from breaking its record: a double quote inside it would end the quoted field
// early, and a line break would split the line. Trimming comes last so that blanks made from line
// breaks at the ends go too.
QString sanitizeLogValue(const QString& value)
{
    QString text = value;
    text.replace(QLatin1Char('"'), QLatin1Char('\''));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text.trimmed();
}

QString quoteLogValue(const QString& value)
{
    return QLatin1Char('"') + sanitizeLogValue(value) + QLatin1Char('"');
}

// Only Japanese has more than one possible source, so jaSource is asked for it alone; every other
// code, even an unknown one, is reported as the bundled font.
QString fontSourceForLanguage(const ResolvedFontSet& set, const QString& code)
{
    if (code.toLower().startsWith(QLatin1String("ja")))
        return japaneseFontSourceText(set.jaSource);
    return QStringLiteral("bundled-primary");
}

QString fontMatchLine(const ResolvedFontSet& set, const QString& code)
{
    return QStringLiteral("font-match %1 source=%2")
        .arg(matchFields(set, code, nullptr), fontSourceForLanguage(set, code));
}

QString fontFaceProbeLine(const ResolvedFontSet& set, const QString& code)
{
    QFont requested;
    const QString fields = matchFields(set, code, &requested);
    // The files are looked up for the family Qt resolved, not the one requested, so after a
    // substitution the record names the substitute's files.
    const QFontInfo info(requested);
    return QStringLiteral("font-face-probe %1 noFontMerging=%2 source=%3 faceFile=%4")
        .arg(fields, boolText(requested.styleStrategy() & QFont::NoFontMerging), fontSourceForLanguage(set, code),
             quoteLogValue(fontFaceFiles(info.family())));
}

QString fontFaceFiles(const QString& family)
{
    // An empty string is contained in every name, so without this return all installed fonts would
    // match.
    if (family.isEmpty())
        return kUnavailable;
    QStringList files;
    if (FcInit()) {
        // The empty pattern selects every font in fontconfig's current configuration; the object
        // set limits what is returned to the family names and the file.
        FcPattern* pattern = FcPatternCreate();
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, nullptr);
        FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
        for (int i = 0; fonts && i < fonts->nfont; ++i) {
            bool matches = false;
            FcChar8* name = nullptr;
            // A font can carry several family names, for example one per language, so they are
            // read by index until fontconfig has no more.
            for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &name) == FcResultMatch; ++n) {
                // Part of a name is enough: "Noto Sans" also takes a font called "Noto Sans Mono".
                if (QString::fromUtf8(reinterpret_cast<const char*>(name)).contains(family, Qt::CaseInsensitive))
                    matches = true;
            }
            // The string belongs to the pattern and is copied into a QString before the set is
            // destroyed below.
            FcChar8* file = nullptr;
            if (matches && FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch) {
                // Fonts registered from memory carry a made-up path, not a file.
                const QFileInfo info(QString::fromUtf8(reinterpret_cast<const char*>(file)).trimmed());
                // Only the bare file name is logged, without its directory.
                const QString fileName = info.isFile() ? info.fileName() : QString();
                if (!fileName.isEmpty())
                    files << fileName;
            }
        }
        // Destroying the set frees its patterns as well; the query pattern and the object set are
        // separate and have to be freed themselves.
        if (fonts)
            FcFontSetDestroy(fonts);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
    }
    files = uniqueSorted(files);
    return files.isEmpty() ? kUnavailable : files.join(QLatin1Char('|'));
}

// Shows which glyphs the Japanese font yields for a few sample texts, and for the labels other
// than "base" whether they differ from those of the family in the set asked for directly.
QStringList japaneseGlyphProbeLines(const ResolvedFontSet& set)
{
    struct Probe
    {
        const char* label;
        QString text;
    };
    const Probe probes[] = {
        {"base", QStringLiteral("日本語0123456789")},
        {"RKA310", QStringLiteral("RKA310")},
        {"RKA510", QStringLiteral("RKA510")},
        {"quarter", QStringLiteral("1/4")},
    };
    const QRawFont resolved = QRawFont::fromFont(probeFont(set, QStringLiteral("ja")), QFontDatabase::Any);
    QRawFont expected;
    // With the system fallback there is no embedded face to compare with, so expected stays
    // invalid and the mismatch field reads "n/a".
    if (set.jaSource != JapaneseFontSource::SystemFallback) {
        QFont font(set.jaFamily);
        font.setWeight(QFont::Normal);
        expected = QRawFont::fromFont(font, QFontDatabase::Any);
    }
    const QString family = quoteLogValue(set.jaFamily);
    QStringList lines;
    for (const Probe& probe : probes) {
        const QList<quint32> actual = glyphIndexes(resolved, probe.text);
        const QString glyphs = glyphList(probe.text, actual);
        // The base text is only listed; its record has no mismatch field.
        if (qstrcmp(probe.label, "base") == 0) {
            lines << QStringLiteral("font-glyph-probe language=ja family=%1 label=base glyphs=%2").arg(family, glyphs);
            continue;
        }
        QString mismatch = QStringLiteral("n/a");
        // The indexes are compared as whole lists, so one differing glyph is enough for a
        // mismatch.
        if (expected.isValid())
            mismatch = boolText(actual != glyphIndexes(expected, probe.text));
        lines << QStringLiteral("font-glyph-probe language=ja family=%1 label=%2 mismatch=%3 glyphs=%4")
                     .arg(family, QLatin1String(probe.label), mismatch, glyphs);
    }
    return lines;
}

// An empty language asks for all three. Otherwise the first two letters count, "ja-JP" becoming
// "ja", and a code without a font of its own is probed as Korean.
QStringList fontProbeLines(const ResolvedFontSet& set, const QString& language)
{
    QStringList codes;
    if (language.isEmpty())
        codes << QStringLiteral("ko") << QStringLiteral("en") << QStringLiteral("ja");
    else
        codes << language.toLower().left(2);
    QStringList lines;
    for (const QString& code : codes) {
        const QString probe = probeCode(code);
        lines << fontMatchLine(set, probe) << fontFaceProbeLine(set, probe);
    }
    // The glyph records exist for Japanese alone and follow the match and face records.
    if (language.isEmpty() || language.toLower().startsWith(QLatin1String("ja")))
        lines << japaneseGlyphProbeLines(set);
    return lines;
}

void logLanguageSnapshot(const ResolvedFontSet& set, const QString& language)
{
    // Without noquote, qInfo would put the string in quotes of its own and escape those already in
    // the record.
    qInfo().noquote() << QStringLiteral("font-language-snapshot language=%1 jaSource=%2")
                             .arg(quoteLogValue(language), japaneseFontSourceText(set.jaSource));
    for (const QString& line : fontProbeLines(set, language))
        qInfo().noquote() << line;
}

// Looks for the needles anywhere in the name, ignoring case. Qt's list also holds fonts the
// program has registered itself, so these can appear here too.
QStringList relevantSystemFamilies()
{
    static const char* const needles[] = {"Noto", "MAVO", "Yu Gothic", "Meiryo",
                                          "Malgun", "YaHei", "JhengHei", "SimSun"};
    QStringList found;
    for (const QString& family : QFontDatabase::families(QFontDatabase::Any)) {
        for (const char* needle : needles) {
            if (family.contains(QLatin1String(needle), Qt::CaseInsensitive)) {
                found << family;
                // One hit is enough; going on could add the same family again for another needle.
                break;
            }
        }
    }
    return uniqueSorted(found);
}

// Compares whole names without regard to case. A pair and a single presence are separate hints:
// with "Noto Sans JP" and "MAVO Sans JP" the result is
// "system-noto-jp+mavo-jp|system-noto-jp-present".
QString fontCollisionRisks(const QStringList& families)
{
    const auto has = [&families](const char* name) { return families.contains(QLatin1String(name), Qt::CaseInsensitive); };
    QStringList risks;
    if (has("Noto Sans JP") && has("MAVO Sans JP"))
        risks << QStringLiteral("system-noto-jp+mavo-jp");
    if (has("Noto Sans KR") && has("MAVO Sans KR"))
        risks << QStringLiteral("system-noto-kr+mavo-kr");
    if (has("Noto Sans JP"))
        risks << QStringLiteral("system-noto-jp-present");
    if (has("Noto Sans KR"))
        risks << QStringLiteral("system-noto-kr-present");
    if (risks.isEmpty())
        risks << QStringLiteral("none");
    return risks.join(QLatin1Char('|'));
}

QString fileSha256Hex(const QString& path)
{
    // The program's file and the fonts were hashed while start-up did other work.
    if (StartupDigests* prefetched = StartupDigests::instance()) {
        if (const std::optional<QString> digest = prefetched->fileDigest(path))
            return *digest;
    }
    // Reached when there is no StartupDigests or it has no digest for this path; the file is then
    // hashed here, and a failure gives "unavailable".
    return sha256HexOfFile(path).value_or(kUnavailable);
}

QString fontAssetLine(const QString& language, const QString& role, const QString& resource, const QString& family,
                      const QString& storedSha256)
{
    const QFileInfo info(resource);
    // A resource that doesn't exist counts as size 0, which leads to the stored digest below.
    const qint64 size = info.exists() ? info.size() : 0;
    QString digest;
    // When the resource has content, its own digest is reported and the stored one is ignored.
    if (size > 0)
        digest = fileSha256Hex(resource);
    else
        digest = storedSha256.isEmpty() ? kUnavailable : storedSha256;
    // Only the part after the last slash is logged: ":/fonts/NotoSans-Regular.ttf" becomes
    // "NotoSans-Regular.ttf". Without a slash, lastIndexOf gives -1 and the whole name stays.
    return QStringLiteral("font-asset language=%1 role=%2 resource=%3 size=%4 sha256=%5 expectedFamily=%6")
        .arg(language, role, quoteLogValue(resource.mid(resource.lastIndexOf(QLatin1Char('/')) + 1)),
             QString::number(size), digest, quoteLogValue(family));
}

// A variable that isn't set looks the same as an empty one: its name followed by a pair of quotes.
QString environmentSnapshot()
{
    static const char* const names[] = {"QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "QT_FONT_DPI", "QT_QUICK_BACKEND",
                                        "QSG_RHI_BACKEND", "LANG", "LC_ALL"};
    QStringList entries;
    for (const char* name : names)
        entries << QStringLiteral("%1=%2").arg(QLatin1String(name), quoteLogValue(qEnvironmentVariable(name)));
    return entries.join(QLatin1Char(' '));
}

qint64 totalMemoryMiB(const QString& meminfoPath)
{
    QFile file(meminfoPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    // /proc files report no size, so read until the end rather than by size.
    for (const QByteArray& rawLine : file.readAll().split('\n')) {
        // The kernel pads the columns with several blanks; simplified leaves one, so the number is
        // the second part.
        const QByteArray line = rawLine.simplified();
        if (line.startsWith("MemTotal:")) {
            const QList<QByteArray> parts = line.split(' ');
            bool ok = false;
            const qint64 kib = parts.value(1).toLongLong(&ok);
            // The figure is in KiB: 16384000 * 1024 / 1048576 gives 16000 MiB, and a remainder is
            // cut off. A missing or unreadable number gives 0.
            return ok ? (kib * 1024) / 1048576 : 0;
        }
    }
    return 0;
}

QString japaneseAssetLine(const ResolvedFontSet& set)
{
    // A system font has no embedded file to measure or hash, so the record carries the warning
    // code instead.
    if (set.jaSource == JapaneseFontSource::SystemFallback) {
        return QStringLiteral("font-system-fallback warningCode=%1 requestedFamily=%2 sha256=unavailable")
            .arg(set.warningCode, quoteLogValue(set.jaFamily));
    }
    const QString resource = set.jaSource == JapaneseFontSource::ResourceRescue
        ? QStringLiteral(":/fonts/NotoSansJP-Rescue.ttf")
        : QStringLiteral(":/fonts/NotoSansJP-Regular.ttf");
    return fontAssetLine(QStringLiteral("ja"), QStringLiteral("selected"), resource, set.jaFamily, set.jaSha256);
}

namespace {

QString fontEnvLine()
{
    const QHash<QString, QString> osRelease = readOsRelease();
    // An entry that is missing and one that is empty are treated alike: both give the fallback.
    const auto osValue = [&osRelease](const char* key, const QString& fallback) {
        const QString value = osRelease.value(QLatin1String(key));
        return value.isEmpty() ? fallback : value;
    };
    struct utsname names {};
    // uname returns 0 on success; on failure Qt's own kernel version takes its place.
    const QString kernelRelease =
        uname(&names) == 0 ? QString::fromLatin1(names.release) : QSysInfo::kernelVersion();

    // The record is made of two halves, each with its own arg call, so the numbering starts again
    // at %1 in the second. The first must keep its closing blank, as it parts displayVersion from
    // osBuild.
    return QStringLiteral("font-env schema=1 appVersion=%1 buildRevision=%2 buildDirty=%3 exeSha256=%4 "
                          "qtCompile=%5 qtRuntime=%6 osProduct=%7 osEdition=%8 displayVersion=%9 ")
               .arg(sanitizeLogValue(QCoreApplication::applicationVersion()), buildRevision(),
                    QStringLiteral(MAVO_BUILD_DIRTY), fileSha256Hex(QCoreApplication::applicationFilePath()),
                    QStringLiteral(QT_VERSION_STR), QString::fromLatin1(qVersion()),
                    quoteLogValue(osValue("PRETTY_NAME", QSysInfo::prettyProductName())),
                    quoteLogValue(osValue("VARIANT_ID", QStringLiteral("unknown"))),
                    quoteLogValue(osValue("VERSION", QStringLiteral("unknown"))))
        + QStringLiteral("osBuild=%1 ubr=%2 cpuArch=%3 logicalCpu=%4 ramMiB=%5")
              .arg(sanitizeLogValue(kernelRelease), kUnavailable,
                   sanitizeLogValue(QSysInfo::currentCpuArchitecture()),
                   QString::number(QThread::idealThreadCount()), QString::number(totalMemoryMiB()));
}

QString fontLocaleLine()
{
    // Linux has no code pages or Windows locale ids: the character set of
    // the C library's locale stands in for the ANSI code page test.
    const QString codeset = QString::fromLatin1(nl_langinfo(CODESET));
    // The tags are brought to the hyphen form, "ko_KR" becoming "ko-KR"; userLocale below keeps
    // the underscore of QLocale::name.
    QStringList uiLanguages = QLocale::system().uiLanguages();
    for (QString& tag : uiLanguages)
        tag.replace(QLatin1Char('_'), QLatin1Char('-'));
    // LANGUAGE is a list in order of preference: "ko::en" becomes "ko|en", as empty parts are
    // skipped. If nothing is left, the record says "unknown".
    const QString preferred = qEnvironmentVariable("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts)
                                  .join(QLatin1Char('|'));
    return QStringLiteral("font-locale uiLanguages=%1 userLocale=%2 systemLocale=%3 userUiLanguage=%4 "
                          "systemUiLanguage=%5 installedUiLanguages=%6 acp=%7 oemcp=%8 utf8Acp=%9")
        .arg(quoteLogValue(uiLanguages.join(QLatin1Char('|'))), quoteLogValue(QLocale::system().name()),
             quoteLogValue(kUnavailable), quoteLogValue(preferred.isEmpty() ? QStringLiteral("unknown") : preferred),
             quoteLogValue(QStringLiteral("unknown")), quoteLogValue(kUnavailable), kUnavailable, kUnavailable,
             boolText(codeset.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0));
}

// One entry per screen, numbered from 0 in the order given, such as
// "0:1920x1080,dpr=1,logicalDpi=96,physicalDpi=91.8". With no screens the result is empty.
QString screenSummaries(const QList<QScreen*>& screenList)
{
    QStringList screens;
    for (int i = 0; i < screenList.size(); ++i) {
        const QScreen* screen = screenList.at(i);
        screens << QStringLiteral("%1:%2x%3,dpr=%4,logicalDpi=%5,physicalDpi=%6")
                       .arg(i)
                       .arg(screen->geometry().width())
                       .arg(screen->geometry().height())
                       .arg(realText(screen->devicePixelRatio()), realText(screen->logicalDotsPerInch()),
                            realText(screen->physicalDotsPerInch()));
    }
    return screens.join(QLatin1Char('|'));
}

// The starting values remain for whatever fontconfig can't tell.
struct FontSmoothing
{
    QString enabled = QStringLiteral("unknown");
    QString type = QStringLiteral("unknown");
};

// fontconfig's defaults for a plain pattern say whether text is smoothed
// and with which sub-pixel order.
FontSmoothing fontconfigSmoothing()
{
    FontSmoothing smoothing;
    if (!FcInit())
        return smoothing;
    FcPattern* pattern = FcPatternCreate();
    // The configured rules go first, since FcDefaultSubstitute only fills in properties that are
    // still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcBool antialias = FcFalse;
    if (FcPatternGetBool(pattern, FC_ANTIALIAS, 0, &antialias) == FcResultMatch)
        smoothing.enabled = boolText(antialias);
    int rgba = 0;
    if (FcPatternGetInteger(pattern, FC_RGBA, 0, &rgba) == FcResultMatch) {
        // The order follows fontconfig's FC_RGBA constants, which serve as the index: 3 gives
        // "vrgb". A value outside 0 to 5 is logged as a number rather than used to read past the
        // array.
        static const char* const orders[] = {"unknown", "rgb", "bgr", "vrgb", "vbgr", "none"};
        smoothing.type = rgba >= 0 && rgba <= 5 ? QLatin1String(orders[rgba]) : QString::number(rgba);
    }
    FcPatternDestroy(pattern);
    return smoothing;
}

QString fontRenderEnvLine()
{
    // The list is fetched once so that the count and the summaries describe the same screens.
    const QList<QScreen*> screenList = QGuiApplication::screens();
    const QString screens = screenSummaries(screenList);
    const FontSmoothing smoothing = fontconfigSmoothing();
    // textRender and graphicsApi are fixed text, not measured. The environment part goes in
    // unquoted because its values carry their own quotes.
    return QStringLiteral("font-render-env qpaPlatform=%1 textRender=native graphicsApi=unknown displayAdapters=%2 "
                          "screenCount=%3 screens=%4 fontSmoothing=%5 fontSmoothingType=%6 fontSmoothingGamma=%7 %8")
        .arg(quoteLogValue(QGuiApplication::platformName()), quoteLogValue(kUnavailable),
             QString::number(screenList.size()), quoteLogValue(screens), quoteLogValue(smoothing.enabled),
             quoteLogValue(smoothing.type), quoteLogValue(kUnavailable), environmentSnapshot());
}

QStringList fontSystemLines()
{
    // Scanned once and used twice, so the collision hint rests on the same families that the scan
    // record lists.
    const QStringList relevant = relevantSystemFamilies();
    return {
        QStringLiteral("font-system-scan familyCount=%1 relevantFamilies=%2")
            .arg(QString::number(QFontDatabase::families(QFontDatabase::Any).size()),
                 quoteLogValue(relevant.join(QLatin1Char('|')))),
        // fontconfig's substitution rules are no list of named entries like the
        // Windows registry's; there is nothing comparable to report.
        QStringLiteral("font-substitution substitutes=%1 systemLinks=%1").arg(quoteLogValue(kUnavailable)),
        QStringLiteral("font-collision-hint risks=%1").arg(quoteLogValue(fontCollisionRisks(relevant))),
    };
}

} // namespace

// The font set must be resolved already: it supplies the families, the digests used when a
// resource can't be read, and the Japanese source. The resource paths are fixed here, so they have
// to follow any renaming of the font files.
QStringList fontDiagnosticLines(const ResolvedFontSet& set)
{
    QStringList lines;
    lines << fontEnvLine();
    lines << fontLocaleLine();
    lines << fontRenderEnvLine();
    lines << fontSystemLines();
    lines << fontAssetLine(QStringLiteral("ko"), QStringLiteral("primary"), QStringLiteral(":/fonts/NotoSansKR-Regular.ttf"),
                           set.koFamily, set.koSha256);
    lines << fontAssetLine(QStringLiteral("en"), QStringLiteral("primary"), QStringLiteral(":/fonts/NotoSans-Regular.ttf"),
                           set.enFamily, set.enSha256);
    lines << japaneseAssetLine(set);
    // An empty language stands for all of them.
    lines << fontProbeLines(set, QString());
    return lines;
}

void logFontDiagnostics(const ResolvedFontSet& set)
{
    // The time covers both gathering the records, including any hashing, and writing them out.
    QElapsedTimer took;
    took.start();
    for (const QString& line : fontDiagnosticLines(set))
        qInfo().noquote() << line;
    recordStartupStepTime(StartupStep::Snapshot, took.elapsed());
}

} // namespace mavo::app

/*
 * Loads the embedded Korean, English and Japanese fonts and decides which family each language
 * uses. The bytes of all the assets are gathered first; each font tried is then checked for its
 * family name and digest before it is registered with Qt. Korean and English are required, and a
 * failure of either ends the work with a fatal code. Japanese steps down from the primary font to
 * the rescue font and then to the system font. An empty registeredFamily is the sign of a failed
 * load throughout, with the stage saying where it stopped.
 */
#include "shell/FontBootstrap.h"

#include "shell/StartupDigests.h"
#include "shell/StartupTiming.h"

#include "FontDigests.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QRawFont>

namespace mavo::app {

QString japaneseFontSourceText(JapaneseFontSource source)
{
    switch (source) {
    case JapaneseFontSource::ResourcePrimary:
        return QStringLiteral("bundled-primary");
    case JapaneseFontSource::ResourceRescue:
        return QStringLiteral("bundled-rescue");
    case JapaneseFontSource::SystemFallback:
        return QStringLiteral("system-fallback");
    // There is no default label, so a compiler can warn when a new source is added without a text.
    case JapaneseFontSource::Unavailable:
        break;
    }
    return QStringLiteral("unavailable");
}

// The entries are matched by position: Korean, English, Japanese, Japanese rescue, each as
// resource, family and digest. The family has to be the name inside the font file, letter for
// letter, or loadFontAsset refuses the font.
FontAssets embeddedFontAssets()
{
    return {
        {QStringLiteral(":/fonts/NotoSansKR-Regular.ttf"), QStringLiteral("MAVO Sans KR"),
         QString::fromLatin1(mavo::fonts::kExpectedSha256Ko)},
        {QStringLiteral(":/fonts/NotoSans-Regular.ttf"), QStringLiteral("MAVO Sans"),
         QString::fromLatin1(mavo::fonts::kExpectedSha256En)},
        {QStringLiteral(":/fonts/NotoSansJP-Regular.ttf"), QStringLiteral("MAVO Sans JP"),
         QString::fromLatin1(mavo::fonts::kExpectedSha256Ja)},
        {QStringLiteral(":/fonts/NotoSansJP-Rescue.ttf"), QStringLiteral("MAVO Sans JP Rescue"),
         QString::fromLatin1(mavo::fonts::kExpectedSha256JaRescue)},
    };
}

FontAssetLoadResult loadFontAsset(const QByteArray& data, const QString& language, const QString& role,
                                  const QString& resource, const QString& expectedFamily,
                                  const QString& expectedSha256)
{
    // The empty digest makes the other overload compute it from the data.
    return loadFontAsset(FontAssetBytes{data, {}}, language, role, resource, expectedFamily, expectedSha256);
}

// Checks run from parsing to registration, and the first failure returns. The result then has no
// family but a stage name, plus the digest if the checks got that far; on success the stage is
// empty. The two FONT-FAMILY codes tell apart a wrong name in the file and a wrong name after
// registration, which share one stage.
FontAssetLoadResult loadFontAsset(const FontAssetBytes& bytes, const QString& language, const QString& role,
                                  const QString& resource, const QString& expectedFamily,
                                  const QString& expectedSha256)
{
    const QByteArray& data = bytes.data;
    qInfo().noquote() << QStringLiteral("font-load-start language=%1 role=%2 resource=%3 expectedFamily=\"%4\"")
                             .arg(language, role, resource, expectedFamily);
    const auto failed = [&](const char* stage, const char* code) {
        qWarning().noquote() << QStringLiteral("font-load-failed language=%1 role=%2 stage=%3 code=%4")
                                    .arg(language, role, QLatin1String(stage), QLatin1String(code));
    };

    // A QRawFont gives access to the family name without adding anything to the font database, so
    // a refused file leaves no trace there.
    const QRawFont raw(data, 16);
    if (!raw.isValid()) {
        failed("qt-register", "FONT-PARSE-001");
        return {{}, {}, QStringLiteral("qt-register")};
    }
    if (raw.familyName() != expectedFamily) {
        failed("family-mismatch", "FONT-FAMILY-001");
        return {{}, {}, QStringLiteral("family-mismatch")};
    }
    // The digest is reported only from here on, whoever computed it.
    const QString digest = bytes.sha256.isEmpty() ? sha256Hex(data) : bytes.sha256;
    // An exact text comparison, so both digests must use the same letter case.
    if (digest != expectedSha256) {
        failed("sha256", "FONT-SHA-001");
        return {{}, digest, QStringLiteral("sha256")};
    }
    qInfo().noquote() << QStringLiteral("font-integrity-ok language=%1 role=%2 sha256=%3").arg(language, role, digest);

    const int id = QFontDatabase::addApplicationFontFromData(data);
    if (id < 0) {
        failed("qt-register", "FONT-REGISTER-001");
        return {{}, digest, QStringLiteral("qt-register")};
    }
    // Qt reports the families it really registered. If the expected one is missing, the font is
    // taken out again, so that a failed load does not leave a face behind.
    if (!QFontDatabase::applicationFontFamilies(id).contains(expectedFamily, Qt::CaseSensitive)) {
        QFontDatabase::removeApplicationFont(id);
        failed("family-mismatch", "FONT-FAMILY-002");
        return {{}, digest, QStringLiteral("family-mismatch")};
    }
    qInfo().noquote() << QStringLiteral("font-register-ok language=%1 role=%2 registeredFamily=\"%3\"")
                             .arg(language, role, expectedFamily);
    return {expectedFamily, digest, {}};
}

ResolvedFontSet resolveFontSet(const FontAssets& assets, const QByteArray& koData, const QByteArray& enData,
                               const QByteArray& jaData, const QByteArray& jaRescueData, const FontProgress& progress)
{
    return resolveFontSet(assets, FontAssetBytes{koData, {}}, FontAssetBytes{enData, {}}, FontAssetBytes{jaData, {}},
                          FontAssetBytes{jaRescueData, {}}, progress);
}

// Reports progress after each font it tries, whether or not it loaded. Together with the four
// reads in bootstrapFonts that makes seven calls when the primary Japanese font loads, eight when
// the rescue font is tried and six when Korean or English fails.
ResolvedFontSet resolveFontSet(const FontAssets& assets, const FontAssetBytes& koData, const FontAssetBytes& enData,
                               const FontAssetBytes& jaData, const FontAssetBytes& jaRescueData,
                               const FontProgress& progress)
{
    const auto step = [&progress] {
        if (progress)
            progress();
    };
    const auto load = [](const FontAssetBytes& data, const char* language, const char* role,
                         const FontAsset& asset) {
        return loadFontAsset(data, QLatin1String(language), QLatin1String(role), asset.resource, asset.family,
                             asset.sha256);
    };

    ResolvedFontSet set;
    const FontAssetLoadResult ko = load(koData, "ko", "primary", assets.ko);
    step();
    const FontAssetLoadResult en = load(enData, "en", "primary", assets.en);
    step();
    set.koFamily = ko.registeredFamily;
    set.enFamily = en.registeredFamily;
    set.koSha256 = ko.sha256;
    set.enSha256 = en.sha256;
    // Tested only after both loads, so the log shows both failures and the set holds whatever
    // digests were obtained. The Japanese fonts are not tried in this case.
    if (set.koFamily.isEmpty() || set.enFamily.isEmpty()) {
        set.fatalCode = QStringLiteral("FONT-LOAD-001");
        qCritical("font-policy-fatal code=FONT-LOAD-001");
        return set;
    }

    const FontAssetLoadResult primary = load(jaData, "ja", "primary", assets.ja);
    step();
    // Kept even when the rescue font succeeds, so the set still tells why the primary was passed
    // over; it is empty when the primary loaded.
    set.primaryStage = primary.stage;
    if (!primary.registeredFamily.isEmpty()) {
        set.jaFamily = primary.registeredFamily;
        set.jaSha256 = primary.sha256;
        set.jaSource = JapaneseFontSource::ResourcePrimary;
    } else {
        qWarning().noquote() << QStringLiteral("font-fallback-selected language=ja from=primary to=rescue reason=%1")
                                    .arg(primary.stage);
        const FontAssetLoadResult rescue = load(jaRescueData, "ja", "rescue", assets.jaRescue);
        step();
        set.rescueStage = rescue.stage;
        if (!rescue.registeredFamily.isEmpty()) {
            set.jaFamily = rescue.registeredFamily;
            set.jaSha256 = rescue.sha256;
            set.jaSource = JapaneseFontSource::ResourceRescue;
        } else {
            // The last resort is a warning, not a fatal code. The system font is not checked
            // against a digest, so jaSha256 is not set, and both stage fields say why the embedded
            // fonts failed.
            set.jaFamily = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
            set.jaSource = JapaneseFontSource::SystemFallback;
            set.warningCode = QStringLiteral("FONT-JA-LOAD-001");
            qWarning().noquote()
                << QStringLiteral("font-policy-warning code=FONT-JA-LOAD-001 primaryStage=%1 rescueStage=%2 "
                                  "systemFamily=\"%3\"")
                       .arg(set.primaryStage, set.rescueStage, set.jaFamily);
        }
    }
    qInfo().noquote() << QStringLiteral("font-policy-ready koFamily=\"%1\" enFamily=\"%2\" jaFamily=\"%3\" "
                                        "jaSource=%4 noFontMerging=%5")
                             .arg(set.koFamily, set.enFamily, set.jaFamily, japaneseFontSourceText(set.jaSource),
                                  set.jaSource == JapaneseFontSource::SystemFallback ? QStringLiteral("false")
                                                                                     : QStringLiteral("true"));
    return set;
}

ResolvedFontSet bootstrapResourceFonts(const FontProgress& progress)
{
    return bootstrapFonts(embeddedFontAssets(), progress);
}

ResolvedFontSet bootstrapFonts(const FontAssets& assets, const FontProgress& progress)
{
    QElapsedTimer took;
    took.start();
    StartupDigests* prefetched = StartupDigests::instance();
    // Tries the prefetched content first, then the embedded bytes, then an ordinary file read.
    // Only prefetched content can bring a digest along, which spares loadFontAsset the hashing;
    // the other two leave it empty. A file that does not open is not reported here: its empty data
    // goes on to loadFontAsset.
    const auto read = [&progress, prefetched](const FontAsset& asset) {
        FontAssetBytes bytes;
        std::optional<StartupDigests::Content> content;
        if (prefetched)
            content = prefetched->takeContent(asset.resource);
        if (content) {
            // Moved out of content, which must not be read after this.
            bytes = {std::move(content->data), std::move(content->sha256)};
        } else if (const std::optional<QByteArray> mapped = embeddedResourceBytes(asset.resource)) {
            bytes.data = *mapped;
        } else {
            QFile file(asset.resource);
            if (file.open(QIODevice::ReadOnly))
                bytes.data = file.readAll();
        }
        if (progress)
            progress();
        return bytes;
    };
    const FontAssetBytes ko = read(assets.ko);
    const FontAssetBytes en = read(assets.en);
    const FontAssetBytes ja = read(assets.ja);
    // Read along with the others, before it is known whether the primary Japanese font loads.
    const FontAssetBytes jaRescue = read(assets.jaRescue);
    const ResolvedFontSet set = resolveFontSet(assets, ko, en, ja, jaRescue, progress);
    // The recorded time covers both reading and registering, and is recorded for a fatal set as
    // well.
    recordStartupStepTime(StartupStep::Fonts, took.elapsed());
    return set;
}

// A set on the system's Japanese font counts as usable as long as that font has a name. A missing
// Korean or English family does not, since those have no fallback.
bool isFontSetUsable(const ResolvedFontSet& set)
{
    return set.fatalCode.isEmpty() && !set.koFamily.isEmpty() && !set.enFamily.isEmpty() && !set.jaFamily.isEmpty()
        && set.jaSource != JapaneseFontSource::Unavailable;
}

} // namespace mavo::app

/*
 * Turns a resolved set of font families into QFont objects, chosen by language, by a list of
 * preferred families or by the glyphs a text needs. fontForOutsideText builds such a list from the
 * embedded families and passes it to fontForText, which takes the first installed one that covers
 * the text and otherwise returns the fallback. QML gets the policy through a global pointer:
 * publish sets it, and the singleton's callback reads it when an engine asks, so publish must come
 * before that.
 */
#include "shell/FontPolicy.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPointer>
#include <QQmlEngine>

#include <algorithm>

namespace mavo::app {

FontPolicy::FontPolicy(const ResolvedFontSet& set, QObject* parent)
    : QObject(parent)
    , m_set(set)
{
}

FontPolicy::~FontPolicy() = default;

namespace {

// A QPointer turns null when the policy is destroyed, so the QML callback can't hand out a
// dangling pointer.
QPointer<FontPolicy> g_published;

// Whether a ticking time keeps its width in this face: its digits, colon
// and space share one advance. That is what a fixed-pitch face is wanted
// for, and it is judged on the face itself, because fontconfig leaves the
// fixed-pitch flag off faces such as Noto Sans Mono, which carry a few
// glyphs of another width.
bool drawsTimeInOneAdvance(const QFont& font)
{
    const QFontMetricsF metrics(font);
    const qreal advance = metrics.horizontalAdvance(QLatin1Char('0'));
    const QString others = QStringLiteral("123456789: ");
    // A zero advance is ruled out first. If "0" is 9.6 wide and the colon 4.8, the face fails.
    return advance > 0 && std::all_of(others.cbegin(), others.cend(), [&metrics, advance](QChar c) {
               return metrics.inFont(c) && qFuzzyCompare(metrics.horizontalAdvance(c), advance);
           });
}

// The installed family a preferred name stands for; empty when none.
QString installedFamily(const QString& name, const QFont& shape)
{
    QFont font = shape;
    font.setFamilies({name});
    // "monospace" is an alias and not a family, so the result can't be checked by name; the family
    // it leads to is measured instead.
    const bool generic = name.compare(QLatin1String("monospace"), Qt::CaseInsensitive) == 0;
    if (generic)
        font.setStyleHint(QFont::TypeWriter);
    const QFontInfo info(font);
    if (generic) {
        font.setFamilies({info.family()});
        return drawsTimeInOneAdvance(font) ? info.family() : QString();
    }
    // Qt silently puts another family in place of one that isn't installed, so only an equal name
    // proves that it is there.
    return info.family().compare(name, Qt::CaseInsensitive) == 0 ? info.family() : QString();
}

bool hasEveryGlyph(const QFont& font, const QString& text)
{
    const QFontMetrics metrics(font);
    // Whole code points are tested, as a character beyond U+FFFF takes two QChars. An empty text
    // passes.
    const QList<uint> codePoints = text.toUcs4();
    return std::all_of(codePoints.cbegin(), codePoints.cend(),
                       [&metrics](uint codePoint) { return metrics.inFontUcs4(codePoint); });
}

// Kana, or Han without Hangul: more likely Japanese than Korean.
bool readsAsJapanese(const QString& text)
{
    bool japanese = false;
    const QList<uint> codePoints = text.toUcs4();
    for (const uint codePoint : codePoints) {
        const QChar::Script script = QChar::script(codePoint);
        // A single Hangul character settles it, whatever came before; text with no kana or Han,
        // such as plain Latin, gives false.
        if (script == QChar::Script_Hangul)
            return false;
        if (script == QChar::Script_Hiragana || script == QChar::Script_Katakana || script == QChar::Script_Han)
            japanese = true;
    }
    return japanese;
}

} // namespace

void FontPolicy::publish(FontPolicy* policy)
{
    g_published = policy;
}

void FontPolicy::declareQmlSingleton()
{
    // The registration holds for the whole process, so later calls do nothing.
    static bool declared = false;
    if (declared)
        return;
    declared = true;
    qmlRegisterSingletonType<FontPolicy>("MAVOCameraManager", 1, 0, "AppFonts",
                                         [](QQmlEngine*, QJSEngine*) -> QObject* {
                                             FontPolicy* policy = g_published.data();
                                             // Start-up owns the policy, not the engine.
                                             if (policy)
                                                 QQmlEngine::setObjectOwnership(policy, QQmlEngine::CppOwnership);
                                             return policy;
                                         });
}

QFont FontPolicy::fontForLanguage(const QString& language, int pixelSize, int weight) const
{
    const QString code = language.toLower();
    const bool japanese = code.startsWith(QLatin1String("ja"));
    // Korean is the default for any code that starts with neither "ja" nor "en", including an
    // empty one.
    QString family = m_set.koFamily;
    if (japanese)
        family = m_set.jaFamily;
    else if (code.startsWith(QLatin1String("en")))
        family = m_set.enFamily;

    QFont font(family);
    font.setItalic(false);
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    int strategy = QFont::PreferQuality;
    // NoFontMerging stops Qt from drawing missing glyphs with other fonts. It is left off for the
    // Japanese system fallback, where other fonts may have to help.
    if (!(japanese && m_set.jaSource == JapaneseFontSource::SystemFallback))
        strategy |= QFont::NoFontMerging;
    font.setStyleStrategy(static_cast<QFont::StyleStrategy>(strategy));
    return font;
}

QFont FontPolicy::fontForText(const QString& text, const QStringList& preferredFamilies, const QFont& fallback,
                              int pixelSize, int weight) const
{
    // Kept apart from the candidate font below, so that the fallback is returned with its own
    // families and style strategy.
    QFont languageFont = fallback;
    languageFont.setPixelSize(pixelSize);
    languageFont.setWeight(static_cast<QFont::Weight>(weight));
    QFont font = languageFont;
    // Judged without merging, as the face alone will draw the text.
    font.setStyleStrategy(static_cast<QFont::StyleStrategy>(QFont::PreferQuality | QFont::NoFontMerging));
    // The order is the priority: the first family that is installed and has every glyph wins.
    for (const QString& name : preferredFamilies) {
        const QString family = installedFamily(name, font);
        if (family.isEmpty())
            continue;
        font.setFamilies({family});
        if (hasEveryGlyph(font, text))
            return font;
    }
    return languageFont;
}

QFont FontPolicy::fontForOutsideText(const QString& text, const QFont& inherited, int pixelSize, int weight) const
{
    QFont font = inherited;
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    // The inherited font stays whenever it covers the text, so the embedded families are tried
    // only for what it lacks.
    if (hasEveryGlyph(font, text))
        return font;
    QStringList embedded{m_set.koFamily};
    // Text that reads as Japanese tries the Japanese family first, other text the Korean one. A
    // system fallback is not embedded and stays out.
    if (m_set.jaSource == JapaneseFontSource::ResourcePrimary || m_set.jaSource == JapaneseFontSource::ResourceRescue)
        embedded.insert(readsAsJapanese(text) ? 0 : 1, m_set.jaFamily);
    embedded.removeAll(QString());
    // If no embedded family covers the text, this copy is the answer; with merging allowed, Qt can
    // take missing glyphs from other installed fonts.
    QFont merging = font;
    merging.setStyleStrategy(static_cast<QFont::StyleStrategy>(font.styleStrategy() & ~QFont::NoFontMerging));
    return fontForText(text, embedded, merging, pixelSize, weight);
}

} // namespace mavo::app

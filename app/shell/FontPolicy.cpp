#include "shell/FontPolicy.h"

#include <QPointer>
#include <QQmlEngine>

namespace mavo::app {

FontPolicy::FontPolicy(const ResolvedFontSet& set, QObject* parent)
    : QObject(parent)
    , m_set(set)
{
}

FontPolicy::~FontPolicy() = default;

namespace {
QPointer<FontPolicy> g_published;
} // namespace

void FontPolicy::publish(FontPolicy* policy)
{
    g_published = policy;
}

void FontPolicy::declareQmlSingleton()
{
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
    if (!(japanese && m_set.jaSource == JapaneseFontSource::SystemFallback))
        strategy |= QFont::NoFontMerging;
    font.setStyleStrategy(static_cast<QFont::StyleStrategy>(strategy));
    return font;
}

} // namespace mavo::app

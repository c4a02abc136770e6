#pragma once

#include <QString>

namespace mavo::app {

// Where the Japanese family comes from.
enum class JapaneseFontSource { ResourcePrimary = 0, ResourceRescue = 1, SystemFallback = 2, Unavailable = 3 };

// "bundled-primary", "bundled-rescue", "system-fallback" or "unavailable".
QString japaneseFontSourceText(JapaneseFontSource source);

// The families chosen for Korean, English and Japanese after the embedded
// fonts were checked and registered; every holder keeps its own copy.
struct ResolvedFontSet
{
    QString koFamily;
    QString enFamily;
    QString jaFamily;
    QString koSha256;
    QString enSha256;
    QString jaSha256;
    JapaneseFontSource jaSource = JapaneseFontSource::Unavailable;
    QString fatalCode;
    QString warningCode;
    QString primaryStage;
    QString rescueStage;
};

} // namespace mavo::app

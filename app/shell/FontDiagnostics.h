#pragma once

#include "shell/ResolvedFontSet.h"

#include <QString>
#include <QStringList>

// Diagnostic lines about text drawing: which font the system really draws for
// each language, and once per start a snapshot of the machine, the fonts and
// the embedded assets. Lines go to the session log as plain text.
namespace mavo::app {

// Double quotes become single quotes, line breaks blanks, then trimmed.
QString sanitizeLogValue(const QString& value);
// The sanitised value between double quotes.
QString quoteLogValue(const QString& value);

QString fontSourceForLanguage(const ResolvedFontSet& set, const QString& code);
QString fontMatchLine(const ResolvedFontSet& set, const QString& code);
QString fontFaceProbeLine(const ResolvedFontSet& set, const QString& code);
// The font files that carry a family, as fontconfig knows them; fonts the
// program registered from memory have none ("unavailable").
QString fontFaceFiles(const QString& family);
QStringList japaneseGlyphProbeLines(const ResolvedFontSet& set);
QStringList fontProbeLines(const ResolvedFontSet& set, const QString& language);
void logLanguageSnapshot(const ResolvedFontSet& set, const QString& language);

// Families of interest (Noto, MAVO and the usual CJK system fonts), sorted.
QStringList relevantSystemFamilies();
// The collision risks between system Noto CJK fonts and the program's own.
QString fontCollisionRisks(const QStringList& relevantFamilies);
QString fileSha256Hex(const QString& path);
QString fontAssetLine(const QString& language, const QString& role, const QString& resource, const QString& family,
                      const QString& storedSha256);
// The Japanese asset in use, or the system fallback line.
QString japaneseAssetLine(const ResolvedFontSet& set);
// The environment variables that bear on rendering, "NAME=\"value\"" joined by blanks.
QString environmentSnapshot();
QStringList fontDiagnosticLines(const ResolvedFontSet& set);
void logFontDiagnostics(const ResolvedFontSet& set);

// Total memory from /proc/meminfo in MiB, 0 when unreadable.
qint64 totalMemoryMiB(const QString& meminfoPath = QStringLiteral("/proc/meminfo"));

} // namespace mavo::app

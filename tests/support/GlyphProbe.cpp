/*
 * Lays out a text item's text again with QTextLayout and reads from the resulting glyph runs which
 * face drew each character and whether it had a glyph. missingGlyphs() boils the result of
 * characterFaces() down to a string that a test can compare with an empty one. The probe registers
 * itself with QML as a singleton.
 */
#include "GlyphProbe.h"

#include <QCoreApplication>
#include <QFont>
#include <QGlyphRun>
#include <QQmlEngine>
#include <QRawFont>
#include <QTextLayout>

namespace {

void registerProbe()
{
    qmlRegisterSingletonType<GlyphProbe>("GlyphTest", 1, 0, "GlyphProbe",
                                         [](QQmlEngine*, QJSEngine*) -> QObject* { return new GlyphProbe; });
}

} // namespace

// Runs when the application object is constructed, so a test only has to link this code for
// "import GlyphTest 1.0" to work.
Q_COREAPP_STARTUP_FUNCTION(registerProbe)

GlyphProbe::GlyphProbe(QObject* parent)
    : QObject(parent)
{
}

QVariantList GlyphProbe::characterFaces(QObject* textItem) const
{
    QVariantList faces;
    if (!textItem)
        return faces;
    const QString text = textItem->property("text").toString();
    const QFont font = textItem->property("font").value<QFont>();
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (int i = 0; i < text.size();) {
        // Characters outside the basic plane take two UTF-16 units and must be looked up together.
        // In "A😀", which has size 3, the steps are i = 0 with length 1 and i = 1 with length 2.
        const int length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QVariantMap face{{QStringLiteral("character"), text.mid(i, length)}};
        bool hasGlyph = false;
        for (const QGlyphRun& run : layout.glyphRuns(i, length)) {
            const QRawFont raw = run.rawFont();
            face.insert(QStringLiteral("family"), raw.familyName());
            const QList<quint32> glyphs = run.glyphIndexes();
            // Glyph index 0 is the font's "missing glyph" box. A character without any glyph run
            // keeps hasGlyph false and gets no family entry.
            hasGlyph = !glyphs.isEmpty() && !glyphs.contains(0u);
            qreal advance = 0;
            for (const QPointF& glyphAdvance : raw.advancesForGlyphIndexes(glyphs))
                advance += glyphAdvance.x();
            face.insert(QStringLiteral("advance"), advance);
        }
        face.insert(QStringLiteral("hasGlyph"), hasGlyph);
        faces.append(face);
        i += length;
    }
    return faces;
}

QString GlyphProbe::missingGlyphs(QObject* textItem) const
{
    QStringList missing;
    for (const QVariant& entry : characterFaces(textItem)) {
        const QVariantMap face = entry.toMap();
        if (!face.value(QStringLiteral("hasGlyph")).toBool())
            missing << QStringLiteral("%1 (%2)").arg(face.value(QStringLiteral("character")).toString(),
                                                      face.value(QStringLiteral("family")).toString());
    }
    return missing.join(QLatin1Char(' '));
}

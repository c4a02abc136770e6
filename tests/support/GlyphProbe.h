#pragma once

#include <QObject>
#include <QVariantList>

// How a Qt Quick text item's own text is drawn in the font the item has
// resolved (its own settings over what it inherits): the face each character
// comes from and whether that face has a glyph for it. Text items keep their
// layout to themselves, so the text is laid out again the way they lay it out.
class GlyphProbe : public QObject
{
    Q_OBJECT

public:
    explicit GlyphProbe(QObject* parent = nullptr);

    // One entry per character: {character, family, hasGlyph, advance}.
    Q_INVOKABLE QVariantList characterFaces(QObject* textItem) const;
    // The characters drawn without a glyph, each with its face ("경 (MAVO
    // Sans)"), space-separated; empty when every one has its glyph.
    Q_INVOKABLE QString missingGlyphs(QObject* textItem) const;
};

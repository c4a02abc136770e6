#pragma once

#include "shell/ResolvedFontSet.h"

#include <QFont>
#include <QObject>

namespace mavo::app {

// The font of each user-interface language (QML singleton AppFonts). The
// program's own families never borrow glyphs from other fonts; only the
// Japanese system fallback may.
class FontPolicy : public QObject
{
    Q_OBJECT

public:
    explicit FontPolicy(const ResolvedFontSet& set, QObject* parent = nullptr);
    ~FontPolicy() override;

    Q_INVOKABLE QFont fontForLanguage(const QString& language, int pixelSize, int weight = 400) const;
    // The first of the preferred faces that has a glyph for every character
    // of the text, on its own; else the fallback (the font the text would
    // inherit, that of the interface language). Both at the size and weight
    // given. A preferred name counts only when that face is installed,
    // except the generic "monospace", which stands for the face the system
    // gives fixed-pitch text, and counts when that face draws digits, colon
    // and space in one advance. Each text is thus drawn from one face that
    // has all of it: font merging would take the missing glyphs from the
    // later families only until Qt's font cache hands the merged face of
    // one language to the next, which it keys without the families after
    // the first.
    Q_INVOKABLE QFont fontForText(const QString& text, const QStringList& preferredFamilies, const QFont& fallback,
                                  int pixelSize, int weight = 400) const;
    // For a text that comes from outside the program (a camera's, network's,
    // folder's or file's name, or an interface text that holds one), which
    // may be in any script whatever the interface language, and for an
    // interface text that the face of a language cannot draw alone (the
    // English face has no minus sign, U+2212, nor Hangul for the texts that
    // read in Korean in every language): the inherited
    // font (the interface language's) when its face has every glyph of the
    // text, else the embedded Korean or Japanese face that has them all (the
    // Japanese one first for kana or Han without Hangul), else the inherited
    // font with merging on, so that a system face lends what none of them
    // has. At the size and weight given.
    Q_INVOKABLE QFont fontForOutsideText(const QString& text, const QFont& inherited, int pixelSize,
                                         int weight = 400) const;

    const ResolvedFontSet& fontSet() const { return m_set; }

    // Declares the QML singleton AppFonts of the module MAVOCameraManager 1.0.
    // Must run before any engine imports the module (a module is closed to
    // new types once imported); QML then gets the instance published below.
    static void declareQmlSingleton();
    // The instance AppFonts hands out from now on (null: none yet).
    static void publish(FontPolicy* policy);

private:
    const ResolvedFontSet m_set;
};

} // namespace mavo::app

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

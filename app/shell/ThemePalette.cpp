#include "shell/ThemePalette.h"

#include <QColor>
#include <QDebug>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>

#include <memory>

namespace mavo::app {

QPalette themePalette(const QObject& theme)
{
    const auto token = [&theme](const char* name) { return theme.property(name).value<QColor>(); };
    QPalette palette;
    palette.setColor(QPalette::Window, token("surface"));
    palette.setColor(QPalette::WindowText, token("textPrimary"));
    palette.setColor(QPalette::Base, token("background"));
    palette.setColor(QPalette::AlternateBase, token("surfaceRaised"));
    palette.setColor(QPalette::Text, token("textPrimary"));
    palette.setColor(QPalette::PlaceholderText, token("textSecondary"));
    palette.setColor(QPalette::Button, token("surfaceRaised"));
    palette.setColor(QPalette::ButtonText, token("textPrimary"));
    palette.setColor(QPalette::BrightText, token("textOnPrimary"));
    palette.setColor(QPalette::Highlight, token("primary"));
    palette.setColor(QPalette::HighlightedText, token("textOnPrimary"));
    // Qt's dialogs draw their header and footer bands and the selected row's
    // tint in Light, the pressed row in Midlight, scroll bars in Mid and their
    // frame in Dark: one surface with a frosted frame, like the program's own
    // dialogs, with buttons raised above it.
    palette.setColor(QPalette::Light, token("surface"));
    palette.setColor(QPalette::Midlight, token("controlHover"));
    palette.setColor(QPalette::Mid, token("scrollbarThumb"));
    palette.setColor(QPalette::Dark, token("border"));
    // Shadow stays the style's: it is the modal dimming behind the program's
    // own dialogs.
    palette.setColor(QPalette::ToolTipBase, token("surfaceRaised"));
    palette.setColor(QPalette::ToolTipText, token("textPrimary"));
    palette.setColor(QPalette::Link, token("primary"));
    palette.setColor(QPalette::LinkVisited, token("primaryHover"));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, token("disabled"));
    for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Button})
        palette.setColor(QPalette::Disabled, role, token("controlDisabledBackground"));
    return palette;
}

bool applyThemePalette(QQmlEngine& engine)
{
    QQmlComponent reader(&engine);
    reader.setData("import QtQml\nimport MAVOCameraManager\nQtObject { readonly property QtObject theme: Theme }\n",
                   QUrl(QStringLiteral("qrc:/mavo/ThemePaletteReader.qml")));
    const std::unique_ptr<QObject> holder(reader.create());
    const QObject* theme = holder ? holder->property("theme").value<QObject*>() : nullptr;
    if (!theme) {
        qWarning().noquote() << "theme-palette unavailable:" << reader.errorString().trimmed();
        return false;
    }
    QGuiApplication::setPalette(themePalette(*theme));
    return true;
}

} // namespace mavo::app

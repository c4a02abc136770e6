#pragma once

#include <QPalette>

class QObject;
class QQmlEngine;

namespace mavo::app {

// The application palette drawn from the QML singleton Theme: the program's
// own controls set their colours from Theme, but Qt's own controls and
// dialogs (the non-native folder dialog) draw with the palette, which would
// otherwise be the Basic style's light one.
QPalette themePalette(const QObject& theme);

// Reads Theme through the engine and makes its palette the application's.
// False, with a warning, when Theme cannot be read.
bool applyThemePalette(QQmlEngine& engine);

} // namespace mavo::app

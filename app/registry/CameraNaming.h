#pragma once

#include <QString>
#include <QVariantMap>

// Names of registered cameras: what a name may be, the default names in the
// current language (and their recognition in every language), the rules for
// the cameras' network names, and the display row of a registration.
namespace mavo::app {

QString defaultWirelessName();
QString wiredBaseName();
// Wired base name, a space and the number (numbers below 1 give 1).
QString wiredDefaultName(int number);

bool isDefaultWirelessName(const QString& name);
// The bare wired names (the three base names and "Camera").
bool isDefaultWiredBaseName(const QString& name);
// Reads "<wired base name> N" in any language; the bare base name gives 1.
bool parseWiredDefaultName(const QString& name, int* number = nullptr);
int wiredDefaultNumberOf(const QVariantMap& record);
bool hasUserChosenName(const QVariantMap& record);

// False for a name a folder cannot carry (control characters, \ / : * ? " < > |,
// or a name made only of dots).
bool isValidDisplayNameChars(const QString& name);
enum class DisplayNameProblem { None, Empty, TooLong, BadCharacters };
// The first of the emptiness, length (20) and character rules the trimmed name breaks.
DisplayNameProblem displayNameProblem(const QString& name);

bool isWirelessSsidDisplayName(const QString& name);
bool shouldPrefillWirelessRename(bool nameUserEdited, const QString& displayName);
QString prefixedWirelessSsid(const QString& text);
QString canonicalWirelessSsid(const QString& ssid);
bool isValidConfigurableWifiSsid(const QString& ssid);
QString configurableWifiSsidSuffix(const QString& ssid);
// What a field for the name behind the prefix keeps of a typed text: one
// leading prefix dropped, then only the characters such a name may hold.
QString editableWifiSsidSuffix(const QString& text);
// The name a wireless camera gets from a network name nobody typed: the name
// itself when it is a camera network name a folder can carry, else the
// default wireless name.
QString wirelessAutoDisplayName(const QString& name);

QString shortIdFor(const QVariantMap& record);
// A copy with displayNameForUi, nameUnresolved, shortId and the model fallback.
QVariantMap decorateForDisplay(const QVariantMap& record);

} // namespace mavo::app

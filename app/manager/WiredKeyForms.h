#pragma once

#include <QString>

// Comparing a registered wired key with a listed device's key across the
// forms keys have had (device paths, Media Foundation serials, caps fallback).
// Qt Core only, reentrant.
namespace mavo::app {

// The name part of a caps-fallback key; "" for any other key.
QString capsFallbackName(const QString& stableKey);
// The serial of an "mf-usb-serial:" key, trimmed and lower-cased; "" otherwise.
QString mfUsbSerialOf(const QString& stableKey);
bool sameWiredIdentity(const QString& registeredKey, const QString& deviceKey, const QString& deviceName);

} // namespace mavo::app

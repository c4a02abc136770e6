#pragma once

#include <QString>
#include <QVariantMap>

// Comparing a registered wired key with a listed device's key across the
// forms keys have had (device paths, Media Foundation serials, caps fallback),
// and whether a registration's own key still binds it to a live device.
// Qt Core only, reentrant.
namespace mavo::app {

// The name part of a caps-fallback key; "" for any other key.
QString capsFallbackName(const QString& stableKey);
// The serial of an "mf-usb-serial:" key, trimmed and lower-cased; "" otherwise.
QString mfUsbSerialOf(const QString& stableKey);
bool sameWiredIdentity(const QString& registeredKey, const QString& deviceKey, const QString& deviceName);

// The registration's device id when the registration itself says it is
// bound to a live wired device: not wireless, a usable key (not unbound, not
// caps-fallback), online and with a device id. The caller still requires the
// last discovery result to list that id.
QString boundWiredDeviceIdOf(const QVariantMap& registration);

} // namespace mavo::app

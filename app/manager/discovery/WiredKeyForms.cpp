/*
 * Takes apart the text keys of wired cameras and decides whether two keys, or a registration and a
 * live device, mean the same camera. Unusable input, such as an empty key, a key of another form
 * or an offline registration, gives an empty string or false, so callers must read those as no
 * match.
 */
#include "manager/discovery/WiredKeyForms.h"

#include "registry/DeviceIdentity.h"

namespace mavo::app {

QString capsFallbackName(const QString& stableKey)
{
    if (!isCapsFallbackStableKey(stableKey))
        return {};
    const QString key = stableKey.trimmed();
    return key.left(key.indexOf(QLatin1Char('|'))).trimmed();
}

QString mfUsbSerialOf(const QString& stableKey)
{
    const QString key = stableKey.trimmed();
    if (!isMfUsbSerialKey(key))
        return {};
    return key.mid(int(qstrlen(kMfUsbSerialKeyPrefix))).trimmed().toLower();
}

bool sameWiredIdentity(const QString& registeredKey, const QString& deviceKey, const QString& deviceName)
{
    const QString registered = registeredKey.trimmed();
    const QString device = deviceKey.trimmed();
    if (registered.isEmpty() || device.isEmpty())
        return false;
    if (registered == device)
        return true;
    // Only the registered side may be a caps-fallback key here; a device key of that form matches
    // by equal text alone. Names are compared without case, and an empty name matches nothing.
    if (isCapsFallbackStableKey(registered) && (isMfUsbSerialKey(device) || isWindowsDevicePathKey(device))) {
        const QString name = capsFallbackName(registered);
        return !name.isEmpty() && name.compare(deviceName.trimmed(), Qt::CaseInsensitive) == 0;
    }
    return isWindowsDevicePathKey(registered) && isWindowsDevicePathKey(device)
           && normalizeDevicePath(registered) == normalizeDevicePath(device);
}

QString boundWiredDeviceIdOf(const QVariantMap& registration)
{
    if (registration.isEmpty() || registration.value(QStringLiteral("type")).toString() == QLatin1String("wireless"))
        return {};
    const QString key = registration.value(QStringLiteral("stableKey")).toString();
    if (isNeverBindingWiredKey(key))
        return {};
    // A missing online entry reads as false and so counts as offline.
    if (!registration.value(QStringLiteral("online")).toBool())
        return {};
    return registration.value(QStringLiteral("deviceId")).toString().trimmed();
}

} // namespace mavo::app

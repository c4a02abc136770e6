/*
 * Compares the traces a wired camera leaves in its registration with those of a live device.
 * Serials are reduced to one normal form first, and USB ids and device paths are compared
 * regardless of spelling.
 */
#include "registry/WiredRegistrationKeys.h"

#include "registry/DeviceIdentity.h"

namespace mavo::app {

QString cableSerialFromMfUsbSerialKey(const QString& stableKey)
{
    if (!isMfUsbSerialKey(stableKey))
        return {};
    // The key is trimmed before the prefix is cut, so the length fits; "mf-usb-serial:AB12" leaves
    // "ab12".
    const QString serial = stableKey.trimmed().mid(int(qstrlen(kMfUsbSerialKeyPrefix))).trimmed().toLower();
    return isJunkUsbSerial(serial) ? QString() : serial;
}

QString cableSerialOfRecord(const QVariantMap& record)
{
    const QString cable = normalizeWiredCableSerial(record.value(QStringLiteral("wiredCableSerial")).toString());
    if (!cable.isEmpty())
        return cable;
    const QString fromKey = cableSerialFromMfUsbSerialKey(record.value(QStringLiteral("stableKey")).toString());
    if (!fromKey.isEmpty())
        return fromKey;
    return normalizeWiredCableSerial(record.value(QStringLiteral("lastWiredCableSerial")).toString());
}

// Looks at the two serial fields only; a serial carried in the stable key does not count here.
bool hasNoCableSerial(const QVariantMap& record)
{
    return record.value(QStringLiteral("wiredCableSerial")).toString().trimmed().isEmpty()
        && record.value(QStringLiteral("lastWiredCableSerial")).toString().trimmed().isEmpty();
}

bool keysMatchUsbVidPid(const QString& stableKey, const QString& lastWiredLiveKey, const QString& usbVid,
                        const QString& usbPid)
{
    const QString vid = usbVid.trimmed().toUpper();
    const QString pid = usbPid.trimmed().toUpper();
    // Incomplete ids from the device match nothing, even when the keys carry no ids.
    if (vid.isEmpty() || pid.isEmpty())
        return false;
    QString keyVid;
    QString keyPid;
    // The last live key is parsed only if the stable key yields no ids.
    if (!parseUsbVidPid(stableKey, &keyVid, &keyPid) && !parseUsbVidPid(lastWiredLiveKey, &keyVid, &keyPid))
        return true;
    return !keyVid.isEmpty() && !keyPid.isEmpty() && keyVid.compare(vid, Qt::CaseInsensitive) == 0
        && keyPid.compare(pid, Qt::CaseInsensitive) == 0;
}

bool wiredKeysMatch(const QString& registrationKey, const QString& liveKey)
{
    const QString reg = registrationKey.trimmed();
    const QString live = liveKey.trimmed();
    // Tested before equality, so identical text cannot match when either key is of a kind that
    // does not bind.
    if (reg.isEmpty() || live.isEmpty() || isUnboundWiredKey(reg) || isNeverBindingWiredKey(live))
        return false;
    if (reg == live)
        return true;
    return isWindowsDevicePathKey(reg) && isWindowsDevicePathKey(live)
        && normalizeDevicePath(reg) == normalizeDevicePath(live);
}

} // namespace mavo::app

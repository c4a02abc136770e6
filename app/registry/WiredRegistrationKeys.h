#pragma once

#include <QString>
#include <QVariantMap>

// The evidence that ties an offline wired registration to a device seen
// again: its cable serial, its last live key and the USB ids in its keys.
namespace mavo::app {

// Serial carried by an "mf-usb-serial:" key, lower case; "" when junk or no such key.
QString cableSerialFromMfUsbSerialKey(const QString& stableKey);
// wiredCableSerial, else the serial of an "mf-usb-serial:" key, else lastWiredCableSerial.
QString cableSerialOfRecord(const QVariantMap& record);
bool hasNoCableSerial(const QVariantMap& record);
// The USB ids in the stable key (else in the last live key) equal the given
// ones; keys without ids match every device.
bool keysMatchUsbVidPid(const QString& stableKey, const QString& lastWiredLiveKey, const QString& usbVid,
                        const QString& usbPid);
// A registration key and a live key name the same device.
bool wiredKeysMatch(const QString& registrationKey, const QString& liveKey);

} // namespace mavo::app

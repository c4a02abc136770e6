#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A sysfs tree laid out as the kernel's, for the USB identity readers:
// class/video4linux/videoN/device links to the USB interface folder, whose
// parent is the USB device with idVendor, idProduct and serial; the device is
// also linked from bus/usb/devices. Lives as long as the object.
class SysfsFixture
{
public:
    SysfsFixture();

    QString root() const { return m_dir.path(); }
    // The USB device folder of a bus port such as "1-4".
    QString usbDevice(const QString& busPort) const;

    // A null serial leaves the attribute out; the bytes are written as given.
    void addCamera(int videoNode, const QString& busPort, const QByteArray& vid, const QByteArray& pid,
                   const QByteArray& serial);
    // A USB device with the ids but no video node (another function of a camera).
    void addUsbDevice(const QString& busPort, const QByteArray& vid, const QByteArray& pid, const QByteArray& serial);
    static bool writeFile(const QString& path, const QByteArray& bytes);

private:
    QTemporaryDir m_dir;
};

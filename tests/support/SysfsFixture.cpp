/*
 * Builds a small imitation of the sysfs tree in a temporary folder, with USB device folders
 * holding id files and links leading to them from the bus and video class folders. Adding a camera
 * first adds its USB device, then an interface folder below it.
 */
#include "SysfsFixture.h"

#include <QDir>
#include <QFile>

SysfsFixture::SysfsFixture()
{
    QDir(m_dir.path()).mkpath(QStringLiteral("class/video4linux"));
    QDir(m_dir.path()).mkpath(QStringLiteral("bus/usb/devices"));
}

QString SysfsFixture::usbDevice(const QString& busPort) const
{
    return m_dir.path() + QStringLiteral("/devices/pci0000:00/usb1/") + busPort;
}

bool SysfsFixture::writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

void SysfsFixture::addUsbDevice(const QString& busPort, const QByteArray& vid, const QByteArray& pid,
                                const QByteArray& serial)
{
    const QString folder = usbDevice(busPort);
    QDir().mkpath(folder);
    writeFile(folder + QStringLiteral("/idVendor"), vid + '\n');
    writeFile(folder + QStringLiteral("/idProduct"), pid + '\n');
    // A null serial leaves the file out, while an empty but non-null one creates an empty file.
    if (!serial.isNull())
        writeFile(folder + QStringLiteral("/serial"), serial);
    QFile::link(folder, m_dir.path() + QStringLiteral("/bus/usb/devices/") + busPort);
}

void SysfsFixture::addCamera(int videoNode, const QString& busPort, const QByteArray& vid, const QByteArray& pid,
                             const QByteArray& serial)
{
    addUsbDevice(busPort, vid, pid, serial);
    // Bus port "1-2" gives ".../usb1/1-2/1-2:1.0", so the id files lie one folder above the
    // interface that the video node links to.
    const QString interface = usbDevice(busPort) + QLatin1Char('/') + busPort + QStringLiteral(":1.0");
    QDir().mkpath(interface);
    const QString classFolder = m_dir.path() + QStringLiteral("/class/video4linux/video%1").arg(videoNode);
    QDir().mkpath(classFolder);
    QFile::link(interface, classFolder + QStringLiteral("/device"));
}

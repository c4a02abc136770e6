/*
 * Finds the USB serial of a wired camera from its device path, through sysfs for a V4L2 node and
 * otherwise from the instance id inside a Windows device path. resolveWiredCableSerial asks for
 * the device's own serial first and then for one shared by the USB devices with the same vendor
 * and product id. Attributes are read afresh on each call, so answers follow what is plugged in,
 * and an empty string means that no usable serial was found.
 */
#include "manager/UsbSerialReader.h"

#include "registry/DeviceIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

Q_LOGGING_CATEGORY(lcWiredHub, "mavo.camera.wiredhub", QtInfoMsg)

namespace mavo::app {

namespace {

// A missing, unreadable or empty attribute gives empty text alike; trimming takes off the newline
// that ends a sysfs value.
QString readAttribute(const QString& folder, const char* name)
{
    QFile file(folder + QLatin1Char('/') + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Descriptor strings are short; a bound read keeps a hostile attribute harmless.
    return QString::fromUtf8(file.read(512)).trimmed();
}

// USB interface folders in sysfs lack these two files, so the walk in usbDeviceFor passes them and
// stops at the device itself.
bool isUsbDeviceFolder(const QString& folder)
{
    return QFileInfo::exists(folder + QStringLiteral("/idVendor"))
           && QFileInfo::exists(folder + QStringLiteral("/idProduct"));
}

// The last segment of an instance id when it can be a serial at all.
QString instanceIdSerialPart(const QString& instanceId)
{
    // Without a backslash lastIndexOf gives -1, and the whole text is taken as the part.
    const QString part = instanceId.mid(instanceId.lastIndexOf(QLatin1Char('\\')) + 1).trimmed();
    if (part.isEmpty() || isGeneratedInstanceIdSerial(part) || part.contains(QLatin1Char('\\'))
        || part.contains(QLatin1Char('/')) || part.contains(QLatin1Char('#')))
        return {};
    return part;
}

QString usableSerial(const QString& text)
{
    // Lower case lets serials be compared as plain strings, which the count in
    // findSiblingUsbSerial relies on.
    return isJunkUsbSerial(text) ? QString() : text.trimmed().toLower();
}

} // namespace

QString deviceInstanceIdFromPath(const QString& devicePath)
{
    QString path = devicePath.trimmed();
    if (path.isEmpty())
        return {};
    // Each of these prefixes is four characters long, so one cut fits them all.
    if (path.startsWith(QLatin1String("\\\\?\\"), Qt::CaseInsensitive)
        || path.startsWith(QLatin1String("\\\\.\\"), Qt::CaseInsensitive) || path.startsWith(QLatin1String("//?/"))
        || path.startsWith(QLatin1String("//./")))
        path = path.mid(4);
    const int classPart = int(path.indexOf(QLatin1String("#{")));
    if (classPart > 0)
        path.truncate(classPart);
    // Matters for a path without a class part, as the cut above otherwise removes this suffix too.
    if (path.endsWith(QLatin1String("\\global"), Qt::CaseInsensitive))
        path.chop(7);
    path.replace(QLatin1Char('#'), QLatin1Char('\\'));
    return path.toUpper();
}

UsbSerialReader::UsbSerialReader(QString sysfsRoot)
    : m_root(std::move(sysfsRoot))
{
}

UsbDeviceIdentity UsbSerialReader::usbDeviceFor(const QString& devicePath) const
{
    UsbDeviceIdentity identity;
    const QString node = v4l2DeviceNode(devicePath);
    if (node.isEmpty())
        return identity;
    const QString name = QFileInfo(node).fileName();
    const QString link = m_root + QStringLiteral("/class/video4linux/") + name + QStringLiteral("/device");
    // Resolves the link to the real device folder, whose parents lead to the USB device; a missing
    // link gives an empty path and skips the loop. The root is resolved as well, or the prefix
    // test would fail for a root reached through a link.
    QString folder = QFileInfo(link).canonicalFilePath();
    const QString root = QFileInfo(m_root).canonicalFilePath();
    // The interface folder first, then its parents up to the USB device;
    // never above the sysfs root.
    for (int depth = 0; depth < 8 && !folder.isEmpty() && folder.startsWith(root) && folder != root; ++depth) {
        if (isUsbDeviceFolder(folder)) {
            identity.usbVid = normalizeUsbId(readAttribute(folder, "idVendor"));
            identity.usbPid = normalizeUsbId(readAttribute(folder, "idProduct"));
            identity.serial = readAttribute(folder, "serial");
            identity.found = true;
            return identity;
        }
        folder = QFileInfo(folder).path();
    }
    return identity;
}

QString UsbSerialReader::usbInstanceSerialFor(const QString& devicePath, UsbSerialMode mode) const
{
    // A V4L2 node is answered from sysfs alone. The mode matters only here; a serial from an
    // instance id is filtered in either mode.
    if (!v4l2DeviceNode(devicePath).isEmpty()) {
        const UsbDeviceIdentity identity = usbDeviceFor(devicePath);
        if (identity.serial.isEmpty())
            return {};
        return mode == UsbSerialMode::Raw ? identity.serial : usableSerial(identity.serial);
    }
    const QString part = instanceIdSerialPart(deviceInstanceIdFromPath(devicePath));
    return part.isEmpty() ? QString() : usableSerial(part);
}

QString UsbSerialReader::findSiblingUsbSerial(const QString& devicePath) const
{
    QString vid;
    QString pid;
    // The path text is tried first; sysfs is asked only when it does not yield both ids.
    if (!parseUsbVidPid(devicePath, &vid, &pid)) {
        const UsbDeviceIdentity identity = usbDeviceFor(devicePath);
        vid = identity.usbVid;
        pid = identity.usbPid;
    }
    if (!isKnownUsbId(vid) || !isKnownUsbId(pid))
        return {};
    const QDir devices(m_root + QStringLiteral("/bus/usb/devices"));
    QStringList serials;
    for (const QString& entry : devices.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString folder = devices.filePath(entry);
        if (normalizeUsbId(readAttribute(folder, "idVendor")) != vid
            || normalizeUsbId(readAttribute(folder, "idProduct")) != pid)
            continue;
        const QString serial = usableSerial(readAttribute(folder, "serial"));
        if (!serial.isEmpty())
            serials.append(serial);
    }
    // Answers only when all usable serials agree: "a1" and "a1" give "a1", but "a1" and "b2" give
    // nothing, as the camera's own cannot be told apart. Matching devices without a usable serial
    // do not count.
    if (serials.isEmpty() || serials.count(serials.constFirst()) != serials.size())
        return {};
    qCInfo(lcWiredHub).noquote() << QStringLiteral("wired-sibling-serial vid=%1 pid=%2 serial=%3 count=%4")
                                        .arg(vid, pid, serials.constFirst())
                                        .arg(serials.size());
    return serials.constFirst();
}

QString UsbSerialReader::resolveWiredCableSerial(const QString& devicePath) const
{
    if (devicePath.trimmed().isEmpty())
        return {};
    // A junk serial of the device itself is filtered to empty here and so leads to the sibling
    // search.
    const QString own = usbInstanceSerialFor(devicePath, UsbSerialMode::Filtered);
    return own.isEmpty() ? findSiblingUsbSerial(devicePath) : own;
}

} // namespace mavo::app

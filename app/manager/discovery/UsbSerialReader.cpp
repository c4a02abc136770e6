/*
 * Finds the USB ids and cable serial of a wired camera. For a V4L2 node it follows the sysfs
 * device link and climbs to the USB device's folder; for other paths it takes the serial from the
 * path text. resolveWiredCableSerial ties this together: the device's own serial first, then one
 * shared by connected devices with the same ids. Sysfs lookups start from m_root, and the last log
 * line per device path is remembered so that repeated lookups stay quiet.
 */
#include "manager/discovery/UsbSerialReader.h"

#include "registry/DeviceIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <utility>

Q_LOGGING_CATEGORY(lcWiredHub, "mavo.camera.wiredhub", QtInfoMsg)

namespace mavo::app {

namespace {

// readAttribute fills exactly one side: a non-empty text with problem None, or an empty text with
// the reason.
struct Attribute
{
    QString text;
    SysfsSerialProblem problem = SysfsSerialProblem::None;
};

// A video4linux device's folder sits a level or two below its USB device;
// the climb stops after this many, also in a tree without one.
constexpr int kMaxFoldersUp = 8;

// One sysfs attribute as text. sysfs files report a size of 4096 whatever
// they hold, so the length is judged by what a bounded read returns.
Attribute readAttribute(const QString& folder, const char* name)
{
    const QString path = folder + QLatin1Char('/') + QLatin1String(name);
    const QFileInfo info(path);
    if (!info.exists())
        return {{}, SysfsSerialProblem::Missing};
    // Only a regular file: a FIFO or a device node could block or never end.
    if (!info.isFile())
        return {{}, SysfsSerialProblem::Unreadable};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {{}, SysfsSerialProblem::Unreadable};
    // One byte more for the line feed, and one more to tell a text too long.
    QByteArray bytes = file.read(kMaxSysfsSerialBytes + 2);
    // A failed read can also return no bytes, so the error is checked before an empty result is
    // taken for a missing serial.
    if (file.error() != QFileDevice::NoError)
        return {{}, SysfsSerialProblem::Unreadable};
    // Removed before the length check, so a text of exactly the maximum length plus its line feed
    // still passes. Only one is removed; a second counts as a control character below.
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.size() > kMaxSysfsSerialBytes)
        return {{}, SysfsSerialProblem::TooLong};
    // Tested ahead of the loop, which would otherwise report a NUL as an ordinary control
    // character.
    if (bytes.contains('\0'))
        return {{}, SysfsSerialProblem::ContainsNul};
    for (const char c : std::as_const(bytes)) {
        // The cast matters where char is signed: bytes of multi-byte UTF-8 characters would be
        // negative there and be rejected as control characters.
        if ((uchar(c) < 0x20 && c != '\t') || c == 0x7f)
            return {{}, SysfsSerialProblem::ControlCharacter};
    }
    // Stateless makes a sequence cut off at the end an error instead of holding it back for a next
    // call. Decoding happens on conversion to QString, so hasError() means something only after
    // that.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {{}, SysfsSerialProblem::NotUtf8};
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {{}, SysfsSerialProblem::Missing};
    return {trimmed, SysfsSerialProblem::None};
}

// Drops the reason, so an absent, unreadable or malformed attribute all read as "".
QString attributeText(const QString& folder, const char* name)
{
    return readAttribute(folder, name).text;
}

// The interface folders below a USB device lack these two files, which is what lets the climb tell
// them apart.
bool isUsbDeviceFolder(const QString& folder)
{
    return QFileInfo::exists(folder + QStringLiteral("/idVendor"))
           && QFileInfo::exists(folder + QStringLiteral("/idProduct"));
}

// The last segment of an instance id when it can be a serial at all.
QString instanceIdSerialPart(const QString& instanceId)
{
    // Without a backslash lastIndexOf gives -1, and the whole id is taken as the part.
    const QString part = instanceId.mid(instanceId.lastIndexOf(QLatin1Char('\\')) + 1).trimmed();
    if (part.isEmpty() || isGeneratedInstanceIdSerial(part) || part.contains(QLatin1Char('\\'))
        || part.contains(QLatin1Char('/')) || part.contains(QLatin1Char('#')))
        return {};
    return part;
}

// Lower-casing makes serials comparable: "ABC123" and "abc123" count as the same cable. Junk
// becomes "", which callers treat as no serial.
QString usableSerial(const QString& text)
{
    return isJunkUsbSerial(text) ? QString() : text.trimmed().toLower();
}

} // namespace

QString sysfsSerialProblemWord(SysfsSerialProblem problem)
{
    switch (problem) {
    case SysfsSerialProblem::None:
        return QStringLiteral("none");
    case SysfsSerialProblem::Missing:
        return QStringLiteral("missing");
    case SysfsSerialProblem::Unreadable:
        return QStringLiteral("unreadable");
    case SysfsSerialProblem::TooLong:
        return QStringLiteral("too-long");
    case SysfsSerialProblem::NotUtf8:
        return QStringLiteral("not-utf8");
    case SysfsSerialProblem::ContainsNul:
        return QStringLiteral("nul-inside");
    case SysfsSerialProblem::ControlCharacter:
        return QStringLiteral("control-character");
    }
    return QStringLiteral("unknown");
}

QString deviceInstanceIdFromPath(const QString& devicePath)
{
    QString path = devicePath.trimmed();
    if (path.isEmpty())
        return {};
    if (path.startsWith(QLatin1String("\\\\?\\"), Qt::CaseInsensitive)
        || path.startsWith(QLatin1String("\\\\.\\"), Qt::CaseInsensitive) || path.startsWith(QLatin1String("//?/"))
        || path.startsWith(QLatin1String("//./")))
        path = path.mid(4);
    // Has to run before the # signs are replaced, since it searches for one.
    const int classPart = int(path.indexOf(QLatin1String("#{")));
    if (classPart > 0)
        path.truncate(classPart);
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
    // Resolving the link leads into the real device tree; the parents of the unresolved path would
    // just be class folders. A missing link gives "", which keeps the loop below from running.
    QString folder = QFileInfo(link).canonicalFilePath();
    const QString root = QFileInfo(m_root).canonicalFilePath();
    // The interface folder first, then its parents up to the USB device;
    // never above the sysfs root.
    const QString inside = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    // Typically the interface folder 1-2:1.0 fails the test and its parent 1-2 passes; stopping at
    // the nearest match keeps a hub further up from being taken. The check for an empty root is
    // needed because `inside` would then be "/", which every absolute path starts with.
    for (int depth = 0; depth < kMaxFoldersUp && !root.isEmpty() && folder.startsWith(inside); ++depth) {
        if (isUsbDeviceFolder(folder)) {
            identity.usbVid = normalizeUsbId(attributeText(folder, "idVendor"));
            identity.usbPid = normalizeUsbId(attributeText(folder, "idProduct"));
            // A bad serial does not void the identity: the ids stay usable, `found` is set, and
            // serialProblem tells why the text is empty.
            const Attribute serial = readAttribute(folder, "serial");
            identity.serial = serial.text;
            identity.serialProblem = serial.problem;
            identity.usbDeviceFolder = folder;
            identity.found = true;
            return identity;
        }
        folder = QFileInfo(folder).path();
    }
    return identity;
}

// Raw has an effect only for V4L2 nodes, where it returns the serial without the junk filter and
// lower-casing. A serial cut from an instance id is filtered in either mode.
QString UsbSerialReader::usbInstanceSerialFor(const QString& devicePath, UsbSerialMode mode) const
{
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
    if (!parseUsbVidPid(devicePath, &vid, &pid)) {
        const UsbDeviceIdentity identity = usbDeviceFor(devicePath);
        vid = identity.usbVid;
        pid = identity.usbPid;
    }
    if (!isKnownUsbId(vid) || !isKnownUsbId(pid))
        return {};
    // Entries here are symlinks to folders; QDir::Dirs includes them as long as NoSymLinks is not
    // set.
    const QDir devices(m_root + QStringLiteral("/bus/usb/devices"));
    QStringList serials;
    for (const QString& entry : devices.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString folder = devices.filePath(entry);
        if (normalizeUsbId(attributeText(folder, "idVendor")) != vid
            || normalizeUsbId(attributeText(folder, "idProduct")) != pid)
            continue;
        const QString serial = usableSerial(attributeText(folder, "serial"));
        if (!serial.isEmpty())
            serials.append(serial);
    }
    // Accepts a serial only when every usable one agrees: [a1, a1] gives a1, while [a1, b2] gives
    // "" because nothing tells which belongs to this device. The empty test must come first, as
    // constFirst() needs an element.
    if (serials.isEmpty() || serials.count(serials.constFirst()) != serials.size())
        return {};
    qCInfo(lcWiredHub).noquote() << QStringLiteral("wired-sibling-serial vid=%1 pid=%2 serial=%3 count=%4")
                                        .arg(vid, pid, serials.constFirst())
                                        .arg(serials.size());
    return serials.constFirst();
}

// The sibling search runs only when the device has no usable serial of its own, so its result may
// have been read from another device with the same ids.
QString UsbSerialReader::resolveWiredCableSerial(const QString& devicePath) const
{
    if (devicePath.trimmed().isEmpty())
        return {};
    QString own;
    if (!v4l2DeviceNode(devicePath).isEmpty()) {
        const UsbDeviceIdentity identity = usbDeviceFor(devicePath);
        // Logged from the unfiltered identity, so that a junk serial can be told from a missing
        // one.
        logOwnSerialState(devicePath, identity);
        own = usableSerial(identity.serial);
    } else {
        own = usbInstanceSerialFor(devicePath, UsbSerialMode::Filtered);
    }
    return own.isEmpty() ? findSiblingUsbSerial(devicePath) : own;
}

void UsbSerialReader::logOwnSerialState(const QString& devicePath, const UsbDeviceIdentity& identity) const
{
    QString line;
    // Tested first because without a USB device the other fields hold nothing read from sysfs.
    if (!identity.found) {
        line = QStringLiteral("wired-hub-serial-fail step=no-usb-device devicePath=%1").arg(devicePath);
    } else if (identity.serialProblem != SysfsSerialProblem::None) {
        line = QStringLiteral("wired-hub-serial-fail step=sysfs-serial reason=%1 devicePath=%2 usbDevice=%3")
                   .arg(sysfsSerialProblemWord(identity.serialProblem), devicePath, identity.usbDeviceFolder);
    } else if (usableSerial(identity.serial).isEmpty()) {
        line = QStringLiteral("wired-hub-serial-fail step=sysfs-serial reason=junk devicePath=%1 usbDevice=%2")
                   .arg(devicePath, identity.usbDeviceFolder);
    } else {
        line = QStringLiteral("wired-hub-serial devicePath=%1 usbDevice=%2 serial=%3 via=sysfs")
                   .arg(devicePath, identity.usbDeviceFolder, usableSerial(identity.serial));
    }
    // A first lookup creates an empty entry, which differs from any line built above, so the first
    // state is logged. Only the latest line is kept per path, so a device that fails, recovers and
    // fails again is logged each time.
    QString& logged = m_loggedSerialStates[devicePath];
    if (logged == line)
        return;
    logged = line;
    qCInfo(lcWiredHub).noquote() << line;
}

} // namespace mavo::app

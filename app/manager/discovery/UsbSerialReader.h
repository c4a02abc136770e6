#pragma once

#include <QHash>
#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcWiredHub)

// The USB identity behind a video device path, read from sysfs: from
// /sys/class/video4linux/videoN/device up through its parents to the USB
// device, whose idVendor, idProduct and serial attributes the kernel took
// from the device descriptor. Windows-style interface paths carry their
// instance id instead, whose last segment is the serial. The sysfs root is a
// parameter so tests can point it at a fixture tree. Qt Core only.
namespace mavo::app {

// Why a USB device's serial attribute gave no text; the words appear in log lines.
enum class SysfsSerialProblem {
    None,
    Missing,     // no attribute (the device reports no serial string)
    Unreadable,  // not a regular file, or the read failed
    TooLong,     // longer than any USB string descriptor can be
    NotUtf8,     // the kernel writes UTF-8; anything else is not a descriptor
    ContainsNul, // a NUL inside the text
    ControlCharacter, // another control character: no descriptor text, and unfit for a log line
};
QString sysfsSerialProblemWord(SysfsSerialProblem problem);

struct UsbDeviceIdentity
{
    QString usbVid;   // four upper-case hex digits, or ""
    QString usbPid;
    QString serial;   // as the device reports it, trimmed; "" when refused
    SysfsSerialProblem serialProblem = SysfsSerialProblem::Missing;
    QString usbDeviceFolder; // the USB device's folder under the sysfs root
    bool found = false;
};

// The longest serial attribute accepted, in bytes without the line feed. A
// string descriptor holds at most 126 UTF-16 units, so a real serial never
// comes near it; a larger file is no descriptor and is never cut down to one.
inline constexpr int kMaxSysfsSerialBytes = 255;

enum class UsbSerialMode { Filtered, Raw };

class UsbSerialReader
{
public:
    explicit UsbSerialReader(QString sysfsRoot = QStringLiteral("/sys"));

    QString sysfsRoot() const { return m_root; }

    // The USB device behind a V4L2 node path ("/dev/videoN"); not found for other paths.
    UsbDeviceIdentity usbDeviceFor(const QString& devicePath) const;

    // The serial of the device's own USB node (V4L2) or instance id (Windows
    // path). Filtered: lower-cased, "" when it cannot identify a camera.
    // Raw: the reported text, for diagnostics and key migration.
    QString usbInstanceSerialFor(const QString& devicePath, UsbSerialMode mode) const;
    // The serial shared by every present USB device with the path's vendor
    // and product id; "" when they disagree or none has one.
    QString findSiblingUsbSerial(const QString& devicePath) const;
    // The cable serial of a device: its own serial, else its siblings'.
    // Why a V4L2 device's own serial was refused is logged once per change.
    QString resolveWiredCableSerial(const QString& devicePath) const;

private:
    void logOwnSerialState(const QString& devicePath, const UsbDeviceIdentity& identity) const;

    QString m_root;
    // Device path to the last state logged, so that a listing every few
    // seconds repeats nothing.
    mutable QHash<QString, QString> m_loggedSerialStates;
};

// "\\?\usb#vid_1d6b&pid_0104#sn123#{...}" -> "USB\VID_1D6B&PID_0104\SN123".
QString deviceInstanceIdFromPath(const QString& devicePath);

} // namespace mavo::app

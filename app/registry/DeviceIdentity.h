#pragma once


#include <QString>

// What a wired camera's identity text is: which kind of stable key a text is,
// the canonical forms of device paths, USB ids and cable serials, and whether
// a USB serial can identify a camera at all. The registry and device discovery
// both ask these functions, so each question has exactly one answer.
// Reentrant; callable from any thread.
namespace mavo::app {

inline constexpr char kUnboundWiredKeyPrefix[] = "unbound-wired:";
inline constexpr char kMfUsbSerialKeyPrefix[] = "mf-usb-serial:";

bool isUnboundWiredKey(const QString& stableKey);
bool isMfUsbSerialKey(const QString& stableKey);
// A key that never keeps a wired registration bound to a live device, and
// that no listed device claims a registration by: an unbound placeholder or
// a caps fallback, which name no one device.
bool isNeverBindingWiredKey(const QString& stableKey);
// The V4L2 node a key names ("/dev/videoN"), or "".
QString v4l2DeviceNode(const QString& stableKey);
bool isWindowsDevicePathKey(const QString& stableKey);
// "name|caps" key of a device that reported no path.
bool isCapsFallbackStableKey(const QString& stableKey);
// The name a V4L2 device has before it is identified ("1a2b (V4L2)").
bool isV4l2PlaceholderName(const QString& deviceName);
bool isProvisionalV4lIdentity(const QString& stableKey, const QString& deviceName,
                              const QString& usbVid, const QString& usbPid);

// The kind word log lines report for a key ("empty", "unbound-wired", ...).
QString stableKeyKind(const QString& stableKey);

QString normalizeDevicePath(const QString& path);
QString normalizeWiredCableSerial(const QString& serial);
// Four upper-case hex digits ("0000" for blank), or "" when not hexadecimal.
QString normalizeUsbId(const QString& id);
bool isKnownUsbId(const QString& id);
// Finds "vid_XXXX ... pid_XXXX"; the outputs are left alone without a match.
bool parseUsbVidPid(const QString& text, QString* vid = nullptr, QString* pid = nullptr);

// True when the text must not be used as a camera's cable serial.
bool isJunkUsbSerial(const QString& serial);
bool isGeneratedInstanceIdSerial(const QString& serial);
bool isJunkSerialWord(const QString& lowerText);
bool isUsbHostControllerName(const QString& lowerText);

} // namespace mavo::app

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

// Identifiers and small normalisers of registered cameras, shared by the
// registry, the camera manager and the camera settings service.
namespace mavo::app {

inline constexpr char kWirelessSsidPrefix[] = "NOLT_";
inline constexpr char kWirelessSsidKeyPrefix[] = "wireless:ssid:";
inline constexpr char kWirelessSerialKeyMarker[] = "#sn:";
inline constexpr int kMaxSerialNumberLength = 10;
inline constexpr int kMaxDisplayNameLength = 20;
inline constexpr int kMinWifiSsidLength = 8;
inline constexpr int kMaxWifiSsidLength = 20;

// "rtsp://" + the camera's fixed address + "/live".
QString defaultWirelessRtspUrl();
// "wireless:" + defaultWirelessRtspUrl(): the key older wireless registrations hold.
QString legacyDefaultWirelessStableKey();
// The camera's system information endpoint at its fixed address.
QUrl wirelessSystemInfoUrl();

// "reg_" + 8 hex digits of a new UUID.
QString newRegisteredCameraId();
// "unit:" + a new UUID.
QString newPhysicalUnitId();
QString nowIsoUtc();

// "wireless:ssid:<canonical ssid>#sn:<serial>", or "" when either part is missing.
QString wirelessStableKeyFor(const QString& ssid, const QString& serialNumber);
QString ssidFromWirelessStableKey(const QString& stableKey);
// "cam_wireless_" + 12 hex digits of SHA-256 of the key.
QString wirelessPreviewCameraId(const QString& stableKey);

QString normalizeCameraModel(const QString& model);
// The models a camera of that connection type ("wired" or "wireless") is
// registered as, in the order they are offered, the first chosen until the
// user picks another; none for any other type.
QStringList cameraModelsFor(const QString& connectionType);
QString normalizeRtspUrl(const QString& url);
QString normalizeSerialNumber(const QString& serial);
bool isDigitsOnly(const QString& text);
bool containsWhitespace(const QString& text);

// The first rule a trimmed serial number breaks.
enum class SerialNumberProblem { None, Empty, Whitespace, NotDigits, TooLong };
SerialNumberProblem serialNumberProblem(const QString& serial);

// Readers of the camera's JSON replies; "" when the member is missing.
QString modelFromSystemJson(const QByteArray& body);
QString ssidFromCameraJson(const QByteArray& body);

} // namespace mavo::app

#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

// Readers of the wireless camera's HTTP replies: JSON objects, its Wi-Fi
// settings page and key=value text. Pure functions of their input; only the
// JSON object reader writes a warning line.
namespace mavo::app {

// At most this much of a reply body is read.
inline constexpr qint64 kCameraReplyMaxBytes = 262144;
// A camera's Wi-Fi channel is 0 (AUTO) or 1 up to this.
inline constexpr int kMaxWifiChannel = 11;

// A single JSON object; else false with a translated reason.
bool parseCameraJsonObject(const QByteArray& body, QJsonObject* object, QString* error);
// flip, mirror (0/1), focus from "showgrid" else "focus" (absent when neither),
// shading 0..9, sense 0..10 (whole numbers of any size, clamped); values that
// are not whole JSON numbers read as 0.
QVariantMap imageSettingsFromDisplayJson(const QJsonObject& object);
// The camera's object with the requested keys replaced; "showgrid" only when
// requested, never "focus".
QJsonObject mergeDisplayPostBody(const QJsonObject& current, const QVariantMap& requested);

std::optional<QString> parseWifiSsid(const QByteArray& body);
std::optional<QString> ssidFromWifiJson(const QJsonObject& object);
std::optional<int> parseWifiChannel(const QByteArray& body);
std::optional<int> channelFromJson(const QJsonObject& object);
std::optional<int> channelFromWifiPage(const QString& text);
std::optional<int> parseChannelText(const QString& text);

QString formQueryValue(const QString& text, const QString& key);
QString htmlInputValue(const QString& text, const QString& name);
// Trimmed; percent-decoded as UTF-8 when it holds "%".
QString decodeCameraText(const QString& text);

// Whether the camera accepted a Wi-Fi form post; else false with the
// translated rejection text.
bool wifiFormPostAccepted(const QByteArray& body, QString* error);

// The form body of a Wi-Fi settings post: id=wifi-settings&<field>=<value>.
QByteArray wifiFormPostBody(const QString& field, const QString& value);
// The 16 bytes {"cmd":"reboot"}.
QByteArray rebootCommandBody();

} // namespace mavo::app

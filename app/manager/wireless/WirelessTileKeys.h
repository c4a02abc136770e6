#pragma once

#include <QString>

// The fields of a wireless camera's entry in the manager's active list and
// of its registration that the wireless classes read and write.
namespace mavo::app::wirelesstile {

inline const QString kType = QStringLiteral("type");
inline const QString kStatus = QStringLiteral("status");
inline const QString kWireless = QStringLiteral("wireless");
inline const QString kConnecting = QStringLiteral("connecting");
inline const QString kError = QStringLiteral("error");
inline const QString kWifiLinkOk = QStringLiteral("wifiLinkOk");
inline const QString kExpectedSsid = QStringLiteral("expectedSsid");

} // namespace mavo::app::wirelesstile

#pragma once

#include <QString>

// The fields of a wireless camera's registration that the wireless classes
// read, and the values of its shown camera's type and status.
namespace mavo::app::wirelesstile {

inline const QString kType = QStringLiteral("type");
inline const QString kStatus = QStringLiteral("status");
inline const QString kWireless = QStringLiteral("wireless");
inline const QString kConnecting = QStringLiteral("connecting");
inline const QString kError = QStringLiteral("error");

} // namespace mavo::app::wirelesstile

#pragma once

#include <QString>

// Keys of a registered camera record that the registry's units read most.
namespace mavo::app::record_keys {

inline const QString kId = QStringLiteral("registeredCameraId");
inline const QString kType = QStringLiteral("type");
inline const QString kStableKey = QStringLiteral("stableKey");
inline const QString kSerial = QStringLiteral("serialNumber");
inline const QString kOnline = QStringLiteral("online");
inline const QString kDeviceId = QStringLiteral("deviceId");
inline const QString kDummy = QStringLiteral("dummy");
inline const QString kUnit = QStringLiteral("physicalUnitId");

} // namespace mavo::app::record_keys

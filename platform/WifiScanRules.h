#pragma once

#include "PlatformAdapter.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Rules every platform implementation shares when it turns what its system
// reports into scan and survey results.
namespace mavo::platform {

// Name given to a cell that announces an empty network name.
inline constexpr char kHiddenSsidPlaceholder[] = "__WIFI_HIDDEN_SSID__";

// 2412..2472 MHz give channels 1..13; everything else (channel 14, 5 GHz) 0.
int wifiChannelForFrequencyMhz(int mhz);

// Six bytes as "AA:BB:CC:DD:EE:FF"; an empty text for any other length.
QString formatBssid(const QByteArray& macBytes);
// A textual MAC in any letter case, normalised to the form above; the text
// as given (upper-cased) when it is not six hex pairs.
QString normalizeBssidText(const QString& mac);

// One entry per exact network name: a later entry replaces the kept one
// only with a strictly better signal. Entries with an empty name are dropped.
// The order of the result is unspecified.
QList<WifiNetworkInfo> dedupeNetworksByName(const QList<WifiNetworkInfo>& entries);

// "a.b.c." from the camera's dotted address "a.b.c.d"; empty when the address
// is not a dotted IPv4 text.
QString cameraSubnetPrefix(const QString& cameraAddress);

// The PC's own IPv4 address on the camera network: the first address of an
// interface that is up and not loopback whose text starts with the prefix of
// the camera's address. Empty when there is none.
QString localCameraSubnetAddress(const QString& cameraAddress);

} // namespace mavo::platform

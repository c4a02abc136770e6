#pragma once

#include <QString>

// The WLAN profile document handed to the Windows Native Wi-Fi API when the
// PC joins a camera network. Pure text functions, so they are tested on every
// platform.
namespace mavo::platform {

// &, <, >, " and ' as XML entities (the ampersand first, so the entities
// written later are not escaped again).
QString escapeXml(const QString& text);

// A per-network profile named after the network: WPA2-PSK/AES when the pass
// phrase is not blank, otherwise open. The pass phrase is only escaped.
QString buildWlanProfileXml(const QString& ssid, const QString& passphrase);

} // namespace mavo::platform

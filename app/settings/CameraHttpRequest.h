#pragma once

#include <QNetworkRequest>
#include <QUrl>

// How the program asks the wireless camera over HTTP. The registry, the Wi-Fi
// reachability poll and the camera settings service all build their requests
// here, so they follow one rule.
namespace mavo::app {

inline constexpr char kCameraUserAgent[] = "MAVOCameraManager/0.1";

// A request for the URL with the program's User-Agent and the transfer
// time-out. A redirect is followed only within the URL's own origin (scheme,
// host and port): the camera only ever redirects to itself, and an answer
// from another host must not count as the camera's, nor get its posts.
QNetworkRequest cameraHttpRequest(const QUrl& url, int transferTimeoutMs);

} // namespace mavo::app

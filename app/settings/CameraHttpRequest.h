#pragma once

#include <QByteArray>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// How the program asks the wireless camera over HTTP. The registry, the Wi-Fi
// reachability poll, the camera's name fetch and the camera settings service
// all send their requests here, so they follow one rule.
namespace mavo::app {

inline constexpr char kCameraUserAgent[] = "MAVOCameraManager/0.1";

// Sends a GET of the URL, or with a form body a POST of that form, with the
// program's User-Agent, and returns the reply (owned by the manager, as any).
// A redirect is followed only within the URL's own origin (scheme, host and
// port): the camera only ever redirects to itself, and an answer from another
// host must not count as the camera's, nor get its posts.
// The transfer time-out bounds silence, not the whole exchange: when no byte
// moves either way for that long, the reply is aborted and finishes with
// QNetworkReply::OperationCanceledError. It never ends before its length.
QNetworkReply* sendCameraHttpRequest(QNetworkAccessManager& network, const QUrl& url, int transferTimeoutMs,
                                     const QByteArray* formBody = nullptr);

} // namespace mavo::app

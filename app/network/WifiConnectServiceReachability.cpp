/*
 * Polls the camera's HTTP system endpoint until it answers or the poll gives up. One poll spans
 * several attempts: each sends a request whose reply either ends the poll with success or counts
 * as a failure and schedules a retry. m_verifyingCamera is true while a poll runs, and both the
 * attempt and its reply handler do nothing without it. m_currentReply holds the request in flight,
 * which must be dropped before another is sent.
 */
#include "network/WifiConnectService.h"

#include "settings/CameraAddress.h"
#include "settings/CameraHttpRequest.h"
#include "network/WifiConnectServiceLog.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace mavo::app {
namespace {

QUrl reachabilityUrl()
{
    return cameraHttpUrl(QStringLiteral("/httpapi/system"));
}

} // namespace

void WifiConnectService::startCameraReachabilityCheck()
{
    // A camera already known to be reachable is reported at once, before this call returns,
    // without a request.
    if (m_cameraReachable) {
        Q_EMIT cameraReachabilityFinished(true);
        return;
    }
    startReachabilityPoll();
}

void WifiConnectService::startReachabilityPoll()
{
    dropCurrentReply();
    m_retryTimer->stop();
    m_attempts = 0;
    setVerifyingCamera(true);
    m_overallTimer->start(m_timings.overallTimeoutMs);
    qCInfo(lcWifiConnect) << "wifi-reachability-start" << "url=" << reachabilityUrl().toString()
                          << "maxAttempts=" << m_timings.maxAttempts
                          << "transferTimeoutMs=" << m_timings.transferTimeoutMs
                          << "overallTimeoutMs=" << m_timings.overallTimeoutMs;
    runReachabilityAttempt();
}

void WifiConnectService::stopReachabilityPoll()
{
    m_overallTimer->stop();
    m_retryTimer->stop();
    dropCurrentReply();
    m_attempts = 0;
    setVerifyingCamera(false);
}

void WifiConnectService::runReachabilityAttempt()
{
    if (!m_verifyingCamera || m_cameraReachable)
        return;
    const QUrl url = reachabilityUrl();
    if (url.isEmpty() || !url.isValid() || url.host().isEmpty()) {
        stopReachabilityPoll();
        setStatusCode(QStringLiteral("wifi_camera_url_invalid"));
        return;
    }
    dropCurrentReply();

    // m_attempts counts failed attempts, so the first request is logged as attempt 1.
    const int attempt = m_attempts + 1;
    qCInfo(lcWifiConnect) << "wifi-reachability-http-start" << "attempt=" << attempt
                          << "maxAttempts=" << m_timings.maxAttempts << "url=" << url.toString();
    QNetworkReply* reply = sendCameraHttpRequest(*m_network, url, m_timings.transferTimeoutMs);
    m_currentReply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply, attempt] { onReachabilityReply(reply, attempt); });
}

void WifiConnectService::onReachabilityReply(QNetworkReply* reply, int attempt)
{
    // The pointer is cleared before any early return, so dropCurrentReply does not touch a reply
    // already due for deletion.
    if (reply == m_currentReply)
        m_currentReply = nullptr;
    reply->deleteLater();
    if (!m_verifyingCamera || m_cameraReachable)
        return;

    const QNetworkReply::NetworkError error = reply->error();
    // A reply without a status attribute gives 0 and so fails the range test below.
    const int httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    qCInfo(lcWifiConnect) << "wifi-reachability-http-result" << "attempt=" << attempt
                          << "netError=" << int(error) << "httpStatus=" << httpStatus;

    if (error == QNetworkReply::NoError && httpStatus >= 200 && httpStatus <= 499) {
        setCameraReachable(true);
        setConnectCompletedThisSession(true);
        m_overallTimer->stop();
        m_retryTimer->stop();
        dropCurrentReply();
        m_attempts = 0;
        setVerifyingCamera(false);
        setStatusCode(QStringLiteral("wifi_camera_ready"));
        qCInfo(lcWifiConnect) << "wifi-reachability-ok" << "attempt=" << attempt;
        Q_EMIT cameraReachabilityFinished(true);
        return;
    }

    ++m_attempts;
    // With maxAttempts 3, the first two failures leave m_attempts at 1 and 2 and start the retry
    // timer; the third makes it 3 and ends the poll.
    if (m_attempts < m_timings.maxAttempts)
        m_retryTimer->start(m_timings.retryPauseMs);
    else
        failReachability(QStringLiteral("max_attempts"));
}

void WifiConnectService::failReachability(const QString& reason)
{
    if (!m_verifyingCamera)
        return;
    // Logged before stopReachabilityPoll, which sets m_attempts back to 0.
    qCWarning(lcWifiConnect) << "wifi-reachability-fail" << "reason=" << reason << "attempts=" << m_attempts
                             << "ssid=" << m_connectedSsid;
    stopReachabilityPoll();
    setConnectCompletedThisSession(false);
    setCameraReachable(false);
    setStatusCode(QStringLiteral("wifi_camera_unreachable"));
    Q_EMIT cameraReachabilityFinished(false);
}

void WifiConnectService::dropCurrentReply()
{
    QNetworkReply* reply = m_currentReply;
    m_currentReply = nullptr;
    if (!reply)
        return;
    // Aborting a running reply emits finished() at once. Without the disconnect, that would reach
    // onReachabilityReply and count a deliberate cancel as a failed attempt.
    reply->disconnect(this);
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
}

} // namespace mavo::app

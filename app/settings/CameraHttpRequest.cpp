#include "settings/CameraHttpRequest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace mavo::app {

namespace {

// Qt's own transfer time-out runs on a coarse timer, which may fire up to
// 5 % early, and the camera may use its whole limit; this one is precise.
// Like Qt's, it bounds silence: it starts again whenever bytes move.
void boundSilence(QNetworkReply* reply, int transferTimeoutMs)
{
    if (transferTimeoutMs <= 0)
        return;
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(transferTimeoutMs);
    // Qt's own time-out aborts the reply too: the same error, the same text.
    QObject::connect(timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    const auto restart = [reply, timer] {
        if (!reply->isFinished())
            timer->start();
    };
    // The answer's head counts as bytes too. readyRead comes with every chunk
    // of the body; the progress signals are thinned out.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, timer, restart);
    QObject::connect(reply, &QNetworkReply::readyRead, timer, restart);
    QObject::connect(reply, &QNetworkReply::downloadProgress, timer, restart);
    QObject::connect(reply, &QNetworkReply::uploadProgress, timer, restart);
    QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    timer->start();
}

} // namespace

QNetworkReply* sendCameraHttpRequest(QNetworkAccessManager& network, const QUrl& url, int transferTimeoutMs,
                                     const QByteArray* formBody)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kCameraUserAgent));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    QNetworkReply* reply = nullptr;
    if (formBody) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        reply = network.post(request, *formBody);
    } else {
        reply = network.get(request);
    }
    if (reply)
        boundSilence(reply, transferTimeoutMs);
    return reply;
}

} // namespace mavo::app

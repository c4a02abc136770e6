// The wireless registration: the camera must answer its system information
// request with a model name before it is registered.
#include "registry/CameraRegistry.h"
#include "FlagText.h"

#include "registry/CameraIdentifiers.h"
#include "registry/CameraNaming.h"
#include "settings/CameraHttpRequest.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

using mavo::base::boolText;

namespace mavo::app {
namespace {

// Counts the first request too, so a registration sends at most three requests: one initial try
// and two retries.
constexpr int kMaxWirelessAttempts = 3;
// Both values are stamped on the reply itself, so the finished handler reads the generation and
// attempt the request was sent with, not what the members hold by then.
constexpr char kGenerationProperty[] = "registerGen";
constexpr char kAttemptProperty[] = "registerAttempt";

} // namespace

// New values take effect at the next request or retry; a running request keeps its timeout. The
// timeout is at least 1 ms, while a retry delay of 0 is allowed and fires once control is back in
// the event loop.
void CameraRegistry::setWirelessRegisterTimings(int transferTimeoutMs, int retryDelayMs)
{
    m_wirelessTransferTimeoutMs = qMax(1, transferTimeoutMs);
    m_wirelessRetryDelayMs = qMax(0, retryDelayMs);
}

// The flag is stored before the signal, so a slot reading it sees the new state, and setting the
// same value again stays silent.
void CameraRegistry::setWirelessPending(bool pending)
{
    if (m_wirelessPending == pending)
        return;
    m_wirelessPending = pending;
    Q_EMIT wirelessRegisterPendingChanged();
}

// True means the attempt was started, not that the camera was registered; the outcome comes
// through wirelessRegisterFinished. Without a network manager that signal is emitted before this
// returns, and the result is still true.
bool CameraRegistry::beginRegisterWireless(const QString& serialNumber, const QString& rtspUrl,
                                           const QString& physicalUnitId, const QString& cameraModel,
                                           const QString& wifiSsid, const QString& displayName)
{
    // A second call during a running registration, including the wait between retries, is refused
    // and does not replace it.
    if (!acceptAnotherWirelessCamera() || m_wirelessPending)
        return false;
    const QString serial = serialNumber.trimmed();
    const QString model = normalizeCameraModel(cameraModel);
    const QString url = normalizeRtspUrl(rtspUrl.trimmed().isEmpty() ? defaultWirelessRtspUrl() : rtspUrl);
    if (!acceptWirelessCamera(serial, model, url))
        return false;
    const QString ssid = mavo::app::canonicalWirelessSsid(wifiSsid);
    // This check comes before the cancel and the pending record, so a refused SSID changes only
    // the status message.
    if (ssid.isEmpty()) {
        qCWarning(lcCameraRegistry).noquote() << "wireless-register-rejected reason=ssid ssid=" << wifiSsid;
        // The context appears twice because the macro only marks the text for extraction and
        // yields the bare source; the second argument is what the lookup uses at run time.
        setStatusMessage(RegistryStatusText(QT_TRANSLATE_NOOP("mavo::app::WifiConnectService",
                                                              "이 앱에서는 NOLT_로 시작하는 카메라 Wi-Fi만 연결할 수 있습니다."),
                                            "mavo::app::WifiConnectService"));
        return false;
    }

    cancelWirelessRegisterRequest();
    ++m_wirelessGeneration;
    // The record and attempt number must be complete before pending is signalled and the fetch
    // starts, since the fetch reads its address from here.
    m_pendingWireless = {serial, url, physicalUnitId, model, ssid, displayName.trimmed()};
    m_wirelessAttempt = 1;
    setWirelessPending(true);
    startWirelessNameFetch();
    return true;
}

// Sends one request for the current attempt; the first try and the retry timer both come through
// here. The stream address supplies the host. QUrl::port() gives -1 when the address has no port,
// which leaves the HTTP port as it was.
void CameraRegistry::startWirelessNameFetch()
{
    if (!m_network || m_pendingWireless.rtspUrl.isEmpty()) {
        failWirelessRegister(RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "카메라 이름을 가져오지 못했습니다.")));
        return;
    }
    QUrl url = wirelessSystemInfoUrl();
    const QUrl rtsp(m_pendingWireless.rtspUrl);
    if (rtsp.isValid() && !rtsp.host().isEmpty())
        url.setHost(rtsp.host());
    // The default stream address comes from the camera address setting, whose
    // HTTP port is its own; only an address someone gave moves the HTTP port.
    if (rtsp.port() > 0 && m_pendingWireless.rtspUrl != normalizeRtspUrl(defaultWirelessRtspUrl()))
        url.setPort(rtsp.port());

    QNetworkReply* reply = sendCameraHttpRequest(*m_network, url, m_wirelessTransferTimeoutMs);
    reply->setProperty(kGenerationProperty, QVariant::fromValue<quint64>(m_wirelessGeneration));
    reply->setProperty(kAttemptProperty, m_wirelessAttempt);
    m_wirelessReply = reply;
    connect(reply, &QNetworkReply::finished, this, &CameraRegistry::onWirelessNameFetchFinished);
    qCInfo(lcCameraRegistry).noquote() << "wireless-register-http-start attempt=" << m_wirelessAttempt
                                       << "maxAttempts=" << kMaxWirelessAttempts
                                       << "timeoutMs=" << m_wirelessTransferTimeoutMs << "url="
                                       << QStringLiteral("\"%1\"").arg(url.toString());
}

void CameraRegistry::onWirelessNameFetchFinished()
{
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply)
        return;
    // A reply that is no longer the current one is freed without touching the state of a newer
    // request.
    if (reply != m_wirelessReply) {
        reply->deleteLater();
        return;
    }
    const quint64 generation = reply->property(kGenerationProperty).value<quint64>();
    const int attempt = reply->property(kAttemptProperty).toInt();
    m_wirelessReply.clear();
    const QByteArray body = reply->readAll();
    const QNetworkReply::NetworkError error = reply->error();
    // Without an HTTP answer the attribute is invalid and converts to 0, which falls outside the
    // accepted range of 200 to 299.
    const int httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    if (generation != m_wirelessGeneration)
        return;

    const bool networkError = error != QNetworkReply::NoError;
    const QString model = networkError ? QString() : modelFromSystemJson(body);
    const bool goodAnswer = !networkError && httpStatus >= 200 && httpStatus <= 299;
    const bool success = goodAnswer && !model.isEmpty();
    qCInfo(lcCameraRegistry).noquote() << "wireless-register-http-result attempt=" << attempt
                                       << "netError=" << int(error) << "httpStatus=" << httpStatus
                                       << "modelEmpty=" << boolText(model.isEmpty())
                                       << "success=" << boolText(success);
    if (success) {
        m_wirelessAttempt = 0;
        setWirelessPending(false);
        // The registration uses the values the caller gave, including its camera model; the model
        // the camera answered with only has to be non-empty. The local copy keeps the arguments
        // stable during the call.
        const PendingWireless p = m_pendingWireless;
        const QString id = registerWireless(p.serialNumber, p.displayName, p.rtspUrl, p.physicalUnitId, p.cameraModel,
                                            p.wifiSsid);
        m_pendingWireless.wifiSsid.clear();
        m_pendingWireless.displayName.clear();
        Q_EMIT wirelessRegisterFinished(!id.isEmpty(), m_statusMessage);
        return;
    }

    // Qt already reports a status such as 404 as a network error, so it gets the connection
    // message. A 2xx answer without a model gets the second text, and another status without an
    // error, such as 304, the third.
    const RegistryStatusText message = networkError
        ? RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "무선 카메라에 연결하지 못했습니다. 네트워크를 확인한 뒤 다시 시도하세요."))
        : goodAnswer ? RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "카메라가 모델 이름을 반환하지 않았습니다."))
                     : RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "카메라에서 이름 정보를 읽지 못했습니다."));
    // Failures of attempts 1 and 2 schedule another try and are only logged; the message reaches
    // the user after attempt 3. Pending stays true throughout.
    if (m_wirelessAttempt < kMaxWirelessAttempts) {
        ++m_wirelessAttempt;
        qCInfo(lcCameraRegistry).noquote() << "wireless-register-http-retry nextAttempt=" << m_wirelessAttempt
                                           << "delayMs=" << m_wirelessRetryDelayMs;
        const quint64 current = m_wirelessGeneration;
        // A cancel during the delay raises the generation, so the old timer finds a mismatch and
        // sends nothing. Passing this as context drops the timer if the registry is destroyed
        // first.
        QTimer::singleShot(m_wirelessRetryDelayMs, this, [this, current] {
            if (current == m_wirelessGeneration && m_wirelessPending)
                startWirelessNameFetch();
        });
        return;
    }
    m_wirelessAttempt = 0;
    setWirelessPending(false);
    setStatusMessage(message);
    Q_EMIT wirelessRegisterFinished(false, m_statusMessage);
}

// Ends the registration at once, without using up the remaining attempts. Pending is cleared
// before the finished signal, so a slot may start a new registration.
void CameraRegistry::failWirelessRegister(const RegistryStatusText& message)
{
    setWirelessPending(false);
    m_wirelessAttempt = 0;
    setStatusMessage(message);
    Q_EMIT wirelessRegisterFinished(false, m_statusMessage);
}

void CameraRegistry::dropWirelessReply()
{
    if (!m_wirelessReply)
        return;
    QNetworkReply* reply = m_wirelessReply;
    // The pointer is cleared and the slots disconnected before abort(), because abort() emits
    // finished at once and would otherwise run the result handler for a cancelled request.
    m_wirelessReply.clear();
    reply->disconnect(this);
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
}

// Ends a registration silently: wirelessRegisterFinished is not emitted. Raising the generation
// also voids a retry timer that is still waiting, which has no reply to drop.
void CameraRegistry::cancelWirelessRegisterRequest()
{
    ++m_wirelessGeneration;
    dropWirelessReply();
    m_wirelessAttempt = 0;
    setWirelessPending(false);
}

} // namespace mavo::app

// The wireless camera's HTTP exchanges: one request in flight, guarded by the
// binding generation; the settings load and apply chains, the network name
// and channel changes with the reboot that follows them, and the blocking
// display-settings fetch before a recording.
#include "camerasettings/CameraSettingsService.h"

#include "settings/CameraAddress.h"
#include "settings/CameraHttpRequest.h"
#include "registry/CameraIdentifiers.h"
#include "registry/CameraNaming.h"
#include "camerasettings/CameraReplyReaders.h"
#include "camerasettings/CameraSettingsLog.h"
#include "camerasettings/ImageSettings.h"
#include "settings/LocalSettingsStore.h"

#include <QDebug>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <memory>

namespace mavo::app {

namespace {

// Marked for translation with the class context given by hand, because a constant outside the
// class has none. Most uses look the text up through trCameraSettings when the failure is
// reported.
constexpr char kCameraUnreachable[] =
    QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "카메라에 연결할 수 없습니다 (시간 초과/미연결)");
constexpr char kCameraHttpStatus[] = QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "카메라 HTTP 상태 %1");
constexpr char kWifiPostUnreachable[] =
    QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "카메라에 연결할 수 없습니다. AP 연결과 네트워크 상태를 확인하세요.");
// Number of characters cut from a full network name before posting: "NOLT_Cam-0001" leaves
// "Cam-0001".
constexpr int kNetworkPrefixLength = 5; // "NOLT_"

// Reads what the reply holds without keeping more than the first 256 KiB, so
// a huge body costs no memory.
void drainLimited(QNetworkReply* reply, QByteArray& body)
{
    while (reply->bytesAvailable() > 0) {
        // With 262,000 bytes held, room is 144 and at most that much is added. Once the limit is
        // reached the rest is skipped and not left waiting, so the loop ends and the reply can
        // still finish.
        const qint64 room = kCameraReplyMaxBytes - body.size();
        if (room > 0)
            body.append(reply->read(qMin(room, reply->bytesAvailable())));
        else
            reply->skip(reply->bytesAvailable());
    }
}

// Gives 0 when no HTTP answer arrived, as the attribute is then unset. The callers rely on this to
// tell a lost connection from an error status.
int httpStatusOf(const QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

QUrl CameraSettingsService::cameraUrl(const QString& path)
{
    return cameraHttpUrl(path);
}

// Used for the request slot and for the blocking fetch, so both carry the same request timeout.
QNetworkRequest CameraSettingsService::cameraRequest(const QUrl& url) const
{
    return cameraHttpRequest(url, m_cameraRequestTimeoutMs);
}

// --- the request slot --------------------------------------------------------

void CameraSettingsService::abortCameraRequest()
{
    // Kept before the slot is reset, because the choice below between letting the request go on
    // and aborting it depends on it.
    const WirelessRequestKind kind = m_currentRequestKind;
    m_currentRequestKind = WirelessRequestKind::None;
    QNetworkReply* reply = m_currentReply.data();
    // With nothing in flight the busy state is left untouched; it may belong to a wired transfer.
    if (!reply)
        return;
    m_currentReply = nullptr;
    // Needed before abort(), which emits finished at once and would otherwise run
    // onCameraReplyFinished for a request that was given up. It also removes the readyRead
    // handler.
    reply->disconnect(this);
    if (kind == WirelessRequestKind::Reboot) {
        // The reboot that completes an accepted network name or channel change
        // must still reach the camera when the camera is unbound right after
        // (the name change ends its registration): it goes on unattended.
        connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    } else {
        reply->abort();
        reply->deleteLater();
    }
    // Because this releases the busy state, the methods that start an exchange call
    // abortCameraRequest first and setBusy(true) after it.
    setBusy(false);
}

// Fills the single request slot: a null postBody means GET, otherwise the bytes are posted. It
// does not abort an earlier request, so the slot must be empty, either through abortCameraRequest
// or because the previous reply has just been taken out. m_network must be set. The body may be a
// local of the caller, as Qt keeps its own copy.
void CameraSettingsService::sendCameraRequest(WirelessRequestKind kind, const QString& path, const QByteArray* postBody)
{
    m_currentRequestKind = kind;
    // Ties the reply to the camera bound now, so an answer arriving after a new binding can be
    // recognised.
    m_requestGeneration = m_bindGeneration;
    // The buffer is shared by successive requests; leftover bytes would end up in front of the
    // next reply and spoil its parsing.
    m_currentBody.clear();
    QNetworkRequest request = cameraRequest(cameraUrl(path));
    QNetworkReply* reply = nullptr;
    if (postBody) {
        // Applies to each post, including the JSON that the apply chain sends to /httpapi/disp.
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        reply = m_network->post(request, *postBody);
    } else {
        reply = m_network->get(request);
    }
    m_currentReply = reply;
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        // Data from a reply that has since left the slot must not be mixed into the body of the
        // one that replaced it.
        if (reply == m_currentReply)
            drainLimited(reply, m_currentBody);
    });
    connect(reply, &QNetworkReply::finished, this, &CameraSettingsService::onCameraReplyFinished);
}

// Common end of the slot requests: drops outdated replies, empties the slot, then passes the
// result to the success or failure handler according to the kind of request.
void CameraSettingsService::onCameraReplyFinished()
{
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply)
        return;
    // The reply was replaced or belongs to an earlier binding. It is deleted and no handler runs,
    // so its values cannot reach the camera bound now.
    if (reply != m_currentReply || m_requestGeneration != m_bindGeneration) {
        reply->deleteLater();
        return;
    }
    // The slot is emptied before the handlers run, because they may start the next step of a
    // chain. Clearing it afterwards would lose that new request.
    m_currentReply = nullptr;
    const WirelessRequestKind kind = m_currentRequestKind;
    m_currentRequestKind = WirelessRequestKind::None;

    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    // Decides the branch below. A 404 is reported as an HTTP failure although Qt flags an error
    // too, and a timeout without an answer gives 0 and counts as a network error. Success needs
    // exactly 200, so even a 204 is a failure.
    const int status = httpStatusOf(reply);
    // Picks up bytes that arrived since the last readyRead, before the body is copied for parsing.
    drainLimited(reply, m_currentBody);
    const QByteArray body = m_currentBody;
    m_currentBody.clear();
    reply->deleteLater();

    // An HTTP error status also shows as a reply error; the status decides.
    if (status != 0 && status != 200)
        handleCameraReplyFailure(kind, false, status, errorText);
    else if (error != QNetworkReply::NoError)
        handleCameraReplyFailure(kind, true, status, errorText);
    else
        handleCameraReplySuccess(kind, body);
}

// Decides by step whether a failure ends the chain. Display settings, model, reboot, apply and
// network changes stop with an error, while the two Wi-Fi reads are optional: they log a warning
// and let the load go on.
void CameraSettingsService::handleCameraReplyFailure(WirelessRequestKind kind, bool networkError, int status,
                                                     const QString& errorText)
{
    const QString statusText = QString::number(status);
    switch (kind) {
    case WirelessRequestKind::LoadDisp:
    case WirelessRequestKind::LoadSystem:
    case WirelessRequestKind::Reboot:
        reportCameraFailure(networkError ? trCameraSettings(kCameraUnreachable)
                                         : trCameraSettings(kCameraHttpStatus).arg(statusText));
        return;
    case WirelessRequestKind::LoadWifi:
        if (networkError)
            qCWarning(cameraSettingsLog()) << "cameraId=" << m_cameraId << "LoadWifi /httpapi/wifi failed:" << errorText;
        else
            qCWarning(cameraSettingsLog()) << "cameraId=" << m_cameraId << "LoadWifi /httpapi/wifi HTTP status=" << status;
        // The JSON source failed, so the name and channel are looked for on the /wifi.esp page
        // instead.
        m_loadWifiPending = false;
        loadWifiPage();
        return;
    case WirelessRequestKind::LoadWifiEsp:
        if (networkError)
            qCWarning(cameraSettingsLog()) << "cameraId=" << m_cameraId << "LoadWifiEsp /wifi.esp failed:" << errorText;
        else
            qCWarning(cameraSettingsLog()) << "cameraId=" << m_cameraId << "LoadWifiEsp /wifi.esp HTTP status=" << status;
        // The page was the last source. The name is cleared only if the JSON reply had not given
        // one; otherwise that name stays valid.
        if (!m_ssidKnownFromWifiJson) {
            m_wifiSsid.clear();
            m_wifiSsidKnown = false;
            Q_EMIT networkSettingsChanged();
        }
        // Reset so the next load does not take this load's answer for its own.
        m_ssidKnownFromWifiJson = false;
        finishWirelessLoad();
        return;
    case WirelessRequestKind::ApplyPreGet:
    case WirelessRequestKind::ApplyPost:
    case WirelessRequestKind::ApplyVerify:
        if (networkError) {
            // Ends the apply whichever of its three steps failed. If the first read failed,
            // m_applyBefore is still empty, so the audit entry shows no earlier state.
            reportApplyFailure(QString::fromUtf8(kCameraUnreachable));
            logImageSettingsAudit(QStringLiteral("http"), cameraAddress(), m_applyBefore, m_applyRequested, {},
                                  QStringLiteral("http-fail"));
        } else {
            reportApplyFailure(QString::fromUtf8(kCameraHttpStatus).arg(statusText));
        }
        return;
    case WirelessRequestKind::PostWifiSsid:
        reportSsidApplyFailure(
            networkError ? trCameraSettings(kWifiPostUnreachable)
                         : trCameraSettings(QT_TR_NOOP("SSID 변경에 실패했습니다 (HTTP %1). 카메라가 응답하지 않았을 수 있습니다."))
                               .arg(statusText));
        return;
    case WirelessRequestKind::PostWifiChannel:
        reportChannelApplyFailure(
            networkError ? trCameraSettings(kWifiPostUnreachable)
                         : trCameraSettings(QT_TR_NOOP("채널 변경에 실패했습니다 (HTTP %1). 카메라가 응답하지 않았을 수 있습니다."))
                               .arg(statusText));
        return;
    case WirelessRequestKind::None:
        return;
    }
}

// Drives the chains, each reply starting the next request. A load goes LoadDisp, LoadWifi,
// LoadWifiEsp if name or channel is missing, then LoadSystem. An apply goes ApplyPreGet,
// ApplyPost, ApplyVerify. Busy stays set until the last step.
void CameraSettingsService::handleCameraReplySuccess(WirelessRequestKind kind, const QByteArray& body)
{
    QJsonObject object;
    QString parseError;
    switch (kind) {
    case WirelessRequestKind::LoadDisp:
        if (!parseCameraJsonObject(body, &object, &parseError)) {
            reportCameraFailure(trCameraSettings(QT_TR_NOOP("디스플레이 설정 파싱 실패: %1")).arg(parseError));
            return;
        }
        // The image settings become usable after this first step. Network name, channel and model
        // still follow, and the busy state holds back changes until they are in.
        setImageSettings(imageSettingsFromDisplayJson(object));
        setSettingsReady(true);
        setStatus(QT_TR_NOOP("설정 조회 중"));
        if (m_loadWifiPending && m_network) {
            sendCameraRequest(WirelessRequestKind::LoadWifi, QStringLiteral("/httpapi/wifi"), nullptr);
        } else {
            setBusy(false);
            setStatus(QT_TR_NOOP("조회 완료"));
        }
        return;
    case WirelessRequestKind::LoadWifi: {
        m_loadWifiPending = false;
        const std::optional<QString> ssid = parseWifiSsid(body);
        if (ssid) {
            m_wifiSsid = *ssid;
            m_wifiSsidKnown = true;
        } else {
            // A name the reply lacks is forgotten, whereas a missing channel further down leaves
            // the earlier one in place.
            m_wifiSsid.clear();
            m_wifiSsidKnown = false;
        }
        if (const std::optional<int> channel = parseWifiChannel(body)) {
            m_wifiChannel = *channel;
            m_wifiChannelKnown = true;
        }
        Q_EMIT networkSettingsChanged();
        // The extra page request is saved when both values are known. With a name but no channel,
        // the flag set below protects that name if the page has none.
        if (ssid && m_wifiChannelKnown) {
            finishWirelessLoad();
        } else {
            m_ssidKnownFromWifiJson = ssid.has_value();
            loadWifiPage();
        }
        return;
    }
    case WirelessRequestKind::LoadWifiEsp: {
        // Read and reset in one place, so the mark does not outlive this load.
        const bool nameFromJson = m_ssidKnownFromWifiJson;
        m_ssidKnownFromWifiJson = false;
        // A name found on the page replaces the one from the JSON reply. Without one, the JSON
        // name is kept if there was any.
        if (const std::optional<QString> ssid = parseWifiSsid(body)) {
            m_wifiSsid = *ssid;
            m_wifiSsidKnown = true;
        } else if (!nameFromJson) {
            m_wifiSsid.clear();
            m_wifiSsidKnown = false;
        }
        if (const std::optional<int> channel = parseWifiChannel(body)) {
            m_wifiChannel = *channel;
            m_wifiChannelKnown = true;
        }
        Q_EMIT networkSettingsChanged();
        finishWirelessLoad();
        return;
    }
    case WirelessRequestKind::LoadSystem: {
        // The model is a bonus: if the reply does not parse or the name is blank, the old model
        // name stays and the load still ends as complete.
        m_loadModelPending = false;
        if (parseCameraJsonObject(body, &object, &parseError)) {
            const QString model = object.value(QLatin1String("model")).toString().trimmed();
            if (!model.isEmpty()) {
                m_modelName = model;
                Q_EMIT modelNameChanged();
            }
        }
        setBusy(false);
        setStatus(QT_TR_NOOP("조회 완료"));
        return;
    }
    case WirelessRequestKind::ApplyPreGet: {
        // The camera's display object is the base for the body to post. If it cannot be read, the
        // chain stops before anything is written.
        if (!parseCameraJsonObject(body, &object, &parseError)) {
            reportApplyFailure(QString::fromUtf8(QT_TR_NOOP("적용 전 조회 실패: %1")).arg(parseError));
            logImageSettingsAudit(QStringLiteral("http"), cameraAddress(), {}, m_applyRequested, {},
                                  QStringLiteral("pre-get-fail"));
            return;
        }
        // Saved for the audit entry at the end of the chain, as the post changes the camera's
        // state.
        m_applyBefore = imageSettingsFromDisplayJson(object);
        m_applyPostBody = mergeDisplayPostBody(object, m_applyRequested);
        const QByteArray post = QJsonDocument(m_applyPostBody).toJson(QJsonDocument::Compact);
        sendCameraRequest(WirelessRequestKind::ApplyPost, QStringLiteral("/httpapi/disp"), &post);
        return;
    }
    case WirelessRequestKind::ApplyPost:
        // The body of the post's reply is not examined; the same address is read again as the next
        // step.
        sendCameraRequest(WirelessRequestKind::ApplyVerify, QStringLiteral("/httpapi/disp"), nullptr);
        return;
    case WirelessRequestKind::ApplyVerify: {
        if (!parseCameraJsonObject(body, &object, &parseError)) {
            reportApplyFailure(QString::fromUtf8(QT_TR_NOOP("적용 후 검증 실패: %1")).arg(parseError));
            logImageSettingsAudit(QStringLiteral("http"), cameraAddress(), m_applyBefore, m_applyRequested, {},
                                  QStringLiteral("verify-fail"));
            return;
        }
        QVariantMap applied = m_imageSettings;
        // Turns the camera's key back into the one used in memory and leaves it out of the loop
        // below: {showgrid=1, sense=4} is stored as focus=1, sense=4.
        if (m_applyRequested.contains(QStringLiteral("showgrid")))
            applied.insert(QStringLiteral("focus"), m_applyRequested.value(QStringLiteral("showgrid")).toInt() != 0 ? 1 : 0);
        for (auto it = m_applyRequested.cbegin(); it != m_applyRequested.cend(); ++it) {
            if (it.key() != QLatin1String("showgrid"))
                applied.insert(it.key(), it.value());
        }
        setImageSettings(applied);
        setSettingsReady(true);
        setBusy(false);
        logImageSettingsAudit(QStringLiteral("http"), cameraAddress(), m_applyBefore, m_applyRequested, applied,
                              QStringLiteral("ok"));
        setStatus(QT_TR_NOOP("설정 저장 완료"));
        // The apply is over, so its request and earlier state are dropped and cannot show up in a
        // later audit entry.
        m_applyRequested.clear();
        m_applyBefore.clear();
        return;
    }
    case WirelessRequestKind::Reboot:
        // Released as soon as the camera has accepted the command; nothing here waits for it to
        // come back.
        setBusy(false);
        setStatus(QT_TR_NOOP("카메라 재시작 중…"));
        qCInfo(cameraSettingsLog()) << "cameraId=" << m_cameraId << "reboot requested via /httpapi/system";
        return;
    case WirelessRequestKind::PostWifiSsid:
        handleWifiSsidPostReply(body);
        return;
    case WirelessRequestKind::PostWifiChannel:
        handleWifiChannelPostReply(body);
        return;
    case WirelessRequestKind::None:
        return;
    }
}

// --- load and apply chains ---------------------------------------------------

void CameraSettingsService::startWirelessLoad()
{
    if (!m_network) {
        setPlainLastError(trCameraSettings(QT_TR_NOOP("네트워크 매니저가 없습니다")));
        return;
    }
    // Must precede setBusy(true), because ending an old request releases the busy state.
    abortCameraRequest();
    setBusy(true);
    // Stays false until the display settings arrive. If that first request fails,
    // applyImageSettings goes on refusing wireless changes.
    setSettingsReady(false);
    setStatus(QT_TR_NOOP("설정 조회 중"));
    // These two marks steer the later steps: each is cleared once its step has been answered, and
    // the chain asks for the model only while the second is set.
    m_loadWifiPending = true;
    m_loadModelPending = true;
    sendCameraRequest(WirelessRequestKind::LoadDisp, QStringLiteral("/httpapi/disp"), nullptr);
}

// Second source for name and channel, used when the JSON request failed or lacked one of them.
// Without a network manager it goes straight to the last step.
void CameraSettingsService::loadWifiPage()
{
    if (m_network) {
        setStatus(QT_TR_NOOP("설정 조회 중"));
        sendCameraRequest(WirelessRequestKind::LoadWifiEsp, QStringLiteral("/wifi.esp"), nullptr);
        return;
    }
    m_ssidKnownFromWifiJson = false;
    finishWirelessLoad();
}

// Joins the ways through the Wi-Fi steps. It asks for the model if that is still due, and the
// LoadSystem reply then ends the load; otherwise the load ends here.
void CameraSettingsService::finishWirelessLoad()
{
    setStatus(QT_TR_NOOP("설정 조회 중"));
    if (m_loadModelPending && m_network) {
        sendCameraRequest(WirelessRequestKind::LoadSystem, QStringLiteral("/httpapi/system"), nullptr);
        return;
    }
    setBusy(false);
    setStatus(QT_TR_NOOP("조회 완료"));
}

// Starts the apply chain. The request is kept in a member because it is needed over three replies:
// to build the post, to update the known settings and to fill the audit entry.
void CameraSettingsService::startWirelessApply(const QVariantMap& requested)
{
    if (!m_network) {
        setPlainLastError(trCameraSettings(QT_TR_NOOP("네트워크 매니저가 없습니다")));
        return;
    }
    abortCameraRequest();
    m_applyRequested = requested;
    // Cleared now, so a failure in the first step cannot log the earlier state of a previous
    // apply.
    m_applyBefore.clear();
    m_applyPostBody = QJsonObject();
    setBusy(true);
    sendCameraRequest(WirelessRequestKind::ApplyPreGet, QStringLiteral("/httpapi/disp"), nullptr);
}

// --- failure reports ---------------------------------------------------------

void CameraSettingsService::reportCameraFailure(const QString& text)
{
    // The text arrives complete, with any status number or parse error filled in, so it is set as
    // plain text and not as a source with arguments.
    setBusy(false);
    setPlainLastError(text);
}

// Wraps the cause in the general save message, with the detail taking the place of %1.
void CameraSettingsService::reportApplyFailure(const QString& detail)
{
    setBusy(false);
    setLastError(QT_TR_NOOP("설정을 저장하지 못했습니다. %1"), {detail});
}

void CameraSettingsService::reportSsidApplyFailure(const QString& text)
{
    // All marks of the attempt are withdrawn together. An applying flag left set would keep
    // applyWifiChannel from starting.
    setBusy(false);
    setWifiSsidApplying(false);
    m_pendingWifiSsid.clear();
    setWifiSsidApplyText(QStringLiteral("failed"), text);
    setPlainLastError(text);
}

void CameraSettingsService::reportChannelApplyFailure(const QString& text)
{
    setBusy(false);
    setWifiChannelApplying(false);
    // -1 means that no channel change is waiting for a reply.
    m_pendingWifiChannel = -1;
    setWifiChannelApplyText(QStringLiteral("failed"), text);
    setPlainLastError(text);
}

// --- network name, channel, reboot ---------------------------------------------

void CameraSettingsService::applyWifiSsid(const QString& ssid)
{
    applyWifiSsid(ssid, QString());
}

// Checks the name, then posts it to the camera's Wi-Fi form. The checks come before any running
// request is touched, so a refused name disturbs nothing. It does not start while a channel change
// is under way, as both end in a reboot.
void CameraSettingsService::applyWifiSsid(const QString& ssid, const QString& password)
{
    // The camera's form takes no password; it is neither posted nor kept.
    Q_UNUSED(password)
    if (m_wifiChannelApplying)
        return;
    // Spaces around the name are forgiven; the check below refuses those inside it.
    const QString name = ssid.trimmed();
    // A refusal goes both to the result beside the name field's own state and to the service's
    // last error.
    const auto refuse = [this](const char* source) {
        setWifiSsidApplyResult(QStringLiteral("failed"), source);
        setLastError(source);
    };
    if (m_cameraType != QLatin1String("wireless")) {
        refuse(QT_TR_NOOP("무선 카메라만 Wi-Fi SSID를 변경할 수 있습니다"));
        return;
    }
    if (name.isEmpty()) {
        refuse(QT_TR_NOOP("SSID를 입력하세요"));
        return;
    }
    // Tested ahead of the general rule so that a space gets its own, clearer message.
    if (containsWhitespace(name)) {
        refuse(QT_TR_NOOP("SSID에는 공백을 넣을 수 없습니다"));
        return;
    }
    if (!isValidConfigurableWifiSsid(name)) {
        refuse(QT_TR_NOOP("SSID는 고정 접두사 NOLT_ 뒤에 영문·숫자·하이픈·밑줄만 붙이며, 이름(NOLT_ 제외) 길이는 8~20자여야 합니다"));
        return;
    }
    // Only the part after the fixed prefix is posted, while m_pendingWifiSsid keeps the full name
    // for the signal sent on success.
    const QString suffix = name.mid(kNetworkPrefixLength);
    if (m_busy || !m_network)
        return;
    abortCameraRequest();
    clearLastError();
    clearWifiSsidApplyState();
    m_pendingWifiSsid = name;
    setWifiSsidApplying(true);
    setWifiSsidApplyResult(QStringLiteral("applying"), QT_TR_NOOP("Wi-Fi SSID 변경 요청 중…"));
    setBusy(true);
    setStatus(QT_TR_NOOP("Wi-Fi SSID 변경 요청 중…"));
    const QByteArray body = wifiFormPostBody(QStringLiteral("inputSsid"), suffix);
    sendCameraRequest(WirelessRequestKind::PostWifiSsid, QStringLiteral("/wifi.esp"), &body);
}

void CameraSettingsService::handleWifiSsidPostReply(const QByteArray& body)
{
    // Has to be released before the reboot below, because rebootWireless returns without sending
    // anything while the service is busy.
    setBusy(false);
    setWifiSsidApplying(false);
    QString rejection;
    // Status 200 just means that the form was answered; whether the name was taken is read from
    // the body.
    if (!wifiFormPostAccepted(body, &rejection)) {
        setWifiSsidApplyText(QStringLiteral("failed"), rejection);
        setPlainLastError(rejection);
        qCWarning(cameraSettingsLog()) << "cameraId=" << m_cameraId << "wifi ssid post rejected bodySize=" << body.size();
        m_pendingWifiSsid.clear();
        return;
    }
    const QString newName = m_pendingWifiSsid;
    m_pendingWifiSsid.clear();
    setWifiSsidApplyResult(QStringLiteral("success"), QT_TR_NOOP("SSID가 적용되었습니다. 카메라를 재시작하고 등록을 해제합니다."));
    setStatus(QT_TR_NOOP("SSID가 적용되었습니다. 카메라를 재시작하고 등록을 해제합니다."));
    qCInfo(cameraSettingsLog()) << "cameraId=" << m_cameraId << "wifi ssid post ok via /wifi.esp; auto-reboot+unregister";
    // Copied before the reboot and the signal, since a receiver of the signal may unbind the
    // camera and change these members.
    const QString registration = m_registeredCameraId;
    const QPointer<LocalSettingsStore> store = m_settingsStore;
    // Sent before the signal. If the receiver then unbinds the camera, abortCameraRequest lets a
    // reboot request finish; in the other order the reboot would start after the unbinding.
    rebootWireless();
    if (!newName.isEmpty())
        Q_EMIT wifiSsidApplied(registration, newName);
    // Tested after the signal, because the guarded pointer turns null if the store was destroyed
    // by then.
    if (store)
        store->clearPendingWifiRejoin();
}

// Same course as the name change, but the camera keeps its registration: no signal follows the
// reboot. It does not start while a name change is under way.
void CameraSettingsService::applyWifiChannel(int channel)
{
    if (m_wifiSsidApplying)
        return;
    const auto refuse = [this](const char* source) {
        setWifiChannelApplyResult(QStringLiteral("failed"), source);
        setLastError(source);
    };
    if (m_cameraType != QLatin1String("wireless")) {
        refuse(QT_TR_NOOP("무선 카메라만 Wi-Fi 채널을 변경할 수 있습니다"));
        return;
    }
    // The current channel is needed for the comparison below, which spares the camera a needless
    // reboot.
    if (!m_wifiChannelKnown) {
        refuse(QT_TR_NOOP("현재 채널을 확인할 수 없어 변경할 수 없습니다"));
        return;
    }
    // 0 selects the automatic choice; -1 and 12 are refused.
    if (channel < 0 || channel > 11) {
        refuse(QT_TR_NOOP("채널은 AUTO(0) 또는 1–11만 사용할 수 있습니다"));
        return;
    }
    // Reported in the channel's own result text only, so the service's last error is left as it
    // was.
    if (channel == m_wifiChannel) {
        setWifiChannelApplyResult(QStringLiteral("failed"), QT_TR_NOOP("이미 선택된 채널입니다"));
        return;
    }
    if (m_busy || !m_network)
        return;
    abortCameraRequest();
    clearLastError();
    clearWifiChannelApplyState();
    m_pendingWifiChannel = channel;
    setWifiChannelApplying(true);
    setWifiChannelApplyResult(QStringLiteral("applying"), QT_TR_NOOP("Wi-Fi 채널 변경 요청 중…"));
    setBusy(true);
    setStatus(QT_TR_NOOP("Wi-Fi 채널 변경 요청 중…"));
    const QByteArray body = wifiFormPostBody(QStringLiteral("input-channel"), QString::number(channel));
    sendCameraRequest(WirelessRequestKind::PostWifiChannel, QStringLiteral("/wifi.esp"), &body);
}

void CameraSettingsService::handleWifiChannelPostReply(const QByteArray& body)
{
    // As with the name, rebootWireless would do nothing if busy were still set.
    setBusy(false);
    setWifiChannelApplying(false);
    QString rejection;
    // The camera's own reason goes to the log, while the user sees a fixed text.
    if (!wifiFormPostAccepted(body, &rejection)) {
        setWifiChannelApplyResult(QStringLiteral("failed"), QT_TR_NOOP("채널 변경에 실패했습니다. 채널 값을 확인하세요."));
        setLastError(QT_TR_NOOP("채널 변경에 실패했습니다. 채널 값을 확인하세요."));
        qCWarning(cameraSettingsLog()) << "cameraId=" << m_cameraId << "wifi channel post rejected bodySize="
                                       << body.size() << "parseError=" << rejection;
        m_pendingWifiChannel = -1;
        return;
    }
    const int channel = m_pendingWifiChannel;
    m_pendingWifiChannel = -1;
    // Keeps the -1 of an empty pending slot from being stored as the current channel. A valid one
    // is shown right away, without loading the network settings again.
    if (channel >= 0 && channel <= 11) {
        m_wifiChannel = channel;
        m_wifiChannelKnown = true;
        Q_EMIT networkSettingsChanged();
    }
    setWifiChannelApplyResult(QStringLiteral("success"), QT_TR_NOOP("채널이 적용되었습니다. 카메라를 재시작합니다."));
    setStatus(QT_TR_NOOP("채널이 적용되었습니다. 카메라를 재시작합니다."));
    qCInfo(cameraSettingsLog()) << "cameraId=" << m_cameraId << "wifi channel post ok via /wifi.esp channel=" << channel
                                << "; auto-reboot keep-registration";
    rebootWireless();
}

// Sends the restart command, on its own or as the end of a name or channel change. Its status text
// replaces the one those changes have just set, but their separate result texts remain.
void CameraSettingsService::rebootWireless()
{
    if (m_cameraType != QLatin1String("wireless")) {
        setLastError(QT_TR_NOOP("무선 카메라만 재시작할 수 있습니다"));
        return;
    }
    // Returns without a message while busy, which is why the reply handlers release that state
    // first.
    if (m_busy || !m_network)
        return;
    abortCameraRequest();
    clearLastError();
    setBusy(true);
    setStatus(QT_TR_NOOP("카메라 재시작 요청 중…"));
    const QByteArray body = rebootCommandBody();
    sendCameraRequest(WirelessRequestKind::Reboot, QStringLiteral("/httpapi/system"), &body);
}

// --- recording-time fetch ------------------------------------------------------

void CameraSettingsService::ensureRecordingImageSettings(const QString& previewCameraId,
                                                         const QString& registeredCameraId, const QString& cameraType)
{
    // Settings already complete for this camera save the wait, so the blocking request is made
    // only when something is missing.
    if (isCompleteImageSettings(imageSettingsFor(previewCameraId, registeredCameraId)))
        return;
    if (cameraType != QLatin1String("wireless"))
        return;
    // Holds up the caller until the camera answers or the time limit passes.
    const QVariantMap record = fetchDisplaySettingsBlocking(m_recordingFetchTimeoutMs);
    // An incomplete result is not remembered, so a later call tries again.
    if (isCompleteImageSettings(record)) {
        rememberRecordingImageSettings(previewCameraId, registeredCameraId, record);
        qCInfo(cameraSettingsLog()) << "recording-settings-fetch ok preview=" << previewCameraId
                                    << "reg=" << registeredCameraId;
    } else {
        qCInfo(cameraSettingsLog()) << "recording-settings-fetch incomplete preview=" << previewCameraId
                                    << "reg=" << registeredCameraId;
    }
}

// Fetches the display settings and waits for them in a local event loop. Every failure gives an
// empty map, which the caller takes as incomplete; none of them sets the last error or the busy
// state.
QVariantMap CameraSettingsService::fetchDisplaySettingsBlocking(int timeoutMs)
{
    if (!m_network)
        return {};
    const QUrl url = cameraUrl(QStringLiteral("/httpapi/disp"));
    // A manager of its own, so the one-request slot is never disturbed.
    QNetworkAccessManager manager;
    // The manager is the reply's parent, but the owning pointer below is declared later and so
    // destroyed first. The reply is therefore deleted once, before its manager.
    QNetworkReply* reply = manager.get(cameraRequest(url));
    if (!reply)
        return {};
    QByteArray body;
    // Other events are still delivered while it runs, so further methods of the service can be
    // entered during the wait.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the limit is exact.
    timer.setTimerType(Qt::PreciseTimer);
    // The handlers are tied to the loop object, so the disconnect further down removes them
    // together.
    connect(reply, &QNetworkReply::readyRead, &loop, [reply, &body] { drainLimited(reply, body); });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    loop.exec();

    // The manager goes away with this call, so the reply goes now as well.
    const std::unique_ptr<QNetworkReply> owned(reply);
    // Comes before abort(), whose signals would otherwise still reach the loop and the body
    // buffer.
    reply->disconnect(&loop);
    // The loop ended through the timer and not through the reply, so what has arrived so far is
    // thrown away.
    if (!reply->isFinished()) {
        reply->abort();
        qCWarning(cameraSettingsLog()) << "recording-settings-fetch timeout url=" << url;
        return {};
    }
    const int status = httpStatusOf(reply);
    drainLimited(reply, body);
    const QNetworkReply::NetworkError error = reply->error();
    // Accepts any 2xx status, where the request slot takes just 200. A missing answer has status 0
    // and fails here too.
    if (error != QNetworkReply::NoError || status < 200 || status > 299) {
        qCWarning(cameraSettingsLog()) << "recording-settings-fetch fail status=" << status << "error=" << int(error);
        return {};
    }
    QJsonObject object;
    QString parseError;
    if (!parseCameraJsonObject(body, &object, &parseError)) {
        qCWarning(cameraSettingsLog()) << "recording-settings-fetch parse fail:" << parseError;
        return {};
    }
    return imageSettingsFromDisplayJson(object);
}

} // namespace mavo::app

/*
 * Talks to a wireless camera over HTTP, one asynchronous request at a time, to load its settings,
 * apply image settings, change its network name or channel and restart it. The kind stored with
 * the request routes its reply to the matching handler, which either sends the next step of the
 * chain or releases the busy flag. The binding generation noted at sending keeps a reply for an
 * earlier binding from changing the current one. The fetch made for recordings stands apart: it
 * uses its own network manager and waits in a nested event loop.
 */
#include "camerasettings/WirelessCameraSettings.h"

#include "camerasettings/CameraReplyReaders.h"
#include "camerasettings/CameraSettingsLog.h"
#include "camerasettings/CameraSettingsState.h"
#include "camerasettings/ImageSettings.h"
#include "camerasettings/ImageSettingsMemory.h"
#include "registry/CameraIdentifiers.h"
#include "registry/CameraNaming.h"
#include "settings/CameraAddress.h"
#include "settings/CameraHttpRequest.h"
#include "settings/LocalSettingsStore.h"

#include <QDebug>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace mavo::app {

namespace {

constexpr char kCameraUnreachable[] =
    QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "카메라에 연결할 수 없습니다 (시간 초과/미연결)");
constexpr char kCameraHttpStatus[] = QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "카메라 HTTP 상태 %1");
constexpr char kWifiPostUnreachable[] =
    QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "카메라에 연결할 수 없습니다. AP 연결과 네트워크 상태를 확인하세요.");
constexpr char kSettingsLoading[] = QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "설정 조회 중");
constexpr char kSettingsLoaded[] = QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "조회 완료");
constexpr char kNoNetworkManager[] = QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "네트워크 매니저가 없습니다");
constexpr int kNetworkPrefixLength = 5; // "NOLT_"

const QString kHttp = QStringLiteral("http");

// Reads what the reply holds without keeping more than the first 256 KiB, so
// a huge body costs no memory.
void drainLimited(QNetworkReply* reply, QByteArray& body)
{
    while (reply->bytesAvailable() > 0) {
        // The room is worked out anew on each pass: with 10 bytes of room and 50 waiting, the
        // first pass keeps 10 and the second skips 40. An oversized body is therefore cut short,
        // not refused here; its parser sees the truncated text.
        const qint64 room = kCameraReplyMaxBytes - body.size();
        if (room > 0)
            body.append(reply->read(qMin(room, reply->bytesAvailable())));
        else
            reply->skip(reply->bytesAvailable());
    }
}

int httpStatusOf(const QNetworkReply* reply)
{
    // Gives 0 when no HTTP response arrived, because the attribute is then an invalid variant.
    // onReplyFinished relies on that 0 to tell a connection failure from an HTTP error.
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

// What a network-name change and a channel change differ in; the rest of the
// request and its reply is the same form post to /wifi.esp.
struct WirelessCameraSettings::WifiFormChange
{
    RequestKind kind;
    // Points at a member of the settings object, either m_ssidApply or m_channelApply; it is not
    // owned.
    WirelessApplyState* apply;
    const char* field;
    const char* applyingText;
    const char* acceptedText;
    // Null when the camera's own words explain the refusal.
    const char* rejectedText;
    // Carries a %1 that handleReplyFailure fills with the HTTP status.
    const char* httpFailureText;
};

WirelessCameraSettings::WirelessCameraSettings(CameraSettingsState* state, ImageSettingsMemory* memory,
                                               QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_memory(memory)
    , m_network(new QNetworkAccessManager(this))
{
}

WirelessCameraSettings::~WirelessCameraSettings()
{
    // With a request in flight this also clears the busy flag, so the shared state must still
    // exist when this object is destroyed.
    abortRequest();
}

void WirelessCameraSettings::forgetNetworkSettings()
{
    m_wifiSsid.clear();
    m_wifiSsidKnown = false;
    // Channel 0 is a real value (AUTO), so the known flag, not the number, tells whether a channel
    // has been read.
    m_wifiChannel = 0;
    m_wifiChannelKnown = false;
    m_ssidKnownFromWifiJson = false;
}

void WirelessCameraSettings::retranslate()
{
    m_ssidApply.refreshMessage();
    m_channelApply.refreshMessage();
}

// --- the request slot --------------------------------------------------------

void WirelessCameraSettings::abortRequest()
{
    // The kind is saved before the slot is reset, because it decides below whether the reply is
    // aborted or left to finish.
    const RequestKind kind = m_currentRequestKind;
    m_currentRequestKind = RequestKind::None;
    QNetworkReply* reply = m_currentReply.data();
    if (!reply)
        return;
    m_currentReply = nullptr;
    // Cut before abort(), which emits finished during the call and would otherwise lead straight
    // into onReplyFinished.
    reply->disconnect(this);
    if (kind == RequestKind::Reboot) {
        // The reboot that completes an accepted network name or channel change
        // must still reach the camera when the camera is unbound right after
        // (the name change ends its registration): it goes on unattended.
        connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    } else {
        reply->abort();
        reply->deleteLater();
    }
    // Reached only when a request was in flight. Callers that start new work must raise the busy
    // flag after abortRequest(), or it would be cleared again here.
    m_state->setBusy(false);
}

void WirelessCameraSettings::sendRequest(RequestKind kind, const QString& path, const QByteArray* postBody)
{
    // Expects an empty slot and does not abort an earlier request itself. The entry points call
    // abortRequest() first; the follow-up steps of a chain run from onReplyFinished, which has
    // emptied the slot by then.
    m_currentRequestKind = kind;
    // Compared when the reply finishes, so an answer that arrives after another camera was bound
    // is not taken for the new camera's.
    m_requestGeneration = m_state->bindGeneration();
    m_currentBody.clear();
    QNetworkReply* reply = sendCameraHttpRequest(*m_network, cameraHttpUrl(path), m_cameraRequestTimeoutMs, postBody);
    m_currentReply = reply;
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        // Without this check, late data from a reply no longer in the slot would be mixed into the
        // body of the current request.
        if (reply == m_currentReply)
            drainLimited(reply, m_currentBody);
    });
    connect(reply, &QNetworkReply::finished, this, &WirelessCameraSettings::onReplyFinished);
}

void WirelessCameraSettings::onReplyFinished()
{
    // Works only when invoked by the reply's own signal; on a direct call sender() is null and
    // nothing happens.
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply)
        return;
    // A reply that has left the slot or belongs to an earlier binding is discarded without
    // touching status, errors or settings.
    if (reply != m_currentReply || m_requestGeneration != m_state->bindGeneration()) {
        reply->deleteLater();
        return;
    }
    // The slot, the kind and the body are taken out before a handler runs, because the handler may
    // send the next request at once and fill them again. Clearing them afterwards would lose that
    // new request.
    m_currentReply = nullptr;
    const RequestKind kind = m_currentRequestKind;
    m_currentRequestKind = RequestKind::None;

    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    const int status = httpStatusOf(reply);
    // Takes whatever is still unread when the reply finishes; the readyRead slot may not have seen
    // the last bytes.
    drainLimited(reply, m_currentBody);
    const QByteArray body = m_currentBody;
    m_currentBody.clear();
    reply->deleteLater();

    // An HTTP error status also shows as a reply error; the status decides.
    if (status != 0 && status != 200)
        handleReplyFailure(kind, false, status, errorText);
    else if (error != QNetworkReply::NoError)
        handleReplyFailure(kind, true, status, errorText);
    else
        handleReplySuccess(kind, body);
}

// How a failure ends depends on the step. Failed display, model and restart requests show an error
// and stop. Failed network reads are only logged and the load goes on, since the image settings
// are already in memory by then. Failed apply and form requests report through their own helpers.
void WirelessCameraSettings::handleReplyFailure(RequestKind kind, bool networkError, int status,
                                                const QString& errorText)
{
    const QString statusText = QString::number(status);
    const QString cameraId = m_state->cameraId();
    switch (kind) {
    case RequestKind::LoadDisp:
    case RequestKind::LoadSystem:
    case RequestKind::Reboot:
        reportCameraFailure(networkError ? trCameraSettings(kCameraUnreachable)
                                         : trCameraSettings(kCameraHttpStatus).arg(statusText));
        return;
    case RequestKind::LoadWifi:
        if (networkError)
            qCWarning(cameraSettingsLog()) << "cameraId=" << cameraId << "LoadWifi /httpapi/wifi failed:" << errorText;
        else
            qCWarning(cameraSettingsLog()) << "cameraId=" << cameraId << "LoadWifi /httpapi/wifi HTTP status=" << status;
        // The failed read counts as done, and /wifi.esp is tried as the second source for the name
        // and channel.
        m_loadWifiPending = false;
        loadWifiPage();
        return;
    case RequestKind::LoadWifiEsp:
        if (networkError)
            qCWarning(cameraSettingsLog()) << "cameraId=" << cameraId << "LoadWifiEsp /wifi.esp failed:" << errorText;
        else
            qCWarning(cameraSettingsLog()) << "cameraId=" << cameraId << "LoadWifiEsp /wifi.esp HTTP status=" << status;
        // A name found by the earlier /httpapi/wifi reply stays; only when that gave none is the
        // name marked unknown. The flag is reset below so that it cannot affect the next load.
        if (!m_ssidKnownFromWifiJson) {
            m_wifiSsid.clear();
            m_wifiSsidKnown = false;
            Q_EMIT networkSettingsChanged();
        }
        m_ssidKnownFromWifiJson = false;
        finishLoad();
        return;
    case RequestKind::ApplyPreGet:
    case RequestKind::ApplyPost:
    case RequestKind::ApplyVerify:
        if (networkError) {
            reportApplyFailure(QString::fromUtf8(kCameraUnreachable));
            m_state->logImageSettingsAudit(false, kHttp, cameraAddress(), m_applyBefore, m_applyRequested, {},
                                           QStringLiteral("http-fail"));
        } else {
            reportApplyFailure(QString::fromUtf8(kCameraHttpStatus).arg(statusText));
        }
        return;
    case RequestKind::PostWifiSsid:
    case RequestKind::PostWifiChannel: {
        // The description is rebuilt from the kind, so the request has to remember nothing but its
        // kind and the pending value in the apply state.
        const WifiFormChange change = wifiFormChange(kind);
        reportWifiFormFailure(change, networkError ? trCameraSettings(kWifiPostUnreachable)
                                                   : trCameraSettings(change.httpFailureText).arg(statusText));
        return;
    }
    case RequestKind::None:
        return;
    }
}

void WirelessCameraSettings::handleReplySuccess(RequestKind kind, const QByteArray& body)
{
    switch (kind) {
    case RequestKind::LoadDisp:
    case RequestKind::LoadWifi:
    case RequestKind::LoadWifiEsp:
    case RequestKind::LoadSystem:
        handleLoadReply(kind, body);
        return;
    case RequestKind::ApplyPreGet:
    case RequestKind::ApplyPost:
    case RequestKind::ApplyVerify:
        handleApplyReply(kind, body);
        return;
    case RequestKind::Reboot:
        // Success means only that the camera answered the command; nothing here waits for it to
        // come back.
        m_state->setBusy(false);
        m_state->setStatus(QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "카메라 재시작 중…"));
        qCInfo(cameraSettingsLog()) << "cameraId=" << m_state->cameraId() << "reboot requested via /httpapi/system";
        return;
    case RequestKind::PostWifiSsid:
    case RequestKind::PostWifiChannel:
        handleWifiFormReply(wifiFormChange(kind), body);
        return;
    case RequestKind::None:
        return;
    }
}

void WirelessCameraSettings::reportCameraFailure(const QString& text)
{
    // Expects text that is already translated, and releases the busy flag so that a failed chain
    // does not block later form posts and restarts, which return while busy.
    m_state->setBusy(false);
    m_state->setPlainLastError(text);
}

// --- the load chain ------------------------------------------------------------

void WirelessCameraSettings::load()
{
    if (!m_network) {
        m_state->setPlainLastError(trCameraSettings(kNoNetworkManager));
        return;
    }
    // The busy flag is raised only after this call, because aborting a running request clears it.
    abortRequest();
    m_state->setBusy(true);
    m_state->setSettingsReady(false);
    m_state->setStatus(kSettingsLoading);
    // These flags mark the steps still ahead. The order is /httpapi/disp, then /httpapi/wifi, then
    // /wifi.esp if the name or channel is still missing, and last /httpapi/system for the model.
    m_loadWifiPending = true;
    m_loadModelPending = true;
    sendRequest(RequestKind::LoadDisp, QStringLiteral("/httpapi/disp"), nullptr);
}

void WirelessCameraSettings::handleLoadReply(RequestKind kind, const QByteArray& body)
{
    QJsonObject object;
    QString parseError;
    switch (kind) {
    case RequestKind::LoadDisp:
        // Without a readable display reply the load stops here: settings stay not ready, and
        // neither network nor model is asked for.
        if (!parseCameraJsonObject(body, &object, &parseError)) {
            reportCameraFailure(
                trCameraSettings(QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "디스플레이 설정 파싱 실패: %1"))
                    .arg(parseError));
            return;
        }
        m_memory->setImageSettings(imageSettingsFromDisplayJson(object));
        // The image settings are usable from this point, though the busy flag stays up until the
        // network and model steps are over.
        m_state->setSettingsReady(true);
        m_state->setStatus(kSettingsLoading);
        if (m_loadWifiPending && m_network) {
            sendRequest(RequestKind::LoadWifi, QStringLiteral("/httpapi/wifi"), nullptr);
        } else {
            m_state->setBusy(false);
            m_state->setStatus(kSettingsLoaded);
        }
        return;
    case RequestKind::LoadWifi: {
        m_loadWifiPending = false;
        const bool nameFound = takeNetworkSettings(body, false);
        // Both values are needed to skip the second page. With the name found but no channel
        // known, /wifi.esp is still read and the name already found is kept even if that page
        // lacks one.
        if (nameFound && m_wifiChannelKnown) {
            finishLoad();
        } else {
            m_ssidKnownFromWifiJson = nameFound;
            loadWifiPage();
        }
        return;
    }
    case RequestKind::LoadWifiEsp: {
        // Copied and reset first, so the flag serves this one reply and is not carried into a
        // later load.
        const bool nameFromJson = m_ssidKnownFromWifiJson;
        m_ssidKnownFromWifiJson = false;
        takeNetworkSettings(body, nameFromJson);
        finishLoad();
        return;
    }
    case RequestKind::LoadSystem:
        m_loadModelPending = false;
        // The model is optional: an unreadable reply or an empty name leaves the earlier model
        // name in place, and the load still ends as complete.
        if (parseCameraJsonObject(body, &object, &parseError)) {
            const QString model = object.value(QLatin1String("model")).toString().trimmed();
            if (!model.isEmpty())
                m_state->setModelName(model);
        }
        m_state->setBusy(false);
        m_state->setStatus(kSettingsLoaded);
        return;
    default:
        return;
    }
}

// Returns whether this body contained a name, not whether a name is known afterwards: with
// keepKnownName set and no name in the body, the old one stays but the result is false. A body
// without a channel leaves the channel and its flag as they were.
bool WirelessCameraSettings::takeNetworkSettings(const QByteArray& body, bool keepKnownName)
{
    const std::optional<QString> ssid = parseWifiSsid(body);
    if (ssid) {
        m_wifiSsid = *ssid;
        m_wifiSsidKnown = true;
    } else if (!keepKnownName) {
        m_wifiSsid.clear();
        m_wifiSsidKnown = false;
    }
    if (const std::optional<int> channel = parseWifiChannel(body)) {
        m_wifiChannel = *channel;
        m_wifiChannelKnown = true;
    }
    Q_EMIT networkSettingsChanged();
    return ssid.has_value();
}

void WirelessCameraSettings::loadWifiPage()
{
    if (m_network) {
        m_state->setStatus(kSettingsLoading);
        // The reply comes back as LoadWifiEsp, whose success and failure paths both go on to
        // finishLoad(), so the chain always gets past this page once it is answered.
        sendRequest(RequestKind::LoadWifiEsp, QStringLiteral("/wifi.esp"), nullptr);
        return;
    }
    m_ssidKnownFromWifiJson = false;
    finishLoad();
}

void WirelessCameraSettings::finishLoad()
{
    m_state->setStatus(kSettingsLoading);
    // Both network paths meet here. With the model still to be read, the busy flag is left up and
    // the LoadSystem reply ends the load itself; otherwise the load ends right here.
    if (m_loadModelPending && m_network) {
        sendRequest(RequestKind::LoadSystem, QStringLiteral("/httpapi/system"), nullptr);
        return;
    }
    m_state->setBusy(false);
    m_state->setStatus(kSettingsLoaded);
}

// --- the apply chain -------------------------------------------------------------

void WirelessCameraSettings::applyImageSettings(const QVariantMap& requested)
{
    if (!m_network) {
        m_state->setPlainLastError(trCameraSettings(kNoNetworkManager));
        return;
    }
    abortRequest();
    // Kept in members because the request is needed again in two later replies: to build the post
    // body and to update the memory after the verify step.
    m_applyRequested = requested;
    m_applyBefore.clear();
    m_state->setBusy(true);
    // The post body is merged from the camera's own display object, so that object has to be read
    // first. It also supplies the earlier values for the audit line.
    sendRequest(RequestKind::ApplyPreGet, QStringLiteral("/httpapi/disp"), nullptr);
}

void WirelessCameraSettings::handleApplyReply(RequestKind kind, const QByteArray& body)
{
    // The body of the post's reply is not looked at; an accepted post leads to a fresh read of the
    // display settings.
    if (kind == RequestKind::ApplyPost) {
        sendRequest(RequestKind::ApplyVerify, QStringLiteral("/httpapi/disp"), nullptr);
        return;
    }
    QJsonObject object;
    QString parseError;
    if (kind == RequestKind::ApplyPreGet) {
        if (!parseCameraJsonObject(body, &object, &parseError)) {
            reportApplyFailure(
                QString::fromUtf8(QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "적용 전 조회 실패: %1"))
                    .arg(parseError));
            // The earlier values are passed as an empty map, because the read that would have
            // supplied them could not be parsed.
            m_state->logImageSettingsAudit(false, kHttp, cameraAddress(), {}, m_applyRequested, {},
                                           QStringLiteral("pre-get-fail"));
            return;
        }
        // Must be taken before the post changes the camera, as it is the audit's record of the
        // previous state.
        m_applyBefore = imageSettingsFromDisplayJson(object);
        const QJsonObject postBody = mergeDisplayPostBody(object, m_applyRequested);
        const QByteArray post = QJsonDocument(postBody).toJson(QJsonDocument::Compact);
        sendRequest(RequestKind::ApplyPost, QStringLiteral("/httpapi/disp"), &post);
        return;
    }
    if (!parseCameraJsonObject(body, &object, &parseError)) {
        reportApplyFailure(
            QString::fromUtf8(QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "적용 후 검증 실패: %1"))
                .arg(parseError));
        m_state->logImageSettingsAudit(false, kHttp, cameraAddress(), m_applyBefore, m_applyRequested, {},
                                       QStringLiteral("verify-fail"));
        return;
    }
    // Starts from the remembered image and lays the request over it, so settings that were not
    // requested keep their remembered values.
    QVariantMap applied = m_memory->imageSettings();
    // The request calls this switch showgrid, while the memory holds it as focus. A showgrid of 2
    // is stored as focus 1, and the loop below skips the key so that it does not appear a second
    // time under its request name.
    if (m_applyRequested.contains(QStringLiteral("showgrid")))
        applied.insert(QStringLiteral("focus"), m_applyRequested.value(QStringLiteral("showgrid")).toInt() != 0 ? 1 : 0);
    for (auto it = m_applyRequested.cbegin(); it != m_applyRequested.cend(); ++it) {
        if (it.key() != QLatin1String("showgrid"))
            applied.insert(it.key(), it.value());
    }
    m_memory->setImageSettings(applied);
    m_state->setSettingsReady(true);
    m_state->setBusy(false);
    // Logged before the request and the earlier values are cleared below.
    m_state->logImageSettingsAudit(false, kHttp, cameraAddress(), m_applyBefore, m_applyRequested, applied,
                                   QStringLiteral("ok"));
    m_state->setStatus(QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "설정 저장 완료"));
    m_applyRequested.clear();
    m_applyBefore.clear();
}

void WirelessCameraSettings::reportApplyFailure(const QString& detail)
{
    // The detail fills %1 of the message; callers pass it as untranslated source text with its own
    // placeholders already filled.
    m_state->setBusy(false);
    m_state->setLastError(QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "설정을 저장하지 못했습니다. %1"),
                          {detail});
}

// --- network name, channel, reboot ---------------------------------------------

WirelessCameraSettings::WifiFormChange WirelessCameraSettings::wifiFormChange(RequestKind kind)
{
    // The entries follow the member order of WifiFormChange. The null belongs to rejectedText: a
    // refused name is explained with the reason read from the reply, a refused channel with a
    // fixed text.
    if (kind == RequestKind::PostWifiSsid) {
        return {kind, &m_ssidApply, "inputSsid",
                QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "Wi-Fi SSID 변경 요청 중…"),
                QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService",
                                  "SSID가 적용되었습니다. 카메라를 재시작하고 등록을 해제합니다."),
                nullptr,
                QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService",
                                  "SSID 변경에 실패했습니다 (HTTP %1). 카메라가 응답하지 않았을 수 있습니다.")};
    }
    return {kind, &m_channelApply, "input-channel",
            QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "Wi-Fi 채널 변경 요청 중…"),
            QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "채널이 적용되었습니다. 카메라를 재시작합니다."),
            QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "채널 변경에 실패했습니다. 채널 값을 확인하세요."),
            QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService",
                              "채널 변경에 실패했습니다 (HTTP %1). 카메라가 응답하지 않았을 수 있습니다.")};
}

void WirelessCameraSettings::refuseWifiForm(WirelessApplyState& apply, const char* source)
{
    // Nothing has been sent at this point, so the refusal is shown both beside the control and as
    // the general error, and no busy flag needs releasing.
    apply.setResult(QStringLiteral("failed"), source);
    m_state->setLastError(source);
}

void WirelessCameraSettings::applyWifiSsid(const QString& ssid)
{
    // Name and channel changes share one request slot and one form page, so a name change is
    // ignored while a channel change is under way; applyWifiChannel does the same the other way
    // round.
    if (m_channelApply.applying())
        return;
    const QString name = ssid.trimmed();
    const char* refusal = nullptr;
    // The first failing test gives the message. The empty and whitespace tests come before the
    // full pattern check so that these cases get their own, more exact text.
    if (!m_state->isWireless())
        refusal = QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "무선 카메라만 Wi-Fi SSID를 변경할 수 있습니다");
    else if (name.isEmpty())
        refusal = QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "SSID를 입력하세요");
    else if (containsWhitespace(name))
        refusal = QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "SSID에는 공백을 넣을 수 없습니다");
    else if (!isValidConfigurableWifiSsid(name))
        refusal = QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService",
                                    "SSID는 고정 접두사 NOLT_ 뒤에 영문·숫자·하이픈·밑줄만 붙이며, 이름(NOLT_ 제외) 길이는 8~20자여야 합니다");
    if (refusal) {
        refuseWifiForm(m_ssidApply, refusal);
        return;
    }
    // The whole name is kept as the pending value, but the form gets only the part after the fixed
    // prefix: NOLT_camera01 is remembered, camera01 is posted.
    postWifiForm(wifiFormChange(RequestKind::PostWifiSsid), name, name.mid(kNetworkPrefixLength));
}

void WirelessCameraSettings::applyWifiChannel(int channel)
{
    if (m_ssidApply.applying())
        return;
    const char* refusal = nullptr;
    if (!m_state->isWireless())
        refusal = QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "무선 카메라만 Wi-Fi 채널을 변경할 수 있습니다");
    else if (!m_wifiChannelKnown)
        refusal = QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "현재 채널을 확인할 수 없어 변경할 수 없습니다");
    else if (channel < 0 || channel > kMaxWifiChannel)
        refusal = QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "채널은 AUTO(0) 또는 1–11만 사용할 수 있습니다");
    if (refusal) {
        refuseWifiForm(m_channelApply, refusal);
        return;
    }
    // Stopping here spares a post and the restart that follows an accepted one. Only the channel's
    // own message is set, not the general error.
    if (channel == m_wifiChannel) {
        m_channelApply.setResult(QStringLiteral("failed"),
                                 QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "이미 선택된 채널입니다"));
        return;
    }
    postWifiForm(wifiFormChange(RequestKind::PostWifiChannel), channel, QString::number(channel));
}

void WirelessCameraSettings::postWifiForm(const WifiFormChange& change, const QVariant& value,
                                          const QString& formValue)
{
    // Returns silently and before begin(), so the apply state cannot be left applying without a
    // request that would end it.
    if (m_state->busy() || !m_network)
        return;
    abortRequest();
    // An error from an earlier attempt would otherwise stay beside the progress text of this one.
    m_state->clearLastError();
    change.apply->begin(value, change.applyingText);
    m_state->setBusy(true);
    m_state->setStatus(change.applyingText);
    const QByteArray body = wifiFormPostBody(QLatin1String(change.field), formValue);
    sendRequest(change.kind, QStringLiteral("/wifi.esp"), &body);
}

void WirelessCameraSettings::handleWifiFormReply(const WifiFormChange& change, const QByteArray& body)
{
    const bool nameChange = change.kind == RequestKind::PostWifiSsid;
    const QString cameraId = m_state->cameraId();
    // Must be read before end(), which empties the pending value.
    const QVariant value = change.apply->pending();
    // Also needed for the restart further down: reboot() returns without sending anything while
    // the state is busy.
    m_state->setBusy(false);
    change.apply->end();
    QString rejection;
    // A successful HTTP status is not enough; the text of the returned page decides whether the
    // camera took the value.
    if (!wifiFormPostAccepted(body, &rejection)) {
        if (change.rejectedText) {
            change.apply->setResult(QStringLiteral("failed"), change.rejectedText);
            m_state->setLastError(change.rejectedText);
        } else {
            change.apply->setText(QStringLiteral("failed"), rejection);
            m_state->setPlainLastError(rejection);
        }
        if (nameChange)
            qCWarning(cameraSettingsLog()) << "cameraId=" << cameraId << "wifi ssid post rejected bodySize=" << body.size();
        else
            qCWarning(cameraSettingsLog()) << "cameraId=" << cameraId << "wifi channel post rejected bodySize="
                                           << body.size() << "parseError=" << rejection;
        return;
    }
    const int channel = nameChange ? -1 : value.toInt();
    // The accepted channel becomes the known one without another read. The range is tested again
    // because the number comes back out of a QVariant; a name change uses -1 and so never gets in
    // here.
    if (!nameChange && channel >= 0 && channel <= kMaxWifiChannel) {
        m_wifiChannel = channel;
        m_wifiChannelKnown = true;
        Q_EMIT networkSettingsChanged();
    }
    // Set before reboot(), which puts its own progress text on the general status line; the apply
    // state keeps this message.
    change.apply->setResult(QStringLiteral("success"), change.acceptedText);
    m_state->setStatus(change.acceptedText);
    if (nameChange)
        qCInfo(cameraSettingsLog()) << "cameraId=" << cameraId << "wifi ssid post ok via /wifi.esp; auto-reboot+unregister";
    else
        qCInfo(cameraSettingsLog()) << "cameraId=" << cameraId << "wifi channel post ok via /wifi.esp channel="
                                    << channel << "; auto-reboot keep-registration";
    // The new name ends the registration, which may unbind this camera: the
    // reboot is sent first and the store looked up beforehand.
    const QString registration = m_state->registeredCameraId();
    const QPointer<LocalSettingsStore> store = m_state->settingsStore();
    reboot();
    // A channel change ends here and keeps the registration; what follows concerns only a new
    // network name.
    if (!nameChange)
        return;
    const QString newName = value.toString();
    if (!newName.isEmpty())
        Q_EMIT wifiSsidApplied(registration, newName);
    // Slots run by the signal may have destroyed the store; the QPointer is null in that case.
    if (store)
        store->clearPendingWifiRejoin();
}

void WirelessCameraSettings::reportWifiFormFailure(const WifiFormChange& change, const QString& text)
{
    m_state->setBusy(false);
    // Ends the attempt first, so listeners to the failure text find it no longer applying. The
    // text is already rendered and is stored as plain text, which refreshMessage() leaves alone.
    change.apply->end();
    change.apply->setText(QStringLiteral("failed"), text);
    m_state->setPlainLastError(text);
}

void WirelessCameraSettings::reboot()
{
    if (!m_state->isWireless()) {
        m_state->setLastError(QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "무선 카메라만 재시작할 수 있습니다"));
        return;
    }
    // Besides a direct restart, this serves as the last step of an accepted name or channel
    // change, whose handler must have released the busy flag before calling.
    if (m_state->busy() || !m_network)
        return;
    abortRequest();
    m_state->clearLastError();
    m_state->setBusy(true);
    m_state->setStatus(QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "카메라 재시작 요청 중…"));
    const QByteArray body = rebootCommandBody();
    // Sent under its own kind, which abortRequest() recognises in order to let the command finish
    // unattended.
    sendRequest(RequestKind::Reboot, QStringLiteral("/httpapi/system"), &body);
}

// --- recording-time fetch ------------------------------------------------------

void WirelessCameraSettings::ensureRecordingImageSettings(const QString& previewCameraId,
                                                          const QString& registeredCameraId)
{
    // Blocks until the camera answers or the time limit passes. Every failure comes back as an
    // empty map, and only a record that passes the completeness check is remembered, so a partial
    // reply does not replace earlier values.
    const QVariantMap record = fetchDisplaySettingsBlocking(m_recordingFetchTimeoutMs);
    if (isCompleteImageSettings(record)) {
        m_memory->rememberForRecording(previewCameraId, registeredCameraId, record);
        qCInfo(cameraSettingsLog()) << "recording-settings-fetch ok preview=" << previewCameraId
                                    << "reg=" << registeredCameraId;
    } else {
        qCInfo(cameraSettingsLog()) << "recording-settings-fetch incomplete preview=" << previewCameraId
                                    << "reg=" << registeredCameraId;
    }
}

QVariantMap WirelessCameraSettings::fetchDisplaySettingsBlocking(int timeoutMs)
{
    // The wait runs a nested event loop, so timers, input and other slots are handled during this
    // call, and the binding or shared state may differ once it returns.
    if (!m_network)
        return {};
    const QUrl url = cameraHttpUrl(QStringLiteral("/httpapi/disp"));
    // A manager of its own, so the one-request slot is never disturbed.
    QNetworkAccessManager manager;
    // The request is given its own timeout, while the timer below limits the whole wait; whichever
    // ends first decides the outcome.
    QNetworkReply* reply = sendCameraHttpRequest(manager, url, m_cameraRequestTimeoutMs);
    if (!reply)
        return {};
    QByteArray body;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the limit is exact.
    timer.setTimerType(Qt::PreciseTimer);
    connect(reply, &QNetworkReply::readyRead, &loop, [reply, &body] { drainLimited(reply, body); });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    loop.exec();

    // The manager goes away with this call, so the reply goes now as well.
    const std::unique_ptr<QNetworkReply> owned(reply);
    // The slots refer to local variables and abort() emits finished, so they are cut off first.
    // The owner of the reply is declared after the manager and therefore destroyed before it,
    // which avoids deleting the reply twice.
    reply->disconnect(&loop);
    // Still unfinished means that the loop was ended by something other than the reply, normally
    // the timer.
    if (!reply->isFinished()) {
        reply->abort();
        qCWarning(cameraSettingsLog()) << "recording-settings-fetch timeout url=" << url;
        return {};
    }
    const int status = httpStatusOf(reply);
    drainLimited(reply, body);
    const QNetworkReply::NetworkError error = reply->error();
    // Takes any status from 200 to 299, where the request slot accepts 200 alone. A status of 0,
    // meaning no HTTP response, fails here too.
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

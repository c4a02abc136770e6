#include "manager/wireless/WirelessWifiAction.h"
#include "manager/ManagerLog.h"
#include "manager/core/PreviewPlayers.h"
#include "manager/core/FirstConnectGraces.h"
#include "manager/core/StatusLine.h"

#include "manager/ManagerText.h"
#include "manager/core/ManagerServices.h"
#include "manager/wireless/WirelessRtspReadiness.h"
#include "manager/wireless/WirelessWifiActionHost.h"
#include "network/WifiConnectService.h"
#include "registry/CameraRegistry.h"
#include "registry/DeviceIdentity.h"

namespace mavo::app {

WirelessWifiAction::WirelessWifiAction(const ManagerServices& services, const PreviewPlayers& players, StatusLine& status, FirstConnectGraces& graces,
                                       WirelessWifiActionHost* lifecycle, WirelessRtspReadiness* readiness,
                                       QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_players(players)
    , m_status(status)
    , m_graces(graces)
    , m_lifecycle(lifecycle)
    , m_readiness(readiness)
{
}

WirelessWifiAction::~WirelessWifiAction() = default;

QString WirelessWifiAction::previewIdOf(const QString& registeredCameraId) const
{
    CameraRegistry* registry = m_services.registry.data();
    return registry ? registry->previewCameraId(registeredCameraId) : QString();
}

void WirelessWifiAction::reconnectWirelessWifi(const QString& registeredCameraId)
{
    const QString R = registeredCameraId.trimmed();
    if (R.isEmpty())
        return;
    WifiConnectService* wifi = m_services.wifiConnect.data();
    const QString S = m_lifecycle->expectedWirelessSsid(R);
    const QString P = previewIdOf(R);
    const QString C = wifi ? wifi->connectedSsid() : QString();

    if ((wifi && wifi->cameraReachable()) || m_lifecycle->wirelessSystemLinkOk(R)) {
        if (R == m_pendingRegId)
            m_pendingRegId.clear();
        const QString url = m_readiness->resolveWirelessRtspUrl(P, R, {});
        m_lifecycle->ensureWirelessConnectingTile(R);
        qCInfo(lcCameraManager).noquote() << logPieces(
            {QStringLiteral("wireless-wifi-cta-preview-retry"), QStringLiteral("regId="), R, QStringLiteral("ssid="), S,
             QStringLiteral("connectedSsid="), C, QStringLiteral("previewId="), P, QStringLiteral("tile=connecting"),
             QStringLiteral("preview=wait-rtsp-ready"), QStringLiteral("why=link-ok")});
        m_readiness->enqueueWirelessRtspProbe(P, R, url, true);
        return;
    }
    if (!wifi || wifi->wifiRadioOn()) {
        qCInfo(lcCameraManager).noquote() << logPieces(
            {QStringLiteral("wireless-wifi-cta-password-required"), QStringLiteral("regId="), R,
             QStringLiteral("ssid="), S, QStringLiteral("connectedSsid="), C, QStringLiteral("previewId="), P,
             QStringLiteral("why=link-down")});
        Q_EMIT wirelessWifiPasswordRequired(R, S);
        return;
    }
    m_wifiPromptRegId = R;
    qCInfo(lcCameraManager).noquote() << logPieces(
        {QStringLiteral("wireless-wifi-cta-enable-radio"), QStringLiteral("regId="), R, QStringLiteral("ssid="), S,
         QStringLiteral("connectedSsid="), C, QStringLiteral("previewId="), P, QStringLiteral("tile=error"),
         QStringLiteral("why=radio-off")});
    if (!wifi->enableWifiRadio()) {
        m_wifiPromptRegId.clear();
        m_status.show(QT_TRANSLATE_NOOP("mavo::app::CameraManager", "PC에서 Wi-Fi를 켜세요"));
        m_lifecycle->dropWirelessConnectingOnLinkDown(R, P, true);
    }
}

void WirelessWifiAction::onWifiRadioEnableFinished(bool ok)
{
    if (m_wifiPromptRegId.isEmpty())
        return;
    WifiConnectService* wifi = m_services.wifiConnect.data();
    const QString R = m_wifiPromptRegId;
    const QString S = m_lifecycle->expectedWirelessSsid(R);
    const QString P = previewIdOf(R);
    const bool radioOn = wifi && wifi->wifiRadioOn();
    const bool reachable = wifi && wifi->cameraReachable();
    if (!ok || !radioOn) {
        m_wifiPromptRegId.clear();
        qCWarning(lcCameraManager).noquote() << logPieces(
            {QStringLiteral("wireless-wifi-cta-radio-enable-fail"), QStringLiteral("regId="), R,
             QStringLiteral("ssid="), S, QStringLiteral("previewId="), P, QStringLiteral("radioOn="),
             boolText(radioOn)});
        m_status.show(QT_TRANSLATE_NOOP("mavo::app::CameraManager", "PC에서 Wi-Fi를 켜세요"));
        m_lifecycle->dropWirelessConnectingOnLinkDown(R, P, true);
        return;
    }
    if (reachable || m_lifecycle->wirelessSystemLinkOk(R)) {
        const QString url = m_readiness->resolveWirelessRtspUrl(P, R, {});
        dismissWirelessWifiPasswordPrompt(R);
        m_lifecycle->ensureWirelessConnectingTile(R);
        qCInfo(lcCameraManager).noquote() << logPieces(
            {QStringLiteral("wireless-wifi-cta-preview-retry"), QStringLiteral("regId="), R, QStringLiteral("ssid="), S,
             QStringLiteral("previewId="), P, QStringLiteral("tile=connecting"),
             QStringLiteral("preview=wait-rtsp-ready"), QStringLiteral("why=radio-on-link-ok")});
        m_readiness->enqueueWirelessRtspProbe(P, R, url, true);
        return;
    }
    qCInfo(lcCameraManager).noquote() << logPieces(
        {QStringLiteral("wireless-wifi-cta-password-required"), QStringLiteral("regId="), R, QStringLiteral("ssid="), S,
         QStringLiteral("previewId="), P, QStringLiteral("tile=error"), QStringLiteral("why=radio-on-link-down")});
    Q_EMIT wirelessWifiPasswordRequired(R, S);
}

bool WirelessWifiAction::startWirelessWifiConnect(const QString& registeredCameraId, const QString& password)
{
    const QString& R = registeredCameraId;
    WifiConnectService* wifi = m_services.wifiConnect.data();
    if (!wifi || R.isEmpty()) {
        qCWarning(lcCameraManager).noquote()
            << logPieces({QStringLiteral("wireless-wifi-connect-rejected reason=no-service-or-regId"),
                          QStringLiteral("regId="), R});
        return false;
    }
    const QString S = m_lifecycle->expectedWirelessSsid(R);
    if (S.isEmpty()) {
        qCWarning(lcCameraManager).noquote()
            << logPieces(
                   {QStringLiteral("wireless-wifi-connect-rejected reason=empty-ssid"), QStringLiteral("regId="), R});
        m_status.show(
            QT_TRANSLATE_NOOP("mavo::app::CameraManager", "카메라 Wi-Fi 이름을 확인할 수 없습니다"));
        return false;
    }
    const QString P = previewIdOf(R);
    if (wifi->cameraReachable() || m_lifecycle->wirelessSystemLinkOk(R)) {
        if (m_pendingRegId == R)
            m_pendingRegId.clear();
        if (m_wifiPromptRegId == R)
            m_wifiPromptRegId.clear();
        const QString url = m_readiness->resolveWirelessRtspUrl(P, R, {});
        m_lifecycle->ensureWirelessConnectingTile(R);
        qCInfo(lcCameraManager).noquote() << logPieces(
            {QStringLiteral("wireless-wifi-connect-already-associated"), QStringLiteral("regId="), R,
             QStringLiteral("ssid="), S, QStringLiteral("previewId="), P, QStringLiteral("tile=connecting"),
             QStringLiteral("preview=wait-rtsp-ready"), QStringLiteral("why=link-ok")});
        m_readiness->enqueueWirelessRtspProbe(P, R, url, true);
        return true;
    }
    m_pendingRegId = R;
    if (wifi->connectToNetwork(S, password)) {
        if (m_wifiPromptRegId == R)
            m_wifiPromptRegId.clear();
        m_lifecycle->armWirelessGrace(R);
        m_lifecycle->ensureWirelessConnectingTile(R);
        m_graces.bumpDeferEpoch();
        qCInfo(lcCameraManager).noquote() << logPieces(
            {QStringLiteral("wireless-wifi-connect-started"), QStringLiteral("regId="), R, QStringLiteral("ssid="), S,
             QStringLiteral("previewId="), P, QStringLiteral("tile=connecting"),
             QStringLiteral("preview=held-until-http")});
        return true;
    }
    qCWarning(lcCameraManager).noquote()
        << logPieces({QStringLiteral("wireless-wifi-connect-rejected reason=os-connect-not-started"),
                      QStringLiteral("regId="), R, QStringLiteral("ssid="), S});
    m_pendingRegId.clear();
    return false;
}

void WirelessWifiAction::onWifiOsConnectFinished(bool ok)
{
    if (m_pendingRegId.isEmpty())
        return;
    const QString R = m_pendingRegId;
    const QString S = m_lifecycle->expectedWirelessSsid(R);
    const QString P = previewIdOf(R);
    if (ok) {
        qCInfo(lcCameraManager).noquote() << logPieces(
            {QStringLiteral("wireless-wifi-os-connect-ok"), QStringLiteral("regId="), R, QStringLiteral("ssid="), S,
             QStringLiteral("previewId="), P, QStringLiteral("hadPlayer="), boolText(m_players.contains(P)),
             QStringLiteral("tile=connecting"), QStringLiteral("preview=held-until-http")});
        m_lifecycle->ensureWirelessConnectingTile(R);
        return;
    }
    qCWarning(lcCameraManager).noquote() << logPieces(
        {QStringLiteral("wireless-wifi-reconnect-os-failed"), QStringLiteral("regId="), R, QStringLiteral("ssid="), S,
         QStringLiteral("previewId="), P, QStringLiteral("tile=connecting"), QStringLiteral("why=nm-ssid-settle")});
    m_lifecycle->armWirelessGrace(R);
    m_lifecycle->ensureWirelessConnectingTile(R);
    m_graces.bumpDeferEpoch();
}

void WirelessWifiAction::onCameraReachabilityFinished(bool reachable)
{
    if (m_pendingRegId.isEmpty())
        return;
    const QString R = m_pendingRegId;
    m_pendingRegId.clear();
    const QString S = m_lifecycle->expectedWirelessSsid(R);
    const QString P = previewIdOf(R);
    if (reachable) {
        qCInfo(lcCameraManager).noquote() << logPieces(
            {QStringLiteral("wireless-wifi-reconnect-ok"), QStringLiteral("regId="), R, QStringLiteral("ssid="), S,
             QStringLiteral("previewId="), P, QStringLiteral("hadPlayer="), boolText(m_players.contains(P)),
             QStringLiteral("why=http-ready")});
        m_lifecycle->requestWirelessAssociationReconnect();
        return;
    }
    qCWarning(lcCameraManager).noquote()
        << logPieces({QStringLiteral("wireless-wifi-reconnect-unreachable"), QStringLiteral("regId="), R,
                      QStringLiteral("ssid="), S, QStringLiteral("previewId="), P});
    m_readiness->cancelWirelessRtspProbe(P);
    m_lifecycle->ensureWirelessErrorTile(R);
}

void WirelessWifiAction::dismissWirelessWifiPasswordPrompt(const QString& registeredCameraId)
{
    const QString R = registeredCameraId.trimmed();
    if (R.isEmpty())
        return;
    if (R == m_wifiPromptRegId)
        m_wifiPromptRegId.clear();
    qCInfo(lcCameraManager).noquote() << logPieces({QStringLiteral("wireless-wifi-cta-password-dismissed"),
                                                    QStringLiteral("regId="), R, QStringLiteral("why=association-up")});
    Q_EMIT wirelessWifiPasswordDialogDismissed(R);
}

void WirelessWifiAction::cancelWirelessWifiPasswordDialog(const QString& registeredCameraId)
{
    const QString R = registeredCameraId.trimmed();
    if (R.isEmpty() || R != m_wifiPromptRegId)
        return;
    if (R == m_pendingRegId)
        return;
    m_wifiPromptRegId.clear();
    const QString P = previewIdOf(R);
    qCInfo(lcCameraManager).noquote() << logPieces({QStringLiteral("wireless-wifi-cta-password-cancelled"),
                                                    QStringLiteral("regId="), R, QStringLiteral("previewId="), P});
    WifiConnectService* wifi = m_services.wifiConnect.data();
    if (!(wifi && wifi->cameraReachable()) && !m_lifecycle->wirelessSystemLinkOk(R))
        m_lifecycle->dropWirelessConnectingOnLinkDown(R, P, true);
}

} // namespace mavo::app

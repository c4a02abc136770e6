// The call to action of a wireless tile in "error": switch the PC's radio on,
// ask for the camera network's password, join it and wait for the camera's
// HTTP API before the preview goes back into the readiness wait. The
// password only passes through to the Wi-Fi connect service.
#include "manager/CameraManager.h"
#include "manager/slotpreviews/SlotPreviews.h"

#include "manager/ManagerText.h"
#include "network/WifiConnectService.h"
#include "registry/CameraRegistry.h"
#include "registry/DeviceIdentity.h"

namespace mavo::app {

// Picks one of three ways forward: with the link up the preview goes back to the readiness wait,
// with the radio on a password is asked for, and with the radio off it is switched on first and
// onWifiRadioEnableFinished() carries on.
void CameraManager::reconnectWirelessWifi(const QString& registeredCameraId)
{
    const QString R = registeredCameraId.trimmed();
    if (R.isEmpty())
        return;
    const QString S = expectedWirelessSsid(R);
    const QString P = m_registry ? m_registry->previewCameraId(R) : QString();
    const QString C = m_wifiConnect ? m_wifiConnect->connectedSsid() : QString();

    // The camera answering counts as much as a matching SSID. With no Wi-Fi service
    // wirelessSystemLinkOk() returns true, so this branch is taken then too.
    if ((m_wifiConnect && m_wifiConnect->cameraReachable()) || wirelessSystemLinkOk(R)) {
        // Clearing the id ends a join still pending for this camera: the two finish handlers
        // return early when m_pendingRegId is empty.
        if (R == m_pendingRegId)
            m_pendingRegId.clear();
        const QString url = resolveWirelessRtspUrl(P, R, {});
        ensureWirelessConnectingTile(R);
        qCInfo(lcCameraManager).noquote() << logPieces(
            {QStringLiteral("wireless-wifi-cta-preview-retry"), QStringLiteral("regId="), R, QStringLiteral("ssid="), S,
             QStringLiteral("connectedSsid="), C, QStringLiteral("previewId="), P, QStringLiteral("tile=connecting"),
             QStringLiteral("preview=wait-rtsp-ready"), QStringLiteral("why=link-ok")});
        enqueueWirelessRtspProbe(P, R, url, true);
        return;
    }
    if (!m_wifiConnect || m_wifiConnect->wifiRadioOn()) {
        qCInfo(lcCameraManager).noquote() << logPieces(
            {QStringLiteral("wireless-wifi-cta-password-required"), QStringLiteral("regId="), R,
             QStringLiteral("ssid="), S, QStringLiteral("connectedSsid="), C, QStringLiteral("previewId="), P,
             QStringLiteral("why=link-down")});
        Q_EMIT wirelessWifiPasswordRequired(R, S);
        return;
    }
    // Set before enableWifiRadio(), because onWifiRadioEnableFinished() ignores a result while
    // this id is empty.
    m_wifiPromptRegId = R;
    qCInfo(lcCameraManager).noquote() << logPieces(
        {QStringLiteral("wireless-wifi-cta-enable-radio"), QStringLiteral("regId="), R, QStringLiteral("ssid="), S,
         QStringLiteral("connectedSsid="), C, QStringLiteral("previewId="), P, QStringLiteral("tile=error"),
         QStringLiteral("why=radio-off")});
    // If the switch-on cannot even start, the id is cleared again so that a later, unrelated radio
    // result is not taken for this camera's.
    if (!m_wifiConnect->enableWifiRadio()) {
        m_wifiPromptRegId.clear();
        setTranslatableStatus(QT_TRANSLATE_NOOP("mavo::app::CameraManager", "PC에서 Wi-Fi를 켜세요"));
        dropWirelessConnectingOnLinkDown(R, P, true);
    }
}

// Continues reconnectWirelessWifi() for the camera in m_wifiPromptRegId. With that empty, the
// radio result belongs to no waiting tile and is ignored.
void CameraManager::onWifiRadioEnableFinished(bool ok)
{
    if (m_wifiPromptRegId.isEmpty())
        return;
    const QString R = m_wifiPromptRegId;
    const QString S = expectedWirelessSsid(R);
    const QString P = m_registry ? m_registry->previewCameraId(R) : QString();
    const bool radioOn = m_wifiConnect && m_wifiConnect->wifiRadioOn();
    const bool reachable = m_wifiConnect && m_wifiConnect->cameraReachable();
    // A reported success is not enough; the radio must also read as on. If ok is true but
    // wifiRadioOn() is false, the attempt ends here with the status text.
    if (!ok || !radioOn) {
        m_wifiPromptRegId.clear();
        qCWarning(lcCameraManager).noquote() << logPieces(
            {QStringLiteral("wireless-wifi-cta-radio-enable-fail"), QStringLiteral("regId="), R, QStringLiteral("ssid="),
             S, QStringLiteral("previewId="), P, QStringLiteral("radioOn="), boolText(radioOn)});
        setTranslatableStatus(QT_TRANSLATE_NOOP("mavo::app::CameraManager", "PC에서 Wi-Fi를 켜세요"));
        dropWirelessConnectingOnLinkDown(R, P, true);
        return;
    }
    // Once the radio is on, the PC may already be back on the camera's network, and then no
    // password is needed.
    if (reachable || wirelessSystemLinkOk(R)) {
        const QString url = resolveWirelessRtspUrl(P, R, {});
        dismissWirelessWifiPasswordPrompt(R);
        ensureWirelessConnectingTile(R);
        qCInfo(lcCameraManager).noquote() << logPieces(
            {QStringLiteral("wireless-wifi-cta-preview-retry"), QStringLiteral("regId="), R, QStringLiteral("ssid="), S,
             QStringLiteral("previewId="), P, QStringLiteral("tile=connecting"),
             QStringLiteral("preview=wait-rtsp-ready"), QStringLiteral("why=radio-on-link-ok")});
        enqueueWirelessRtspProbe(P, R, url, true);
        return;
    }
    qCInfo(lcCameraManager).noquote() << logPieces(
        {QStringLiteral("wireless-wifi-cta-password-required"), QStringLiteral("regId="), R, QStringLiteral("ssid="), S,
         QStringLiteral("previewId="), P, QStringLiteral("tile=error"), QStringLiteral("why=radio-on-link-down")});
    // m_wifiPromptRegId stays set while the password is awaited:
    // cancelWirelessWifiPasswordDialog() matches against it, and refreshWirelessLinkState() uses
    // it to dismiss the prompt when the link comes up.
    Q_EMIT wirelessWifiPasswordRequired(R, S);
}

bool CameraManager::connectWirelessWifiWithPassword(const QString& registeredCameraId, const QString& password)
{
    return startWirelessWifiConnect(registeredCameraId, password);
}

// Returns true when a join has begun or is not needed, false when there is no service, no id, no
// known SSID or the join could not start. After a started join, the outcome arrives through
// onWifiOsConnectFinished() and onCameraReachabilityFinished().
bool CameraManager::startWirelessWifiConnect(const QString& registeredCameraId, const QString& password)
{
    const QString& R = registeredCameraId;
    if (!m_wifiConnect || R.isEmpty()) {
        qCWarning(lcCameraManager).noquote()
            << logPieces({QStringLiteral("wireless-wifi-connect-rejected reason=no-service-or-regId"),
                          QStringLiteral("regId="), R});
        return false;
    }
    const QString S = expectedWirelessSsid(R);
    if (S.isEmpty()) {
        qCWarning(lcCameraManager).noquote()
            << logPieces({QStringLiteral("wireless-wifi-connect-rejected reason=empty-ssid"), QStringLiteral("regId="), R});
        setTranslatableStatus(QT_TRANSLATE_NOOP("mavo::app::CameraManager", "카메라 Wi-Fi 이름을 확인할 수 없습니다"));
        return false;
    }
    const QString P = m_registry ? m_registry->previewCameraId(R) : QString();
    // The password goes unused here, since the link is already up.
    if (m_wifiConnect->cameraReachable() || wirelessSystemLinkOk(R)) {
        if (m_pendingRegId == R)
            m_pendingRegId.clear();
        if (m_wifiPromptRegId == R)
            m_wifiPromptRegId.clear();
        const QString url = resolveWirelessRtspUrl(P, R, {});
        ensureWirelessConnectingTile(R);
        qCInfo(lcCameraManager).noquote() << logPieces(
            {QStringLiteral("wireless-wifi-connect-already-associated"), QStringLiteral("regId="), R,
             QStringLiteral("ssid="), S, QStringLiteral("previewId="), P, QStringLiteral("tile=connecting"),
             QStringLiteral("preview=wait-rtsp-ready"), QStringLiteral("why=link-ok")});
        enqueueWirelessRtspProbe(P, R, url, true);
        return true;
    }
    // Set before connectToNetwork() so that a result arriving during the call finds its camera; a
    // join that does not start clears it again below.
    m_pendingRegId = R;
    if (m_wifiConnect->connectToNetwork(S, password)) {
        if (m_wifiPromptRegId == R)
            m_wifiPromptRegId.clear();
        // The tile shows connecting, but no probe is queued at this point.
        // onCameraReachabilityFinished() asks for the reconnect once the camera answers over HTTP.
        armWirelessGrace(R);
        ensureWirelessConnectingTile(R);
        m_slotPreviews->bumpFirstConnectDeferEpoch();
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

// Neither result ends the attempt: m_pendingRegId stays set, and onCameraReachabilityFinished()
// gives the verdict. Success just keeps the tile connecting.
void CameraManager::onWifiOsConnectFinished(bool ok)
{
    if (m_pendingRegId.isEmpty())
        return;
    const QString R = m_pendingRegId;
    const QString S = expectedWirelessSsid(R);
    const QString P = m_registry ? m_registry->previewCameraId(R) : QString();
    if (ok) {
        qCInfo(lcCameraManager).noquote() << logPieces(
            {QStringLiteral("wireless-wifi-os-connect-ok"), QStringLiteral("regId="), R, QStringLiteral("ssid="), S,
             QStringLiteral("previewId="), P, QStringLiteral("hadPlayer="), boolText(m_players.contains(P)),
             QStringLiteral("tile=connecting"), QStringLiteral("preview=held-until-http")});
        ensureWirelessConnectingTile(R);
        return;
    }
    qCWarning(lcCameraManager).noquote() << logPieces(
        {QStringLiteral("wireless-wifi-reconnect-os-failed"), QStringLiteral("regId="), R, QStringLiteral("ssid="), S,
         QStringLiteral("previewId="), P, QStringLiteral("tile=connecting"), QStringLiteral("why=nm-ssid-settle")});
    // A failure reported by the OS is not taken as final, so the grace is armed again and the tile
    // goes on connecting while the reachability result is awaited.
    armWirelessGrace(R);
    ensureWirelessConnectingTile(R);
    m_slotPreviews->bumpFirstConnectDeferEpoch();
}

void CameraManager::onCameraReachabilityFinished(bool reachable)
{
    if (m_pendingRegId.isEmpty())
        return;
    const QString R = m_pendingRegId;
    // Cleared for both outcomes, since the attempt is over; otherwise wirelessWifiConnectPending()
    // would go on reporting this camera as joining. R is a copy, so it outlives the clear.
    m_pendingRegId.clear();
    const QString S = expectedWirelessSsid(R);
    const QString P = m_registry ? m_registry->previewCameraId(R) : QString();
    if (reachable) {
        qCInfo(lcCameraManager).noquote() << logPieces(
            {QStringLiteral("wireless-wifi-reconnect-ok"), QStringLiteral("regId="), R, QStringLiteral("ssid="), S,
             QStringLiteral("previewId="), P, QStringLiteral("hadPlayer="), boolText(m_players.contains(P)),
             QStringLiteral("why=http-ready")});
        // The request passes the same checks as the others, so with an association 300 ms old the
        // reconnect is latched rather than run at once.
        requestWirelessAssociationReconnect(true);
        return;
    }
    qCWarning(lcCameraManager).noquote()
        << logPieces({QStringLiteral("wireless-wifi-reconnect-unreachable"), QStringLiteral("regId="), R,
                      QStringLiteral("ssid="), S, QStringLiteral("previewId="), P});
    cancelWirelessRtspProbe(P);
    ensureWirelessErrorTile(R);
}

// The signal goes out even when this camera is not the one in m_wifiPromptRegId, because
// refreshWirelessLinkState() also calls this for fresh links. Receivers must therefore accept a
// dismissal with no dialog open.
void CameraManager::dismissWirelessWifiPasswordPrompt(const QString& registeredCameraId)
{
    const QString R = registeredCameraId.trimmed();
    if (R.isEmpty())
        return;
    if (R == m_wifiPromptRegId)
        m_wifiPromptRegId.clear();
    qCInfo(lcCameraManager).noquote() << logPieces(
        {QStringLiteral("wireless-wifi-cta-password-dismissed"), QStringLiteral("regId="), R,
         QStringLiteral("why=association-up")});
    Q_EMIT wirelessWifiPasswordDialogDismissed(R);
}

void CameraManager::cancelWirelessWifiPasswordDialog(const QString& registeredCameraId)
{
    const QString R = registeredCameraId.trimmed();
    if (R.isEmpty() || R != m_wifiPromptRegId)
        return;
    // While a join for this camera is under way, closing the dialog must not drop its connecting
    // tile.
    if (R == m_pendingRegId)
        return;
    m_wifiPromptRegId.clear();
    const QString P = m_registry ? m_registry->previewCameraId(R) : QString();
    qCInfo(lcCameraManager).noquote() << logPieces(
        {QStringLiteral("wireless-wifi-cta-password-cancelled"), QStringLiteral("regId="), R, QStringLiteral("previewId="),
         P});
    // If the camera became reachable or the link came up while the dialog was open, the tile is
    // left alone.
    if (!(m_wifiConnect && m_wifiConnect->cameraReachable()) && !wirelessSystemLinkOk(R))
        dropWirelessConnectingOnLinkDown(R, P, true);
}

} // namespace mavo::app

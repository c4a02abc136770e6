/*
 * Takes a press on a wireless tile to one of three ends: the readiness wait, a password request,
 * or a radio switch-on whose result picks between the other two. A password then starts a connect,
 * which goes through the OS result and the camera's reachability result before the previews are
 * asked back. Three fields carry a press between these asynchronous steps: m_radioWaiters for the
 * switch-on, m_wifiPromptRegId for the prompt and m_pendingRegId for the connect. Each result
 * handler returns early when its field shows nobody waiting, so results of connects or switch-ons
 * begun elsewhere pass without effect.
 */
#include "manager/wireless/WirelessWifiAction.h"
#include "FlagText.h"
#include "manager/ManagerLog.h"
#include "manager/core/CameraPreviews.h"
#include "manager/core/FirstConnectGraces.h"
#include "manager/core/StatusLine.h"

#include "manager/ManagerText.h"
#include "manager/core/ManagerServices.h"
#include "manager/wireless/WirelessLink.h"
#include "manager/wireless/WirelessRtspReadiness.h"
#include "network/WifiConnectService.h"
#include "registry/CameraRegistry.h"
#include "registry/DeviceIdentity.h"

#include <utility>

using mavo::base::boolText;

namespace mavo::app {

// Apart from the parent, the arguments are kept as references or a bare pointer, so they must
// outlive this object. `readiness` is used without a null check and must be set, while the
// services inside `services` are looked up again at each use and may be null.
WirelessWifiAction::WirelessWifiAction(const ManagerServices& services, const CameraPreviews& previews,
                                       StatusLine& status, FirstConnectGraces& graces, const WirelessLink& link,
                                       WirelessRtspReadiness* readiness, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_previews(previews)
    , m_status(status)
    , m_graces(graces)
    , m_link(link)
    , m_readiness(readiness)
{
}

WirelessWifiAction::~WirelessWifiAction() = default;

// Empty without a registry; callers pass that empty id on to the signals and the readiness wait
// without testing it.
QString WirelessWifiAction::previewIdOf(const QString& registeredCameraId) const
{
    CameraRegistry* registry = m_services.registry.data();
    return registry ? registry->previewCameraId(registeredCameraId) : QString();
}

// Arms first and signals second, so that a link watch started by linkWatchDue already finds the
// grace.
void WirelessWifiAction::armGrace(const QString& registeredCameraId)
{
    m_graces.arm(registeredCameraId);
    Q_EMIT linkWatchDue();
}

void WirelessWifiAction::forgetConnectPastItsGrace()
{
    // The connect a grace covered is over once the grace is: its
    // reachability result no longer holds the camera back.
    const QString regId = m_pendingRegId;
    // While the grace lasts the connect still counts as running, even after a failed OS result.
    // This also means that m_pendingRegId must not stay set without a grace: the next call here
    // would drop the connect.
    if (regId.isEmpty() || m_graces.has(regId))
        return;
    // Cleared before linkLost goes out, so a slot that asks pendingRegId() no longer sees this
    // connect. With the link up nothing is signalled, as the tile has lost nothing.
    m_pendingRegId.clear();
    m_graces.bumpDeferEpoch();
    if (m_services.registry.data() && !m_link.linkOk(regId))
        Q_EMIT linkLost(regId, m_services.registry.data()->previewCameraId(regId), false);
}

// The tests run from the least to the most work for the user: a camera that is already joined goes
// straight to the readiness wait, a radio that is on leads to the password request, and only a
// radio that is off is switched on. Testing the link first keeps a joined camera from asking for a
// password again.
void WirelessWifiAction::reconnectWirelessWifi(const QString& registeredCameraId)
{
    const QString regId = registeredCameraId.trimmed();
    if (regId.isEmpty())
        return;
    WifiConnectService* wifi = m_services.wifiConnect.data();
    const QString ssid = m_link.expectedSsid(regId);
    const QString previewId = previewIdOf(regId);
    const QString connectedSsid = wifi ? wifi->connectedSsid() : QString();

    // Either sign is enough, the service's reachability or the link test, so a missing Wi-Fi
    // service does not block a camera whose link is up.
    if ((wifi && wifi->cameraReachable()) || m_link.linkOk(regId)) {
        // Only this camera's connect is forgotten; one running for another camera keeps waiting
        // for its results.
        if (regId == m_pendingRegId)
            m_pendingRegId.clear();
        const QString url = m_readiness->resolveWirelessRtspUrl(previewId, regId, {});
        Q_EMIT connectingTileDue(regId);
        qCInfo(lcCameraManager).noquote()
            << logPieces({QStringLiteral("wireless-wifi-cta-preview-retry"), QStringLiteral("regId="), regId,
                          QStringLiteral("ssid="), ssid, QStringLiteral("connectedSsid="), connectedSsid,
                          QStringLiteral("previewId="), previewId, QStringLiteral("tile=connecting"),
                          QStringLiteral("preview=wait-rtsp-ready"), QStringLiteral("why=link-ok")});
        m_readiness->enqueueWirelessRtspProbe(previewId, regId, url, true);
        return;
    }
    // A missing service takes this branch too, which is what allows the code below to use `wifi`
    // without another null check.
    if (!wifi || wifi->wifiRadioOn()) {
        qCInfo(lcCameraManager).noquote()
            << logPieces({QStringLiteral("wireless-wifi-cta-password-required"), QStringLiteral("regId="), regId,
                          QStringLiteral("ssid="), ssid, QStringLiteral("connectedSsid="), connectedSsid,
                          QStringLiteral("previewId="), previewId, QStringLiteral("why=link-down")});
        Q_EMIT wirelessWifiPasswordRequired(regId, ssid);
        return;
    }
    // One switch-on stands for a camera at a time: a second press joins the
    // one its first press waits for, and a press while another switch-on
    // runs (the wizard's) waits for that one's result instead of failing.
    const bool joined = m_radioWaiters.contains(regId);
    if (!joined)
        m_radioWaiters.append(regId);
    // The latest press takes over the prompt, while earlier cameras stay in the list. Both fields
    // are set before enableWifiRadio, so a result that came during that call would already find
    // its press.
    m_wifiPromptRegId = regId;
    qCInfo(lcCameraManager).noquote() << logPieces(
        {QStringLiteral("wireless-wifi-cta-enable-radio"), QStringLiteral("regId="), regId, QStringLiteral("ssid="),
         ssid, QStringLiteral("connectedSsid="), connectedSsid, QStringLiteral("previewId="), previewId,
         QStringLiteral("tile=error"), QStringLiteral("why=radio-off")});
    // A switch-on is already under way, so no second one is started; its result reaches this
    // camera through m_radioWaiters.
    if (joined || wifi->radioSwitchPending()) {
        qCInfo(lcCameraManager).noquote()
            << logPieces({QStringLiteral("wireless-wifi-cta-enable-radio-joined"), QStringLiteral("regId="), regId,
                          QStringLiteral("samePress="), boolText(joined)});
        return;
    }
    // The switch-on did not start and no result will follow, so the press recorded above is undone
    // here. Otherwise the camera would stay in the list and a later switch-on would answer it.
    if (!wifi->enableWifiRadio()) {
        m_radioWaiters.removeAll(regId);
        m_wifiPromptRegId.clear();
        m_status.show(QT_TRANSLATE_NOOP("mavo::app::CameraManager", "PC에서 Wi-Fi를 켜세요"));
        Q_EMIT linkLost(regId, previewId, true);
    }
}

// False without a registry as well, so onWifiRadioEnableFinished then drops every waiter.
bool WirelessWifiAction::stillRegistered(const QString& registeredCameraId) const
{
    CameraRegistry* registry = m_services.registry.data();
    return registry && !registry->cameraById(registeredCameraId).isEmpty();
}

// Leaves m_pendingRegId alone: a connect already running ends with its reachability result or with
// its grace.
void WirelessWifiAction::forgetCamera(const QString& registeredCameraId)
{
    // An unregistered camera's press no longer stands: no prompt comes for it.
    m_radioWaiters.removeAll(registeredCameraId);
    if (registeredCameraId == m_wifiPromptRegId)
        m_wifiPromptRegId.clear();
}

void WirelessWifiAction::onWifiRadioEnableFinished(bool ok)
{
    // Only the presses still waiting for a switch-on hear its result, each
    // once; a later switch-on (the wizard's) answers nobody. The prompt is
    // for the last camera pressed that is still registered.
    const QStringList waiting = std::exchange(m_radioWaiters, {});
    QString regId;
    // Each registered waiter overwrites the one before, so the last in the list remains. For
    // example, A is pressed and then B while the switch-on runs: the list is A, B, the prompt
    // belongs to B, and the result is handled for B alone.
    for (const QString& waiter : waiting) {
        if (stillRegistered(waiter))
            regId = waiter;
        else
            qCInfo(lcCameraManager).noquote()
                << logPieces({QStringLiteral("wireless-wifi-cta-radio-result-dropped"), QStringLiteral("regId="),
                              waiter, QStringLiteral("why=unregistered")});
    }
    // A waiter that no longer owns the prompt gets no answer, since a dialog for it would come up
    // unasked.
    if (regId.isEmpty() || regId != m_wifiPromptRegId) {
        if (!regId.isEmpty())
            qCInfo(lcCameraManager).noquote()
                << logPieces({QStringLiteral("wireless-wifi-cta-radio-result-dropped"), QStringLiteral("regId="),
                              regId, QStringLiteral("why=not-waiting")});
        return;
    }
    WifiConnectService* wifi = m_services.wifiConnect.data();
    const QString ssid = m_link.expectedSsid(regId);
    const QString previewId = previewIdOf(regId);
    const bool radioOn = wifi && wifi->wifiRadioOn();
    const bool reachable = wifi && wifi->cameraReachable();
    // A reported success is not enough: the service must also say that the radio is on, otherwise
    // the press ends as a failure.
    if (!ok || !radioOn) {
        m_wifiPromptRegId.clear();
        qCWarning(lcCameraManager).noquote()
            << logPieces({QStringLiteral("wireless-wifi-cta-radio-enable-fail"), QStringLiteral("regId="), regId,
                          QStringLiteral("ssid="), ssid, QStringLiteral("previewId="), previewId,
                          QStringLiteral("radioOn="), boolText(radioOn)});
        m_status.show(QT_TRANSLATE_NOOP("mavo::app::CameraManager", "PC에서 Wi-Fi를 켜세요"));
        Q_EMIT linkLost(regId, previewId, true);
        return;
    }
    if (reachable || m_link.linkOk(regId)) {
        const QString url = m_readiness->resolveWirelessRtspUrl(previewId, regId, {});
        // Clears m_wifiPromptRegId and closes a dialog that may be open, as the camera no longer
        // needs a password.
        dismissWirelessWifiPasswordPrompt(regId);
        Q_EMIT connectingTileDue(regId);
        qCInfo(lcCameraManager).noquote() << logPieces(
            {QStringLiteral("wireless-wifi-cta-preview-retry"), QStringLiteral("regId="), regId,
             QStringLiteral("ssid="), ssid, QStringLiteral("previewId="), previewId, QStringLiteral("tile=connecting"),
             QStringLiteral("preview=wait-rtsp-ready"), QStringLiteral("why=radio-on-link-ok")});
        m_readiness->enqueueWirelessRtspProbe(previewId, regId, url, true);
        return;
    }
    qCInfo(lcCameraManager).noquote() << logPieces(
        {QStringLiteral("wireless-wifi-cta-password-required"), QStringLiteral("regId="), regId,
         QStringLiteral("ssid="), ssid, QStringLiteral("previewId="), previewId, QStringLiteral("tile=error"),
         QStringLiteral("why=radio-on-link-down")});
    // m_wifiPromptRegId stays set here, so promptShownFor is true while the dialog is up and a
    // cancel can find the press it ends.
    Q_EMIT wirelessWifiPasswordRequired(regId, ssid);
}

// True means that the camera is already joined or that the OS connect has started, not that it
// succeeded; the outcome comes through onWifiOsConnectFinished and onCameraReachabilityFinished.
// Unlike reconnectWirelessWifi, the id is used as given, without trimming.
bool WirelessWifiAction::startWirelessWifiConnect(const QString& registeredCameraId, const QString& password)
{
    const QString& regId = registeredCameraId;
    WifiConnectService* wifi = m_services.wifiConnect.data();
    if (!wifi || regId.isEmpty()) {
        qCWarning(lcCameraManager).noquote()
            << logPieces({QStringLiteral("wireless-wifi-connect-rejected reason=no-service-or-regId"),
                          QStringLiteral("regId="), regId});
        return false;
    }
    const QString ssid = m_link.expectedSsid(regId);
    // Without a network name there is nothing to join, so this stops before any field changes and
    // the prompt remains as it was.
    if (ssid.isEmpty()) {
        qCWarning(lcCameraManager).noquote() << logPieces(
            {QStringLiteral("wireless-wifi-connect-rejected reason=empty-ssid"), QStringLiteral("regId="), regId});
        m_status.show(
            QT_TRANSLATE_NOOP("mavo::app::CameraManager", "카메라 Wi-Fi 이름을 확인할 수 없습니다"));
        return false;
    }
    const QString previewId = previewIdOf(regId);
    // The PC may have joined the network while the dialog was open; the password is then not used.
    if (wifi->cameraReachable() || m_link.linkOk(regId)) {
        if (m_pendingRegId == regId)
            m_pendingRegId.clear();
        if (m_wifiPromptRegId == regId)
            m_wifiPromptRegId.clear();
        const QString url = m_readiness->resolveWirelessRtspUrl(previewId, regId, {});
        Q_EMIT connectingTileDue(regId);
        qCInfo(lcCameraManager).noquote() << logPieces(
            {QStringLiteral("wireless-wifi-connect-already-associated"), QStringLiteral("regId="), regId,
             QStringLiteral("ssid="), ssid, QStringLiteral("previewId="), previewId, QStringLiteral("tile=connecting"),
             QStringLiteral("preview=wait-rtsp-ready"), QStringLiteral("why=link-ok")});
        m_readiness->enqueueWirelessRtspProbe(previewId, regId, url, true);
        return true;
    }
    // Set before the call so that a result reported during it would find its camera. A refused
    // start clears it again below.
    m_pendingRegId = regId;
    if (wifi->connectToNetwork(ssid, password)) {
        if (m_wifiPromptRegId == regId)
            m_wifiPromptRegId.clear();
        // Without this grace the next forgetConnectPastItsGrace would take the new connect for one
        // that is over and drop it.
        armGrace(regId);
        Q_EMIT connectingTileDue(regId);
        m_graces.bumpDeferEpoch();
        qCInfo(lcCameraManager).noquote()
            << logPieces({QStringLiteral("wireless-wifi-connect-started"), QStringLiteral("regId="), regId,
                          QStringLiteral("ssid="), ssid, QStringLiteral("previewId="), previewId,
                          QStringLiteral("tile=connecting"), QStringLiteral("preview=held-until-http")});
        return true;
    }
    qCWarning(lcCameraManager).noquote() << logPieces(
        {QStringLiteral("wireless-wifi-connect-rejected reason=os-connect-not-started"), QStringLiteral("regId="),
         regId, QStringLiteral("ssid="), ssid});
    // Only the connect is forgotten. m_wifiPromptRegId keeps its value, so a prompt recorded for
    // this camera can still be cancelled or answered again.
    m_pendingRegId.clear();
    return false;
}

// Does not end the connect in either case: m_pendingRegId stays set until the reachability result
// or the end of the grace.
void WirelessWifiAction::onWifiOsConnectFinished(bool ok)
{
    if (m_pendingRegId.isEmpty())
        return;
    const QString regId = m_pendingRegId;
    const QString ssid = m_link.expectedSsid(regId);
    const QString previewId = previewIdOf(regId);
    if (ok) {
        qCInfo(lcCameraManager).noquote()
            << logPieces({QStringLiteral("wireless-wifi-os-connect-ok"), QStringLiteral("regId="), regId,
                          QStringLiteral("ssid="), ssid, QStringLiteral("previewId="), previewId,
                          QStringLiteral("hadPlayer="), boolText(m_previews.hasPlayer(previewId)),
                          QStringLiteral("tile=connecting"), QStringLiteral("preview=held-until-http")});
        Q_EMIT connectingTileDue(regId);
        return;
    }
    qCWarning(lcCameraManager).noquote() << logPieces(
        {QStringLiteral("wireless-wifi-reconnect-os-failed"), QStringLiteral("regId="), regId, QStringLiteral("ssid="),
         ssid, QStringLiteral("previewId="), previewId, QStringLiteral("tile=connecting"),
         QStringLiteral("why=nm-ssid-settle")});
    // A failure reported by the OS is not taken as final. The grace starts anew and the tile stays
    // at "connecting", which leaves time for the network to come up after all; if it does not,
    // forgetConnectPastItsGrace ends the wait.
    armGrace(regId);
    Q_EMIT connectingTileDue(regId);
    m_graces.bumpDeferEpoch();
}

// Last step of a connect. A reachable camera does not queue its own probe here but asks for the
// association reconnect; an unreachable one leaves the readiness wait before its tile shows
// "error".
void WirelessWifiAction::onCameraReachabilityFinished(bool reachable)
{
    if (m_pendingRegId.isEmpty())
        return;
    const QString regId = m_pendingRegId;
    // Cleared before the signals, so that slots run by them do not find this connect still holding
    // the preview back.
    m_pendingRegId.clear();
    const QString ssid = m_link.expectedSsid(regId);
    const QString previewId = previewIdOf(regId);
    if (reachable) {
        qCInfo(lcCameraManager).noquote() << logPieces(
            {QStringLiteral("wireless-wifi-reconnect-ok"), QStringLiteral("regId="), regId, QStringLiteral("ssid="),
             ssid, QStringLiteral("previewId="), previewId, QStringLiteral("hadPlayer="),
             boolText(m_previews.hasPlayer(previewId)), QStringLiteral("why=http-ready")});
        Q_EMIT associationReconnectDue();
        return;
    }
    qCWarning(lcCameraManager).noquote() << logPieces({QStringLiteral("wireless-wifi-reconnect-unreachable"),
                                                       QStringLiteral("regId="), regId, QStringLiteral("ssid="), ssid,
                                                       QStringLiteral("previewId="), previewId});
    m_readiness->cancelWirelessRtspProbe(previewId);
    Q_EMIT errorTileDue(regId);
}

// Signals the dismissal even when the prompt is not recorded for this camera, so the receiver must
// accept one for a dialog it does not show.
void WirelessWifiAction::dismissWirelessWifiPasswordPrompt(const QString& registeredCameraId)
{
    const QString regId = registeredCameraId.trimmed();
    if (regId.isEmpty())
        return;
    if (regId == m_wifiPromptRegId)
        m_wifiPromptRegId.clear();
    qCInfo(lcCameraManager).noquote() << logPieces({QStringLiteral("wireless-wifi-cta-password-dismissed"),
                                                    QStringLiteral("regId="), regId,
                                                    QStringLiteral("why=association-up")});
    Q_EMIT wirelessWifiPasswordDialogDismissed(regId);
}

void WirelessWifiAction::cancelWirelessWifiPasswordDialog(const QString& registeredCameraId)
{
    const QString regId = registeredCameraId.trimmed();
    if (regId.isEmpty())
        return;
    // A cancel ends the press even while its switch-on still runs: that
    // result brings no prompt.
    m_radioWaiters.removeAll(regId);
    // Another camera may have taken over the prompt since; its press is not touched.
    if (regId != m_wifiPromptRegId)
        return;
    // This camera's connect is still running, and its results decide what the tile shows.
    if (regId == m_pendingRegId)
        return;
    m_wifiPromptRegId.clear();
    const QString previewId = previewIdOf(regId);
    qCInfo(lcCameraManager).noquote() << logPieces({QStringLiteral("wireless-wifi-cta-password-cancelled"),
                                                    QStringLiteral("regId="), regId, QStringLiteral("previewId="),
                                                    previewId});
    WifiConnectService* wifi = m_services.wifiConnect.data();
    // Reports the link as lost only when both signs say so, since the PC may have joined the
    // camera while the dialog was open.
    if (!(wifi && wifi->cameraReachable()) && !m_link.linkOk(regId))
        Q_EMIT linkLost(regId, previewId, true);
}

} // namespace mavo::app

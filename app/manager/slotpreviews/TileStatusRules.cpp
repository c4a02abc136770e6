/*
 * Turns a row's status, the link and the pending flags into the short strings that slots and dots
 * show. The functions keep no state, so the same inputs give the same answer.
 */
#include "manager/slotpreviews/TileStatusRules.h"

namespace mavo::app {
namespace {

const QString kStreaming = QStringLiteral("streaming");
const QString kConnecting = QStringLiteral("connecting");
const QString kError = QStringLiteral("error");
const QString kOnline = QStringLiteral("online");
const QString kWireless = QStringLiteral("wireless");
const QString kWired = QStringLiteral("wired");

} // namespace

QString slotConnectionStatus(const SlotStatusInputs& inputs)
{
    if (inputs.registeredCameraId.isEmpty())
        return kError;
    const bool wifiPending = inputs.wireless && inputs.wifiConnectPending;
    QString status = inputs.rowStatus;
    if (status == kError && (inputs.errorDeferred || wifiPending))
        status = kConnecting;
    // Without a row the link counts only for a wireless slot: linkOk alone gives "connecting"
    // there, but "error" for a wired one.
    if (status.isEmpty())
        status = inputs.errorDeferred || (inputs.wireless && inputs.linkOk) ? kConnecting : kError;
    // An accepted Wi-Fi connect leaves the failure display before the first
    // frame arrives.
    if (wifiPending && status != kStreaming)
        status = kConnecting;
    return status;
}

QString slotConnectionType(const QString& registryType, const QString& slotType, const QString& slotConnection)
{
    if (registryType == kWireless || registryType == kWired)
        return registryType;
    // Wired is the default, so three empty arguments give "wired".
    return slotType == kWireless || slotConnection == kWireless ? kWireless : kWired;
}

QString statusDot(const QString& cameraType, const QString& cameraStatus, bool linkOk)
{
    if (cameraType == QLatin1String("wireless"))
        return linkOk ? kOnline : kError;
    if (cameraStatus == kStreaming || cameraStatus == kError)
        return cameraStatus;
    // Other wired statuses end here: "connecting" with linkOk true shows "online".
    return linkOk ? kOnline : kError;
}

} // namespace mavo::app

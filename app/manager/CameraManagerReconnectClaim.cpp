// Claiming a wired reconnect candidate: the user paired a listed device with
// an offline wired registration; the registry re-keys the registration, and
// the manager stops the camera's old preview and brings candidates, device
// records and slot previews in line with the new binding.
#include "manager/CameraManager.h"
#include "manager/slotpreviews/SlotPreviews.h"

#include "registry/CameraIdentifiers.h"
#include "registry/CameraRegistry.h"
#include "registry/DeviceIdentity.h"
#include "registry/SlotLayoutController.h"

namespace mavo::app {

namespace {

QString text(const QVariantMap& record, const char* key)
{
    return record.value(QLatin1String(key)).toString();
}

} // namespace

bool CameraManager::confirmWiredReconnectCandidate(const QString& registeredCameraId, const QString& serialNumber,
                                                   const QString& stableKey, const QString& deviceId,
                                                   const QString& wiredCableSerial, bool syncAfter)
{
    if (!m_registry) {
        qCWarning(lcCameraManager, "wired-reconnect-claim-result ok=false reason=no-registry");
        return false;
    }
    const QString regId = registeredCameraId.trimmed();
    const QVariantMap registration = m_registry->cameraById(regId);
    const QString oldStableKey = text(registration, "stableKey").trimmed();
    const QString oldDeviceId = text(registration, "deviceId").trimmed();
    const bool oldOnline = registration.value(QStringLiteral("online")).toBool();
    const QString expectedSerial = normalizeSerialNumber(text(registration, "serialNumber"));
    const QString inputSerial = normalizeSerialNumber(serialNumber);
    // Only for the log line: the registry makes its own check.
    const bool serialMatch = !inputSerial.isEmpty() && !expectedSerial.isEmpty()
                             && inputSerial.compare(expectedSerial, Qt::CaseInsensitive) == 0;
    const QString oldPreviewId = m_registry->previewCameraId(regId);
    const QString cableSerial = normalizeWiredCableSerial(wiredCableSerial);

    // A device still known only by its V4L2 node and placeholder name may be
    // any camera; binding a registration to it would be a guess.
    const QString wantedId = deviceId.trimmed();
    const QString wantedKey = stableKey.trimmed();
    for (const QVariant& d : std::as_const(m_devices)) {
        const QVariantMap device = d.toMap();
        if (text(device, "id") != wantedId && text(device, "stableKey").trimmed() != wantedKey)
            continue;
        if (isProvisionalV4lIdentity(text(device, "stableKey"), text(device, "name"), text(device, "usbVid"),
                                     text(device, "usbPid"))) {
            qCWarning(lcCameraManager).noquote()
                << QStringLiteral("wired-reconnect-claim-result ok=false reason=provisional-v4l-identity regId=%1")
                       .arg(regId);
            return false;
        }
        break;
    }

    qCInfo(lcCameraManager).noquote()
        << QStringLiteral("wired-reconnect-claim-attempt regId=%1 oldStableKey=%2 requestedStableKey=%3 oldDeviceId=%4 "
                          "requestedDeviceId=%5 oldOnline=%6 cableSerial=%7 syncAfter=%8 inputPresent=%9")
                   .arg(regId, oldStableKey, stableKey, oldDeviceId, deviceId, boolText(oldOnline), cableSerial,
                        boolText(syncAfter), boolText(!inputSerial.isEmpty()))
               + QStringLiteral(" expectedPresent=%1 serialMatch=%2")
                     .arg(boolText(!expectedSerial.isEmpty()), boolText(serialMatch));

    const QString claimed =
        m_registry->claimWiredBySerialForCandidate(regId, serialNumber, stableKey, deviceId, cableSerial);
    if (claimed.isEmpty()) {
        qCWarning(lcCameraManager).noquote()
            << QStringLiteral("wired-reconnect-claim-result ok=false regId=%1 syncAfter=%2 status=%3")
                   .arg(regId, boolText(syncAfter), m_registry ? m_registry->statusMessage() : QString());
        return false;
    }
    qCInfo(lcCameraManager).noquote()
        << QStringLiteral("wired-reconnect-claim-result ok=true regId=%1 newDeviceId=%2 syncAfter=%3")
               .arg(regId, deviceId, boolText(syncAfter));

    m_slotPreviews->clearWiredAutoActivateSuppression(regId);
    // A start error right after the re-bind is the device settling, not yet a failure to show.
    m_slotPreviews->armFirstConnectGrace(regId);

    // The tile that stood for the camera under its old preview id goes; the
    // synchroniser starts it again under the device's id.
    if (!oldPreviewId.isEmpty() && oldPreviewId != wantedId
        && (m_players.contains(oldPreviewId) || activeIndexOf(oldPreviewId) >= 0))
        deactivateCamera(oldPreviewId);

    if (syncAfter)
        syncAfterWiredReconnectClaim();
    return true;
}

void CameraManager::syncAfterWiredReconnectClaim()
{
    qCInfo(lcCameraManager, "wired-reconnect-claim-sync-begin");
    // Runs before the device records learn of the claim: a claimed device can
    // be offered once more to other registrations of its USB ids until the
    // next listing corrects the list.
    rebuildWiredReconnectCandidates();
    mergeRegisteredWiredCameras();
    syncWiredRegistrationState();
    refreshDiscoveredRegistrationState();
    if (m_layoutController)
        syncSlotPreviews();
    qCInfo(lcCameraManager, "wired-reconnect-claim-sync-end");
}

} // namespace mavo::app

/*
 * Carries a wired camera from a device listing back to its registration. Discovery's signals first
 * rebuild m_candidates and then ask m_prompts whether that list deserves a dialog, so the prompt
 * relies on the list the rebuild left. The dialog's answer arrives in confirmCandidate, which
 * screens the device against the listing, lets the registry make the claim and leaves the preview
 * side to afterClaim. The registry can be absent, so each entry that needs it looks it up again:
 * without one the list is emptied, no dialog is requested and claims fail.
 */
#include "manager/reconnect/WiredReconnect.h"
#include "FlagText.h"
#include "manager/ManagerLog.h"
#include "manager/core/ManagerServices.h"
#include "manager/discovery/DeviceDiscovery.h"
#include "manager/discovery/DeviceRecords.h"
#include "manager/core/CameraPreviews.h"
#include "manager/core/ShownCameras.h"
#include "manager/core/FirstConnectGraces.h"

#include "manager/discovery/DiscoveredDevices.h"
#include "manager/reconnect/WiredReconnectCandidates.h"
#include "registry/CameraIdentifiers.h"
#include "registry/CameraRegistry.h"
#include "registry/DeviceIdentity.h"

#include <QPointer>

using mavo::base::boolText;

namespace mavo::app {

// The services, discovery, previews and graces are kept as references, and m_shown belongs to
// previews, so they must outlive this object. The registry is not cached here: reading it through
// m_services at each use lets one that is attached or removed later be noticed.
WiredReconnect::WiredReconnect(const ManagerServices& services, DeviceDiscovery& discovery,
                               CameraPreviews& previews, FirstConnectGraces& graces, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_discovery(discovery)
    , m_previews(previews)
    , m_shown(previews.shown())
    , m_graces(graces)
{
    connect(&discovery, &DeviceDiscovery::wiredReconnectRebuildDue, this, &WiredReconnect::rebuildCandidates);
    connect(&discovery, &DeviceDiscovery::wiredReconnectPromptDue, this, &WiredReconnect::maybeAutoPrompt);
}

// ---- candidates and prompts ----

void WiredReconnect::rebuildCandidates()
{
    // With no registry an offer could not be claimed, so an old list is dropped, and the signal
    // goes out only if there was something to drop. The handled keys in m_prompts stay as they are
    // on this path, so a device already asked about is not asked about again merely because the
    // registry was away for a while.
    if (!m_services.registry.data()) {
        if (!m_candidates.isEmpty()) {
            m_candidates.clear();
            Q_EMIT candidatesChanged();
        }
        return;
    }
    const int learnt = m_services.registry.data()->bootstrapWiredCableSerialFromDiscovery(m_discovery.devices());
    if (learnt >= 1)
        qCInfo(lcCameraManager).noquote() << wiredCableSerialMigrateLogLine(learnt);

    // The registry may emit while it unbinds keys; the lookups re-check it.
    const QPointer<CameraRegistry> registry = m_services.registry.data();
    WiredReconnectLookups lookups;
    // The lambdas hold their own copy of the QPointer, which turns null if the registry is
    // destroyed during the build. The empty list then makes the build skip the device as
    // unmatched, and the loop still runs to its end.
    lookups.offlineWiredRegistrations = [registry] {
        return registry ? registry->offlineWiredRegistrations() : QStringList();
    };
    lookups.offlineWiredRegistrationsForUsbVidPid = [registry](const QString& vid, const QString& pid) {
        return registry ? registry->offlineWiredRegistrationsForUsbVidPid(vid, pid) : QStringList();
    };
    lookups.unbindWiredStableKey = [registry](const QString& id) {
        if (registry)
            registry->unbindWiredStableKey(id);
    };
    lookups.displayNameForUiOf = [registry](const QString& id) {
        return registry ? registry->displayNameForUiOf(id) : QString();
    };
    lookups.cameraModelOf = [registry](const QString& id) {
        return registry ? registry->cameraById(id).value(QStringLiteral("cameraModel")).toString() : QString();
    };
    lookups.deviceLabelOf = [](const QString& name) { return wiredDeviceLabel(name); };
    lookups.log = [](const QString& line) { qCInfo(lcCameraManager).noquote() << line; };

    const WiredReconnectRebuild rebuild = buildWiredReconnectCandidates(m_discovery.devices(), lookups);
    // Runs before the early return so that each rebuild prunes the handled keys. A device
    // unplugged in one listing loses its key here, and when a later listing offers it again it can
    // prompt anew.
    m_prompts.keepOnlyOccurrences(rebuild.occurrenceKeys);
    // Whole records are compared in order, so a changed ordinal, label or set of eligible ids
    // counts as a change even when the devices are the same.
    if (rebuild.candidates == m_candidates)
        return;
    m_candidates = rebuild.candidates;
    Q_EMIT candidatesChanged();
}

void WiredReconnect::maybeAutoPrompt()
{
    if (!m_services.registry.data())
        return;
    // A returned key means m_prompts has already marked the list as handled and the dialog as
    // open. The request must therefore follow: without it, later prompts would be held back until
    // acknowledgeDialog.
    const QString key = m_prompts.autoPrompt(m_candidates);
    if (key.isEmpty())
        return;
    qCInfo(lcCameraManager).noquote() << wiredReconnectAutoPromptLogLine(key);
    Q_EMIT dialogRequested();
}

void WiredReconnect::openDialog()
{
    // The order of the two tests matters. manualPrompt marks the dialog as open, so asking it
    // before knowing that a registry exists could leave that mark set with no dialog requested.
    if (!m_services.registry.data() || !m_prompts.manualPrompt(m_candidates))
        return;
    qCInfo(lcCameraManager).noquote() << wiredReconnectManualPromptLogLine();
    Q_EMIT dialogRequested();
}

void WiredReconnect::acknowledgeDialog()
{
    // Uses the list as it is now, not as it was when the dialog opened, so devices that joined in
    // between count as seen too.
    m_prompts.acknowledge(m_candidates);
}

void WiredReconnect::cancelOccurrence(const QString& occurrenceKey)
{
    // The list goes along because an empty key cancels every current candidate. Cancelling does
    // not mark the dialog as closed; acknowledgeDialog does that.
    m_prompts.cancelOccurrence(occurrenceKey, m_candidates);
}

void WiredReconnect::suspendAutoPrompt()
{
    m_prompts.suspendAutoPrompt();
}

void WiredReconnect::resumeAutoPrompt()
{
    m_prompts.resumeAutoPrompt();
}

// ---- claims ----

bool WiredReconnect::confirmCandidate(const QString& registeredCameraId, const QString& serialNumber,
                                      const QString& stableKey, const QString& deviceId,
                                      const QString& wiredCableSerial, bool syncAfter)
{
    CameraRegistry* registry = m_services.registry.data();
    if (!registry) {
        qCWarning(lcCameraManager, "wired-reconnect-claim-result ok=false reason=no-registry");
        return false;
    }
    const QString regId = registeredCameraId.trimmed();
    const QVariantMap registration = registry->cameraById(regId);
    const QString oldStableKey = recordText(registration, "stableKey").trimmed();
    const QString oldDeviceId = recordText(registration, "deviceId").trimmed();
    const bool oldOnline = registration.value(QStringLiteral("online")).toBool();
    const QString expectedSerial = normalizeSerialNumber(recordText(registration, "serialNumber"));
    const QString inputSerial = normalizeSerialNumber(serialNumber);
    // Only for the log line: the registry makes its own check.
    const bool serialMatch = !inputSerial.isEmpty() && !expectedSerial.isEmpty()
                             && inputSerial.compare(expectedSerial, Qt::CaseInsensitive) == 0;
    // Read before the claim, because afterwards the registry may already answer with the new
    // device's id and afterClaim could not find the old tile.
    const QString oldPreviewId = registry->previewCameraId(regId);
    const QString cableSerial = normalizeWiredCableSerial(wiredCableSerial);
    if (refusesProvisionalDevice(regId, deviceId.trimmed(), stableKey.trimmed()))
        return false;

    // The camera's serial number stays out of the line; only whether it was given, whether one is
    // stored and whether the two match are written.
    qCInfo(lcCameraManager).noquote()
        << QStringLiteral("wired-reconnect-claim-attempt regId=%1 oldStableKey=%2 requestedStableKey=%3 oldDeviceId=%4 "
                          "requestedDeviceId=%5 oldOnline=%6 cableSerial=%7 syncAfter=%8 inputPresent=%9")
                   .arg(regId, oldStableKey, stableKey, oldDeviceId, deviceId, boolText(oldOnline), cableSerial,
                        boolText(syncAfter), boolText(!inputSerial.isEmpty()))
               + QStringLiteral(" expectedPresent=%1 serialMatch=%2")
                     .arg(boolText(!expectedSerial.isEmpty()), boolText(serialMatch));

    // Only the registration id is trimmed and the cable serial normalised; the serial number, key
    // and device id reach the registry as the caller gave them.
    const QString claimed =
        registry->claimWiredBySerialForCandidate(regId, serialNumber, stableKey, deviceId, cableSerial);
    if (claimed.isEmpty()) {
        // The registry is looked up again instead of using the local pointer, since it may have
        // gone away while the claim emitted; the status is then empty.
        qCWarning(lcCameraManager).noquote()
            << QStringLiteral("wired-reconnect-claim-result ok=false regId=%1 syncAfter=%2 status=%3")
                   .arg(regId, boolText(syncAfter), m_services.registry.data() ? m_services.registry.data()->statusMessage() : QString());
        return false;
    }
    qCInfo(lcCameraManager).noquote()
        << QStringLiteral("wired-reconnect-claim-result ok=true regId=%1 newDeviceId=%2 syncAfter=%3")
               .arg(regId, deviceId, boolText(syncAfter));
    afterClaim(regId, oldPreviewId, deviceId.trimmed(), syncAfter);
    return true;
}

// A device still known only by its V4L2 node and placeholder name may be
// any camera; binding a registration to it would be a guess.
bool WiredReconnect::refusesProvisionalDevice(const QString& registeredCameraId, const QString& deviceId,
                                              const QString& stableKey) const
{
    // The first listed device that matches by id or by stable key decides, and later ones are not
    // looked at. A device missing from the listing is not refused here, which leaves the decision
    // to the registry.
    for (const QVariant& d : m_discovery.devices()) {
        const QVariantMap device = d.toMap();
        if (recordText(device, "id") != deviceId && recordText(device, "stableKey").trimmed() != stableKey)
            continue;
        if (!isProvisionalV4lIdentity(recordText(device, "stableKey"), recordText(device, "name"), recordText(device, "usbVid"),
                                      recordText(device, "usbPid")))
            return false;
        qCWarning(lcCameraManager).noquote()
            << QStringLiteral("wired-reconnect-claim-result ok=false reason=provisional-v4l-identity regId=%1")
                   .arg(registeredCameraId);
        return true;
    }
    return false;
}

// The grace is armed before the sync, which can lead to the camera being started. The old tile is
// also ended first, so that the slots are brought in line without it. If the device id equals the
// old preview id, the running preview is left alone.
void WiredReconnect::afterClaim(const QString& registeredCameraId, const QString& oldPreviewId,
                                const QString& deviceId, bool syncAfter)
{
    // The synchroniser may start the claimed registration by itself again.
    m_graces.clearSuppression(registeredCameraId);
    // A start error right after the re-bind is the device settling, not yet a failure to show.
    m_graces.arm(registeredCameraId);

    // The tile that stood for the camera under its old preview id goes; the
    // synchroniser starts it again under the device's id.
    if (!oldPreviewId.isEmpty() && oldPreviewId != deviceId
        && (m_previews.hasPlayer(oldPreviewId) || m_shown.contains(oldPreviewId)))
        m_previews.end(oldPreviewId);

    // A caller that passes false can call syncAfterClaim itself, for example once after several
    // claims.
    if (syncAfter)
        syncAfterClaim();
}

// Refreshes the offers without raising a prompt, since maybeAutoPrompt is tied to discovery's
// signal. The slot signal comes last so that its receivers find device records that know of the
// claim.
void WiredReconnect::syncAfterClaim()
{
    qCInfo(lcCameraManager, "wired-reconnect-claim-sync-begin");
    // Runs before the device records learn of the claim: a claimed device can
    // be offered once more to other registrations of its USB ids until the
    // next listing corrects the list.
    rebuildCandidates();
    m_discovery.records().syncAfterClaim();
    Q_EMIT slotSyncDue();
    qCInfo(lcCameraManager, "wired-reconnect-claim-sync-end");
}

} // namespace mavo::app

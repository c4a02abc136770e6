// Wired reconnect candidates: listed devices that no registration claims,
// offered to the offline wired registrations they may be, and the prompts
// that ask the user once per stay of a device in that list. Also the live
// device of a registration and what is forgotten when a device is gone.
#include "manager/CameraManager.h"
#include "manager/slotpreviews/SlotPreviews.h"

#include "manager/DiscoveredDevices.h"
#include "manager/WiredReconnectCandidates.h"
#include "registry/CameraRegistry.h"

namespace mavo::app {

void CameraManager::rebuildWiredReconnectCandidates()
{
    if (!m_registry) {
        if (!m_wiredReconnectCandidates.isEmpty()) {
            m_wiredReconnectCandidates.clear();
            Q_EMIT wiredReconnectCandidatesChanged();
        }
        return;
    }
    const int learnt = m_registry->bootstrapWiredCableSerialFromDiscovery(m_devices);
    if (learnt >= 1)
        qCInfo(lcCameraManager).noquote() << wiredCableSerialMigrateLogLine(learnt);

    // The registry may emit while it unbinds keys; the lookups re-check it.
    const QPointer<CameraRegistry> registry = m_registry;
    WiredReconnectLookups lookups;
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

    const WiredReconnectRebuild rebuild = buildWiredReconnectCandidates(m_devices, lookups);
    m_wiredReconnectPrompts.keepOnlyOccurrences(rebuild.occurrenceKeys);
    if (rebuild.candidates == m_wiredReconnectCandidates)
        return;
    m_wiredReconnectCandidates = rebuild.candidates;
    Q_EMIT wiredReconnectCandidatesChanged();
}

void CameraManager::maybeAutoPromptWiredReconnect()
{
    if (!m_registry)
        return;
    const QString key = m_wiredReconnectPrompts.autoPrompt(m_wiredReconnectCandidates);
    if (key.isEmpty())
        return;
    qCInfo(lcCameraManager).noquote() << wiredReconnectAutoPromptLogLine(key);
    Q_EMIT wiredReconnectDialogRequested();
}

void CameraManager::markWiredReconnectOccurrencesHandled()
{
    m_wiredReconnectPrompts.markHandled(m_wiredReconnectCandidates);
}

void CameraManager::openWiredReconnectDialog()
{
    if (!m_registry || !m_wiredReconnectPrompts.manualPrompt(m_wiredReconnectCandidates))
        return;
    qCInfo(lcCameraManager).noquote() << wiredReconnectManualPromptLogLine();
    Q_EMIT wiredReconnectDialogRequested();
}

void CameraManager::acknowledgeWiredReconnectDialog()
{
    m_wiredReconnectPrompts.acknowledge(m_wiredReconnectCandidates);
}

void CameraManager::cancelWiredReconnectOccurrence(const QString& occurrenceKey)
{
    m_wiredReconnectPrompts.cancelOccurrence(occurrenceKey, m_wiredReconnectCandidates);
}

void CameraManager::suspendWiredReconnectAutoPrompt()
{
    m_wiredReconnectPrompts.suspendAutoPrompt();
}

void CameraManager::resumeWiredReconnectAutoPrompt()
{
    m_wiredReconnectPrompts.resumeAutoPrompt();
}

QString CameraManager::wiredDeviceIdFor(const QString& registeredCameraId) const
{
    if (!m_registry || registeredCameraId.isEmpty())
        return {};
    const QString deviceId = boundWiredDeviceIdOf(m_registry->cameraById(registeredCameraId));
    return !deviceId.isEmpty() && m_deviceObjects.contains(deviceId) ? deviceId : QString();
}

void CameraManager::pruneStateOfGoneDevices()
{
    m_slotPreviews->pruneRetriesOfGoneDevices();
    dropSuppressionOfGoneDevices();
}

void CameraManager::dropSuppressionOfGoneDevices()
{
    const QStringList dropped = m_slotPreviews->dropSuppressionOfGoneDevices(
        [this](const QString& id) { return !wiredDeviceIdFor(id).isEmpty(); });
    for (const QString& id : dropped)
        qCInfo(lcCameraManager).noquote() << suppressionDropLogLine(id);
}

} // namespace mavo::app

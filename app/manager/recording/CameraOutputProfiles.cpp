/*
 * Resolves a camera's recording profile and quality from layered preferences, and decides what a
 * slot assignment does to a registration's stored profile. The settings store is read anew for
 * each question, with defaults when there is none. An assignment goes to tryReset, which gathers
 * the facts, lets planRecordingProfileReset choose an action and carries it out. Resets that must
 * wait sit in m_pendingResets by slot, and flushPendingResets sends them through tryReset again.
 */
#include "manager/recording/CameraOutputProfiles.h"
#include "manager/ManagerLog.h"
#include "manager/core/ShownCameras.h"
#include "manager/inputmodes/InputModeController.h"
#include "manager/core/FirstConnectGraces.h"

#include "manager/recording/RecordingPaths.h"
#include "manager/recording/RecordingProfileRules.h"
#include "manager/core/ManagerServices.h"
#include "registry/CameraRegistry.h"
#include "settings/LocalSettingsStore.h"
#include "settings/RecordingPresets.h"
#include "settings/SettingsValues.h"

namespace mavo::app {

CameraOutputProfiles::CameraOutputProfiles(const ManagerServices& services, const ShownCameras& shown,
                                           FirstConnectGraces& graces, const InputModeController& modes,
                                           QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_shown(shown)
    , m_graces(graces)
    , m_modes(modes)
{
}

QString CameraOutputProfiles::qualityPreset() const
{
    // The store pointer can be null, so it is fetched and tested on each call instead of being
    // kept from the constructor.
    const LocalSettingsStore* store = m_services.settingsStore.data();
    return store ? store->recordingQualityPreset() : QString::fromLatin1(kDefaultEncodingQuality);
}

QString CameraOutputProfiles::outputProfile() const
{
    const LocalSettingsStore* store = m_services.settingsStore.data();
    return store ? store->recordingOutputProfile() : QString::fromLatin1(kDefaultRecordingOutputProfileId);
}

RecordingPrefsSnapshot CameraOutputProfiles::prefsFor(const QString& cameraId) const
{
    const LocalSettingsStore* store = m_services.settingsStore.data();
    // Without a store the snapshot stays default-constructed, and the resolve functions that take
    // it must cope with that.
    if (!store)
        return {};
    // The slot the settings drawer reads this camera's preferences for
    // (recordingInfo's slotIndex), so both read the same layers.
    const QString registration = m_shown.registrationOf(cameraId);
    return store->recordingPrefsFor(registration, effectiveRecordingSlot(m_services.slotNumberOf(registration)));
}

QString CameraOutputProfiles::outputProfileFor(const QString& cameraId) const
{
    return resolveRecordingOutputProfile(prefsFor(cameraId));
}

QString CameraOutputProfiles::qualityPresetFor(const QString& cameraId) const
{
    return resolveRecordingQualityPreset(prefsFor(cameraId));
}

QString CameraOutputProfiles::preferredOutputProfileForCamera(const QString& cameraId) const
{
    // An empty id yields an empty profile, so callers can tell "no camera" from a real suggestion.
    if (cameraId.isEmpty())
        return QString();
    return preferredRecordingOutputProfile(m_modes.currentFormat(cameraId),
                                           m_shown.typeOf(cameraId) == QLatin1String("wireless"));
}

// ---- resets ----

QString CameraOutputProfiles::activeCameraIdForRegistered(const QString& registeredCameraId) const
{
    // Both sides are trimmed before comparing, and the first shown camera that matches wins. A
    // blank id is turned away first, as it would otherwise match any camera without a
    // registration.
    const QString wanted = registeredCameraId.trimmed();
    if (wanted.isEmpty())
        return QString();
    for (const ShownCamera& camera : m_shown.all()) {
        if (camera.registeredCameraId.trimmed() == wanted)
            return camera.id;
    }
    return QString();
}

void CameraOutputProfiles::tryReset(int slotIndex, const QString& registeredCameraId)
{
    LocalSettingsStore* store = m_services.settingsStore.data();
    const QString id = registeredCameraId.trimmed();
    RecordingProfileResetInputs inputs;
    inputs.hasStore = store != nullptr;
    inputs.slotIndex = slotIndex;
    inputs.registeredCameraId = id;
    const QString activeId = activeCameraIdForRegistered(id);
    inputs.hasActiveEntry = !activeId.isEmpty();
    // A shown camera is judged by its current capture format. One that is registered but not shown
    // has no format to ask for, so only its registered type goes into the plan.
    if (inputs.hasActiveEntry)
        inputs.preferredProfile = preferredOutputProfileForCamera(activeId);
    else if (const CameraRegistry* registry = m_services.registry.data())
        inputs.registeredAsWireless =
            registry->cameraById(id).value(QStringLiteral("type")).toString() == QLatin1String("wireless");
    inputs.storeHasProfile = store && !id.isEmpty() && store->hasRecordingOutputProfileForCamera(id);

    const RecordingProfileReset reset = planRecordingProfileReset(inputs);
    switch (reset.action) {
    case RecordingProfileResetAction::None:
        return;
    case RecordingProfileResetAction::DropPending:
        m_pendingResets.remove(slotIndex);
        return;
    case RecordingProfileResetAction::QueuePending:
        // The hash holds one wait per slot: if slot 1 waits for registration A and B is then put
        // there, only B remains queued.
        m_pendingResets.insert(slotIndex, id);
        qCDebug(lcCameraManager).noquote() << "recording-profile-reset-pending slot=" << slotIndex << "regId=" << id;
        return;
    case RecordingProfileResetAction::StoreProfile:
        m_pendingResets.remove(slotIndex);
        // The store is used here without a test, so the plan must choose StoreProfile only when
        // hasStore was true.
        store->setRecordingOutputProfileForCamera(id, reset.profile);
        qCInfo(lcCameraManager).noquote() << "recording-profile-reset camera=" << id << "slot=" << slotIndex
                                          << "profile=" << reset.profile;
        return;
    }
}

void CameraOutputProfiles::flushPendingResets()
{
    // With no store the queue is left as it is, so the waiting resets survive until a later flush.
    if (m_pendingResets.isEmpty() || !m_services.settingsStore.data())
        return;
    // tryReset inserts into and removes from m_pendingResets, so the loop walks a copy; iterating
    // the member itself could leave the iterator invalid.
    const QHash<int, QString> pending = m_pendingResets;
    for (auto it = pending.cbegin(); it != pending.cend(); ++it)
        tryReset(it.key(), it.value());
}

void CameraOutputProfiles::onCameraAssignedToSlot(const QString& slotId, const QString& registeredCameraId)
{
    // The grace is armed before the slot is checked, so it also happens for an assignment that the
    // next test turns away.
    m_graces.arm(registeredCameraId);
    const int slot = shownSlotNumberOfId(slotId);
    if (slot == 0 || registeredCameraId.trimmed().isEmpty())
        return;
    tryReset(slot, registeredCameraId);
}

} // namespace mavo::app

// The camera manager as the host of its slot previews.
#include "manager/CameraManager.h"
#include "manager/wireless/WirelessCameras.h"
#include "manager/recording/RecordingController.h"
#include "manager/discovery/DeviceDiscovery.h"
#include "manager/reconnect/WiredReconnect.h"
#include "manager/inputmodes/InputModeController.h"

#include "registry/CameraRegistry.h"
#include "registry/SlotLayoutController.h"
#include "settings/LocalSettingsStore.h"

#include "CameraPreviewPlayer.h"

namespace mavo::app {

// ---- shared core ----

QMap<QString, mavo::video::CameraPreviewPlayer*>& CameraManager::slotPreviewPlayers()
{
    return m_players;
}

const QMap<QString, mavo::video::CameraPreviewPlayer*>& CameraManager::slotPreviewPlayers() const
{
    return m_players;
}

mavo::video::CameraPreviewPlayer* CameraManager::newSlotPreviewPlayer(const QString& cameraId)
{
    return new mavo::video::CameraPreviewPlayer(m_imageProvider, cameraId, this);
}

void CameraManager::connectSlotPreviewFrames(mavo::video::CameraPreviewPlayer* player)
{
    using Player = mavo::video::CameraPreviewPlayer;
    connect(player, &Player::frameReady, this, &CameraManager::onFrameReady);
    connect(player, &Player::sourceFrameReceived, this, &CameraManager::onSourceFrameReceived);
}

void CameraManager::disconnectSlotPreviewPlayer(mavo::video::CameraPreviewPlayer* player)
{
    disconnect(player, nullptr, this, nullptr);
}

QVariantList& CameraManager::slotPreviewEntries()
{
    return m_activeCameras;
}

const QVariantList& CameraManager::slotPreviewEntries() const
{
    return m_activeCameras;
}

int CameraManager::slotPreviewEntryIndex(const QString& cameraId) const
{
    return activeIndexOf(cameraId);
}

QStringList CameraManager::slotPreviewEntryIds() const
{
    return activeCameraIds();
}

QString CameraManager::slotPreviewRegistration(const QString& cameraId) const
{
    return registeredIdForCamera(cameraId);
}

QString CameraManager::slotPreviewCameraType(const QString& cameraId) const
{
    return cameraTypeOf(cameraId);
}

QString CameraManager::slotPreviewCameraName(const QString& cameraId) const
{
    return displayNameOf(cameraId);
}

void CameraManager::addSlotPreviewEntry(const QString& cameraId, const QString& name, const QString& type,
                                   const QString& status, const QString& registeredCameraId)
{
    appendActiveCamera(cameraId, name, type, status, registeredCameraId);
}

void CameraManager::renameSlotPreviewEntry(const QString& cameraId, const QString& name)
{
    setCameraName(cameraId, name);
}

void CameraManager::setSlotPreviewStatus(const QString& cameraId, const QString& status)
{
    setCameraStatus(cameraId, status);
}

void CameraManager::forgetSlotPreviewFrames(const QString& cameraId)
{
    if (m_frameTicks.remove(cameraId) > 0)
        Q_EMIT frameTicksChanged();
    if (m_frameSizes.remove(cameraId) > 0)
        Q_EMIT frameSizesChanged();
}

QString CameraManager::slotPreviewSelection() const
{
    return m_selectedCameraId;
}

void CameraManager::selectSlotPreview(const QString& cameraId)
{
    selectCamera(cameraId);
}

CameraRegistry* CameraManager::slotPreviewRegistry() const
{
    return m_registry.data();
}

SlotLayoutController* CameraManager::slotPreviewLayout() const
{
    return m_layoutController.data();
}

// ---- discovery and wired reconnect ----

GstDevice* CameraManager::slotPreviewDevice(const QString& deviceId) const
{
    return m_discovery->deviceObject(deviceId);
}

QVariantList CameraManager::slotPreviewDeviceRecords() const
{
    return m_discovery->devices();
}

void CameraManager::flushSlotPreviewDeviceRefresh()
{
    flushDeferredDeviceRefresh();
}

QString CameraManager::slotPreviewBoundDevice(const QString& registeredCameraId) const
{
    return wiredDeviceIdFor(registeredCameraId);
}

QVariantList CameraManager::slotPreviewReconnectCandidates() const
{
    return m_wiredReconnect->candidates();
}

// ---- wireless cameras ----

void CameraManager::activateSlotPreviewWireless(const QString& registeredCameraId, const QString& displayName,
                                     const QString& rtspUrl)
{
    activateWirelessCamera(registeredCameraId, displayName, rtspUrl);
}

void CameraManager::forgetSlotPreviewWireless(const QString& cameraId)
{
    m_wireless->forgetWirelessPreview(cameraId);
}

void CameraManager::slotPreviewWirelessFailed(const QString& cameraId, const QString& registeredCameraId,
                                         const QString& message)
{
    m_wireless->onWirelessPlayerError(cameraId, registeredCameraId, message);
}

void CameraManager::slotPreviewWirelessStreaming(const QString& cameraId, const QString& registeredCameraId)
{
    m_wireless->onWirelessPreviewStreaming(cameraId, registeredCameraId);
}

void CameraManager::updateSlotPreviewWirelessWatch()
{
    m_wireless->updateWirelessReconnectTimer();
}

void CameraManager::flushSlotPreviewWirelessAssociation()
{
    m_wireless->flushWirelessAssociationReconnect();
}

// ---- recording ----

void CameraManager::connectSlotPreviewRecording(mavo::video::CameraPreviewPlayer* player)
{
    wireRecordingSignals(player);
}

void CameraManager::flushSlotPreviewProfileResets()
{
    m_recording->profiles().flushPendingResets();
}

// ---- input modes and capture formats ----

QString CameraManager::slotPreviewSourceCaps(const QString& cameraId, const QString& registeredCameraId) const
{
    return m_inputModes->sourceCapsForCamera(cameraId, registeredCameraId);
}

void CameraManager::adoptSlotPreviewStoredFormat(const QString& cameraId, const QString& registeredCameraId,
                                      const QString& caps)
{
    if (!caps.isEmpty())
        m_inputModes->onStartedInStoredMode(cameraId, registeredCameraId);
}

void CameraManager::dropSlotPreviewAppliedFormat(const QString& cameraId)
{
    m_inputModes->clearAppliedFormat(cameraId);
}

void CameraManager::dropSlotPreviewPreviousFormat(const QString& cameraId)
{
    m_inputModes->forgetPreviousFormat(cameraId);
}

void CameraManager::dropSlotPreviewStartedFormats(const QString& cameraId)
{
    m_inputModes->forgetCamera(cameraId);
}

void CameraManager::pushSlotPreviewOutput(const QString& cameraId)
{
    m_inputModes->applyPreviewOutputToPlayer(cameraId);
}

void CameraManager::checkSlotPreviewInputMode(const QString& cameraId)
{
    m_inputModes->checkInputModeOnStreaming(cameraId);
}

} // namespace mavo::app

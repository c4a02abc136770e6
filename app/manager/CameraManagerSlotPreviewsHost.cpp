// The camera manager as the host of its slot previews.
#include "manager/CameraManager.h"

#include "registry/CameraRegistry.h"
#include "registry/SlotLayoutController.h"
#include "settings/LocalSettingsStore.h"

#include "CameraPreviewPlayer.h"

namespace mavo::app {

// ---- shared core ----

QMap<QString, mavo::video::CameraPreviewPlayer*>& CameraManager::previewPlayers()
{
    return m_players;
}

const QMap<QString, mavo::video::CameraPreviewPlayer*>& CameraManager::previewPlayers() const
{
    return m_players;
}

mavo::video::CameraPreviewPlayer* CameraManager::newPreviewPlayer(const QString& cameraId)
{
    return new mavo::video::CameraPreviewPlayer(m_imageProvider, cameraId, this);
}

void CameraManager::connectFrameSignals(mavo::video::CameraPreviewPlayer* player)
{
    using Player = mavo::video::CameraPreviewPlayer;
    connect(player, &Player::frameReady, this, &CameraManager::onFrameReady);
    connect(player, &Player::sourceFrameReceived, this, &CameraManager::onSourceFrameReceived);
}

void CameraManager::disconnectFromHost(mavo::video::CameraPreviewPlayer* player)
{
    disconnect(player, nullptr, this, nullptr);
}

QVariantList& CameraManager::activeEntries()
{
    return m_activeCameras;
}

const QVariantList& CameraManager::activeEntries() const
{
    return m_activeCameras;
}

int CameraManager::activeIndex(const QString& cameraId) const
{
    return activeIndexOf(cameraId);
}

QStringList CameraManager::activeIds() const
{
    return activeCameraIds();
}

QString CameraManager::registrationOf(const QString& cameraId) const
{
    return registeredIdForCamera(cameraId);
}

QString CameraManager::cameraType(const QString& cameraId) const
{
    return cameraTypeOf(cameraId);
}

QString CameraManager::cameraDisplayName(const QString& cameraId) const
{
    return displayNameOf(cameraId);
}

void CameraManager::addActiveEntry(const QString& cameraId, const QString& name, const QString& type,
                                   const QString& status, const QString& registeredCameraId)
{
    appendActiveCamera(cameraId, name, type, status, registeredCameraId);
}

void CameraManager::renameEntry(const QString& cameraId, const QString& name)
{
    setCameraName(cameraId, name);
}

void CameraManager::setEntryStatus(const QString& cameraId, const QString& status)
{
    setCameraStatus(cameraId, status);
}

void CameraManager::forgetFrames(const QString& cameraId)
{
    if (m_frameTicks.remove(cameraId) > 0)
        Q_EMIT frameTicksChanged();
    if (m_frameSizes.remove(cameraId) > 0)
        Q_EMIT frameSizesChanged();
}

QString CameraManager::selectedCamera() const
{
    return m_selectedCameraId;
}

void CameraManager::chooseCamera(const QString& cameraId)
{
    selectCamera(cameraId);
}

void CameraManager::showStatus(const char* source, const QStringList& args)
{
    setTranslatableStatus(source, args);
}

CameraRegistry* CameraManager::registry() const
{
    return m_registry.data();
}

SlotLayoutController* CameraManager::layout() const
{
    return m_layoutController.data();
}

// ---- discovery and wired reconnect ----

GstDevice* CameraManager::listedDevice(const QString& deviceId) const
{
    return m_deviceObjects.value(deviceId, nullptr);
}

QVariantList CameraManager::listedDeviceRecords() const
{
    return m_devices;
}

QString CameraManager::boundDeviceIdOf(const QString& registeredCameraId) const
{
    return wiredDeviceIdFor(registeredCameraId);
}

QVariantList CameraManager::reconnectCandidates() const
{
    return m_wiredReconnectCandidates;
}

// ---- wireless cameras ----

void CameraManager::activateWireless(const QString& registeredCameraId, const QString& displayName,
                                     const QString& rtspUrl)
{
    activateWirelessCamera(registeredCameraId, displayName, rtspUrl);
}

void CameraManager::dropWirelessPreview(const QString& cameraId)
{
    forgetWirelessPreview(cameraId);
}

void CameraManager::wirelessPlayerFailed(const QString& cameraId, const QString& registeredCameraId,
                                         const QString& message)
{
    onWirelessPlayerError(cameraId, registeredCameraId, message);
}

void CameraManager::wirelessPlayerStreaming(const QString& cameraId, const QString& registeredCameraId)
{
    onWirelessPreviewStreaming(cameraId, registeredCameraId);
}

void CameraManager::updateWirelessWatch()
{
    updateWirelessReconnectTimer();
}

void CameraManager::flushWirelessAssociation()
{
    flushWirelessAssociationReconnect();
}

int CameraManager::wirelessGraceMs() const
{
    return m_wirelessGraceMs;
}

// ---- recording ----

void CameraManager::connectRecordingSignals(mavo::video::CameraPreviewPlayer* player)
{
    wireRecordingSignals(player);
}

void CameraManager::flushProfileResets()
{
    flushRecordingProfileResets();
}

// ---- input modes and capture formats ----

QString CameraManager::sourceCaps(const QString& cameraId, const QString& registeredCameraId) const
{
    return sourceCapsForCamera(cameraId, registeredCameraId);
}

void CameraManager::adoptStoredFormat(const QString& cameraId, const QString& registeredCameraId,
                                      const QString& caps)
{
    if (caps.isEmpty() || !m_settingsStore || registeredCameraId.isEmpty())
        return;
    const CaptureFormatRecord stored = m_settingsStore->cameraFormatFor(registeredCameraId);
    const QVariantMap format = findSupportedFormat(cameraId, stored.value(QStringLiteral("width")).toInt(),
                                                   stored.value(QStringLiteral("height")).toInt(),
                                                   stored.value(QStringLiteral("fps")).toInt(),
                                                   stored.value(QStringLiteral("pixelFormat")).toString());
    if (format.isEmpty())
        return;
    m_appliedFormats.insert(cameraId, format);
    m_requestedFormats.insert(cameraId, format);
    startFrameRateMeter(cameraId, format);
    const QVariantList supported = supportedFormats(cameraId);
    if (!supported.isEmpty() && supported.constFirst().toMap() != format)
        m_previousFormats.insert(cameraId, supported.constFirst().toMap());
}

void CameraManager::dropAppliedFormat(const QString& cameraId)
{
    m_appliedFormats.remove(cameraId);
}

void CameraManager::dropPreviousFormat(const QString& cameraId)
{
    m_previousFormats.remove(cameraId);
}

void CameraManager::dropStartedFormats(const QString& cameraId)
{
    m_appliedFormats.remove(cameraId);
    m_requestedFormats.remove(cameraId);
    dropInputModeState(cameraId);
}

void CameraManager::pushPreviewOutput(const QString& cameraId)
{
    applyPreviewOutputToPlayer(cameraId);
}

void CameraManager::checkInputMode(const QString& cameraId)
{
    checkInputModeOnStreaming(cameraId);
}

} // namespace mavo::app

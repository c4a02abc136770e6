// The camera manager's side of the input mode controller: the shown cameras,
// their players and devices and the settings store.
#include "manager/CameraManager.h"
#include "manager/discovery/DeviceDiscovery.h"
#include "manager/slotpreviews/SlotPreviews.h"

#include "settings/LocalSettingsStore.h"

#include "CameraPreviewPlayer.h"

namespace mavo::app {

LocalSettingsStore* CameraManager::inputModeSettingsStore() const
{
    return m_settingsStore;
}

mavo::video::CameraPreviewPlayer* CameraManager::inputModePlayer(const QString& cameraId) const
{
    return m_players.value(cameraId);
}

bool CameraManager::retireInputModePlayer(const QString& cameraId)
{
    if (auto* old = m_players.take(cameraId))
        m_slotPreviews->retirePlayer(cameraId, old);
    return !m_players.contains(cameraId);
}

mavo::video::CameraPreviewPlayer* CameraManager::addInputModePlayer(const QString& cameraId)
{
    auto* player = new mavo::video::CameraPreviewPlayer(m_imageProvider, cameraId, this);
    m_slotPreviews->wirePlayerSignals(player);
    m_players.insert(cameraId, player);
    return player;
}

void CameraManager::discardInputModePlayer(const QString& cameraId, mavo::video::CameraPreviewPlayer* player)
{
    m_players.remove(cameraId);
    m_slotPreviews->retirePlayer(cameraId, player);
}

} // namespace mavo::app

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

} // namespace mavo::app

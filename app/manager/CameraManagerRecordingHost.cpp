// What the recording classes reach of the manager: its collaborators, the
// active list and players, each one the manager's own member or function.
#include "manager/CameraManager.h"

#include "camerasettings/CameraSettingsService.h"
#include "manager/recording/RecordingHost.h"
#include "registry/CameraRegistry.h"
#include "settings/LocalSettingsStore.h"

namespace mavo::app {

class CameraManager::RecordingHostAdapter final : public RecordingHost
{
public:
    explicit RecordingHostAdapter(CameraManager& manager)
        : m(manager)
    {
    }

    LocalSettingsStore* settingsStore() const override { return m.m_settingsStore.data(); }
    CameraRegistry* registry() const override { return m.m_registry.data(); }
    CameraSettingsService* cameraSettings() const override { return m.m_cameraSettings.data(); }



private:
    CameraManager& m;
};

std::unique_ptr<RecordingHost> CameraManager::makeRecordingHost()
{
    return std::make_unique<RecordingHostAdapter>(*this);
}

} // namespace mavo::app

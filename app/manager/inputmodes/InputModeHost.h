#pragma once

#include <QString>
#include <QStringList>

namespace mavo::app {

class LocalSettingsStore;

// What the input modes and preview output need of the rest of the camera
// manager: the settings store. The shown cameras, the players, the listed
// devices and the preview start retries are asked of core/, discovery and
// slot previews directly.
class InputModeHost
{
public:
    virtual LocalSettingsStore* inputModeSettingsStore() const = 0;

protected:
    ~InputModeHost() = default;
};

} // namespace mavo::app

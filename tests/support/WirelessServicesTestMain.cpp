// Qt Quick Test runner on the real services with a wireless camera that
// really streams (WirelessServicesSetup); the first device scan runs once
// the engine is up.
#include "QmlTestSetup.h"
#include "WirelessServicesSetup.h"

#include "shell/ServiceWiring.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(MAVOCameraManagerPlugin)
Q_IMPORT_QML_PLUGIN(MAVOStylePlugin)

namespace {

class ScannedWirelessServicesSetup : public WirelessServicesSetup
{
public:
    // Without the warning guard, as the plain services runner: the main
    // page's probe captures the log with a message handler of its own,
    // which the guard's return to the top of the chain at each test
    // function would call in a circle.
    ScannedWirelessServicesSetup()
        : WirelessServicesSetup(false)
    {
    }

protected:
    void servicesPublished(mavo::app::AppServices& services, QQmlEngine*, WirelessCameraPeers*) override
    {
        mavo::app::armFirstDeviceScan(services, nullptr);
    }
};

} // namespace

int main(int argc, char** argv)
{
    ScannedWirelessServicesSetup setup;
    return runQmlTests(argc, argv, "mavo_wireless_services", &setup);
}

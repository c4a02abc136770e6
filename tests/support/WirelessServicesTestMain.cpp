// Qt Quick Test runner on the real services with a wireless camera that
// really streams (WirelessServicesSetup); the first device scan runs once
// the engine is up.
#include "QmlTestSetup.h"
#include "QmlWarningGuard.h"
#include "WirelessServicesSetup.h"

#include "shell/ServiceWiring.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(MAVOCameraManagerPlugin)
Q_IMPORT_QML_PLUGIN(MAVOStylePlugin)

namespace {

class ScannedWirelessServicesSetup : public WirelessServicesSetup
{
public:
    ScannedWirelessServicesSetup()
        : WirelessServicesSetup(true)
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
    // The program's own log of what these tests provoke on purpose: a test
    // camera that is always busy, and recordings stopped before their first
    // picture reached the file. QML warnings still fail the run.
    QmlWarningGuard::tolerateWarning(QStringLiteral("^player-error-teardown-(begin|end) "));
    QmlWarningGuard::tolerateWarning(QStringLiteral("^preview-bus-error "));
    QmlWarningGuard::tolerateWarning(QStringLiteral("^recording finalize rejected .*reason=headers-only "));
    QmlWarningGuard::tolerateWarning(QStringLiteral("^recording-finished-error .*message= 녹화 파일이 비어 있습니다$"));
    return runQmlTests(argc, argv, "mavo_wireless_services", &setup);
}

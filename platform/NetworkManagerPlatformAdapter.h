#pragma once

#include "PlatformAdapter.h"

// Wi-Fi control through NetworkManager on the system D-Bus. Every operation
// makes its own blocking calls and keeps nothing between calls, so the two
// Wi-Fi services may use one adapter from their own threads at once.
// The pass phrase travels only inside the connection settings map of
// AddAndActivateConnection; no process is started and nothing logs it.
namespace mavo::platform {

// How long the adapter waits for NetworkManager. The defaults are the
// product's; tests shorten them.
struct NetworkManagerTimings
{
    int scanWaitMs = 2500;
    int connectChecks = 30;
    int connectIntervalMs = 500;
    int radioChecks = 10;
    int radioIntervalMs = 300;
    // The longest one request may wait for an answer.
    int callTimeoutMs = 10000;
    // Each operation ends within its own limit whatever NetworkManager does
    // (a daemon stopped with its bus still up answers nothing at all): a
    // request waits at most for the time its operation has left.
    int scanLimitMs = 6000;     // the scan wait and the requests around it
    int connectLimitMs = 16000; // the 30 association checks and the requests before them
    int radioLimitMs = 5000;    // the 10 radio checks and the switch itself
    int statusLimitMs = 5000;
};

class NetworkManagerPlatformAdapter : public PlatformAdapter
{
public:
    explicit NetworkManagerPlatformAdapter(const NetworkManagerTimings& timings = {});

    // The camera's address, whose subnet tells which of the PC's addresses
    // is on the camera network.
    void setCameraAddress(const QString& cameraAddress);

    QString name() const override;
    QStringList reservedQueryA() const override;
    QList<QPair<QString, QString>> serialPorts() const override;
    QStringList reservedQueryB() const override;
    H264ElementAvailability h264ElementAvailability() const override;

    QList<WifiNetworkInfo> scanWifiNetworks(QString* errorText) override;
    QList<WifiBssInfo> surveyWifiBss(QString* errorCode) override;
    bool connectWifi(const QString& ssid, const QString& passphrase, QString* errorText) override;
    WifiStatus wifiStatus() override;
    bool enableWifiRadio(QString* errorText) override;

private:
    const NetworkManagerTimings m_timings;
    QString m_cameraAddress;
};

} // namespace mavo::platform

#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

// The one seam between the Wi-Fi logic and the operating system's Wi-Fi
// control. The services depend on this interface alone; each implementation
// waits for its system on the calling thread, so callers run these operations
// on worker threads.
namespace mavo::platform {

// One network found by a scan.
struct WifiNetworkInfo
{
    QString ssid;            // never empty
    int signalQuality = 0;   // percent, 0 to 100
    bool securityEnabled = false;
};

// One radio cell heard by the channel survey.
struct WifiBssInfo
{
    int channel = 0; // 2.4 GHz channel 1 to 13, 0 for every other frequency
    QString ssid;    // kHiddenSsidPlaceholder for a cell without a name
    QString bssid;   // "AA:BB:CC:DD:EE:FF"
};

// The Wi-Fi state of the PC. Only four combinations occur:
//   unreadable      {connected false, statusKnown false, radioOn true}
//   radio off       {false, true, false}
//   not associated  {false, true, true}
//   associated      {true, true, true, ssid, localAddress or empty}
struct WifiStatus
{
    bool connected = false;
    bool statusKnown = false;
    bool radioOn = true;
    QString ssid;
    QString localAddress;
};

struct H264ElementAvailability
{
    QStringList encoders;
    QStringList decoders;
};

WifiStatus wifiStatusNotConnected();
WifiStatus wifiStatusUnreadable();
WifiStatus wifiStatusRadioOff();

// Failure-text pointers may be null; an operation writes its text there on
// failure only and never touches it on success.
class PlatformAdapter
{
public:
    virtual ~PlatformAdapter() = default;

    virtual QString name() const = 0;
    // Placeholder query without a caller; returns an empty list.
    virtual QStringList reservedQueryA() const = 0;
    // (port name, label) for every serial port of the system.
    virtual QList<QPair<QString, QString>> serialPorts() const = 0;
    // Placeholder query without a caller; returns an empty list.
    virtual QStringList reservedQueryB() const = 0;
    virtual H264ElementAvailability h264ElementAvailability() const = 0;

    // A fresh scan, one entry per network name, in no particular order.
    virtual QList<WifiNetworkInfo> scanWifiNetworks(QString* errorText) = 0;
    // Every cell heard. The error is "permission", "failed", "empty" or a
    // translated sentence.
    virtual QList<WifiBssInfo> surveyWifiBss(QString* errorCode) = 0;
    // True only once the PC is associated with exactly that network.
    virtual bool connectWifi(const QString& ssid, const QString& passphrase, QString* errorText) = 0;
    virtual WifiStatus wifiStatus() = 0;
    // True only when a radio was seen on within the operation's own wait.
    virtual bool enableWifiRadio(QString* errorText) = 0;
};

// The implementation for this system. Create it after GStreamer has been
// initialised; it must outlive every service it is lent to. cameraAddress is
// the wireless camera's fixed address, used to find the PC's address on its
// network.
std::unique_ptr<PlatformAdapter> createPlatformAdapter(const QString& cameraAddress);

} // namespace mavo::platform

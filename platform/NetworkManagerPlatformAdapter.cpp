/*
 * Drives NetworkManager over the system D-Bus to scan for Wi-Fi networks, join one, read the
 * connection status and switch the radio on, and also lists serial ports and installed H.264
 * elements. Each Wi-Fi operation builds one NmBus, whose deadline starts at once and is shared by
 * the requests and pauses of that operation, and hands it by reference to the helper functions.
 * The usual path is to list the Wi-Fi devices, pick one, and use its object path in the later
 * requests. Failures travel up as Reply values, and the adapter's methods turn them into the
 * user's text, a short code or a status value.
 */
#include "NetworkManagerPlatformAdapter.h"

#include "PassphraseMasking.h"
#include "WifiScanRules.h"

#include "ElementAvailability.h"
#include "H264ElementNames.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDebug>
#include <QEventLoop>
#include <QSerialPortInfo>
#include <QTimer>
#include <QUuid>

#include <mutex>

using NmConnectionSettings = QMap<QString, QVariantMap>;
// The alias is needed because the macro would take the comma in QMap<QString, QVariantMap> for an
// argument separator. The declaration stands outside the namespace because the macro specialises a
// template of the global one.
Q_DECLARE_METATYPE(NmConnectionSettings)

namespace mavo::platform {
namespace {

const QString kNmService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kNmPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kNmInterface = QStringLiteral("org.freedesktop.NetworkManager");
const QString kSettingsPath = QStringLiteral("/org/freedesktop/NetworkManager/Settings");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.NetworkManager.Settings");
const QString kConnectionInterface = QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection");
const QString kDeviceInterface = QStringLiteral("org.freedesktop.NetworkManager.Device");
const QString kWirelessInterface = QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless");
const QString kAccessPointInterface = QStringLiteral("org.freedesktop.NetworkManager.AccessPoint");
const QString kActiveInterface = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

constexpr uint kDeviceTypeWifi = 2;
// Used as a threshold: a device in this state or a higher one counts as ready, so one that is
// still connecting counts as well as a connected one.
constexpr uint kDeviceStateDisconnected = 30; // below: unknown, unmanaged, unavailable
constexpr uint kDeviceStateActivated = 100;
// One of the three signs of a secured network that the scan looks at. A WEP network sets this flag
// while its WPA and RSN flags stay 0.
constexpr uint kApFlagPrivacy = 0x1;

QString qobjectText(const char* source)
{
    // The context has to equal the one in the callers' QT_TRANSLATE_NOOP, which only marks the
    // text for extraction. The lookup happens here on each call, so the text follows the
    // translator installed at that moment.
    return QCoreApplication::translate("QObject", source);
}

QString noAdapterText()
{
    return qobjectText(QT_TRANSLATE_NOOP("QObject", "사용 가능한 Wi-Fi 어댑터가 없습니다."));
}

QString radioOffText()
{
    return qobjectText(QT_TRANSLATE_NOOP("QObject", "PC에서 Wi-Fi를 켜세요."));
}

void setText(QString* target, const QString& text)
{
    // A null target means the caller does not want the text.
    if (target)
        *target = text;
}

void registerDBusTypes()
{
    // The nested settings map can be sent or read only once its type is registered with QtDBus.
    // Each NmBus asks for this in its constructor, before its first request, and the flag makes
    // repeated or concurrent calls harmless.
    static std::once_flag once;
    std::call_once(once, [] { qDBusRegisterMetaType<NmConnectionSettings>(); });
}

// One blocking call with its outcome.
struct Reply
{
    bool ok = false;
    // Can be empty after a plain call() even when ok is true, so those callers check it. After
    // property(), ok means that there is exactly one value, and constFirst() may follow directly.
    QList<QVariant> values;
    QString errorName;
    QString errorMessage;

    // NetworkManager is not on the bus, or the bus itself is unreachable.
    bool serviceMissing() const
    {
        // NoReply and Timeout count too, so a NetworkManager that hangs is treated like an absent
        // one. So is the Timeout that call() reports by itself when the operation's time is used
        // up.
        return errorName == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
            || errorName == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")
            || errorName == QLatin1String("org.freedesktop.DBus.Error.Disconnected")
            || errorName == QLatin1String("org.freedesktop.DBus.Error.NoServer")
            || errorName == QLatin1String("org.freedesktop.DBus.Error.NoReply")
            || errorName == QLatin1String("org.freedesktop.DBus.Error.Timeout");
    }
    bool accessDenied() const
    {
        // The suffix test matches PermissionDenied under whatever interface prefix the service
        // puts before it.
        return errorName == QLatin1String("org.freedesktop.DBus.Error.AccessDenied")
            || errorName.endsWith(QLatin1String(".PermissionDenied"))
            || errorName == QLatin1String("org.freedesktop.DBus.Error.AuthFailed");
    }
    // Empty when property() turned an answer without a value into a failure, since there is no
    // D-Bus error to quote then.
    QString describe() const { return errorMessage.isEmpty() ? errorName : errorMessage; }
};

// The bus for one operation. A NetworkManager that is stopped while its bus
// stays up answers nothing, and every request would wait out its whole
// time-out; so every request and every pause of the operation takes at most
// the time the operation has left, and none starts once it is used up.
class NmBus
{
public:
    // The operation's time starts running here, not at the first request. The limit is raised to
    // at least 0 because QDeadlineTimer reads -1 as "never expires"; a negative limit thus expires
    // at once.
    NmBus(int callTimeoutMs, int limitMs)
        : m_bus(QDBusConnection::systemBus())
        , m_callTimeoutMs(callTimeoutMs)
        , m_deadline(qMax(0, limitMs), Qt::PreciseTimer)
    {
        registerDBusTypes();
    }

    bool expired() const { return m_deadline.hasExpired(); }

    // Lets NetworkManager work for a while, within the operation's limit.
    void pause(int ms) const
    {
        // With 500 ms asked for and 200 ms left, the pause lasts 200 ms; with nothing left it
        // returns without entering the event loop.
        const int wait = int(qMin<qint64>(ms, m_deadline.remainingTime()));
        if (wait <= 0)
            return;
        // A nested event loop instead of a sleep keeps the calling thread's timers and events
        // running. Other slots of that thread can therefore run in the middle of an operation.
        QEventLoop loop;
        QTimer::singleShot(wait, &loop, &QEventLoop::quit);
        loop.exec();
    }

    Reply call(const QString& path, const QString& iface, const QString& method,
               const QList<QVariant>& args = {}) const
    {
        Reply result;
        if (!m_bus.isConnected()) {
            // Failures found before sending carry real D-Bus error names, so serviceMissing()
            // sorts them like errors that came from the bus.
            result.errorName = QStringLiteral("org.freedesktop.DBus.Error.NoServer");
            result.errorMessage = QStringLiteral("system bus not connected");
            return result;
        }
        const qint64 left = m_deadline.remainingTime();
        if (left <= 0) {
            result.errorName = QStringLiteral("org.freedesktop.DBus.Error.Timeout");
            result.errorMessage = QStringLiteral("NetworkManager did not answer within the operation's limit");
            return result;
        }
        QDBusMessage message = QDBusMessage::createMethodCall(kNmService, path, iface, method);
        message.setArguments(args);
        // The shorter of the two limits applies: with a call time-out of 5000 ms and 1200 ms left,
        // the request waits 1200 ms at most. QDBus::Block handles no user events during the wait,
        // unlike pause().
        const QDBusMessage reply = m_bus.call(message, QDBus::Block, int(qMin<qint64>(m_callTimeoutMs, left)));
        if (reply.type() == QDBusMessage::ReplyMessage) {
            result.ok = true;
            result.values = reply.arguments();
        } else {
            result.errorName = reply.errorName();
            result.errorMessage = reply.errorMessage();
        }
        return result;
    }

    Reply property(const QString& path, const QString& iface, const QString& name) const
    {
        // Get answers with the value wrapped in a D-Bus variant, which is removed here so that
        // callers see the plain value. An answer without a value becomes a failure, which is what
        // lets them use constFirst() after checking ok alone.
        Reply reply = call(path, kPropertiesInterface, QStringLiteral("Get"), {iface, name});
        if (reply.ok && !reply.values.isEmpty())
            reply.values = {reply.values.constFirst().value<QDBusVariant>().variant()};
        else if (reply.ok)
            reply.ok = false;
        return reply;
    }

    bool properties(const QString& path, const QString& iface, QVariantMap* out) const
    {
        // Reads the whole interface in one round trip. On failure the caller's map is left as it
        // was.
        const Reply reply = call(path, kPropertiesInterface, QStringLiteral("GetAll"), {iface});
        if (!reply.ok || reply.values.isEmpty())
            return false;
        *out = qdbus_cast<QVariantMap>(reply.values.constFirst());
        return true;
    }

    Reply setProperty(const QString& path, const QString& iface, const QString& name, const QVariant& value) const
    {
        // Set expects its third argument as a D-Bus variant. Without the QDBusVariant wrapper the
        // value would go out under its own type and the call would not match the method's
        // signature.
        return call(path, kPropertiesInterface, QStringLiteral("Set"),
                    {iface, name, QVariant::fromValue(QDBusVariant(value))});
    }

private:
    QDBusConnection m_bus;
    int m_callTimeoutMs;
    // Belongs to the operation, not to one request: time spent in one call or pause is no longer
    // there for the next.
    QDeadlineTimer m_deadline;
};

QList<QDBusObjectPath> objectPaths(const QVariant& value)
{
    // The list can come still packed as a QDBusArgument or already converted; both forms are read.
    // A value of another kind gives an empty list.
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QList<QDBusObjectPath>>(value.value<QDBusArgument>());
    return value.value<QList<QDBusObjectPath>>();
}

QDBusObjectPath objectPath(const QVariant& value)
{
    return value.value<QDBusObjectPath>();
}

bool isNullPath(const QDBusObjectPath& path)
{
    // NetworkManager writes "/" where there is no object. The empty path covers a
    // default-constructed one, such as objectPath() gives for a value that holds no path.
    return path.path().isEmpty() || path.path() == QLatin1String("/");
}

struct WifiDevice
{
    QString path;
    uint state = 0;
};

// Every Wi-Fi device NetworkManager manages, in its own order.
Reply listWifiDevices(const NmBus& bus, QList<WifiDevice>* devices)
{
    Reply reply = bus.call(kNmPath, kNmInterface, QStringLiteral("GetDevices"));
    if (!reply.ok)
        return reply;
    const auto paths = reply.values.isEmpty() ? QList<QDBusObjectPath>{} : objectPaths(reply.values.constFirst());
    for (const QDBusObjectPath& path : paths) {
        QVariantMap props;
        // A device that cannot be read is left out without failing the listing. An ok reply with
        // an empty list therefore means that no Wi-Fi device was found, which callers report
        // differently from a failed request.
        if (!bus.properties(path.path(), kDeviceInterface, &props))
            continue;
        if (props.value(QStringLiteral("DeviceType")).toUInt() != kDeviceTypeWifi)
            continue;
        devices->append({path.path(), props.value(QStringLiteral("State")).toUInt()});
    }
    return reply;
}

// A scan whose answer did not come: without the service the user is sent to
// nmcli, else told what went wrong.
QString scanFailedText(const Reply& failed)
{
    return failed.serviceMissing()
        ? qobjectText(QT_TRANSLATE_NOOP("QObject", "Wi-Fi 검색에 실패했습니다. NetworkManager(nmcli)를 확인하세요."))
        : qobjectText(QT_TRANSLATE_NOOP("QObject", "Wi-Fi 검색에 실패했습니다: %1")).arg(failed.describe());
}

// The devices a change of the PC's Wi-Fi can be made on; false, with the
// user's text, when NetworkManager cannot be asked or manages none.
bool listDevicesToChange(const NmBus& bus, QList<WifiDevice>* devices, QString* errorText)
{
    const Reply listed = listWifiDevices(bus, devices);
    if (!listed.ok) {
        setText(errorText, listed.serviceMissing()
                               ? qobjectText(QT_TRANSLATE_NOOP("QObject", "Wi-Fi API를 열지 못했습니다."))
                               : qobjectText(QT_TRANSLATE_NOOP("QObject", "Wi-Fi 어댑터 목록을 읽지 못했습니다.")));
        return false;
    }
    if (devices->isEmpty()) {
        setText(errorText, noAdapterText());
        return false;
    }
    return true;
}

// The first device that is ready to work; the first one when none is.
WifiDevice chooseWorkingDevice(const QList<WifiDevice>& devices)
{
    // The order decides, not the highest state: of devices in states 20, 30 and 100, the one in
    // state 30 is taken.
    for (const WifiDevice& device : devices) {
        if (device.state >= kDeviceStateDisconnected)
            return device;
    }
    // Needs at least one device, so callers turn away an empty list first. A device that is not
    // ready is still returned, and the requests made on it then show what is wrong.
    return devices.constFirst();
}

QString decodeSsid(const QVariant& value)
{
    // The SSID arrives as raw bytes and is read as UTF-8; bytes that are not valid UTF-8 become
    // replacement characters. Names are compared in this decoded form.
    return QString::fromUtf8(value.toByteArray());
}

// The SSID the device is associated with, or an empty text.
QString associatedSsid(const NmBus& bus, const QString& devicePath)
{
    QDBusObjectPath ap;
    const Reply active = bus.property(devicePath, kWirelessInterface, QStringLiteral("ActiveAccessPoint"));
    if (active.ok)
        ap = objectPath(active.values.constFirst());
    // Without an active access point on the device, the path is taken from its active connection,
    // whose SpecificObject names the access point for Wi-Fi.
    if (isNullPath(ap)) {
        const Reply connection = bus.property(devicePath, kDeviceInterface, QStringLiteral("ActiveConnection"));
        if (!connection.ok || isNullPath(objectPath(connection.values.constFirst())))
            return {};
        const Reply specific = bus.property(objectPath(connection.values.constFirst()).path(), kActiveInterface,
                                            QStringLiteral("SpecificObject"));
        if (!specific.ok)
            return {};
        ap = objectPath(specific.values.constFirst());
    }
    if (isNullPath(ap))
        return {};
    // The access point may be gone by now; a failed read gives an empty text, the same answer as
    // for no association.
    const Reply ssid = bus.property(ap.path(), kAccessPointInterface, QStringLiteral("Ssid"));
    return ssid.ok ? decodeSsid(ssid.values.constFirst()) : QString();
}

struct AccessPoint
{
    QString path;
    QVariantMap props;
};

Reply listAccessPoints(const NmBus& bus, const QString& devicePath, QList<AccessPoint>* out)
{
    // The reply handed back is that of the list request alone, so unreadable access points shorten
    // the list but leave ok true.
    Reply reply = bus.call(devicePath, kWirelessInterface, QStringLiteral("GetAllAccessPoints"));
    if (!reply.ok)
        return reply;
    const auto paths = reply.values.isEmpty() ? QList<QDBusObjectPath>{} : objectPaths(reply.values.constFirst());
    for (const QDBusObjectPath& path : paths) {
        AccessPoint ap{path.path(), {}};
        // An access point can vanish between the list and its read.
        if (bus.properties(ap.path, kAccessPointInterface, &ap.props))
            out->append(ap);
    }
    return reply;
}

// NetworkManager refuses a scan shortly after the previous one; the list it
// holds is then fresh enough, so a refusal alone is only noted. It also
// refuses one when the radio is off, and then holds no list at all.
Reply requestScan(const NmBus& bus, const QString& devicePath)
{
    // The method takes a map of options, and it must be passed even when empty for the signature
    // to match. Callers pause afterwards so that results have time to come in.
    const Reply reply = bus.call(devicePath, kWirelessInterface, QStringLiteral("RequestScan"),
                                 {QVariant::fromValue(QVariantMap{})});
    if (!reply.ok)
        qInfo().noquote() << "NetworkManager RequestScan refused:" << reply.describe();
    return reply;
}

// Profiles of the same name from earlier joins would otherwise pile up.
void deleteProfilesNamed(const NmBus& bus, const QString& ssid)
{
    const Reply list = bus.call(kSettingsPath, kSettingsInterface, QStringLiteral("ListConnections"));
    if (!list.ok || list.values.isEmpty())
        return;
    for (const QDBusObjectPath& path : objectPaths(list.values.constFirst())) {
        const Reply settings = bus.call(path.path(), kConnectionInterface, QStringLiteral("GetSettings"));
        if (!settings.ok || settings.values.isEmpty())
            continue;
        const auto map = qdbus_cast<NmConnectionSettings>(settings.values.constFirst());
        const QVariantMap connection = map.value(QStringLiteral("connection"));
        // Both type and name must match. When joining "Cam", a wireless profile "Cam" is deleted,
        // while a wired one of that name stays.
        if (connection.value(QStringLiteral("type")).toString() != QLatin1String("802-11-wireless")
            || connection.value(QStringLiteral("id")).toString() != ssid)
            continue;
        // The outcome is not checked: if a deletion is refused, the old profile stays and the join
        // goes on.
        bus.call(path.path(), kConnectionInterface, QStringLiteral("Delete"));
    }
}

NmConnectionSettings connectionSettingsFor(const QString& ssid, const QString& passphrase)
{
    NmConnectionSettings settings;
    // The id is the SSID, which is how deleteProfilesNamed() finds the profile at the next join,
    // while the uuid is new each time. With autoconnect off, NetworkManager does not join this
    // network by itself later.
    settings.insert(QStringLiteral("connection"),
                    {{QStringLiteral("id"), ssid},
                     {QStringLiteral("type"), QStringLiteral("802-11-wireless")},
                     {QStringLiteral("uuid"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                     {QStringLiteral("autoconnect"), false}});
    // The SSID goes out as a byte array, the type NetworkManager expects; a QString would be sent
    // as a D-Bus string.
    QVariantMap wireless{{QStringLiteral("ssid"), ssid.toUtf8()},
                         {QStringLiteral("mode"), QStringLiteral("infrastructure")}};
    // An empty passphrase means an open network, and the security section is then left out
    // altogether. Otherwise the profile asks for WPA-PSK.
    if (!passphrase.isEmpty()) {
        wireless.insert(QStringLiteral("security"), QStringLiteral("802-11-wireless-security"));
        settings.insert(QStringLiteral("802-11-wireless-security"),
                        {{QStringLiteral("key-mgmt"), QStringLiteral("wpa-psk")},
                         {QStringLiteral("psk"), passphrase}});
    }
    settings.insert(QStringLiteral("802-11-wireless"), wireless);
    // Automatic addressing for both protocols, so the PC takes its address from the network it
    // joins.
    settings.insert(QStringLiteral("ipv4"), {{QStringLiteral("method"), QStringLiteral("auto")}});
    settings.insert(QStringLiteral("ipv6"), {{QStringLiteral("method"), QStringLiteral("auto")}});
    return settings;
}

// The strongest access point sending the name, so NetworkManager joins the
// cell the scan showed; "/" lets it pick one itself.
QDBusObjectPath accessPointFor(const NmBus& bus, const QString& devicePath, const QString& ssid)
{
    QList<AccessPoint> aps;
    // The reply is not looked at: a failed listing leaves the list empty, and "/" is returned as
    // for a name that was not heard.
    listAccessPoints(bus, devicePath, &aps);
    QDBusObjectPath best(QStringLiteral("/"));
    // Starting below 0 lets an access point of strength 0 still win over "/". With strengths 40,
    // 70 and 70 the first 70 is kept, as only a greater value replaces it.
    int bestStrength = -1;
    for (const AccessPoint& ap : aps) {
        if (decodeSsid(ap.props.value(QStringLiteral("Ssid"))) != ssid)
            continue;
        const int strength = int(ap.props.value(QStringLiteral("Strength")).toUInt());
        if (strength > bestStrength) {
            bestStrength = strength;
            best = QDBusObjectPath(ap.path);
        }
    }
    return best;
}

bool boolProperty(const NmBus& bus, const QString& name, bool* value)
{
    // On failure the caller's variable is not written, so its initial value serves as the default.
    const Reply reply = bus.property(kNmPath, kNmInterface, name);
    if (!reply.ok)
        return false;
    *value = reply.values.constFirst().toBool();
    return true;
}

// The status within the operation the bus belongs to; enableWifiRadio reads
// it inside its own limit.
WifiStatus statusOver(const NmBus& bus, const QString& cameraAddress)
{
    bool softwareOn = true;
    bool hardwareOn = true;
    // The software switch must be readable for there to be a status. The hardware switch is
    // optional: if its read fails, it keeps its initial true and does not count as off.
    if (!boolProperty(bus, QStringLiteral("WirelessEnabled"), &softwareOn))
        return wifiStatusUnreadable();
    boolProperty(bus, QStringLiteral("WirelessHardwareEnabled"), &hardwareOn);

    QList<WifiDevice> devices;
    if (!listWifiDevices(bus, &devices).ok)
        return wifiStatusUnreadable();
    if (devices.isEmpty())
        return wifiStatusRadioOff();

    // Both point into the devices list, which must not change while they are in use. For ready
    // only null or not null matters, while connected is the first activated device.
    const WifiDevice* connected = nullptr;
    const WifiDevice* ready = nullptr;
    for (const WifiDevice& device : devices) {
        if (!connected && device.state == kDeviceStateActivated)
            connected = &device;
        if (device.state >= kDeviceStateDisconnected)
            ready = &device;
    }
    // Switches alone are not enough: with both on but a single device in state 20, the radio still
    // counts as off. This test comes before the one for a connection, so a switch that is off
    // outweighs a device still shown as activated.
    if (!softwareOn || !hardwareOn || !ready)
        return wifiStatusRadioOff();
    if (!connected)
        return wifiStatusNotConnected();

    const QString ssid = associatedSsid(bus, connected->path);
    // The device is activated here, so a missing name means that it could not be read, not that
    // there is no connection.
    if (ssid.isEmpty())
        return wifiStatusUnreadable();
    WifiStatus status{true, true, true, ssid, localCameraSubnetAddress(cameraAddress)};
    return status;
}

} // namespace

WifiStatus wifiStatusNotConnected()
{
    return WifiStatus{false, true, true, {}, {}};
}

WifiStatus wifiStatusUnreadable()
{
    // Differs from wifiStatusNotConnected() in the second flag alone, which keeps "could not be
    // asked" apart from "not connected".
    return WifiStatus{false, false, true, {}, {}};
}

WifiStatus wifiStatusRadioOff()
{
    // Differs from wifiStatusNotConnected() in the third flag alone. statusOver() also returns it
    // when there is no Wi-Fi device.
    return WifiStatus{false, true, false, {}, {}};
}

NetworkManagerPlatformAdapter::NetworkManagerPlatformAdapter(const NetworkManagerTimings& timings)
    : m_timings(timings)
{
}

void NetworkManagerPlatformAdapter::setCameraAddress(const QString& cameraAddress)
{
    // Takes effect at the next status read, where it is passed on to find the PC's own address on
    // the camera's subnet.
    m_cameraAddress = cameraAddress;
}

QString NetworkManagerPlatformAdapter::name() const
{
    return QStringLiteral("NetworkManagerPlatformAdapter");
}

QStringList NetworkManagerPlatformAdapter::reservedQueryA() const
{
    return {};
}

QList<QPair<QString, QString>> NetworkManagerPlatformAdapter::serialPorts() const
{
    QList<QPair<QString, QString>> ports;
    const auto infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : infos) {
        if (info.portName().isEmpty())
            continue;
        const QString description = info.description().trimmed();
        // The pair holds the bare port name first and the label second. A port ttyUSB0 described
        // as "USB Serial" is shown with both joined by a dash, and without a description as
        // ttyUSB0 alone.
        const QString label = description.isEmpty()
            ? info.portName()
            : QStringLiteral("%1 \u2014 %2").arg(info.portName(), description);
        ports.append({info.portName(), label});
    }
    return ports;
}

QStringList NetworkManagerPlatformAdapter::reservedQueryB() const
{
    return {};
}

H264ElementAvailability NetworkManagerPlatformAdapter::h264ElementAvailability() const
{
    H264ElementAvailability result;
    result.encoders = video::installedElements(video::reportedH264EncoderNames());
    result.decoders = video::installedElements(video::reportedH264DecoderNames());
    return result;
}

QList<WifiNetworkInfo> NetworkManagerPlatformAdapter::scanWifiNetworks(QString* errorText)
{
    const NmBus bus(m_timings.callTimeoutMs, m_timings.scanLimitMs);
    QList<WifiDevice> devices;
    const Reply listed = listWifiDevices(bus, &devices);
    if (!listed.ok) {
        setText(errorText, scanFailedText(listed));
        return {};
    }
    if (devices.isEmpty()) {
        setText(errorText, noAdapterText());
        return {};
    }
    const WifiDevice device = chooseWorkingDevice(devices);
    const Reply requested = requestScan(bus, device.path);
    // The wait is spent even after a refused scan, and it counts against the scan limit, so the
    // limit has to leave time for reading the access points afterwards.
    bus.pause(m_timings.scanWaitMs);

    QList<AccessPoint> aps;
    const Reply read = listAccessPoints(bus, device.path, &aps);
    if (!read.ok) {
        setText(errorText, scanFailedText(read));
        return {};
    }
    // Nothing heard after a refused scan says nothing about the cameras
    // around: it is a failed scan, not an empty neighbourhood.
    if (!requested.ok && aps.isEmpty()) {
        setText(errorText, qobjectText(QT_TRANSLATE_NOOP("QObject", "Wi-Fi 검색을 시작하지 못했습니다. (%1)")).arg(requested.describe()));
        return {};
    }
    QList<WifiNetworkInfo> entries;
    for (const AccessPoint& ap : aps) {
        WifiNetworkInfo info;
        info.ssid = decodeSsid(ap.props.value(QStringLiteral("Ssid")));
        // Strength is a percentage; bounding it holds the result within 0 to 100 whatever the
        // service sends.
        info.signalQuality = qBound(0, int(ap.props.value(QStringLiteral("Strength")).toUInt()), 100);
        // One sign is enough. A cell whose RsnFlags alone are set is secured; with all three at 0
        // it is open.
        info.securityEnabled = (ap.props.value(QStringLiteral("Flags")).toUInt() & kApFlagPrivacy) != 0
            || ap.props.value(QStringLiteral("WpaFlags")).toUInt() != 0
            || ap.props.value(QStringLiteral("RsnFlags")).toUInt() != 0;
        entries.append(info);
    }
    // The entries hold one item per access point, so a network with three access points of the
    // same name is in there three times until this call.
    return dedupeNetworksByName(entries);
}

QList<WifiBssInfo> NetworkManagerPlatformAdapter::surveyWifiBss(QString* errorCode)
{
    const NmBus bus(m_timings.callTimeoutMs, m_timings.scanLimitMs);
    QList<WifiDevice> devices;
    const Reply listed = listWifiDevices(bus, &devices);
    if (!listed.ok) {
        setText(errorCode, listed.accessDenied() ? QStringLiteral("permission") : QStringLiteral("failed"));
        return {};
    }
    if (devices.isEmpty()) {
        setText(errorCode, noAdapterText());
        return {};
    }
    const WifiDevice device = chooseWorkingDevice(devices);
    // The reply is dropped here, unlike in scanWifiNetworks(): whether the scan was refused or
    // heard nothing, an empty list ends as the code "empty".
    requestScan(bus, device.path);
    bus.pause(m_timings.scanWaitMs);

    QList<AccessPoint> aps;
    const Reply read = listAccessPoints(bus, device.path, &aps);
    if (!read.ok) {
        setText(errorCode, read.accessDenied() ? QStringLiteral("permission") : QStringLiteral("failed"));
        return {};
    }
    QList<WifiBssInfo> cells;
    for (const AccessPoint& ap : aps) {
        WifiBssInfo cell;
        cell.channel = wifiChannelForFrequencyMhz(int(ap.props.value(QStringLiteral("Frequency")).toUInt()));
        cell.ssid = decodeSsid(ap.props.value(QStringLiteral("Ssid")));
        // A hidden network sends no name, so the placeholder stands in for it and the cell stays
        // in the survey.
        if (cell.ssid.isEmpty())
            cell.ssid = QString::fromLatin1(kHiddenSsidPlaceholder);
        cell.bssid = normalizeBssidText(ap.props.value(QStringLiteral("HwAddress")).toString());
        cells.append(cell);
    }
    if (cells.isEmpty())
        setText(errorCode, QStringLiteral("empty"));
    return cells;
}

bool NetworkManagerPlatformAdapter::connectWifi(const QString& ssid, const QString& passphrase, QString* errorText)
{
    // Surrounding blanks are removed from both inputs before use, so a passphrase of blanks only
    // is treated as none and the network as open.
    const QString name = ssid.trimmed();
    const QString key = passphrase.trimmed();
    if (name.isEmpty()) {
        setText(errorText, qobjectText(QT_TRANSLATE_NOOP("QObject", "Wi-Fi 네트워크 이름이 비어 있습니다.")));
        return false;
    }
    const NmBus bus(m_timings.callTimeoutMs, m_timings.connectLimitMs);
    QList<WifiDevice> devices;
    if (!listDevicesToChange(bus, &devices, errorText))
        return false;
    const WifiDevice device = chooseWorkingDevice(devices);
    // Must come before the new profile is added, because that one carries the same name and would
    // be deleted as well. It follows the device check, so without a usable adapter list the stored
    // profiles are untouched.
    deleteProfilesNamed(bus, name);

    // The arguments are built first, so the search for the strongest access point also uses up
    // some of this operation's time.
    const Reply added = bus.call(kNmPath, kNmInterface, QStringLiteral("AddAndActivateConnection"),
                                 {QVariant::fromValue(connectionSettingsFor(name, key)),
                                  QVariant::fromValue(QDBusObjectPath(device.path)),
                                  QVariant::fromValue(accessPointFor(bus, device.path, name))});
    if (!added.ok) {
        // The service's message could quote the settings it was sent, so the passphrase is masked
        // before it reaches the log.
        qWarning() << "AddAndActivateConnection failed for" << name << "error" << added.errorName << "reason"
                   << maskPassphrase(added.errorMessage, key);
        setText(errorText, qobjectText(QT_TRANSLATE_NOOP("QObject", "Wi-Fi 연결 요청을 시작하지 못했습니다.")));
        return false;
    }

    // An accepted request only starts the join, so the result is polled. The loop ends at the
    // number of checks or at the operation's limit, whichever comes first.
    for (int check = 0; check < m_timings.connectChecks && !bus.expired(); ++check) {
        bus.pause(m_timings.connectIntervalMs);
        const Reply state = bus.property(device.path, kDeviceInterface, QStringLiteral("State"));
        if (!state.ok || state.values.constFirst().toUInt() != kDeviceStateActivated)
            continue;
        // The activated state alone is not enough, as it may still belong to the network the PC
        // was on before; the name has to match too.
        if (associatedSsid(bus, device.path) == name)
            return true;
    }
    qWarning() << "Wi-Fi connect timed out for" << name;
    setText(errorText, qobjectText(QT_TRANSLATE_NOOP("QObject", "Wi-Fi 연결 시간이 초과되었습니다.")));
    return false;
}

WifiStatus NetworkManagerPlatformAdapter::wifiStatus()
{
    return statusOver(NmBus(m_timings.callTimeoutMs, m_timings.statusLimitMs), m_cameraAddress);
}

bool NetworkManagerPlatformAdapter::enableWifiRadio(QString* errorText)
{
    const NmBus bus(m_timings.callTimeoutMs, m_timings.radioLimitMs);
    QList<WifiDevice> devices;
    if (!listDevicesToChange(bus, &devices, errorText))
        return false;
    bool hardwareOn = true;
    // The software setting cannot overrule a hardware switch, so that case ends before anything is
    // changed. If the property cannot be read, the attempt goes on.
    if (boolProperty(bus, QStringLiteral("WirelessHardwareEnabled"), &hardwareOn) && !hardwareOn) {
        setText(errorText, radioOffText());
        return false;
    }
    bool softwareOn = false;
    const bool known = boolProperty(bus, QStringLiteral("WirelessEnabled"), &softwareOn);
    // A setting that cannot be read is written as well, since turning on a radio that is already
    // on does no damage.
    if (!known || !softwareOn) {
        const Reply set = bus.setProperty(kNmPath, kNmInterface, QStringLiteral("WirelessEnabled"), true);
        if (!set.ok) {
            qWarning() << "NetworkManager WirelessEnabled set failed" << set.errorName;
            setText(errorText, radioOffText());
            return false;
        }
    }
    for (int check = 0; check < m_timings.radioChecks && !bus.expired(); ++check) {
        // The status is read before the first pause, so a radio that is already up returns without
        // waiting. After the switch a device needs time to become ready, which is why success of
        // the set request is not taken as the answer.
        if (statusOver(bus, m_cameraAddress).radioOn)
            return true;
        bus.pause(m_timings.radioIntervalMs);
    }
    setText(errorText, radioOffText());
    return false;
}

std::unique_ptr<PlatformAdapter> createPlatformAdapter(const QString& cameraAddress)
{
    // Uses the default timings; the address is set before the adapter is handed over, so the
    // caller's first status read already has it.
    auto adapter = std::make_unique<NetworkManagerPlatformAdapter>();
    adapter->setCameraAddress(cameraAddress);
    return adapter;
}

} // namespace mavo::platform

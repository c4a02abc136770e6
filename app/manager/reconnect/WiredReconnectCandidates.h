#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

// Live USB devices that no registration claims, offered for pairing with the
// offline wired registrations they may be: which discovered devices qualify,
// which registrations each is offered to, the candidate records and their log
// lines.
namespace mavo::app {

enum class WiredCandidateScreen {
    Offer,                   // look up the eligible registrations
    SkipSilently,            // registered, no key or id, caps-fallback or unbound key
    SkipProvisionalIdentity, // a V4L2 placeholder name without known USB ids
};

// A listed device's record (DeviceRecords::devices) as the candidate rules
// see it: texts trimmed, USB ids upper case and taken from the key or the
// device path when the record lacks them, unknown ids ("0000", not
// hexadecimal) emptied.
struct WiredCandidateDevice
{
    WiredCandidateScreen screen = WiredCandidateScreen::SkipSilently;
    QString deviceId; // `id` as stored
    QString stableKey;
    QString name;
    QString usbVid;
    QString usbPid;
    QString wiredCableSerial;
    int discoveryOrdinal = 0;

    // Without both USB ids the device is offered to every offline wired
    // registration, else only to those of its ids.
    bool matchesAnyRegistration() const { return usbVid.isEmpty() || usbPid.isEmpty(); }
};
WiredCandidateDevice screenWiredCandidateDevice(const QVariantMap& device);

// The registration pre-selected for the device: the only eligible one, and
// only when the device has a cable serial; "" otherwise.
QString preselectedRegistrationId(const WiredCandidateDevice& device, const QStringList& eligibleIds);

// A candidate's row as QML reads it in `wiredReconnectCandidates`.
// `deviceLabel` is wiredDeviceLabel of the device's name; the display name
// and model are those of the pre-selected registration, ignored without one.
QVariantMap wiredReconnectCandidateRecord(const WiredCandidateDevice& device, const QStringList& eligibleIds,
                                          const QString& deviceLabel, const QString& preselectedDisplayName,
                                          const QString& preselectedCameraModel);

QString wiredCableSerialMigrateLogLine(int count);
QString provisionalIdentitySkipLogLine(const WiredCandidateDevice& device);
QString noEligibleRegistrationSkipLogLine(const WiredCandidateDevice& device);
QString wiredReconnectCandidateLogLine(const WiredCandidateDevice& device, const QStringList& eligibleIds);

// What the rebuild asks of the registry and the device rules.
struct WiredReconnectLookups
{
    std::function<QStringList()> offlineWiredRegistrations;
    std::function<QStringList(const QString& usbVid, const QString& usbPid)> offlineWiredRegistrationsForUsbVidPid;
    // Each registration offered for a device loses its old key at once.
    std::function<void(const QString& registeredCameraId)> unbindWiredStableKey;
    std::function<QString(const QString& registeredCameraId)> displayNameForUiOf;
    std::function<QString(const QString& registeredCameraId)> cameraModelOf; // cameraById(id)["cameraModel"]
    std::function<QString(const QString& deviceName)> deviceLabelOf;         // wiredDeviceLabel
    std::function<void(const QString& line)> log;                           // info, mavo.camera.manager
};
struct WiredReconnectRebuild
{
    QVariantList candidates;     // in the order of the devices
    QStringList occurrenceKeys;  // the candidates' device ids, same order
};
// The candidate list of one discovery result (the devices in the listing's
// order). Before it the caller lets the registry copy cable serials from the
// devices (bootstrapWiredCableSerialFromDiscovery) and logs
// wiredCableSerialMigrateLogLine when that copied any. The caller compares
// it with the list it holds and emits only on a change, and keeps only these
// occurrence keys handled.
WiredReconnectRebuild buildWiredReconnectCandidates(const QVariantList& devices,
                                                    const WiredReconnectLookups& lookups);

} // namespace mavo::app

#pragma once

#include "manager/discovery/DiscoveredDevices.h"
#include "manager/discovery/UsbSerialReader.h"
#include "manager/discovery/DeviceMonitor.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

typedef struct _GstDevice GstDevice;

namespace mavo::app {

class CameraRegistry;
struct ManagerServices;

// The records of the listed wired devices (the `devices` QML sees) and their
// identity: the stable key of each device, its id ("cam_" and 12 hex digits),
// model, USB ids and cable serial from sysfs, discovery ordinals; the
// migration of older registration keys and the matching of wired
// registrations against the listing. Owns the records, one reference on each
// listed GstDevice (given back when a listing replaces it or on release())
// and the USB identity reader. GUI thread; the registry comes from the
// manager's services.
class DeviceRecords : public QObject
{
    Q_OBJECT

public:
    explicit DeviceRecords(const ManagerServices& services, QObject* parent = nullptr);

    const QVariantList& devices() const { return m_devices; }
    // Borrowed; valid until the next listing is applied.
    GstDevice* deviceObject(const QString& deviceId) const;
    bool hasDevice(const QString& deviceId) const { return m_deviceObjects.contains(deviceId); }
    QString stableKeyForDevice(const QString& deviceId) const { return m_deviceStableKeys.value(deviceId); }
    // The listed device a wired registration is bound to, or "".
    QString wiredDeviceIdFor(const QString& registeredCameraId) const;
    void setSysfsRoot(const QString& root);

    // The records of a new listing. The previous devices' references are
    // kept until the new records are built, so a device listed in both is
    // never released in between. Until endApply(), registration changes do
    // not publish the records.
    void beginApply(const GstDeviceRefs& listed);
    void endApply() { m_applyingDevices = false; }
    // Ordinals, key migration, the re-bind of live registrations and their state.
    void bindRegistrations();

    bool syncWiredRegistrationState();
    // The registry's match of the records, with a log line per wired
    // registration that went online or offline.
    void mergeRegisteredWiredCameras();
    // After a registry change: registration fields and ordinals of the
    // records, published when they changed, then the registry's match; while
    // a listing is applied, only the fields and ordinals.
    void refreshDiscoveredRegistrationState();
    // After a wired reconnect claim: the registry's match, the registration
    // fields and ordinals.
    void syncAfterClaim();
    // After a language change.
    void reassignDiscoveryOrdinals();

    // Gives back every device reference.
    void release();

Q_SIGNALS:
    void devicesChanged();

private:
    CameraRegistry* registry() const;
    QString stableKeyForGstDevice(GstDevice* device) const;
    void buildWiredDeviceRecord(QSet<QString>& seenDeviceIds, GstDevice* device, const QString& stableKey);
    void addRegistrationFields(QVariantMap& record, const QString& stableKey, const QString& id) const;
    void shareCableSerialsByVidPid();
    QSet<int> usedWiredDefaultNumbers() const;
    void assignOrdinals();
    void migrateWiredStableKeys();
    QVariantMap migrationTarget(const QString& registeredKey) const;
    void preremitRebindWiredKeys();
    void preremitRebind(const QString& registeredCameraId, const QVariantMap& record);
    QVariantList liveWiredRegistrationsFor(const QVariantMap& record) const;

    const ManagerServices& m_services;
    QVariantList m_devices;
    QHash<QString, GstObjectRef<GstDevice>> m_deviceObjects;
    QHash<QString, QString> m_deviceStableKeys;
    DiscoveryOrdinals m_discoveryOrdinals;
    UsbSerialReader m_usbReader;
    bool m_applyingDevices = false;
};

} // namespace mavo::app

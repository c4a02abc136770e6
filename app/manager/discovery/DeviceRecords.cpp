/*
 * Turns a listing of GStreamer devices into records, each under an id derived from its stable key,
 * and ties them to the wired registrations in the camera registry. beginApply() comes first: it
 * rebuilds the records and the device references and sets m_applyingDevices. bindRegistrations()
 * then numbers the records and moves registrations with outdated keys onto listed devices, and
 * mergeRegisteredWiredCameras() has the registry match the result. Between listings,
 * refreshDiscoveredRegistrationState() and syncAfterClaim() bring the same records in line with a
 * changed registry. Without a registry the records are still built, but stay unregistered.
 */
#include "manager/discovery/DeviceRecords.h"
#include "FlagText.h"
#include "manager/ManagerLog.h"

#include "manager/discovery/WiredKeyForms.h"
#include "manager/core/ManagerServices.h"
#include "registry/CameraRegistry.h"
#include "registry/DeviceIdentity.h"
#include "registry/DeviceNameClassification.h"

#include "PipelineMessageText.h"

#include <gst/gst.h>

#include <utility>

using mavo::base::boolText;

namespace mavo::app {

namespace {

using mavo::video::gcharToQString;

QString deviceApiOf(GstDevice* device)
{
    g_autoptr(GstStructure) props = gst_device_get_properties(device);
    if (!props)
        return {};
    return gcharToQString(gst_structure_get_string(props, "device.api"));
}

QString gstDisplayName(GstDevice* device)
{
    g_autofree gchar* name = gst_device_get_display_name(device);
    return gcharToQString(name);
}

// The value of the first of the path properties the structure holds; a
// present but empty one still wins when `firstPresent` is set.
QString devicePathFrom(const GstStructure* props, bool firstPresent)
{
    if (!props)
        return {};
    for (const char* field : {"api.v4l2.path", "device.path", "object.path"}) {
        // With an empty api.v4l2.path and a device.path of "/dev/video0", `firstPresent` gives the
        // empty text, while the other mode goes on and gives "/dev/video0". The stable key uses
        // the first mode, the record's devicePath the second.
        if (!gst_structure_has_field(props, field))
            continue;
        const QString value = gcharToQString(gst_structure_get_string(props, field));
        if (firstPresent || !value.isEmpty())
            return value;
    }
    return {};
}

QString orDash(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

} // namespace

DeviceRecords::DeviceRecords(const ManagerServices& services, QObject* parent)
    : QObject(parent)
    , m_services(services)
{
}

// Asked for anew at each use and may be null; the methods here then do nothing or treat the device
// as unregistered.
CameraRegistry* DeviceRecords::registry() const
{
    return m_services.registry.data();
}

// The pointer is borrowed from m_deviceObjects, whose reference goes with the next beginApply() or
// with release(); a caller that needs the device longer takes a reference of its own. An unknown
// id gives null.
GstDevice* DeviceRecords::deviceObject(const QString& deviceId) const
{
    // Looked up in place: a copy of the holder would take and give back a reference.
    const auto it = m_deviceObjects.constFind(deviceId);
    return it == m_deviceObjects.cend() ? nullptr : it->get();
}

QString DeviceRecords::wiredDeviceIdFor(const QString& registeredCameraId) const
{
    if (!registry() || registeredCameraId.isEmpty())
        return {};
    const QString deviceId = boundWiredDeviceIdOf(registry()->cameraById(registeredCameraId));
    // A registration may still name a device that is not in the current listing. Such an id is
    // withheld, so a non-empty answer can be passed to deviceObject() at once.
    return !deviceId.isEmpty() && m_deviceObjects.contains(deviceId) ? deviceId : QString();
}

// Records already built keep what was read under the previous root until the next beginApply()
// builds them anew.
void DeviceRecords::setSysfsRoot(const QString& root)
{
    m_usbReader = UsbSerialReader(root);
}

// Only the references and keys go; m_devices keeps its descriptions. From here on deviceObject()
// gives null and wiredDeviceIdFor() an empty id until another listing is applied.
void DeviceRecords::release()
{
    m_deviceObjects.clear();
    m_deviceStableKeys.clear();
}

// ---- building the records ----

void DeviceRecords::beginApply(const GstDeviceRefs& listed)
{
    const QHash<QString, GstObjectRef<GstDevice>> previousObjects = std::exchange(m_deviceObjects, {});
    m_deviceStableKeys.clear();
    m_devices.clear();
    // While this is set, refreshDiscoveredRegistrationState() updates the records but neither
    // emits devicesChanged nor runs the registry's match, so nobody is told of a half-applied
    // listing.
    m_applyingDevices = true;

    // Media Foundation sources first; another API's view of the same camera is skipped.
    QSet<QString> seenDeviceIds;
    QSet<QString> mediaFoundationNames;
    for (const GstObjectRef<GstDevice>& device : listed) {
        if (deviceApiOf(device.get()) != QLatin1String("mediafoundation"))
            continue;
        buildWiredDeviceRecord(seenDeviceIds, device.get(), stableKeyForGstDevice(device.get()));
        // The name is noted even when no record came of the device, so a source that was turned
        // down here does not return through another API in the second loop. Names are compared
        // exactly. Where no Media Foundation source is listed the set stays empty and the second
        // loop considers every device.
        mediaFoundationNames.insert(gstDisplayName(device.get()));
    }
    for (const GstObjectRef<GstDevice>& device : listed) {
        if (deviceApiOf(device.get()) == QLatin1String("mediafoundation"))
            continue;
        if (mediaFoundationNames.contains(gstDisplayName(device.get())))
            continue;
        buildWiredDeviceRecord(seenDeviceIds, device.get(), stableKeyForGstDevice(device.get()));
    }

    // A serial-less device borrows the serial its vid/pid siblings agree on.
    shareCableSerialsByVidPid();
    // Only here, with the new records holding their own, do the previous
    // listing's references go.
}

// The order matters. Both rebinding steps change registrations, not records, so
// syncWiredRegistrationState() has to follow them to copy the new owners into the records.
// Ordinals are assigned again at the end because that copy can change the registration state and
// default numbers the first assignment saw.
void DeviceRecords::bindRegistrations()
{
    assignOrdinals();
    migrateWiredStableKeys();
    preremitRebindWiredKeys();
    syncWiredRegistrationState();
    assignOrdinals();
}

// The key comes from the device path: normalized, or trimmed and lower-cased when normalizing
// gives nothing. Without a path it is the display name and the caps joined by "|", a form that
// buildWiredDeviceRecord() turns away when isCapsFallbackStableKey() recognizes it.
QString DeviceRecords::stableKeyForGstDevice(GstDevice* device) const
{
    const QString path = [device] {
        g_autoptr(GstStructure) props = gst_device_get_properties(device);
        return devicePathFrom(props, true);
    }();

    if (path.isEmpty()) {
        g_autofree gchar* name = gst_device_get_display_name(device);
        g_autoptr(GstCaps) caps = gst_device_get_caps(device);
        g_autofree gchar* capsText = caps ? gst_caps_to_string(caps) : nullptr;
        return gcharToQString(name) + QLatin1Char('|')
               + gcharToQString(capsText);
    }

    QString key = normalizeDevicePath(path);
    if (key.isEmpty())
        key = path.trimmed().toLower();
    // The serial is read for the log line alone. It belongs to the cable's converter, so the key
    // stays the one made from the path; the serial reaches the record as wiredCableSerial instead.
    const QString serial = m_usbReader.resolveWiredCableSerial(path);
    if (!serial.isEmpty())
        qCInfo(lcCameraManager).noquote()
            << QStringLiteral("wired-stablekey-ignore-converter-serial serial=%1 stableKey=%2").arg(serial, key);
    return key;
}

// Adds at most one record. A device is dropped for a caps-fallback key, for an id already taken in
// this listing, or when the candidate filter refuses it; nothing is stored before all three checks
// have passed.
void DeviceRecords::buildWiredDeviceRecord(QSet<QString>& seenDeviceIds, GstDevice* device, const QString& stableKey)
{
    const QString displayName = gstDisplayName(device);
    if (isCapsFallbackStableKey(stableKey)) {
        qCInfo(lcCameraManager).noquote() << QStringLiteral("wired-caps-fallback-suppressed displayName=%1 stableKey=%2")
                                                 .arg(orDash(displayName), stableKey);
        return;
    }
    // The id follows from the key alone, so two listed devices with the same key collide and the
    // first one wins. Calling this for the Media Foundation sources first is what gives them
    // precedence.
    const QString id = deviceIdForStableKey(stableKey);
    if (seenDeviceIds.contains(id))
        return;

    const QString name = displayName.isEmpty() ? QStringLiteral("Camera") : displayName;
    QString deviceApi;
    QString devicePath;
    QString deviceName;
    {
        g_autoptr(GstStructure) props = gst_device_get_properties(device);
        deviceApi = props ? gcharToQString(gst_structure_get_string(props, "device.api")) : QString();
        devicePath = devicePathFrom(props, false);
        deviceName = props ? gcharToQString(gst_structure_get_string(props, "device.name")) : QString();
    }
    // deviceName feeds the candidate filter and the model inference, and is never empty: it falls
    // back to the display name, and that to "Camera".
    if (deviceName.isEmpty())
        deviceName = name;

    // Looked up before the record exists, because the filter weighs the name together with whether
    // a registration already owns this device.
    const bool registeredNow = registry() && !registry()->cameraForLiveDevice(stableKey, id).isEmpty();
    if (!isCandidateCaptureDevice(deviceName, registeredNow))
        return;

    // A V4L2 node's path carries no USB ids; the USB device behind it does.
    const UsbDeviceIdentity usb = m_usbReader.usbDeviceFor(devicePath);
    const ModelInference model = inferCameraModel(deviceName, devicePath, usb.usbVid, usb.usbPid);
    QVariantMap record{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("stableKey"), stableKey},
                       {QStringLiteral("deviceApi"), deviceApi},
                       {QStringLiteral("devicePath"), devicePath},
                       {QStringLiteral("usbVid"), model.usbVid},
                       {QStringLiteral("usbPid"), model.usbPid},
                       {QStringLiteral("cameraModel"), model.cameraModel},
                       {QStringLiteral("modelConfidence"), model.modelConfidence},
                       {QStringLiteral("modelSource"), model.modelSource},
                       {QStringLiteral("wiredSettingsCandidate"), model.wiredSettingsCandidate}};

    const QString serial = m_usbReader.resolveWiredCableSerial(devicePath);
    if (!serial.isEmpty()) {
        // The field is left out when no serial could be read. shareCableSerialsByVidPid() may fill
        // it in later, once the records of the whole listing are there to compare.
        record.insert(QStringLiteral("wiredCableSerial"), serial);
    } else if (!devicePath.isEmpty()) {
        qCInfo(lcCameraManager).noquote()
            << QStringLiteral("wired-cable-serial-unavailable devicePath=%1 stableKey=%2 setupApiRaw=%3 "
                              "reason=hub-descriptor-failed")
                   .arg(devicePath, stableKey,
                        orDash(m_usbReader.usbInstanceSerialFor(devicePath, UsbSerialMode::Raw)));
    }
    addRegistrationFields(record, stableKey, id);

    // Marked as seen only now, so a refused device does not block a later one with the same id.
    // The record, the reference and the key go in together; lookups by id rely on the three
    // agreeing. The reference is a new one, since the listing gives its own back.
    seenDeviceIds.insert(id);
    m_devices.append(record);
    m_deviceObjects.insert(id, GstObjectRef<GstDevice>::retain(device));
    m_deviceStableKeys.insert(id, stableKey);

    // The first arg() call fills %1 to %9 and the second %10 to %15, each taking the lowest
    // markers left, so the arguments must stay in the order of the numbers. The registration shown
    // is the one before any rebinding.
    qCInfo(lcCameraManager).noquote()
        << QStringLiteral("camera-device cameraId=%1 deviceName=%2 deviceApi=%3 devicePath=%4 stableKey=%5 keyKind=%6 "
                          "usbVid=%7 usbPid=%8 cameraModel=%9 modelConfidence=%10 modelSource=%11 "
                          "wiredSettingsCandidate=%12 wiredCableSerial=%13 registered=%14 registeredCameraId=%15")
               .arg(id, deviceName, deviceApi, devicePath, stableKey, stableKeyKind(stableKey), model.usbVid,
                    model.usbPid, model.cameraModel)
               .arg(model.modelConfidence, model.modelSource, boolText(model.wiredSettingsCandidate), orDash(serial),
                    boolText(record.value(QStringLiteral("registered")).toBool()),
                    orDash(recordText(record, "registeredCameraId")));
}

// With no owner the fields become false, an empty id and 0, where 0 stands for no default number.
// This is a first answer; syncWiredRegistrationState() writes the same three fields again after
// the keys were rebound.
void DeviceRecords::addRegistrationFields(QVariantMap& record, const QString& stableKey, const QString& id) const
{
    const QVariantMap owner = registry() ? registry()->cameraForLiveDevice(stableKey, id) : QVariantMap();
    record.insert(QStringLiteral("registered"), !owner.isEmpty());
    record.insert(QStringLiteral("registeredCameraId"), recordText(owner, "registeredCameraId"));
    record.insert(QStringLiteral("wiredDefaultNumber"), owner.value(QStringLiteral("wiredDefaultNumber")).toInt());
}

// Serials are first gathered by "VID:PID" and only then handed out, so a borrowed serial never
// counts as evidence for another device. For three devices with the same ids and the serials "A1",
// none and "a1", the second gets "a1". With "A1", none and "B2" the siblings disagree and it stays
// without. A device lacking either USB id neither lends nor borrows.
void DeviceRecords::shareCableSerialsByVidPid()
{
    auto idsOf = [](const QVariantMap& record, QString* vid, QString* pid) {
        *vid = recordText(record, "usbVid").trimmed().toUpper();
        *pid = recordText(record, "usbPid").trimmed().toUpper();
        return !vid->isEmpty() && !pid->isEmpty();
    };
    QHash<QString, QStringList> serialsByIds;
    for (const QVariant& d : std::as_const(m_devices)) {
        const QVariantMap record = d.toMap();
        QString vid;
        QString pid;
        if (idsOf(record, &vid, &pid))
            serialsByIds[vid + QLatin1Char(':') + pid].append(recordText(record, "wiredCableSerial"));
    }
    for (int i = 0; i < m_devices.size(); ++i) {
        QVariantMap record = m_devices.at(i).toMap();
        QString vid;
        QString pid;
        if (!recordText(record, "wiredCableSerial").trimmed().isEmpty() || !idsOf(record, &vid, &pid))
            continue;
        QString shared;
        bool conflict = false;
        for (const QString& candidate : serialsByIds.value(vid + QLatin1Char(':') + pid)) {
            const QString serial = candidate.trimmed().toLower();
            if (serial.isEmpty())
                continue;
            // The comparison ignores case and outer blanks. One disagreement settles it:
            // `conflict` stays set whatever serials follow.
            if (!shared.isEmpty() && shared != serial)
                conflict = true;
            shared = serial;
        }
        if (conflict || shared.isEmpty())
            continue;
        record.insert(QStringLiteral("wiredCableSerial"), shared);
        // toMap() gave a copy, so the changed record has to be written back into the list.
        m_devices[i] = record;
        qCInfo(lcCameraManager).noquote()
            << QStringLiteral("wired-cable-serial-shared-vid-pid deviceId=%1 usbVid=%2 usbPid=%3 wiredCableSerial=%4")
                   .arg(recordText(record, "id"), vid, pid, shared);
    }
}

QSet<int> DeviceRecords::usedWiredDefaultNumbers() const
{
    return registry() ? registry()->usedWiredDefaultNumbers(QString()) : QSet<int>();
}

// Writes the ordinals into the records and updates m_discoveryOrdinals, which beginApply() leaves
// alone, so the numbering of one listing is known to the next. Numbers held by registrations are
// passed along as used.
void DeviceRecords::assignOrdinals()
{
    const QSet<int> used = usedWiredDefaultNumbers();
    assignDiscoveryOrdinals(&m_devices, &m_discoveryOrdinals, &used);
}

// Emits devicesChanged even when no ordinal moved, unlike refreshDiscoveredRegistrationState(),
// which compares first. An empty list is left alone without a signal.
void DeviceRecords::reassignDiscoveryOrdinals()
{
    if (m_devices.isEmpty())
        return;
    assignOrdinals();
    Q_EMIT devicesChanged();
}

// ---- stable-key migration ----

void DeviceRecords::migrateWiredStableKeys()
{
    if (!registry() || m_devices.isEmpty())
        return;
    // The loop walks its own copy of the list, as rebindStableKey() may change the registry's
    // registrations along the way.
    const QVariantList registrations = registry()->cameras();
    for (const QVariant& r : registrations) {
        const QVariantMap registration = r.toMap();
        if (recordText(registration, "type") != QLatin1String("wired"))
            continue;
        const QString key = recordText(registration, "stableKey").trimmed();
        const QVariantMap target = migrationTarget(key);
        if (target.isEmpty())
            continue;
        const QString regId = recordText(registration, "registeredCameraId");
        const QString newKey = recordText(target, "stableKey").trimmed();
        if (regId.isEmpty() || newKey.isEmpty())
            continue;
        if (registry()->rebindStableKey(regId, newKey, recordText(target, "id")))
            qCInfo(lcCameraManager).noquote()
                << QStringLiteral("wired-stablekey-migrate regId=%1 from=%2 to=%3").arg(regId, key, newKey);
    }
}

// The listed device an older form of registration key stands for, when
// exactly one fits; empty for a key that needs no migration.
QVariantMap DeviceRecords::migrationTarget(const QString& registeredKey) const
{
    QVariantMap target;
    // A key with a USB serial is given up only when that serial is junk, one that cannot tell
    // cameras apart; a usable serial keeps its registration as it is.
    if (isMfUsbSerialKey(registeredKey)) {
        const QString serial = mfUsbSerialOf(registeredKey);
        if (!isJunkUsbSerial(serial))
            return {};
        QVariantList candidates;
        for (const QVariant& d : std::as_const(m_devices)) {
            if (isWindowsDevicePathKey(recordText(d.toMap(), "stableKey").trimmed()))
                candidates.append(d);
        }
        int matches = 0;
        for (const QVariant& c : std::as_const(candidates)) {
            const QString raw = m_usbReader.usbInstanceSerialFor(recordText(c.toMap(), "devicePath"), UsbSerialMode::Raw)
                                    .trimmed()
                                    .toLower();
            if (!raw.isEmpty() && raw == serial) {
                ++matches;
                target = c.toMap();
            }
        }
        // Exactly one raw serial match decides. Otherwise a lone candidate is taken even though
        // its serial differs or could not be read. With two candidates that both report the
        // registered serial, `matches` is 2 and no target is given, since a guess could hand the
        // registration to the wrong camera.
        if (matches != 1)
            target = candidates.size() == 1 ? candidates.constFirst().toMap() : QVariantMap();
    } else if (isCapsFallbackStableKey(registeredKey) && !capsFallbackName(registeredKey).isEmpty()) {
        // This older key holds only a name to go by. It is compared without regard to case and
        // must fit exactly one device; two cameras of the same name leave the registration
        // unmigrated.
        const QString name = capsFallbackName(registeredKey);
        int matches = 0;
        for (const QVariant& d : std::as_const(m_devices)) {
            const QVariantMap device = d.toMap();
            const QString deviceKey = recordText(device, "stableKey").trimmed();
            if ((isMfUsbSerialKey(deviceKey) || isWindowsDevicePathKey(deviceKey))
                && recordText(device, "name").compare(name, Qt::CaseInsensitive) == 0) {
                ++matches;
                target = device;
            }
        }
        if (matches != 1)
            target.clear();
    }
    return target;
}

// ---- matching ----

QVariantList DeviceRecords::liveWiredRegistrationsFor(const QVariantMap& record) const
{
    QVariantList live;
    if (!registry())
        return live;
    const QString id = recordText(record, "id");
    for (const QVariant& r : registry()->cameras()) {
        const QVariantMap registration = r.toMap();
        const QString key = recordText(registration, "stableKey");
        if (recordText(registration, "type") != QLatin1String("wired") || isNeverBindingWiredKey(key)
            || !registration.value(QStringLiteral("online")).toBool())
            continue;
        // Both sides must hold a real id: an unbound registration has an empty deviceId, which
        // must not count as equal to anything.
        const QString deviceId = recordText(registration, "deviceId").trimmed();
        if (!deviceId.isEmpty() && deviceId == id)
            live.append(registration);
    }
    return live;
}

// Handles registrations that are online on a listed device but whose key differs from the
// record's, so that no owner was found when the record was built. It changes the registration
// only; the record still says unregistered until syncWiredRegistrationState() runs.
void DeviceRecords::preremitRebindWiredKeys()
{
    if (!registry() || m_devices.isEmpty())
        return;
    const QVariantList records = m_devices;
    for (const QVariant& d : records) {
        const QVariantMap record = d.toMap();
        if (record.value(QStringLiteral("registered")).toBool())
            continue;
        QString only;
        int count = 0;
        for (const QVariant& r : liveWiredRegistrationsFor(record)) {
            const QVariantMap registration = r.toMap();
            if (!sameWiredIdentity(recordText(registration, "stableKey"), recordText(record, "stableKey"),
                                   recordText(record, "name")))
                continue;
            only = recordText(registration, "registeredCameraId");
            // A second fitting registration makes the choice ambiguous, so the search ends and
            // neither is rebound.
            if (++count > 1)
                break;
        }
        if (count == 1)
            preremitRebind(only, record);
    }
}

void DeviceRecords::preremitRebind(const QString& registeredCameraId, const QVariantMap& record)
{
    const QString newKey = recordText(record, "stableKey").trimmed();
    const QString deviceId = recordText(record, "id");
    if (registeredCameraId.isEmpty() || newKey.isEmpty() || deviceId.isEmpty() || !registry())
        return;
    const QVariantMap registration = registry()->cameraById(registeredCameraId);
    // A registration that migrateWiredStableKeys() has just moved already carries the new key and
    // stops here, without a second rebind.
    const QString oldKey = recordText(registration, "stableKey").trimmed();
    if (registration.isEmpty() || oldKey == newKey)
        return;
    if (registry()->rebindStableKey(registeredCameraId, newKey, deviceId))
        qCInfo(lcCameraManager).noquote()
            << QStringLiteral("wired-discovery-preremit-rebind registeredCameraId=%1 from=%2 to=%3 deviceId=%4")
                   .arg(registeredCameraId, oldKey, newKey, deviceId);
}

// Copies each device's owner from the registry into its record and tells whether a record changed.
// When the registry names no owner, a single online registration with the same wired identity
// stands in; two or more leave the device unregistered.
bool DeviceRecords::syncWiredRegistrationState()
{
    if (!registry())
        return false;
    bool changed = false;
    for (int i = 0; i < m_devices.size(); ++i) {
        QVariantMap record = m_devices.at(i).toMap();
        QVariantMap owner = registry()->cameraForLiveDevice(recordText(record, "stableKey"), recordText(record, "id"));
        if (owner.isEmpty()) {
            QVariantList matching;
            for (const QVariant& r : liveWiredRegistrationsFor(record)) {
                if (sameWiredIdentity(recordText(r.toMap(), "stableKey"), recordText(record, "stableKey"),
                                      recordText(record, "name")))
                    matching.append(r);
            }
            if (matching.size() == 1)
                owner = matching.constFirst().toMap();
        }
        const bool registered = !owner.isEmpty();
        const QString regId = recordText(owner, "registeredCameraId");
        const int number = owner.value(QStringLiteral("wiredDefaultNumber")).toInt();
        // Only a real difference is written and reported, which spares listeners a devicesChanged
        // for nothing. A record with owner "r1" and number 2 whose registration was removed
        // becomes false, empty and 0, and counts as changed.
        if (record.value(QStringLiteral("registered")).toBool() == registered
            && recordText(record, "registeredCameraId") == regId
            && record.value(QStringLiteral("wiredDefaultNumber")).toInt() == number)
            continue;
        record.insert(QStringLiteral("registered"), registered);
        record.insert(QStringLiteral("registeredCameraId"), regId);
        record.insert(QStringLiteral("wiredDefaultNumber"), number);
        m_devices[i] = record;
        changed = true;
    }
    return changed;
}

// The match itself is the single call to matchDiscovered(). The online states noted before it
// serve to log which wired registrations it switched.
void DeviceRecords::mergeRegisteredWiredCameras()
{
    if (!registry())
        return;
    QHash<QString, bool> before;
    for (const QVariant& r : registry()->cameras()) {
        const QVariantMap registration = r.toMap();
        const QString id = recordText(registration, "registeredCameraId");
        if (!id.isEmpty())
            before.insert(id, registration.value(QStringLiteral("online")).toBool());
    }
    registry()->matchDiscovered(m_devices);
    // Asked again because the match may have run other code; if the registry is gone by now there
    // is nothing left to compare.
    if (!registry())
        return;
    for (const QVariant& r : registry()->cameras()) {
        const QVariantMap registration = r.toMap();
        if (recordText(registration, "type") != QLatin1String("wired"))
            continue;
        const QString id = recordText(registration, "registeredCameraId");
        const bool online = registration.value(QStringLiteral("online")).toBool();
        // A registration that was not there before the match counts as having been offline, so it
        // is logged if it is online now.
        const bool wasOnline = before.value(id, false);
        if (online == wasOnline)
            continue;
        const QString key = recordText(registration, "stableKey");
        qCInfo(lcCameraManager).noquote()
            << QStringLiteral("wired-registry-match registeredCameraId=%1 online=%2 prevOnline=%3 stableKey=%4 "
                              "keyKind=%5 deviceId=%6")
                   .arg(id, boolText(online), boolText(wasOnline), key, stableKeyKind(key),
                        orDash(recordText(registration, "deviceId").trimmed()));
        if (!online) {
            // For a camera that went offline, its key is logged next to all keys just discovered,
            // so that a changed key can be told from an unplugged device.
            const QStringList present = discoveredStableKeys(m_devices);
            qCWarning(lcCameraManager).noquote()
                << QStringLiteral("wired-registry-miss registeredCameraId=%1 registeredStableKey=%2 "
                                  "registeredKeyKind=%3 discoveredStableKeys=%4")
                       .arg(id, key, stableKeyKind(key),
                            present.isEmpty() ? QStringLiteral("-") : present.join(QLatin1Char('|')));
        }
    }
}

void DeviceRecords::refreshDiscoveredRegistrationState()
{
    if (!registry())
        return;
    const bool changed = syncWiredRegistrationState();
    QList<int> ordinalsBefore;
    for (const QVariant& d : std::as_const(m_devices))
        ordinalsBefore.append(d.toMap().value(QStringLiteral("discoveryOrdinal")).toInt());
    // Taken before the memory may be cleared, so clearing it and then arriving at the same numbers
    // does not count as a change.
    const DiscoveryOrdinals memoryBefore = m_discoveryOrdinals;
    const QSet<int> used = usedWiredDefaultNumbers();
    // Once no registration holds a default number, the remembered ordinals are dropped and the
    // numbering starts afresh.
    if (used.isEmpty())
        m_discoveryOrdinals.clear();
    assignDiscoveryOrdinals(&m_devices, &m_discoveryOrdinals, &used);
    bool ordinalsChanged = m_discoveryOrdinals != memoryBefore;
    // Compares by position, which relies on assignDiscoveryOrdinals() keeping the count and order
    // of the records.
    for (int i = 0; i < m_devices.size() && !ordinalsChanged; ++i)
        ordinalsChanged = m_devices.at(i).toMap().value(QStringLiteral("discoveryOrdinal")).toInt() != ordinalsBefore.at(i);
    if (m_applyingDevices)
        return;
    if (changed || ordinalsChanged)
        Q_EMIT devicesChanged();
    // Checked a second time because a slot called directly by devicesChanged may have begun
    // applying a listing, and that listing brings its own match.
    if (!m_applyingDevices)
        mergeRegisteredWiredCameras();
}

// The match goes first because the later steps read the registrations' online state and deviceId
// to find each record's owner. While a listing is being applied, the last step returns after
// updating the records and ordinals.
void DeviceRecords::syncAfterClaim()
{
    mergeRegisteredWiredCameras();
    syncWiredRegistrationState();
    refreshDiscoveredRegistrationState();
}

} // namespace mavo::app

/*
 * Holds the registered cameras as a list of QVariantMap records and answers lookups by id, stable
 * key, serial number and physical unit. loadFromSettings fills the list from the store, brings
 * older records up to date and then announces it. An edit goes through commitUpdate, which changes
 * the record, saves the list and signals. Online state, device ids and dummy cameras exist in
 * memory alone and are stripped whenever the list is saved.
 */
#include "registry/CameraRegistry.h"

#include "registry/CameraIdentifiers.h"
#include "registry/CameraNaming.h"
#include "registry/DeviceIdentity.h"
#include "settings/LocalSettingsStore.h"
#include "registry/RegisteredCameraKeys.h"
#include "registry/WiredRegistrationKeys.h"

#include <QNetworkAccessManager>

Q_LOGGING_CATEGORY(lcCameraRegistry, "mavo.camera.registry")

namespace mavo::app {
namespace {

using namespace record_keys;

// A record without a unit gets a key made from its own id; with a shared empty key, all such
// cameras would merge into one logical camera.
QString unitKeyOf(const QVariantMap& record)
{
    const QString unit = record.value(kUnit).toString().trimmed();
    return unit.isEmpty() ? QStringLiteral("unpaired:") + record.value(kId).toString() : unit;
}

} // namespace

CameraRegistry::CameraRegistry(LocalSettingsStore* store, QObject* parent)
    : QObject(parent), m_store(store), m_network(new QNetworkAccessManager(this))
{
    // The store may be null. The registry then works in memory and persist() does nothing.
    if (m_store) {
        connect(m_store, &LocalSettingsStore::languageChanged, this, &CameraRegistry::retranslateDefaultNames);
        connect(m_store, &LocalSettingsStore::languageChanged, this, &CameraRegistry::retranslateStatus);
    }
}

CameraRegistry::~CameraRegistry()
{
    // Nobody should hear from a registry that is going away.
    const QSignalBlocker silence(this);
    cancelWirelessRegisterRequest();
}

int CameraRegistry::maxSerialNumberLength() const { return kMaxSerialNumberLength; }
int CameraRegistry::maxDisplayNameLength() const { return kMaxDisplayNameLength; }
int CameraRegistry::minWifiSsidLength() const { return kMinWifiSsidLength; }
int CameraRegistry::maxWifiSsidLength() const { return kMaxWifiSsidLength; }
QString CameraRegistry::wifiSsidPrefix() const { return QString::fromLatin1(kWirelessSsidPrefix); }

int CameraRegistry::wirelessCount() const
{
    int n = 0;
    for (const QVariant& v : m_cameras)
        n += v.toMap().value(kType).toString() == QLatin1String("wireless") ? 1 : 0;
    return n;
}

// The index holds only as long as the list is unchanged. -1 means that no record has this id.
int CameraRegistry::indexOfCamera(const QString& registeredCameraId) const
{
    for (int i = 0; i < m_cameras.size(); ++i) {
        if (m_cameras.at(i).toMap().value(kId).toString() == registeredCameraId)
            return i;
    }
    return -1;
}

int CameraRegistry::indexOfStableKey(const QString& stableKey) const
{
    for (int i = 0; i < m_cameras.size(); ++i) {
        // The first match wins. An empty key matches the first record that has none, so callers
        // should pass a real key.
        if (m_cameras.at(i).toMap().value(kStableKey).toString() == stableKey)
            return i;
    }
    return -1;
}

QVariantMap CameraRegistry::cameraById(const QString& registeredCameraId) const
{
    // The result is a copy, so changing it does not change the registry. An unknown id gives an
    // empty map, which is why deviceIdForRegistered and isOnline answer it with an empty string
    // and false.
    const int index = indexOfCamera(registeredCameraId);
    return index < 0 ? QVariantMap() : m_cameras.at(index).toMap();
}

QVariantMap CameraRegistry::cameraByStableKey(const QString& stableKey) const
{
    const int index = indexOfStableKey(stableKey);
    return index < 0 ? QVariantMap() : m_cameras.at(index).toMap();
}

QString CameraRegistry::deviceIdForRegistered(const QString& registeredCameraId) const
{
    return cameraById(registeredCameraId).value(kDeviceId).toString();
}

bool CameraRegistry::isOnline(const QString& registeredCameraId) const
{
    return cameraById(registeredCameraId).value(kOnline).toBool();
}

bool CameraRegistry::isSerialNumberTaken(const QString& serialNumber, const QString& excludeRegisteredCameraId) const
{
    const QString serial = serialNumber.trimmed();
    if (serial.isEmpty())
        return false;
    for (const QVariant& v : m_cameras) {
        const QVariantMap record = v.toMap();
        // Leaving out the camera being edited lets it keep its own serial number without being
        // reported as a duplicate.
        if (!excludeRegisteredCameraId.isEmpty() && record.value(kId).toString() == excludeRegisteredCameraId)
            continue;
        const QString other = record.value(kSerial).toString().trimmed();
        // Records without a serial number do not collide with one another, and letter case makes
        // no difference.
        if (!other.isEmpty() && other.compare(serial, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString CameraRegistry::previewCameraId(const QString& registeredCameraId) const
{
    const QVariantMap record = cameraById(registeredCameraId);
    if (record.isEmpty())
        return {};
    // A wireless preview id depends on the stable key alone, so it stays the same whether or not
    // the camera is online.
    if (record.value(kType).toString() == QLatin1String("wireless"))
        return wirelessPreviewCameraId(record.value(kStableKey).toString());
    const QString deviceId = record.value(kDeviceId).toString().trimmed();
    // Loading clears the device id, so a wired camera has this placeholder until a device id is
    // set again.
    return deviceId.isEmpty() ? QStringLiteral("cam_pending_") + registeredCameraId : deviceId;
}

void CameraRegistry::setRecordingQuery(RecordingQuery query)
{
    m_recordingQuery = std::move(query);
}

bool CameraRegistry::isRecording(const QString& registeredCameraId) const
{
    // Without an installed query, no camera counts as recording.
    return m_recordingQuery && m_recordingQuery(registeredCameraId);
}

void CameraRegistry::setStatusMessage(const QString& text)
{
    // Plain text has no source to translate from, so it stays as it is when the language changes.
    m_statusSource.reset();
    if (text == m_statusMessage)
        return;
    m_statusMessage = text;
    Q_EMIT statusChanged();
}

void CameraRegistry::setStatusMessage(const RegistryStatusText& text)
{
    // The call clears m_statusSource, so the source must be stored after it. Stored before, it
    // would be lost and the message could not follow a language change.
    setStatusMessage(text.text());
    m_statusSource = text;
}

void CameraRegistry::retranslateStatus()
{
    if (!m_statusSource)
        return;
    // The copy is needed because setStatusMessage resets m_statusSource while it still works with
    // its argument; a reference into the optional would refer to a destroyed value.
    const RegistryStatusText source = *m_statusSource;
    setStatusMessage(source);
}

void CameraRegistry::persist()
{
    if (!m_store)
        return;
    QVariantList stored;
    for (const QVariant& v : std::as_const(m_cameras)) {
        // The cleaning is done on a copy, so the live record keeps its online state and device id.
        QVariantMap record = v.toMap();
        if (record.value(kDummy).toBool())
            continue;
        record.remove(kOnline);
        record.remove(kDeviceId);
        record.remove(kDummy);
        stored.append(record);
    }
    m_store->setRegisteredCameras(stored);
}

// The index must be valid, as it is used unchecked. The list is changed and saved before the
// signals go out, so a receiver that reads the registry sees the new record.
void CameraRegistry::commitUpdate(int index, QVariantMap record)
{
    record.insert(QStringLiteral("updatedAt"), nowIsoUtc());
    m_cameras[index] = record;
    persist();
    Q_EMIT camerasChanged();
    Q_EMIT cameraUpdated(record.value(kId).toString());
}

void CameraRegistry::loadFromSettings()
{
    m_cameras.clear();
    if (!m_store) {
        // Signalled even without a store, since the list may have held cameras before it was
        // cleared.
        Q_EMIT camerasChanged();
        return;
    }
    for (const QVariant& entry : m_store->registeredCameras()) {
        QVariantMap record = entry.toMap();
        // Lookups and signals identify a camera by its id, so an entry without one is left out.
        if (record.value(kId).toString().isEmpty())
            continue;
        // Both values describe the present connection and are not stored, so each camera starts
        // offline and without a device.
        record.insert(kOnline, false);
        record.insert(kDeviceId, QString());
        m_cameras.append(record);
    }
    // The three updates run before the signal, so receivers do not see outdated names or keys.
    // Each saves the list itself, and just when it changed something.
    normalizeWiredDefaultNumbers();
    migrateWiredCableSerialsFromKeys();
    migrateWirelessStableKeys();
    Q_EMIT camerasChanged();
}

void CameraRegistry::normalizeWiredDefaultNumbers()
{
    bool changed = false;
    for (int i = 0; i < m_cameras.size(); ++i) {
        QVariantMap record = m_cameras.at(i).toMap();
        if (record.value(kType).toString() != QLatin1String("wired")
            || record.value(QStringLiteral("nameUserEdited")).toBool()
            || record.value(QStringLiteral("wiredDefaultNumber")).toInt() > 0)
            continue;
        const QString id = record.value(kId).toString();
        int parsed = 0;
        const bool isDefault = parseWiredDefaultName(record.value(QStringLiteral("displayName")).toString(), &parsed);
        // An unnumbered record called "Wired camera 4" keeps 4 unless another camera holds it. A
        // name that is no default, or a number already taken, gets the next available one.
        const int number = isDefault && !isWiredDefaultNumberTaken(parsed, id) ? parsed
                                                                              : nextAvailableWiredDefaultNumber(id);
        record.insert(QStringLiteral("wiredDefaultNumber"), number);
        // The name is rewritten along with the number, so the two agree and the text is in the
        // current language.
        record.insert(QStringLiteral("displayName"), wiredDefaultName(number));
        record.insert(QStringLiteral("updatedAt"), nowIsoUtc());
        // Written back inside the loop, so that the number is already in the list when the next
        // record looks for a free one.
        m_cameras[i] = record;
        changed = true;
    }
    if (changed)
        persist();
}

void CameraRegistry::migrateWiredCableSerialsFromKeys()
{
    bool changed = false;
    for (int i = 0; i < m_cameras.size(); ++i) {
        QVariantMap record = m_cameras.at(i).toMap();
        if (record.value(kType).toString() != QLatin1String("wired")
            || !record.value(QStringLiteral("wiredCableSerial")).toString().trimmed().isEmpty())
            continue;
        // A key that yields no cable serial leaves the record unchanged.
        const QString serial = cableSerialFromMfUsbSerialKey(record.value(kStableKey).toString());
        if (serial.isEmpty())
            continue;
        record.insert(QStringLiteral("wiredCableSerial"), serial);
        record.insert(QStringLiteral("updatedAt"), nowIsoUtc());
        m_cameras[i] = record;
        changed = true;
    }
    if (changed)
        persist();
}

// Adds the serial number to keys that hold a network name alone: "wireless:ssid:NOLT_Garage01"
// with serial 123 becomes "wireless:ssid:NOLT_Garage01#sn:123". Keys that already have the marker
// are skipped, so the step can run on every load. The preview id is derived from the key and
// changes with it.
void CameraRegistry::migrateWirelessStableKeys()
{
    bool changed = false;
    const QLatin1String prefix(kWirelessSsidKeyPrefix);
    for (int i = 0; i < m_cameras.size(); ++i) {
        QVariantMap record = m_cameras.at(i).toMap();
        const QString key = record.value(kStableKey).toString();
        if (record.value(kType).toString() != QLatin1String("wireless") || !key.startsWith(prefix)
            || key.contains(QLatin1String(kWirelessSerialKeyMarker)))
            continue;
        const QString serial = record.value(kSerial).toString().trimmed();
        if (serial.isEmpty())
            continue;
        const QString newKey = wirelessStableKeyFor(key.mid(prefix.size()).trimmed(), serial);
        // An empty result means that the network name has no canonical form; the old key then
        // stays.
        if (newKey.isEmpty() || newKey == key)
            continue;
        // Two records must not end up with the same key, because a lookup by key would find just
        // the first. If another camera holds the new key, this one keeps its old key.
        const int holder = indexOfStableKey(newKey);
        if (holder >= 0 && holder != i)
            continue;
        record.insert(kStableKey, newKey);
        m_cameras[i] = record;
        changed = true;
    }
    if (changed)
        persist();
}

int CameraRegistry::seedDummyCameras(int wiredCount)
{
    if (wiredCount < 1)
        return 0;
    // One dummy in the list is enough to stop, so repeated calls do not pile up more.
    for (const QVariant& v : std::as_const(m_cameras)) {
        if (v.toMap().value(kDummy).toBool())
            return 0;
    }
    // At most 40 wired dummies are made, with serials up to 9000000040, which stay clear of the
    // wireless dummy's 9000000099. All have 10 digits, the longest serial number allowed.
    const int n = qMin(wiredCount, 40);
    const QString now = nowIsoUtc();
    static const char* const models[] = {"RKA310", "RKA510", "RL9+"};
    int added = 0;
    for (int i = 0; i < n; ++i) {
        const QString serial = QString::number(9000000001LL + i);
        // A serial number held by a registered camera is skipped, so fewer dummies than asked for
        // may be added.
        if (isSerialNumberTaken(serial))
            continue;
        const int number = nextAvailableWiredDefaultNumber();
        QVariantMap record{
            {kDummy, true},
            {kId, newRegisteredCameraId()},
            {kType, QStringLiteral("wired")},
            {QStringLiteral("mavoCapable"), true},
            {QStringLiteral("wiredDefaultNumber"), number},
            {kStableKey, QStringLiteral("dummy:wired:%1").arg(i + 1)},
            {QStringLiteral("cameraModel"), QString::fromLatin1(models[i % 3])},
            {kSerial, serial},
            {QStringLiteral("modelConfidence"), QStringLiteral("user-selected")},
            {QStringLiteral("modelSource"), QStringLiteral("user")},
            {kUnit, newPhysicalUnitId()},
            {QStringLiteral("rtspUrl"), QString()},
            {QStringLiteral("createdAt"), now},
            {QStringLiteral("updatedAt"), now},
            {kOnline, i % 3 == 0},
            {kDeviceId, i % 3 == 0 ? QStringLiteral("dummy-dev-%1").arg(i + 1) : QString()},
        };
        if (i == 0) {
            // 20 characters is the longest display name allowed.
            record.insert(QStringLiteral("displayName"), QString(20, QLatin1Char('W')));
            record.insert(QStringLiteral("nameUserEdited"), true);
        } else if (i <= 2) {
            // The second and third dummy share one name, so the list contains a duplicate; from
            // the fourth on, numbered default names are used.
            record.insert(QStringLiteral("displayName"), QStringLiteral("복제이름카메라"));
            record.insert(QStringLiteral("nameUserEdited"), true);
        } else {
            record.insert(QStringLiteral("displayName"), wiredDefaultName(number));
            record.insert(QStringLiteral("nameUserEdited"), false);
        }
        m_cameras.append(record);
        ++added;
    }
    const QString wirelessSerial = QStringLiteral("9000000099");
    const QString wirelessSsid = QStringLiteral("NOLT_DUMMYCAM1");
    // The wireless dummy is added just when no wireless camera is registered, so asking for 50
    // gives 41 at most.
    if (wirelessCount() == 0 && !isSerialNumberTaken(wirelessSerial)
        && mavo::app::isValidConfigurableWifiSsid(wirelessSsid)) {
        m_cameras.append(QVariantMap{
            {kDummy, true},
            {kId, newRegisteredCameraId()},
            {kType, QStringLiteral("wireless")},
            {QStringLiteral("mavoCapable"), true},
            {QStringLiteral("displayName"), wirelessSsid},
            {kSerial, wirelessSerial},
            {kStableKey, wirelessStableKeyFor(wirelessSsid, wirelessSerial)},
            {QStringLiteral("cameraModel"), QStringLiteral("RKA510")},
            {QStringLiteral("modelConfidence"), QStringLiteral("user-selected")},
            {QStringLiteral("modelSource"), QStringLiteral("user")},
            {kUnit, newPhysicalUnitId()},
            {QStringLiteral("rtspUrl"), defaultWirelessRtspUrl()},
            {QStringLiteral("createdAt"), now},
            {QStringLiteral("updatedAt"), now},
            {QStringLiteral("nameUserEdited"), false},
            {kOnline, true},
            {kDeviceId, QString()},
        });
        ++added;
    }
    // The list is not saved here, and persist() leaves dummies out as well, so they last until the
    // list is next loaded.
    if (added > 0) {
        Q_EMIT camerasChanged();
        qCInfo(lcCameraRegistry).noquote() << QStringLiteral("seeded dummy cameras %1").arg(added);
    }
    return added;
}

// Groups the registrations by physical unit, so a wired and a wireless profile of the same unit
// give one row. Rows appear in the order of their first profile, which also supplies the row's id
// and name.
QVariantList CameraRegistry::logicalCameras() const
{
    QVariantList rows;
    QHash<QString, int> positions;
    for (const QVariant& v : cameras()) {
        const QVariantMap profile = v.toMap();
        const QString unit = unitKeyOf(profile);
        auto it = positions.find(unit);
        if (it == positions.end()) {
            const QString name = profile.contains(QStringLiteral("displayNameForUi"))
                ? profile.value(QStringLiteral("displayNameForUi")).toString()
                : profile.value(QStringLiteral("displayName")).toString();
            rows.append(QVariantMap{
                {kUnit, profile.value(kUnit).toString()},
                {kId, profile.value(kId).toString()},
                {QStringLiteral("displayName"), name},
                {kOnline, false},
                {QStringLiteral("hasWired"), false},
                {QStringLiteral("hasWireless"), false},
                {QStringLiteral("profiles"), QVariantList()},
            });
            it = positions.insert(unit, int(rows.size()) - 1);
        }
        // QVariant hands out copies, so the row and its profile list are taken out, changed and
        // put back.
        QVariantMap row = rows.at(*it).toMap();
        QVariantList profiles = row.value(QStringLiteral("profiles")).toList();
        profiles.append(profile);
        row.insert(QStringLiteral("profiles"), profiles);
        // One online profile is enough: an offline wired and an online wireless profile give an
        // online row. The value is not set back to false by a later profile.
        if (profile.value(kOnline).toBool())
            row.insert(kOnline, true);
        if (profile.value(kType).toString() == QLatin1String("wireless"))
            row.insert(QStringLiteral("hasWireless"), true);
        else
            row.insert(QStringLiteral("hasWired"), true);
        rows[*it] = row;
    }
    return rows;
}

bool CameraRegistry::samePhysicalUnit(const QString& registeredCameraIdA, const QString& registeredCameraIdB) const
{
    const QString a = registeredCameraIdA.trimmed();
    const QString b = registeredCameraIdB.trimmed();
    if (a.isEmpty() || b.isEmpty())
        return false;
    // Equal ids are answered before the lookup, so this is true even for an id that is not
    // registered.
    if (a == b)
        return true;
    const QVariantMap recordA = cameraById(a);
    const QVariantMap recordB = cameraById(b);
    if (recordA.isEmpty() || recordB.isEmpty())
        return false;
    const QString unitA = recordA.value(kUnit).toString().trimmed();
    const QString unitB = recordB.value(kUnit).toString().trimmed();
    // Two empty unit ids are not a match. Unpaired or differently paired cameras can still be the
    // same unit through an equal, non-empty stable key below.
    if (!unitA.isEmpty() && unitA == unitB)
        return true;
    const QString keyA = recordA.value(kStableKey).toString().trimmed();
    const QString keyB = recordB.value(kStableKey).toString().trimmed();
    return !keyA.isEmpty() && keyA == keyB;
}

bool CameraRegistry::setPhysicalUnitId(const QString& registeredCameraId, const QString& physicalUnitId)
{
    const int index = indexOfCamera(registeredCameraId);
    if (index < 0)
        return false;
    const QString unit = physicalUnitId.trimmed();
    QVariantMap record = m_cameras.at(index).toMap();
    // An unchanged unit counts as success, but causes neither a save nor a signal.
    if (record.value(kUnit).toString() == unit)
        return true;
    // An empty unit id is accepted and unpairs the camera, which then gets a row of its own in
    // logicalCameras.
    record.insert(kUnit, unit);
    commitUpdate(index, record);
    return true;
}

// Takes over the online states of wireless cameras; wired ones and ids missing from the map keep
// theirs. Nothing is saved, because the online state is not part of the stored record.
void CameraRegistry::applyWirelessOnlineStates(const QHash<QString, bool>& states)
{
    if (states.isEmpty() || m_cameras.isEmpty())
        return;
    bool changed = false;
    for (int i = 0; i < m_cameras.size(); ++i) {
        QVariantMap record = m_cameras.at(i).toMap();
        if (record.value(kType).toString() != QLatin1String("wireless"))
            continue;
        const QString id = record.value(kId).toString();
        const auto it = states.constFind(id);
        // The end check must come before *it is read, since an id that is not in the map has no
        // value to compare.
        if (id.isEmpty() || it == states.constEnd() || record.value(kOnline).toBool() == *it)
            continue;
        record.insert(kOnline, *it);
        m_cameras[i] = record;
        changed = true;
    }
    // One signal covers all changes of this call, and none is sent when every state was already
    // the same.
    if (changed)
        Q_EMIT camerasChanged();
}

} // namespace mavo::app

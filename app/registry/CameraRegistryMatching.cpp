// The registry's run-time view of wired devices: which registration a live
// device belongs to, claims that attach a registration to a device again, and
// the evidence kept for offline registrations.
#include "registry/CameraRegistry.h"
#include "FlagText.h"

#include "registry/CameraIdentifiers.h"
#include "registry/DeviceIdentity.h"
#include "settings/LocalSettingsStore.h"
#include "registry/RegisteredCameraKeys.h"
#include "registry/WiredRegistrationKeys.h"

using mavo::base::boolText;

namespace mavo::app {
namespace {

using namespace record_keys;

// A record without a type, such as the empty map a failed lookup yields, counts as not wired, so
// callers that must tell wireless from missing have to test for emptiness first.
bool isWired(const QVariantMap& record)
{
    return record.value(kType).toString() == QLatin1String("wired");
}

// Only the stored serial number is trimmed here, so callers pass theirs already trimmed. A
// registration with no stored serial number matches nothing, not even an empty argument, which
// keeps it out of reach of claims by serial number.
bool serialMatches(const QVariantMap& record, const QString& serial)
{
    const QString own = record.value(kSerial).toString().trimmed();
    return !own.isEmpty() && own.compare(serial, Qt::CaseInsensitive) == 0;
}

// QT_TRANSLATE_NOOP marks the literal for the translation tools but returns it untranslated, so
// the status text carries the source string and the translation is looked up later.
RegistryStatusText alreadyRegisteredSerialText()
{
    return RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "이미 등록된 시리얼 번호입니다."));
}
RegistryStatusText noWiredCameraText()
{
    return RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "등록된 유선 카메라가 없습니다."));
}
RegistryStatusText deviceInUseText()
{
    return RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "다른 등록 카메라가 이미 이 장치를 사용합니다."));
}

} // namespace

// Looks the registration up by key and then, for a wired one, demands that it is online and bound
// to exactly this device id. Key equality alone is not enough: an offline wired registration gives
// an empty map even when its key fits, because it has to be claimed first. A wireless registration
// is returned as found.
QVariantMap CameraRegistry::cameraForLiveDevice(const QString& stableKey, const QString& deviceId) const
{
    const QVariantMap record = cameraByStableKey(stableKey);
    if (record.isEmpty() || !isWired(record))
        return record;
    const QString key = record.value(kStableKey).toString();
    const QString bound = record.value(kDeviceId).toString().trimmed();
    if (isNeverBindingWiredKey(key) || !record.value(kOnline).toBool() || bound.isEmpty() || bound != deviceId.trimmed())
        return {};
    return record;
}

// Recomputes the online flag and device id of each registration from one discovery result. The new
// state is written to m_cameras without a call to persist, and camerasChanged goes out at most
// once per pass, after the last record has been updated, so listeners never see a half-matched
// list.
void CameraRegistry::matchDiscovered(const QVariantList& devices, bool wirelessReachable)
{
    Q_UNUSED(wirelessReachable)
    bool changed = false;
    for (int i = 0; i < m_cameras.size(); ++i) {
        QVariantMap record = m_cameras.at(i).toMap();
        // A wired record starts as offline and unbound and must earn its state again on each pass.
        // Example: a record bound to device "A" meets its key under the id "B"; the ids differ, so
        // it goes offline and its device id is cleared. If "A" returns on the next pass the record
        // stays offline, since matching requires it to be online already, and a claim or rebind is
        // needed.
        bool online = false;
        QString deviceId;
        if (record.value(kType).toString() == QLatin1String("wireless")) {
            // Discovery does not decide whether a wireless camera is online; its flag is carried
            // over and just the device id is refreshed.
            online = record.value(kOnline).toBool();
            deviceId = previewCameraId(record.value(kId).toString());
        } else {
            const QString key = record.value(kStableKey).toString();
            for (const QVariant& d : devices) {
                const QVariantMap device = d.toMap();
                if (device.value(kStableKey).toString() != key)
                    continue;
                const QString liveId = device.value(QStringLiteral("id")).toString();
                const QString bound = record.value(kDeviceId).toString().trimmed();
                // Matching only keeps a bound registration online; binding is a claim's job.
                if (!isNeverBindingWiredKey(key) && record.value(kOnline).toBool() && !bound.isEmpty() && bound == liveId) {
                    online = true;
                    deviceId = liveId;
                }
                // The first device with the registration's key settles the result, even when its
                // id did not fit; later devices with the same key are not looked at.
                break;
            }
        }
        // Skipping unchanged records keeps repeated discovery passes with the same outcome from
        // emitting camerasChanged.
        if (record.value(kOnline).toBool() == online && record.value(kDeviceId).toString() == deviceId)
            continue;
        record.insert(kOnline, online);
        record.insert(kDeviceId, deviceId);
        m_cameras[i] = record;
        changed = true;
    }
    if (changed)
        Q_EMIT camerasChanged();
}

// The online flag follows from the device id: a claim with an empty device id still stores the key
// but leaves the registration offline. Callers must have checked the key for conflicts, as nothing
// is checked here.
void CameraRegistry::commitClaim(int index, QVariantMap record, const QString& key, const QString& deviceId)
{
    record.insert(kStableKey, key);
    record.insert(kDeviceId, deviceId);
    record.insert(kOnline, !deviceId.isEmpty());
    commitUpdate(index, record);
}

// Finds the registration by serial number alone; the first match in list order is the one that is
// judged, even if a later one would be claimable. Each refusal sets a status message and returns
// an empty string, and success returns the registration's id.
QString CameraRegistry::claimWiredBySerial(const QString& serialNumber, const QString& newStableKey,
                                           const QString& deviceId)
{
    const QString serial = serialNumber.trimmed();
    if (!acceptSerialNumber(serial))
        return {};
    int index = -1;
    for (int i = 0; i < m_cameras.size() && index < 0; ++i) {
        if (serialMatches(m_cameras.at(i).toMap(), serial))
            index = i;
    }
    if (index < 0) {
        setStatusMessage(noWiredCameraText());
        return {};
    }
    QVariantMap record = m_cameras.at(index).toMap();
    const QString id = record.value(kId).toString();
    if (!isWired(record)) {
        setStatusMessage(alreadyRegisteredSerialText());
        return {};
    }
    // Repeating a claim for the device already bound succeeds without changing the record or the
    // message. An online registration is never moved to another device this way.
    if (record.value(kOnline).toBool()) {
        if (!deviceId.isEmpty() && deviceId == record.value(kDeviceId).toString())
            return id;
        setStatusMessage(alreadyRegisteredSerialText());
        return {};
    }
    const QString key = newStableKey.trimmed();
    if (key.isEmpty()) {
        setStatusMessage(RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "장치 식별자가 없어 등록할 수 없습니다.")));
        return {};
    }
    // A caps fallback key is turned away with a text that asks the user to wait until the device
    // is identified, and the record keeps its old key.
    if (isCapsFallbackStableKey(key)) {
        setStatusMessage(RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "장치 식별이 완료될 때까지 잠시 기다린 뒤 다시 등록하세요.")));
        return {};
    }
    // One stable key belongs to at most one registration. Finding the claimant itself as holder is
    // fine, which is the usual case when a camera returns under its old key.
    const int holder = indexOfStableKey(key);
    if (holder >= 0 && holder != index) {
        setStatusMessage(deviceInUseText());
        logWiredClaimConflict(id, m_cameras.at(holder).toMap());
        logWiredClaimResult(false, QStringLiteral("stable-key-conflict"), id);
        return {};
    }
    // The last live key is evidence that unbindWiredStableKey left for finding an offline
    // registration. Once a real key is stored again it would be stale and could match the wrong
    // device.
    record.remove(QStringLiteral("lastWiredLiveKey"));
    commitClaim(index, record, key, deviceId);
    setStatusMessage(RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "카메라가 다시 연결되었습니다.")));
    return id;
}

// Here the caller has picked the registration, so the serial number confirms the choice instead of
// searching for it. The checks run from registration to serial number to key, the first failure
// ends the claim, and the record is changed only after all of them have passed.
QString CameraRegistry::claimWiredBySerialForCandidate(const QString& registeredCameraId, const QString& serialNumber,
                                                       const QString& newStableKey, const QString& deviceId,
                                                       const QString& wiredCableSerial)
{
    const QString id = registeredCameraId.trimmed();
    const QString key = newStableKey.trimmed();
    const QString cable = wiredCableSerial.trimmed().toLower();
    const QString serial = serialNumber.trimmed();
    const int index = id.isEmpty() ? -1 : indexOfCamera(id);
    QVariantMap record = index < 0 ? QVariantMap() : m_cameras.at(index).toMap();
    // Logged before any check so that refused claims leave a trace too. For an unknown id the
    // record is empty and the old values appear blank.
    logWiredClaimAttempt(id, record, key, deviceId, cable, serial);

    // Keeps the user's message and the log's reason together for each refusal. It returns the
    // empty string that callers read as failure, so a check can end with a single return.
    const auto refuse = [&](const char* reason, const RegistryStatusText& text) {
        setStatusMessage(text);
        logWiredClaimResult(false, QString::fromLatin1(reason), id);
        return QString();
    };
    if (id.isEmpty())
        return refuse("empty-reg-id", RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "장치를 찾을 수 없습니다")));
    if (index < 0)
        return refuse("registration-missing", noWiredCameraText());
    if (!isWired(record))
        return refuse("not-wired", noWiredCameraText());
    // This comes before the serial number checks, so a repeated claim for the bound device
    // succeeds whatever serial number was typed.
    if (record.value(kOnline).toBool()) {
        if (!deviceId.isEmpty() && deviceId == record.value(kDeviceId).toString()) {
            logWiredClaimResult(true, QStringLiteral("already-bound"), id);
            return id;
        }
        return refuse("already-online", alreadyRegisteredSerialText());
    }
    switch (serialNumberProblem(serial)) {
    case SerialNumberProblem::Empty:
        return refuse("empty-serial", RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "시리얼 번호를 입력하세요.")));
    case SerialNumberProblem::Whitespace:
        return refuse("serial-whitespace", RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "시리얼 번호에는 공백을 넣을 수 없습니다.")));
    case SerialNumberProblem::NotDigits:
        return refuse("serial-charset", RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "시리얼 번호는 숫자만 입력할 수 있습니다.")));
    case SerialNumberProblem::TooLong:
        return refuse("serial-too-long",
                      RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "시리얼 번호는 %1자 이내로 입력하세요."))
                          .arg(kMaxSerialNumberLength));
    case SerialNumberProblem::None:
        break;
    }
    // A registration that has no serial number stored also ends here, because serialMatches
    // rejects an empty stored value.
    if (!serialMatches(record, serial))
        return refuse("serial-mismatch",
                      RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "입력한 S/N가 선택한 카메라와 일치하지 않습니다.")));
    if (key.isEmpty())
        return refuse("empty-stable-key", RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "장치 식별자가 없어 등록할 수 없습니다.")));
    if (isCapsFallbackStableKey(key))
        return refuse("caps-based-stable-key",
                      RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "장치 식별이 완료될 때까지 잠시 기다린 뒤 다시 등록하세요.")));
    const int holder = indexOfStableKey(key);
    if (holder >= 0 && holder != index) {
        logWiredClaimConflict(id, m_cameras.at(holder).toMap());
        return refuse("stable-key-conflict", deviceInUseText());
    }

    record.remove(QStringLiteral("lastWiredLiveKey"));
    record.remove(QStringLiteral("lastWiredCableSerial"));
    // The normalised form is what gets stored; the lower-cased copy above serves the log. When
    // normalising gives nothing, a cable serial already on the record is kept, not erased.
    const QString normalizedCable = normalizeWiredCableSerial(wiredCableSerial);
    if (!normalizedCable.isEmpty())
        record.insert(QStringLiteral("wiredCableSerial"), normalizedCable);
    commitClaim(index, record, key, deviceId);
    setStatusMessage(RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "카메라가 다시 연결되었습니다.")));
    logWiredClaimResult(true, QStringLiteral("ok"), id);
    return id;
}

// Assigns a key, and optionally a device, to a registration chosen by the caller, without asking
// for a serial number. An unknown id returns false and leaves the status message alone, while an
// empty or already held key sets one. Without a device id the registration takes the new key but
// goes offline.
bool CameraRegistry::rebindStableKey(const QString& registeredCameraId, const QString& newStableKey,
                                     const QString& deviceId)
{
    const int index = indexOfCamera(registeredCameraId);
    if (index < 0)
        return false;
    const QString key = newStableKey.trimmed();
    if (key.isEmpty()) {
        setStatusMessage(RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "새 장치 식별자가 비어 있습니다.")));
        return false;
    }
    const int holder = indexOfStableKey(key);
    if (holder >= 0 && holder != index) {
        setStatusMessage(deviceInUseText());
        return false;
    }
    QVariantMap record = m_cameras.at(index).toMap();
    // Must be worked out before the new key is inserted, or the two would always be equal and the
    // image settings of the previous device would be kept.
    const bool keyChanged = record.value(kStableKey).toString() != key;
    record.insert(kStableKey, key);
    record.insert(kDeviceId, deviceId);
    record.insert(kOnline, !deviceId.isEmpty());
    record.insert(QStringLiteral("updatedAt"), nowIsoUtc());
    m_cameras[index] = record;
    // Image settings belong to the device they were read from.
    if (keyChanged && m_store)
        m_store->clearWiredImageSettingsFor(registeredCameraId);
    persist();
    Q_EMIT camerasChanged();
    Q_EMIT cameraUpdated(registeredCameraId);
    setStatusMessage(RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "카메라 장치가 다시 배정되었습니다.")));
    return true;
}

// Returns a registration only when the serial number points to exactly one and that one is wired
// and offline. Example: with two offline wired registrations holding "1234", the first becomes the
// target, the second finds the target already set, and the answer is an empty map. A wireless or
// online holder of the same number has the same effect.
QVariantMap CameraRegistry::wiredClaimTargetForSerial(const QString& serialNumber, const QString&) const
{
    const QString serial = serialNumber.trimmed();
    if (serial.isEmpty())
        return {};
    QVariantMap target;
    for (const QVariant& v : m_cameras) {
        const QVariantMap record = v.toMap();
        if (!serialMatches(record, serial))
            continue;
        if (!isWired(record) || record.value(kOnline).toBool() || !target.isEmpty())
            return {};
        target = record;
    }
    return target;
}

// Adds a status message to wiredClaimTargetForSerial when there is no target, which is why it
// cannot be const. An empty serial number returns without touching the current message.
QVariantMap CameraRegistry::wiredReconnectClaimTargetForSerial(const QString& serialNumber,
                                                               const QString& wiredCableSerial)
{
    const QVariantMap target = wiredClaimTargetForSerial(serialNumber, wiredCableSerial);
    if (!target.isEmpty())
        return target;
    const QString serial = serialNumber.trimmed();
    if (serial.isEmpty())
        return {};
    // std::as_const keeps the loop from detaching the implicitly shared list, which a range-for
    // over a non-const Qt container may do.
    for (const QVariant& v : std::as_const(m_cameras)) {
        const QVariantMap record = v.toMap();
        if (isWired(record) && serialMatches(record, serial) && record.value(kOnline).toBool()) {
            setStatusMessage(RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "이미 연결된 카메라입니다.")));
            return {};
        }
    }
    setStatusMessage(RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "등록된 카메라가 아닙니다.")));
    return {};
}

// The camera serial numbers are reduced to present and match flags, so neither the typed nor the
// stored one reaches the log. Keys, device ids and the cable serial are written out in full.
void CameraRegistry::logWiredClaimAttempt(const QString& regId, const QVariantMap& record,
                                          const QString& requestedKey, const QString& requestedDeviceId,
                                          const QString& cableSerial, const QString& serial) const
{
    const QString expected = record.value(kSerial).toString().trimmed();
    const bool inputPresent = !serial.isEmpty();
    const bool expectedPresent = !expected.isEmpty();
    const bool match = inputPresent && expectedPresent && expected.compare(serial, Qt::CaseInsensitive) == 0;
    qCInfo(lcCameraRegistry).noquote().nospace()
        << "wired-reconnect-claim-attempt regId=" << regId << " oldStableKey=" << record.value(kStableKey).toString()
        << " requestedStableKey=" << requestedKey << " oldDeviceId=" << record.value(kDeviceId).toString()
        << " requestedDeviceId=" << requestedDeviceId << " oldOnline=" << boolText(record.value(kOnline).toBool())
        << " cableSerial=" << cableSerial << " inputPresent=" << boolText(inputPresent)
        << " expectedPresent=" << boolText(expectedPresent) << " serialMatch=" << boolText(match);
}

// Written just before the matching result line, so the log shows who holds the key next to the
// refusal it caused.
void CameraRegistry::logWiredClaimConflict(const QString& claimantId, const QVariantMap& owner) const
{
    qCWarning(lcCameraRegistry).noquote().nospace()
        << "wired-reconnect-claim-conflict claimantRegId=" << claimantId
        << " ownerRegId=" << owner.value(kId).toString() << " ownerDeviceId=" << owner.value(kDeviceId).toString()
        << " ownerOnline=" << boolText(owner.value(kOnline).toBool())
        << " ownerStableKey=" << owner.value(kStableKey).toString();
}

void CameraRegistry::logWiredClaimResult(bool ok, const QString& reason, const QString& regId) const
{
    const QString line = QStringLiteral("wired-reconnect-claim-result ok=") + boolText(ok)
        + QStringLiteral(" reason=") + reason + QStringLiteral(" regId=") + regId;
    if (ok)
        qCInfo(lcCameraRegistry).noquote() << line;
    else
        qCWarning(lcCameraRegistry).noquote() << line;
}

// Keeps list order and leaves out records without an id, as the ids are what callers use to look
// the records up again. The two filters below start from this list.
QStringList CameraRegistry::offlineWiredRegistrations() const
{
    QStringList ids;
    for (const QVariant& v : m_cameras) {
        const QVariantMap record = v.toMap();
        const QString id = record.value(kId).toString();
        if (isWired(record) && !record.value(kOnline).toBool() && !id.isEmpty())
            ids.append(id);
    }
    return ids;
}

// Both ids are needed; if either is empty the answer is an empty list, not every offline
// registration. The last live key is compared as well because an unbound registration's stable key
// is a placeholder that no longer describes a device.
QStringList CameraRegistry::offlineWiredRegistrationsForUsbVidPid(const QString& usbVid, const QString& usbPid) const
{
    const QString vid = usbVid.trimmed().toUpper();
    const QString pid = usbPid.trimmed().toUpper();
    if (vid.isEmpty() || pid.isEmpty())
        return {};
    QStringList ids;
    for (const QString& id : offlineWiredRegistrations()) {
        const QVariantMap record = cameraById(id);
        if (keysMatchUsbVidPid(record.value(kStableKey).toString(),
                               record.value(QStringLiteral("lastWiredLiveKey")).toString(), vid, pid))
            ids.append(id);
    }
    return ids;
}

// Registrations with no known cable serial are included, since nothing rules them out. Example:
// for "AB12", lower-cased to "ab12", a registration with "ab12" and one with none are returned,
// while one with "ff00" is not.
QStringList CameraRegistry::offlineWiredRegistrationsForCableSerial(const QString& wiredCableSerial) const
{
    const QString cable = wiredCableSerial.trimmed().toLower();
    if (cable.isEmpty())
        return {};
    QStringList ids;
    for (const QString& id : offlineWiredRegistrations()) {
        const QVariantMap record = cameraById(id);
        if (hasNoCableSerial(record) || cableSerialOfRecord(record) == cable)
            ids.append(id);
    }
    return ids;
}

// Fills in cable serials for wired registrations that have none, using live devices whose key
// matches, and returns how many records were filled. If nothing was learnt, nothing is persisted
// or announced.
int CameraRegistry::bootstrapWiredCableSerialFromDiscovery(const QVariantList& devices)
{
    int learnt = 0;
    for (const QVariant& d : devices) {
        const QVariantMap device = d.toMap();
        const QString key = device.value(kStableKey).toString().trimmed();
        const QString cable = device.value(QStringLiteral("wiredCableSerial")).toString().trimmed().toLower();
        // Devices with a provisional or never-binding identity teach nothing. This matters because
        // a record that has a cable serial is passed over below, so a wrong value would not be
        // corrected by a later pass.
        if (key.isEmpty() || cable.isEmpty() || isNeverBindingWiredKey(key)
            || isProvisionalV4lIdentity(key, device.value(QStringLiteral("name")).toString(),
                                        device.value(QStringLiteral("usbVid")).toString(),
                                        device.value(QStringLiteral("usbPid")).toString()))
            continue;
        for (int i = 0; i < m_cameras.size(); ++i) {
            QVariantMap record = m_cameras.at(i).toMap();
            if (!isWired(record) || !record.value(QStringLiteral("wiredCableSerial")).toString().trimmed().isEmpty())
                continue;
            // The current key is tried first, then the last live key, which is how a registration
            // that was unbound can still be recognised.
            QString evidence;
            if (wiredKeysMatch(record.value(kStableKey).toString(), key))
                evidence = QStringLiteral("stableKey");
            else if (wiredKeysMatch(record.value(QStringLiteral("lastWiredLiveKey")).toString(), key))
                evidence = QStringLiteral("lastWiredLiveKey");
            else
                continue;
            record.insert(QStringLiteral("wiredCableSerial"), cable);
            record.insert(QStringLiteral("updatedAt"), nowIsoUtc());
            m_cameras[i] = record;
            ++learnt;
            const QString id = record.value(kId).toString();
            qCInfo(lcCameraRegistry).noquote().nospace()
                << "wired-cable-serial-migrate registeredCameraId=" << id << " liveStableKey=" << key
                << " wiredCableSerial=" << cable << " evidence=" << evidence;
            Q_EMIT cameraUpdated(id);
        }
    }
    if (learnt > 0) {
        persist();
        Q_EMIT camerasChanged();
    }
    return learnt;
}

// Replaces the stable key of an offline wired registration with a placeholder, so that the real
// key no longer blocks another registration's claim. Wireless, online and unknown registrations
// are refused with false and no status message.
bool CameraRegistry::unbindWiredStableKey(const QString& registeredCameraId)
{
    const int index = indexOfCamera(registeredCameraId);
    if (index < 0)
        return false;
    QVariantMap record = m_cameras.at(index).toMap();
    if (!isWired(record) || record.value(kOnline).toBool())
        return false;
    const QString old = record.value(kStableKey).toString().trimmed();
    // Already unbound counts as success. Returning before the next step also protects the
    // evidence: a second call would otherwise overwrite the saved live key with the placeholder.
    if (isUnboundWiredKey(old))
        return true;
    if (!old.isEmpty())
        record.insert(QStringLiteral("lastWiredLiveKey"), old);
    // Read while the record still holds its old stable key, before the placeholder replaces it.
    const QString cable = cableSerialOfRecord(record);
    if (!cable.isEmpty()) {
        record.insert(QStringLiteral("wiredCableSerial"), cable);
        record.insert(QStringLiteral("lastWiredCableSerial"), cable);
    }
    // The registration's own id in the placeholder keeps unbound registrations from sharing one
    // key, which the rule of one holder per key would treat as a conflict. For the id "r1" the key
    // is the prefix followed by "r1".
    record.insert(kStableKey, QLatin1String(kUnboundWiredKeyPrefix) + registeredCameraId.trimmed());
    record.insert(kDeviceId, QString());
    record.insert(kOnline, false);
    commitUpdate(index, record);
    return true;
}

} // namespace mavo::app

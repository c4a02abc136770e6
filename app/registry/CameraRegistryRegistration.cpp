// Registration, rename, unregister and identity updates.
#include "registry/CameraRegistry.h"

#include "registry/CameraIdentifiers.h"
#include "registry/CameraNaming.h"
#include "registry/DeviceIdentity.h"
#include "registry/DeviceNameClassification.h"
#include "settings/LocalSettingsStore.h"

namespace mavo::app {
namespace {

// Registers, renames, removes and re-identifies cameras in m_cameras. A registration trims and
// normalises its input, runs the accept checks, chooses a name, builds a record and passes it to
// addRegistration, which appends, saves and signals. Edits work on a copy of the record and write
// it back only once the checks have passed, so a refused call leaves the list as it was. Refusals
// are reported through the return value, mostly together with a status message that the helper or
// the method has set.
RegistryStatusText displayNameProblemText(DisplayNameProblem problem)
{
    switch (problem) {
    case DisplayNameProblem::Empty:
        // QT_TRANSLATE_NOOP only marks the literal for the translation tools and yields the source
        // text, so the status text is built from the untranslated string.
        return RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "카메라 이름이 비어 있습니다."));
    case DisplayNameProblem::TooLong:
        return RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "카메라 이름은 %1자 이내로 입력하세요.")).arg(kMaxDisplayNameLength);
    case DisplayNameProblem::BadCharacters:
        return RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "폴더명으로 사용할 수 없는 특수문자가 포함되어 있습니다."));
    case DisplayNameProblem::None:
        break;
    }
    return RegistryStatusText("");
}

RegistryStatusText nameTakenText()
{
    return RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "이미 사용 중인 카메라 이름입니다."));
}
RegistryStatusText deviceInUseText()
{
    return RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "다른 등록 카메라가 이미 이 장치를 사용합니다."));
}

} // namespace

// Both register methods fill this by position. Most members are QStrings, so reordering them, or
// the values in those calls, would still compile while storing data under the wrong keys.
struct CameraRegistry::NewRegistration
{
    QString type;
    // Wireless registrations pass true; wired ones pass the result of isMakerCameraName on the
    // device's name.
    bool mavoCapable = false;
    NewName name;
    QString stableKey;
    QString cameraModel;
    QString serialNumber;
    // May be blank, in which case the record gets a newly made id.
    QString physicalUnitId;
    QString rtspUrl;
    // Empty means no device is attached at registration, and the record then starts with online
    // set to false.
    QString deviceId;
};

// Turns a checked registration into the stored map. It validates nothing itself, so callers must
// have run their accept and name checks first. Both timestamps start with the same value.
QVariantMap CameraRegistry::newRegistrationRecord(const QString& id, const QString& now, const NewRegistration& r)
{
    // Passing an existing unit id puts several registrations in one group, which
    // unregisterPhysicalUnit later removes together.
    const QString unit = r.physicalUnitId.trimmed();
    QVariantMap record{
        {QStringLiteral("registeredCameraId"), id},
        {QStringLiteral("type"), r.type},
        {QStringLiteral("mavoCapable"), r.mavoCapable},
        {QStringLiteral("displayName"), r.name.name},
        {QStringLiteral("nameUserEdited"), r.name.userEdited},
        {QStringLiteral("stableKey"), r.stableKey},
        {QStringLiteral("serialNumber"), r.serialNumber},
        {QStringLiteral("physicalUnitId"), unit.isEmpty() ? newPhysicalUnitId() : unit},
        {QStringLiteral("rtspUrl"), r.rtspUrl},
        {QStringLiteral("createdAt"), now},
        {QStringLiteral("updatedAt"), now},
        {QStringLiteral("online"), !r.deviceId.isEmpty()},
        {QStringLiteral("deviceId"), r.deviceId},
    };
    // The model is the user's choice where one was made; a wireless camera may come without.
    if (!r.cameraModel.isEmpty()) {
        record.insert(QStringLiteral("cameraModel"), r.cameraModel);
        record.insert(QStringLiteral("modelConfidence"), QStringLiteral("user-selected"));
        record.insert(QStringLiteral("modelSource"), QStringLiteral("user"));
    }
    // Stored only for default names; a missing entry means that no number was assigned at
    // registration.
    if (r.name.wiredDefaultNumber > 0)
        record.insert(QStringLiteral("wiredDefaultNumber"), r.name.wiredDefaultNumber);
    return record;
}

// Sets the message for the first problem found and returns false. tooLongText replaces only the
// too-long message, which lets updateSerialNumber use its own wording.
bool CameraRegistry::acceptSerialNumber(const QString& serial, const std::optional<RegistryStatusText>& tooLongText)
{
    switch (serialNumberProblem(serial)) {
    case SerialNumberProblem::Empty:
        setStatusMessage(RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "시리얼 번호를 입력하세요.")));
        return false;
    case SerialNumberProblem::Whitespace:
        setStatusMessage(RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "시리얼 번호에는 공백을 넣을 수 없습니다.")));
        return false;
    case SerialNumberProblem::NotDigits:
        setStatusMessage(RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "시리얼 번호는 숫자만 입력할 수 있습니다.")));
        return false;
    case SerialNumberProblem::TooLong:
        setStatusMessage(tooLongText ? *tooLongText
                                     : RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "시리얼 번호는 %1자 이내로 입력하세요."))
                                           .arg(kMaxSerialNumberLength));
        return false;
    case SerialNumberProblem::None:
        break;
    }
    return true;
}

// Returns true when the name is refused, the reverse of the accept methods, so callers stop on
// true.
bool CameraRegistry::refuseDisplayName(const QString& name)
{
    const DisplayNameProblem problem = displayNameProblem(name);
    if (problem == DisplayNameProblem::None)
        return false;
    setStatusMessage(displayNameProblemText(problem));
    return true;
}

// The format is checked before uniqueness, so a malformed serial gets the message about its form.
// The excluded id lets a camera keep its own serial during an update.
bool CameraRegistry::acceptUnusedSerialNumber(const QString& serial, const QString& excludeRegisteredCameraId,
                                              const std::optional<RegistryStatusText>& tooLongText)
{
    if (!acceptSerialNumber(serial, tooLongText))
        return false;
    if (isSerialNumberTaken(serial, excludeRegisteredCameraId)) {
        setStatusMessage(RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "이미 등록된 시리얼 번호입니다.")));
        return false;
    }
    return true;
}

// The order of the checks decides which message the user sees, as the first failure ends the
// method. It expects key and serial already trimmed and the model already normalised.
bool CameraRegistry::acceptWiredDevice(const QString& key, const QString& model, const QString& serial,
                                       const QString& deviceName)
{
    if (key.isEmpty()) {
        setStatusMessage(RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "장치 식별자가 없어 등록할 수 없습니다.")));
        return false;
    }
    if (model.isEmpty()) {
        setStatusMessage(RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "카메라 모델(RKA310 / RKA510 / RL9+)을 선택하세요.")));
        return false;
    }
    if (!acceptUnusedSerialNumber(serial))
        return false;
    if (indexOfStableKey(key) >= 0) {
        setStatusMessage(RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "이미 등록된 카메라입니다.")));
        return false;
    }
    QString usbVid;
    QString usbPid;
    parseUsbVidPid(key, &usbVid, &usbPid);
    // A fallback or provisional key is turned away with a request to wait and register again, so
    // it does not become the stableKey of a stored record.
    if (isCapsFallbackStableKey(key) || isProvisionalV4lIdentity(key, deviceName, usbVid, usbPid)) {
        setStatusMessage(RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "장치 식별이 완료될 때까지 잠시 기다린 뒤 다시 등록하세요.")));
        return false;
    }
    return true;
}

QStringList CameraRegistry::cameraModelsFor(const QString& connectionType) const
{
    return mavo::app::cameraModelsFor(connectionType);
}

// registerWireless calls this first, so with one wireless camera present the limit is reported
// before any problem in the input.
bool CameraRegistry::acceptAnotherWirelessCamera()
{
    if (wirelessCount() >= 1) {
        setStatusMessage(RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "무선 카메라는 최대 1대까지 등록할 수 있습니다.")));
        return false;
    }
    return true;
}

bool CameraRegistry::acceptWirelessCamera(const QString& serial, const QString& model, const QString& url)
{
    if (!acceptUnusedSerialNumber(serial))
        return false;
    // The one known model not offered for a wireless camera is the wired-only
    // RKA310, which the text names; a blank or unknown model is let through.
    if (!model.isEmpty() && !cameraModelsFor(QStringLiteral("wireless")).contains(model)) {
        setStatusMessage(RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "RKA310은 유선으로만 등록할 수 있습니다.")));
        return false;
    }
    // registerWireless has already put the default address in place of a blank one, so an empty
    // url here means normalisation gave nothing usable.
    if (url.isEmpty()) {
        setStatusMessage(RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "올바른 RTSP 주소를 입력하세요.")));
        return false;
    }
    return true;
}

// Returns no value on refusal, with the status message already set. With nothing typed it cannot
// refuse: ordinal 2 gives default number 2 if that is free, otherwise the lowest free number.
std::optional<CameraRegistry::NewName> CameraRegistry::chooseWiredName(const QString& typed, int discoveryOrdinal)
{
    NewName chosen;
    if (typed.isEmpty()) {
        // Ordinals below 1 become 0, which pickWiredDefaultNumber takes as no preference.
        chosen.wiredDefaultNumber = pickWiredDefaultNumber(discoveryOrdinal >= 1 ? discoveryOrdinal : 0, QString());
        chosen.name = wiredDefaultName(chosen.wiredDefaultNumber);
        return chosen;
    }
    if (refuseDisplayName(typed))
        return std::nullopt;
    if (isDisplayNameTaken(typed)) {
        setStatusMessage(nameTakenText());
        return std::nullopt;
    }
    chosen.name = typed;
    int parsed = 0;
    // A typed name that reads as a free wired default is stored as a default, with its number and
    // without the edited flag. retranslateDefaultNames can therefore still rewrite it, which it
    // would skip for an edited name.
    if (parseWiredDefaultName(typed, &parsed) && parsed > 0 && !isWiredDefaultNumberTaken(parsed))
        chosen.wiredDefaultNumber = parsed;
    else
        chosen.userEdited = true;
    return chosen;
}

// Uses the typed name, else one derived from the network name, else the default wireless name.
// Unlike the wired case there is no numbered fallback, so if the resulting name is taken the
// registration is refused.
std::optional<CameraRegistry::NewName> CameraRegistry::chooseWirelessName(const QString& typed,
                                                                          const QString& wifiSsid)
{
    NewName chosen;
    if (typed.isEmpty()) {
        const QString ssidName = mavo::app::canonicalWirelessSsid(wifiSsid);
        // A network name nobody typed names the camera's folder only when a folder can carry it.
        chosen.name = ssidName.isEmpty() ? mavo::app::defaultWirelessName() : wirelessAutoDisplayName(ssidName);
    } else {
        if (refuseDisplayName(typed))
            return std::nullopt;
        chosen.name = typed;
        // Typing the default name or an SSID-style name does not count as an edit, so later
        // network or language changes may still replace it.
        chosen.userEdited =
            typed != mavo::app::defaultWirelessName() && !mavo::app::isWirelessSsidDisplayName(typed);
    }
    // Only an automatic name can be blank at this point, as the typed branch starts from non-empty
    // text.
    if (chosen.name.isEmpty()) {
        setStatusMessage(displayNameProblemText(DisplayNameProblem::Empty));
        return std::nullopt;
    }
    // SSID-style names are exempt from this length limit.
    if (!mavo::app::isWirelessSsidDisplayName(chosen.name) && chosen.name.size() > kMaxDisplayNameLength) {
        setStatusMessage(displayNameProblemText(DisplayNameProblem::TooLong));
        return std::nullopt;
    }
    if (isDisplayNameTaken(chosen.name)) {
        setStatusMessage(nameTakenText());
        return std::nullopt;
    }
    return chosen;
}

// Appends and saves before signalling, so a listener that looks up the new id finds the record.
// The success message is set last and callers get the id back.
QString CameraRegistry::addRegistration(const QVariantMap& record, const RegistryStatusText& done)
{
    const QString id = record.value(QStringLiteral("registeredCameraId")).toString();
    m_cameras.append(record);
    persist();
    Q_EMIT camerasChanged();
    Q_EMIT cameraRegistered(id);
    setStatusMessage(done);
    return id;
}

// displayName is the name reported for the device and serves the identity and maker checks; the
// camera itself is named from userDisplayName. An empty return means the registration was refused.
QString CameraRegistry::registerWired(const QString& stableKey, const QString& displayName, const QString& deviceId,
                                      const QString& cameraModel, const QString& serialNumber,
                                      const QString& physicalUnitId, int wiredDiscoveryOrdinal,
                                      const QString& wiredCableSerial, const QString& userDisplayName)
{
    const QString key = stableKey.trimmed();
    const QString model = normalizeCameraModel(cameraModel);
    const QString serial = serialNumber.trimmed();
    if (!acceptWiredDevice(key, model, serial, displayName))
        return {};
    const QString now = nowIsoUtc();
    const QString id = newRegisteredCameraId();
    // Chosen after the device checks, so a bad device is reported before a bad name.
    const std::optional<NewName> name = chooseWiredName(userDisplayName.trimmed(), wiredDiscoveryOrdinal);
    if (!name)
        return {};

    QVariantMap record = newRegistrationRecord(
        id, now,
        {QStringLiteral("wired"), isMakerCameraName(displayName), *name, key, model, serial, physicalUnitId,
         QString(), deviceId});
    // Stored only if something is left after normalisation, so a record without the entry has no
    // known cable serial.
    const QString cable = normalizeWiredCableSerial(wiredCableSerial);
    if (!cable.isEmpty())
        record.insert(QStringLiteral("wiredCableSerial"), cable);
    return addRegistration(record,
                           RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "카메라가 등록되었습니다. (%1)")).arg(model));
}

// A non-empty return does not prove that a record was added: if the stable key is already
// registered, the id of its holder comes back along with the already-registered message.
QString CameraRegistry::registerWireless(const QString& serialNumber, const QString& displayName,
                                         const QString& rtspUrl, const QString& physicalUnitId,
                                         const QString& cameraModel, const QString& wifiSsid)
{
    if (!acceptAnotherWirelessCamera())
        return {};
    const QString serial = serialNumber.trimmed();
    const QString model = normalizeCameraModel(cameraModel);
    // A blank address falls back to the default. Both kinds go through normalisation, so the
    // stored URL and a key built from it agree.
    const QString url = normalizeRtspUrl(rtspUrl.trimmed().isEmpty() ? defaultWirelessRtspUrl() : rtspUrl);
    if (!acceptWirelessCamera(serial, model, url))
        return {};
    // The key normally comes from the network name and serial. When these give none, the address
    // stands in, so the record still has a non-empty key to be found by.
    QString key = wirelessStableKeyFor(wifiSsid, serial);
    if (key.isEmpty())
        key = QStringLiteral("wireless:") + url;
    const int holder = indexOfStableKey(key);
    if (holder >= 0) {
        setStatusMessage(RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "이미 등록된 카메라입니다.")));
        return m_cameras.at(holder).toMap().value(QStringLiteral("registeredCameraId")).toString();
    }
    const std::optional<NewName> name = chooseWirelessName(displayName.trimmed(), wifiSsid);
    if (!name)
        return {};

    const QString now = nowIsoUtc();
    const QString id = newRegisteredCameraId();
    // The trailing empty device id makes the new record start offline.
    const QVariantMap record = newRegistrationRecord(
        id, now,
        {QStringLiteral("wireless"), true, *name, key, model, serial, physicalUnitId, url, QString()});
    return addRegistration(record, RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "무선 카메라가 등록되었습니다.")));
}

// Returns true when the camera ends up with the requested name, including when nothing had to
// change. An unknown id fails without a message; the other refusals set one.
bool CameraRegistry::renameCamera(const QString& registeredCameraId, const QString& displayName)
{
    const int index = indexOfCamera(registeredCameraId);
    if (index < 0)
        return false;
    if (isRecording(registeredCameraId)) {
        setStatusMessage(RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "녹화 중에는 카메라 이름을 변경할 수 없습니다.")));
        return false;
    }
    const QString name = displayName.trimmed();
    if (refuseDisplayName(name))
        return false;
    QVariantMap record = m_cameras.at(index).toMap();
    // Names differing only in case or outer spaces count as unchanged: asking for "lobby" on a
    // camera stored as "Lobby" succeeds, writes nothing and leaves the edited flag alone.
    if (record.value(QStringLiteral("displayName")).toString().trimmed().compare(name, Qt::CaseInsensitive) == 0)
        return true;
    if (isDisplayNameTaken(name, registeredCameraId)) {
        setStatusMessage(nameTakenText());
        return false;
    }
    record.insert(QStringLiteral("displayName"), name);
    // From now on retranslateDefaultNames, updateWirelessSsidIdentity and setAutoDisplayName leave
    // this name in place.
    record.insert(QStringLiteral("nameUserEdited"), true);
    commitUpdate(index, record);
    return true;
}

// Removes the record, clears what the settings store keeps under this id, then saves and signals.
// By the time cameraUnregistered goes out, the id is no longer in the list.
bool CameraRegistry::unregisterCamera(const QString& registeredCameraId)
{
    const int index = indexOfCamera(registeredCameraId);
    if (index < 0)
        return false;
    if (isRecording(registeredCameraId)) {
        setStatusMessage(RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "녹화 중에는 카메라 등록을 해제할 수 없습니다.")));
        return false;
    }
    m_cameras.removeAt(index);
    // The registry can run without a settings store, so the pointer is tested before each use.
    if (m_store) {
        m_store->clearWiredImageSettingsFor(registeredCameraId);
        m_store->clearPendingWifiRejoinForCamera(registeredCameraId);
    }
    persist();
    Q_EMIT camerasChanged();
    Q_EMIT cameraUnregistered(registeredCameraId);
    setStatusMessage(RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "카메라 등록이 해제되었습니다.")));
    return true;
}

bool CameraRegistry::unregisterPhysicalUnit(const QString& physicalUnitId)
{
    const QString unit = physicalUnitId.trimmed();
    // A blank id would otherwise match each record that has no physical unit and remove them
    // together.
    if (unit.isEmpty())
        return false;
    QStringList removed;
    // Runs from the end so that a removal does not shift entries still to be visited: with matches
    // at 1 and 3, removing 3 first leaves 1 where it was. The ids are collected in that reverse
    // order.
    for (int i = int(m_cameras.size()) - 1; i >= 0; --i) {
        const QVariantMap record = m_cameras.at(i).toMap();
        if (record.value(QStringLiteral("physicalUnitId")).toString().trimmed() != unit)
            continue;
        removed.append(record.value(QStringLiteral("registeredCameraId")).toString());
        m_cameras.removeAt(i);
    }
    if (removed.isEmpty())
        return false;
    if (m_store) {
        for (const QString& id : std::as_const(removed)) {
            m_store->clearWiredImageSettingsFor(id);
            m_store->clearPendingWifiRejoinForCamera(id);
        }
    }
    persist();
    Q_EMIT camerasChanged();
    // The signals wait until the whole group is gone and saved, so a listener never sees it half
    // removed. camerasChanged goes out once, cameraUnregistered once for each id.
    for (const QString& id : std::as_const(removed))
        Q_EMIT cameraUnregistered(id);
    setStatusMessage(RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "카메라 등록이 해제되었습니다.")));
    return true;
}

// Changes the serial and, for a wireless camera whose key contains a network name, rebuilds the
// stable key, since that key is made from both. Setting the same serial again succeeds without a
// write.
bool CameraRegistry::updateSerialNumber(const QString& registeredCameraId, const QString& serialNumber)
{
    const int index = indexOfCamera(registeredCameraId);
    if (index < 0)
        return false;
    const QString serial = serialNumber.trimmed();
    if (!acceptUnusedSerialNumber(serial, registeredCameraId,
                                  RegistryStatusText(QT_TRANSLATE_NOOP("QObject", "시리얼 번호가 너무 깁니다."))))
        return false;
    QVariantMap record = m_cameras.at(index).toMap();
    if (record.value(QStringLiteral("serialNumber")).toString().trimmed() == serial)
        return true;
    record.insert(QStringLiteral("serialNumber"), serial);
    if (record.value(QStringLiteral("type")).toString() == QLatin1String("wireless")) {
        const QString ssid = ssidFromWirelessStableKey(record.value(QStringLiteral("stableKey")).toString());
        // A key that yields no network name, such as one built from the address, stays as it is.
        if (!ssid.isEmpty()) {
            const QString key = wirelessStableKeyFor(ssid, serial);
            if (!key.isEmpty()) {
                const int holder = indexOfStableKey(key);
                // Finding the camera itself under the new key is no conflict; only another record
                // is. Returning here also drops the serial set above, because record is still a
                // local copy.
                if (holder >= 0 && holder != index) {
                    setStatusMessage(deviceInUseText());
                    return false;
                }
                record.insert(QStringLiteral("stableKey"), key);
            }
        }
    }
    record.insert(QStringLiteral("updatedAt"), nowIsoUtc());
    m_cameras[index] = record;
    // Wired image settings are stored by camera id, which does not change here, so they would
    // outlive the old serial unless cleared.
    if (m_store)
        m_store->clearWiredImageSettingsFor(registeredCameraId);
    persist();
    Q_EMIT camerasChanged();
    Q_EMIT cameraUpdated(registeredCameraId);
    return true;
}

// Moves a wireless camera to another network name, updating its key and, if the user has not
// edited it, its display name. Both changes are committed together or not at all.
bool CameraRegistry::updateWirelessSsidIdentity(const QString& registeredCameraId, const QString& ssid)
{
    const int index = indexOfCamera(registeredCameraId);
    if (index < 0)
        return false;
    QVariantMap record = m_cameras.at(index).toMap();
    if (record.value(QStringLiteral("type")).toString() != QLatin1String("wireless"))
        return false;
    const QString key = wirelessStableKeyFor(ssid, record.value(QStringLiteral("serialNumber")).toString().trimmed());
    const QString canonical = mavo::app::canonicalWirelessSsid(ssid);
    // A network name that gives no key or no canonical form is refused silently.
    if (key.isEmpty() || canonical.isEmpty())
        return false;
    const int holder = indexOfStableKey(key);
    if (holder >= 0 && holder != index) {
        setStatusMessage(deviceInUseText());
        return false;
    }
    bool changed = false;
    if (record.value(QStringLiteral("stableKey")).toString() != key) {
        record.insert(QStringLiteral("stableKey"), key);
        changed = true;
    }
    const QString name = wirelessAutoDisplayName(canonical);
    if (!record.value(QStringLiteral("nameUserEdited")).toBool()
        && record.value(QStringLiteral("displayName")).toString() != name) {
        // A taken name refuses the whole update: the key changed above exists only in the local
        // copy and is lost on return.
        if (isDisplayNameTaken(name, registeredCameraId)) {
            setStatusMessage(nameTakenText());
            return false;
        }
        record.insert(QStringLiteral("displayName"), name);
        changed = true;
    }
    // If key and name already match, the call succeeds without saving or moving updatedAt.
    if (changed)
        commitUpdate(index, record);
    return true;
}

// Applies a name that the program derived. It never overwrites one the user edited, and it refuses
// without a status message, so the caller learns of it only from the return value. The edited flag
// stays unset, which lets a later automatic name replace this one.
bool CameraRegistry::setAutoDisplayName(const QString& registeredCameraId, const QString& name)
{
    const int index = indexOfCamera(registeredCameraId);
    QString trimmed = name.trimmed();
    if (index < 0 || trimmed.isEmpty())
        return false;
    QVariantMap record = m_cameras.at(index).toMap();
    if (record.value(QStringLiteral("nameUserEdited")).toBool())
        return false;
    if (record.value(QStringLiteral("type")).toString() == QLatin1String("wireless")) {
        // A wireless camera takes only SSID-style names here, which wirelessAutoDisplayName then
        // turns into the form to store. Other types only have to fit the length limit.
        if (!mavo::app::isWirelessSsidDisplayName(trimmed))
            return false;
        trimmed = wirelessAutoDisplayName(trimmed);
    } else if (trimmed.size() > kMaxDisplayNameLength) {
        return false;
    }
    if (isDisplayNameTaken(trimmed, registeredCameraId))
        return false;
    // Compares exactly, so unlike in renameCamera a change of case alone is saved.
    if (record.value(QStringLiteral("displayName")).toString() == trimmed)
        return true;
    record.insert(QStringLiteral("displayName"), trimmed);
    commitUpdate(index, record);
    return true;
}

} // namespace mavo::app

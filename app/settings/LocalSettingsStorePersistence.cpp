// Reading and writing the two stored forms of the settings store, and the
// import of the settings an older installation kept under another name.
#include "settings/LocalSettingsStore.h"

#include "AppFolders.h"
#include "settings/RecordingPresets.h"
#include "settings/SettingsMigrations.h"
#include "settings/SettingsValues.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

#include <cmath>
#include <limits>

namespace mavo::app {

namespace {

// Both names select the QSettings store that storedLanguage(), readQSettings() and
// writeQSettings() open. They must agree in all three, and changing either one makes the program
// look in a different, probably empty store, so existing settings would seem lost.
const QString kOrganization = QStringLiteral("MAVO");
const QString kApplication = QStringLiteral("CameraManager");
// The application name an older installation kept its settings under.
const QString kLegacyApplication = QStringLiteral("MAVO Camera Manager");

// Gives the fixed token that the log lines print for a QSettings status. A value outside the three
// cases falls through the switch to "unknown", so callers can print the result without checking
// it.
const char* statusName(QSettings::Status status)
{
    switch (status) {
    case QSettings::NoError:
        return "ok";
    case QSettings::AccessError:
        return "access-error";
    case QSettings::FormatError:
        return "format-error";
    }
    return "unknown";
}

// Any number, also one out of the integer range; a text that is no number reads as 0.
int versionFromNumber(double value)
{
    // NaN fails every comparison, so it would pass both range tests below and reach the cast. It
    // is caught first and becomes 0, which readers treat as the oldest version.
    if (std::isnan(value))
        return 0;
    // Converting a double outside the int range is undefined in C++, so both ends are clamped
    // before the cast: 3e9 gives the largest int. In between, the cast cuts the fraction off, so
    // 7.9 gives 7.
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}

// Goes through double because the stored value may come back as text: "12" becomes 12.0 and then
// 12, while "3e9" parses and is clamped by versionFromNumber(). A missing value or text such as
// "abc" leaves ok false and gives 0.
int versionFromVariant(const QVariant& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? versionFromNumber(number) : 0;
}

// Turns slot 1 into "1", the key form used in the in-memory slot maps and as member names in
// settings.json. Going through one helper keeps the readers and the JSON writer on the same
// spelling.
QString slotKey(int slot)
{
    return QString::number(slot);
}

// Builds a cleaned copy of a map from camera id to preference. The caller passes the normalizer,
// so one loop serves both output profiles and encoding quality. Entries whose trimmed id or
// normalized value is empty are dropped.
QVariantMap normalizedCameraMap(const QVariantMap& stored, QString (*normalize)(const QString&))
{
    QVariantMap result;
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
        const QString key = it.key().trimmed();
        const QString value = normalize(it.value().toString());
        if (key.isEmpty() || value.isEmpty())
            continue;
        // The trimmed key can match one inserted earlier, for example "a" after " a". The insert
        // then replaces the earlier value, so the entry later in key order wins.
        result.insert(key, value);
    }
    return result;
}

// Rebuilds each record through makeSlotRecord() from just its slot id and camera id, so other
// members of a stored record are not passed on. Records without a slot id are skipped; the result
// can therefore be empty, in which case applyStoredForm() falls back to the slots of the layout
// mode.
QVariantList slotRecordsFrom(const QVariantList& stored)
{
    QVariantList slots;
    for (const QVariant& value : stored) {
        const QVariantMap record = value.toMap();
        const QString slotId = record.value(QStringLiteral("slotId")).toString();
        if (slotId.isEmpty())
            continue;
        slots.append(makeSlotRecord(slotId, record.value(QStringLiteral("registeredCameraId")).toString()));
    }
    return slots;
}

// Forces each element to be a map. An element of another type becomes an empty map instead of
// being skipped, so the list keeps its length and order.
QVariantList mapsFrom(const QVariantList& stored)
{
    QVariantList maps;
    for (const QVariant& value : stored)
        maps.append(value.toMap());
    return maps;
}

// The newer value wins whenever it is present, even if the older one disagrees. The older one is
// inverted: expanded=true gives collapsed=false. With neither present the panel starts open.
bool leftPanelCollapsedFrom(const QVariant& collapsed, const QVariant& expanded)
{
    if (collapsed.isValid())
        return collapsed.toBool();
    if (expanded.isValid())
        return !expanded.toBool();
    return false;
}

// ---- JSON helpers: a member of another type reads as absent ----

QString jsonString(const QJsonObject& object, const char* key, const QString& fallback = QString())
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : fallback;
}

// Returns an invalid QVariant for an absent member, not false, because leftPanelCollapsedFrom()
// uses isValid() to decide whether to try the older key.
QVariant jsonBool(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isBool() ? QVariant(value.toBool()) : QVariant();
}

// If the member itself is absent or not an object, toObject() yields an empty object and the
// result is an empty map. Inside it, entries that are not strings are left out, while the rest are
// still used.
QVariantMap jsonStringMap(const QJsonObject& object, const char* key)
{
    QVariantMap result;
    const QJsonObject members = object.value(QLatin1String(key)).toObject();
    for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
        if (it.value().isString())
            result.insert(it.key(), it.value().toString());
    }
    return result;
}

// Works like jsonStringMap() but keeps the entries that are objects, converting each to a nested
// QVariantMap. This matches the shape the QSettings side gets from toMap().
QVariantMap jsonObjectMap(const QJsonObject& object, const char* key)
{
    QVariantMap result;
    const QJsonObject members = object.value(QLatin1String(key)).toObject();
    for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
        if (it.value().isObject())
            result.insert(it.key(), it.value().toObject().toVariantMap());
    }
    return result;
}

// Unlike the map helpers, this does not filter: an array element that is no object becomes an
// empty map, as in mapsFrom(), so both stored forms yield lists of the same shape.
QVariantList jsonObjectList(const QJsonObject& object, const char* key)
{
    QVariantList result;
    for (const QJsonValue& element : object.value(QLatin1String(key)).toArray())
        result.append(element.toObject().toVariantMap());
    return result;
}

// False, with the reason logged, for a file that is missing, cannot be read or holds no JSON object.
bool readJsonObject(const QString& path, QJsonObject* json)
{
    QFile file(path);
    // A missing file returns without a log line; the two failures below are logged because there a
    // file exists but cannot be used.
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "settings-json-read-failed path=" + file.fileName()
                                    + " error=" + file.errorString();
        return false;
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    // A document can parse without error and still hold an array at the top, so both conditions
    // are tested. The output object is assigned after this check, which leaves the caller's object
    // untouched on failure.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        qWarning().noquote() << "settings-json-read-failed path=" + file.fileName() + " error="
                                    + (parseError.error != QJsonParseError::NoError
                                           ? parseError.errorString()
                                           : QStringLiteral("not an object"));
        return false;
    }
    *json = document.object();
    return true;
}

// Inverse of jsonObjectList(): the order of the list is kept, and a value that is not a map is
// written as an empty object.
QJsonArray jsonArrayOfMaps(const QVariantList& maps)
{
    QJsonArray array;
    for (const QVariant& value : maps)
        array.append(QJsonObject::fromVariantMap(value.toMap()));
    return array;
}

// Inverse of jsonObjectMap(), with the map keys used unchanged as member names.
QJsonObject jsonObjectOfMaps(const QVariantMap& maps)
{
    QJsonObject object;
    for (auto it = maps.constBegin(); it != maps.constEnd(); ++it)
        object.insert(it.key(), QJsonObject::fromVariantMap(it.value().toMap()));
    return object;
}

} // namespace

// Computes the path without creating the folder; writeJson() makes the folder before it writes.
// The reader, the writer and moveUnreadableJsonAside() all take the path from here, so they work
// on the same file.
QString LocalSettingsStore::settingsJsonPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("settings.json"));
}

// Fills the members from the first source that works: the QSettings store, then settings.json,
// then the defaults. Whichever it was, the slots and recording preferences are then completed, the
// result is written back once if reading changed something, and the change signals go out last so
// that listeners see the finished state.
void LocalSettingsStore::load()
{
    // Cleared before reading because the steps below only ever set it. A flag left from an earlier
    // load would cause a needless write.
    m_rewritePending = false;
    base::appDataDir(); // moves the contents of older data folders into the current one

    // A false result means the store is empty while a settings.json exists, so the JSON file is
    // tried only in that case. A store that holds keys takes precedence, even if settings.json has
    // other values.
    bool read = readQSettings();
    if (!read)
        read = readJson();

    if (read) {
        setStatusMessage(QString());
    } else {
        // Keep the unreadable file for inspection; the defaults replace it below.
        moveUnreadableJsonAside();
        resetToDefaults();
        setStatusMessage(QCoreApplication::translate(
            "QObject", "설정을 불러오지 못해 기본값으로 시작합니다."));
        qWarning().noquote() << "settings-load-failed action=defaults";
    }

    // These steps run for stored values and for defaults alike, so both end in the same completed
    // form. They come before the write below, so what they fill in is part of what is saved.
    normalizeSlots();
    ensureSlotRecordingPrefs(m_recordingOutputProfile, m_recordingQualityPreset);
    migrateSlotPrefsToCameras();
    m_loaded = true;
    // One write covers all the reasons collected on the way: an import from the older name, a
    // corrected quality or profile, or an older settings version. When none applies, loading
    // leaves both stored forms as they are.
    if (m_rewritePending) {
        persist();
        m_rewritePending = false;
    }

    // Emitted on each load without comparing old and new values, so listeners must accept a signal
    // whose value did not change.
    Q_EMIT languageChanged();
    Q_EMIT recordingBasePathChanged();
    Q_EMIT recordingSlotBasePathsChanged();
    Q_EMIT recordingQualityPresetChanged();
    Q_EMIT recordingOutputProfileChanged();
    Q_EMIT layoutChanged();
    Q_EMIT selectionChanged();
    Q_EMIT camerasChanged();
    Q_EMIT leftPanelCollapsedChanged();
    Q_EMIT lastRegisterPrefsChanged();
}

// Writes the current members whether or not they changed. Called before load(), it would replace
// both stored forms with whatever the members hold at that moment, so load() belongs first.
void LocalSettingsStore::save()
{
    m_loaded = true;
    persist();
}

// Normalizes the slots once, up front, so that both forms receive the same records. The writers
// log their own failures and return nothing; a failed write of one form therefore does not stop
// the other, and callers are not told.
void LocalSettingsStore::persist()
{
    normalizeSlots();
    writeQSettings();
    writeJson();
}

// Changes members only: nothing is written and no signal is emitted, both of which load() handles
// afterwards.
void LocalSettingsStore::resetToDefaults()
{
    m_language = QStringLiteral("ko");
    m_layoutMode = QStringLiteral("single");
    // Derived from m_layoutMode, so the mode has to be assigned first.
    m_layoutSlots = slotListForLayoutMode(m_layoutMode);
    m_selectedSlotId = QStringLiteral("slot-1");
    m_selectedRegisteredCameraId.clear();
    m_registeredCameras.clear();
    m_cameraFormats.clear();
    m_previewOutputs.clear();
    m_wiredImageSettings.clear();
    m_recordingBasePath.clear();
    m_recordingSlotOutputProfiles.clear();
    m_recordingSlotEncodingQuality.clear();
    m_recordingCameraOutputProfiles.clear();
    m_recordingCameraEncodingQuality.clear();
    m_recordingSlotBasePaths.clear();
    m_recordingQualityPreset = QString::fromLatin1(kDefaultEncodingQuality);
    m_recordingOutputProfile = QString::fromLatin1(kDefaultRecordingOutputProfileId);
    m_leftPanelCollapsed = false;
    m_lastRegisterConnectionType = QStringLiteral("wired");
    m_lastRegisterCameraModel = QStringLiteral("RKA310");
}

// Keeps the bad file under a new name next to the original. When there is no file it does nothing,
// and when keeping it fails it only logs, so loading goes on with the defaults either way.
void LocalSettingsStore::moveUnreadableJsonAside()
{
    const QString path = settingsJsonPath();
    if (!QFileInfo::exists(path))
        return;
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmssZ"));
    QString aside = path + QStringLiteral(".corrupt-") + stamp;
    // The stamp has a resolution of one second, so a second file within the same second would get
    // the same name. The loop then appends -2, -3 and so on until the name is free, and no earlier
    // kept file is overwritten.
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + QString::number(n);
    // Copying is the fallback for when the rename is refused. In that case the original also stays
    // at its old path.
    if (QFile::rename(path, aside) || QFile::copy(path, aside)) {
        qWarning().noquote() << "settings-json-unreadable action=moved-aside path=" + path
                                    + " kept=" + aside;
    } else {
        qWarning().noquote() << "settings-json-unreadable action=keep-failed path=" + path;
    }
}

// Normalizes the global quality and profile and hands them to ensureSlotRecordingPrefs(). It also
// decides whether the stored forms need rewriting, which load() acts on later.
void LocalSettingsStore::readGlobalRecordingPrefs(const QString& storedQuality,
                                                  const QString& storedProfile, int storedVersion)
{
    const QString quality = normalizeEncodingQuality(storedQuality);
    const QString profile = normalizeOutputProfileId(storedProfile);
    // The comparison uses the trimmed, lower-case text, so a difference in case or outer blanks
    // alone does not force a rewrite. A value that the normalizer replaced with another one does.
    if (quality != storedQuality.trimmed().toLower() || profile != storedProfile.trimmed().toLower())
        m_rewritePending = true;
    // The profile comes first here, the reverse of this method's own parameters. Both are strings,
    // so a swap would compile unnoticed.
    ensureSlotRecordingPrefs(profile, quality);
    // A missing or unreadable version arrives as 0 and counts as old. A version above the current
    // one does not trigger a rewrite here, but the next save stamps the current number over it.
    if (storedVersion < kSettingsVersion)
        m_rewritePending = true;
}

// Common shape for both stored forms. The two storedFormOf() overloads fill it with mostly raw
// values and applyStoredForm() normalizes them into the members, so the rules for defaults and
// migration exist once. A new setting needs a field here, a line in both overloads, in
// applyStoredForm() or its helpers, and in both writers.
struct LocalSettingsStore::StoredForm
{
    int version = 0;
    QString language;
    QString layoutMode;
    QString recordingBasePath;
    // Keyed by slot number.
    QVariantMap slotBasePaths;
    // A slot with no stored value has no entry here, as opposed to an entry with empty text, which
    // would be normalized like any other value.
    QVariantMap slotOutputProfiles;
    QVariantMap slotEncodingQuality;
    // Keyed by registered camera id.
    QVariantMap cameraOutputProfiles;
    QVariantMap cameraEncodingQuality;
    QString quality;
    QString profile;
    QString selectedSlotId;
    QString selectedRegisteredCameraId;
    // Held as a QVariant so that "not stored" (invalid) stays distinct from a stored false.
    QVariant leftPanelCollapsed;
    // The older, inverted form of leftPanelCollapsed.
    QVariant devicePanelExpanded;
    QString lastRegisterConnectionType;
    QString lastRegisterCameraModel;
    QVariantList slots;
    QVariantList registeredCameras;
    // Only input for migrateWirelessEndpoints(). Neither writer stores this list again.
    QVariantList wirelessEndpoints;
    QVariantMap cameraFormats;
    QVariantMap previewOutputs;
    QVariantMap wiredImageSettings;
    QVariantMap pendingWifiRejoin;
};

// Opens the store itself and touches no member, so the language can be had without running load().
// It looks neither at settings.json nor at the older application name; a missing key passes an
// empty text to normalizeLanguage().
QString LocalSettingsStore::storedLanguage()
{
    const QSettings settings(QSettings::defaultFormat(), QSettings::UserScope, kOrganization, kApplication);
    return normalizeLanguage(settings.value(QStringLiteral("ui/language")).toString());
}

// Reads the slash-separated keys of the QSettings store without changing it. The version is passed
// in because readQSettings() has already parsed it to tell an empty store from a filled one.
LocalSettingsStore::StoredForm LocalSettingsStore::storedFormOf(const QSettings& settings, int version)
{
    StoredForm stored;
    stored.version = version;
    stored.language = settings.value(QStringLiteral("ui/language")).toString();
    stored.layoutMode = settings.value(QStringLiteral("layout/mode")).toString();
    stored.recordingBasePath = settings.value(QStringLiteral("recording/basePath")).toString();
    // The base path is inserted even when empty, since applyStoredRecordingPrefs() drops empty
    // paths. Profile and quality are tested with contains() first, because there an empty entry
    // would be normalized and end up looking like a stored choice.
    for (const int slot : {1, 2}) {
        const QString prefix = QStringLiteral("recording/slot/%1/").arg(slot);
        stored.slotBasePaths.insert(slotKey(slot), settings.value(prefix + QStringLiteral("basePath")).toString());
        if (settings.contains(prefix + QStringLiteral("outputProfile")))
            stored.slotOutputProfiles.insert(slotKey(slot),
                                             settings.value(prefix + QStringLiteral("outputProfile")).toString());
        if (settings.contains(prefix + QStringLiteral("encodingQualityPreset")))
            stored.slotEncodingQuality.insert(
                slotKey(slot), settings.value(prefix + QStringLiteral("encodingQualityPreset")).toString());
    }
    stored.cameraOutputProfiles = settings.value(QStringLiteral("recording/cameraOutputProfiles")).toMap();
    stored.cameraEncodingQuality = settings.value(QStringLiteral("recording/cameraEncodingQuality")).toMap();
    // The choice depends on whether the newer key exists, not on its content: an existing but
    // empty encodingQualityPreset still hides the older qualityPreset.
    stored.quality = settings.contains(QStringLiteral("recording/encodingQualityPreset"))
                         ? settings.value(QStringLiteral("recording/encodingQualityPreset")).toString()
                         : settings.value(QStringLiteral("recording/qualityPreset")).toString();
    stored.profile = settings.value(QStringLiteral("recording/outputProfile")).toString();

    stored.selectedSlotId = settings.value(QStringLiteral("selection/slotId"), QStringLiteral("slot-1")).toString();
    stored.selectedRegisteredCameraId = settings.value(QStringLiteral("selection/registeredCameraId")).toString();
    // Read without a type conversion, so a missing key stays an invalid QVariant and the older key
    // can take effect.
    stored.leftPanelCollapsed = settings.value(QStringLiteral("ui/leftPanelCollapsed"));
    stored.devicePanelExpanded = settings.value(QStringLiteral("ui/devicePanelExpanded"));
    stored.lastRegisterConnectionType = settings.value(QStringLiteral("ui/lastRegisterConnectionType")).toString();
    stored.lastRegisterCameraModel = settings.value(QStringLiteral("ui/lastRegisterCameraModel")).toString();

    stored.slots = settings.value(QStringLiteral("layout/slots")).toList();
    stored.registeredCameras = mapsFrom(settings.value(QStringLiteral("cameras/registered")).toList());
    stored.wirelessEndpoints = mapsFrom(settings.value(QStringLiteral("cameras/wirelessEndpoints")).toList());
    stored.cameraFormats = settings.value(QStringLiteral("cameras/formats")).toMap();
    stored.previewOutputs = settings.value(QStringLiteral("cameras/previewOutputs")).toMap();
    stored.wiredImageSettings = settings.value(QStringLiteral("cameras/wiredImageSettings")).toMap();
    stored.pendingWifiRejoin = settings.value(QStringLiteral("wifi/pendingRejoin")).toMap();
    // The settings store drops a rejoin that names no camera; settings.json keeps it.
    if (!stored.pendingWifiRejoin.value(QStringLiteral("targetSsid")).toString().trimmed().isEmpty()
        && stored.pendingWifiRejoin.value(QStringLiteral("registeredCameraId")).toString().trimmed().isEmpty())
        stored.pendingWifiRejoin.clear();
    return stored;
}

// Reads the flat member names of settings.json into the same fields. Members of a wrong type count
// as absent, so one damaged value costs that setting and not the whole file.
LocalSettingsStore::StoredForm LocalSettingsStore::storedFormOf(const QJsonObject& json)
{
    StoredForm stored;
    const QJsonValue versionValue = json.value(QLatin1String("settingsVersion"));
    // Only a JSON number counts as a version. The text "12" gives 0 here, whereas
    // versionFromVariant() would accept it from the QSettings store.
    stored.version = versionValue.isDouble() ? versionFromNumber(versionValue.toDouble()) : 0;
    stored.language = jsonString(json, "uiLanguage");
    stored.layoutMode = jsonString(json, "layoutMode");
    stored.recordingBasePath = jsonString(json, "recordingBasePath");
    stored.slotBasePaths = jsonStringMap(json, "recordingSlotBasePaths");
    stored.slotOutputProfiles = jsonStringMap(json, "recordingSlotOutputProfiles");
    stored.slotEncodingQuality = jsonStringMap(json, "recordingSlotEncodingQuality");
    stored.cameraOutputProfiles = jsonStringMap(json, "recordingCameraOutputProfiles");
    stored.cameraEncodingQuality = jsonStringMap(json, "recordingCameraEncodingQuality");
    // Follows the same preference for the newer name as the QSettings reader, but a newer member
    // that is no string also falls back to the older one.
    stored.quality = json.value(QLatin1String("encodingQualityPreset")).isString()
                         ? jsonString(json, "encodingQualityPreset")
                         : jsonString(json, "recordingQualityPreset");
    stored.profile = jsonString(json, "recordingOutputProfile");

    stored.selectedSlotId = jsonString(json, "selectedSlotId", QStringLiteral("slot-1"));
    stored.selectedRegisteredCameraId = jsonString(json, "selectedRegisteredCameraId");
    stored.leftPanelCollapsed = jsonBool(json, "leftPanelCollapsed");
    stored.devicePanelExpanded = jsonBool(json, "devicePanelExpanded");
    stored.lastRegisterConnectionType = jsonString(json, "lastRegisterConnectionType");
    stored.lastRegisterCameraModel = jsonString(json, "lastRegisterCameraModel");

    stored.slots = jsonObjectList(json, "slots");
    stored.registeredCameras = jsonObjectList(json, "registeredCameras");
    stored.wirelessEndpoints = jsonObjectList(json, "wirelessEndpoints");
    stored.cameraFormats = jsonObjectMap(json, "cameraFormats");
    stored.previewOutputs = jsonObjectMap(json, "previewOutputs");
    stored.wiredImageSettings = jsonObjectMap(json, "wiredImageSettings");
    const QJsonValue rejoin = json.value(QLatin1String("pendingWifiRejoin"));
    stored.pendingWifiRejoin = rejoin.isObject() ? rejoin.toObject().toVariantMap() : QVariantMap();
    return stored;
}

// Replaces the slot and camera recording maps. The slot maps are cleared first so that entries of
// an earlier load do not survive when the stored form lacks them.
void LocalSettingsStore::applyStoredRecordingPrefs(const StoredForm& stored)
{
    m_recordingSlotBasePaths.clear();
    for (auto it = stored.slotBasePaths.constBegin(); it != stored.slotBasePaths.constEnd(); ++it) {
        const QString path = it.value().toString().trimmed();
        // An unset path is represented by a missing key, so blank text is not inserted.
        if (!path.isEmpty())
            m_recordingSlotBasePaths.insert(it.key(), path);
    }
    m_recordingSlotOutputProfiles.clear();
    for (auto it = stored.slotOutputProfiles.constBegin(); it != stored.slotOutputProfiles.constEnd(); ++it)
        m_recordingSlotOutputProfiles.insert(it.key(), normalizeOutputProfileId(it.value().toString()));
    m_recordingSlotEncodingQuality.clear();
    for (auto it = stored.slotEncodingQuality.constBegin(); it != stored.slotEncodingQuality.constEnd(); ++it)
        m_recordingSlotEncodingQuality.insert(it.key(), normalizeEncodingQuality(it.value().toString()));
    // Camera entries that normalize to empty text are dropped, while the slot loops above keep
    // each key they are given.
    m_recordingCameraOutputProfiles = normalizedCameraMap(stored.cameraOutputProfiles, normalizeOutputProfileId);
    m_recordingCameraEncodingQuality = normalizedCameraMap(stored.cameraEncodingQuality, normalizeEncodingQuality);
}

// Takes over the cameras and everything keyed to them. The list is first assigned and then edited
// in place by the two helpers, so m_registeredCameras holds the migrated cameras once this
// returns.
void LocalSettingsStore::applyStoredCameras(const StoredForm& stored)
{
    m_registeredCameras = stored.registeredCameras;
    ensurePhysicalUnitIdKeys(m_registeredCameras);
    // Emptied so that the log describes this load alone. The lines stay in the member after being
    // logged because writeJson() stores them too.
    m_migrationV6WirelessLog.clear();
    migrateWirelessEndpoints(stored.version, m_registeredCameras, stored.wirelessEndpoints,
                             m_migrationV6WirelessLog);
    for (const QString& line : std::as_const(m_migrationV6WirelessLog))
        qInfo().noquote() << "settings-migration-v6" << line;

    m_cameraFormats = stored.cameraFormats;
    m_previewOutputs = stored.previewOutputs;
    // Image settings are accepted from version 10 on: a form at version 9 starts with an empty map
    // even if it contains the key, one at version 10 keeps its values.
    m_wiredImageSettings = stored.version >= 10 ? stored.wiredImageSettings : QVariantMap();
    m_pendingWifiRejoin = stored.pendingWifiRejoin;
}

// Single path from a stored form into the members, used for both sources. It may set
// m_rewritePending through readGlobalRecordingPrefs(), but it does not write or emit signals
// itself.
void LocalSettingsStore::applyStoredForm(const StoredForm& stored)
{
    m_language = normalizeLanguage(stored.language);
    m_layoutMode = normalizeLayoutMode(stored.layoutMode);
    m_recordingBasePath = keptFolderPath(stored.recordingBasePath);
    applyStoredRecordingPrefs(stored);

    m_selectedSlotId = stored.selectedSlotId;
    m_selectedRegisteredCameraId = stored.selectedRegisteredCameraId;
    m_leftPanelCollapsed = leftPanelCollapsedFrom(stored.leftPanelCollapsed, stored.devicePanelExpanded);
    m_lastRegisterConnectionType = normalizeConnectionType(stored.lastRegisterConnectionType);
    m_lastRegisterCameraModel = normalizeLastRegisterModel(stored.lastRegisterCameraModel);

    m_layoutSlots = slotRecordsFrom(stored.slots);
    // Also covers a stored list whose records all lacked a slot id. It relies on m_layoutMode
    // having been normalized above.
    if (m_layoutSlots.isEmpty())
        m_layoutSlots = slotListForLayoutMode(m_layoutMode);
    applyStoredCameras(stored);

    // Has to follow applyStoredRecordingPrefs(), which clears the slot maps: slot values filled in
    // before that would be lost.
    readGlobalRecordingPrefs(stored.quality, stored.profile, stored.version);
}

// Returns false in one case only: the store is empty and a settings.json exists, so load() should
// read that file. An access or format problem is logged but does not stop the reading; whatever
// keys are available are used.
bool LocalSettingsStore::readQSettings()
{
    QSettings settings(QSettings::defaultFormat(), QSettings::UserScope, kOrganization, kApplication);
    // Runs before the version and the keys are looked at, so imported settings are read in this
    // same load. The rewrite flag makes load() save them again in the current form.
    if (migrateLegacyQSettings(settings))
        m_rewritePending = true;
    if (settings.status() != QSettings::NoError)
        qWarning().noquote() << "settings-read-problem target=qsettings status="
                                    + QString::fromLatin1(statusName(settings.status()))
                                    + " file=" + settings.fileName();

    const int version = versionFromVariant(settings.value(QStringLiteral("settingsVersion")));
    // Both conditions are needed. A store with keys but no version is an old one and is read as
    // version 0; only a store without keys counts as empty.
    if (version <= 0 && settings.allKeys().isEmpty()) {
        m_language = QStringLiteral("ko");
        m_layoutMode = QStringLiteral("single");
        m_layoutSlots = slotListForLayoutMode(m_layoutMode);
        m_leftPanelCollapsed = false;
        m_recordingBasePath.clear();
        // With no settings.json either, this is a first start: the result is true, the starting
        // values set here are used, and load() shows no failure message.
        return !QFileInfo::exists(settingsJsonPath());
    }

    const StoredForm stored = storedFormOf(settings, version);
    // The list is removed from the store only after storedFormOf() has copied it, because
    // applyStoredForm() still needs it for the migration of the endpoints.
    if (version < 6)
        settings.remove(QStringLiteral("cameras/wirelessEndpoints"));
    applyStoredForm(stored);
    return true;
}

// An unusable file leaves the members untouched, since nothing is applied until the whole file has
// been parsed.
bool LocalSettingsStore::readJson()
{
    QJsonObject json;
    if (!readJsonObject(settingsJsonPath(), &json))
        return false;
    applyStoredForm(storedFormOf(json));
    return true;
}

// Updates the store key by key, so a key that should no longer exist has to be removed explicitly;
// merely not writing it would leave the old value to be read at the next load.
void LocalSettingsStore::writeQSettings()
{
    QSettings settings(QSettings::defaultFormat(), QSettings::UserScope, kOrganization, kApplication);
    settings.setValue(QStringLiteral("settingsVersion"), kSettingsVersion);
    settings.setValue(QStringLiteral("ui/language"), m_language);
    settings.setValue(QStringLiteral("layout/mode"), m_layoutMode);
    settings.setValue(QStringLiteral("layout/slots"), m_layoutSlots);
    settings.setValue(QStringLiteral("selection/slotId"), m_selectedSlotId);
    settings.setValue(QStringLiteral("selection/registeredCameraId"), m_selectedRegisteredCameraId);
    settings.setValue(QStringLiteral("cameras/registered"), m_registeredCameras);
    settings.remove(QStringLiteral("cameras/wirelessEndpoints"));
    settings.setValue(QStringLiteral("cameras/formats"), m_cameraFormats);
    settings.setValue(QStringLiteral("cameras/previewOutputs"), m_previewOutputs);
    settings.setValue(QStringLiteral("cameras/wiredImageSettings"), m_wiredImageSettings);
    settings.setValue(QStringLiteral("ui/leftPanelCollapsed"), m_leftPanelCollapsed);
    // The inverted older key is dropped now that leftPanelCollapsed has been written in its place.
    settings.remove(QStringLiteral("ui/devicePanelExpanded"));
    settings.setValue(QStringLiteral("ui/lastRegisterConnectionType"), m_lastRegisterConnectionType);
    settings.setValue(QStringLiteral("ui/lastRegisterCameraModel"), m_lastRegisterCameraModel);
    // An empty path is stored as a missing key, which reads back as empty text.
    if (m_recordingBasePath.isEmpty())
        settings.remove(QStringLiteral("recording/basePath"));
    else
        settings.setValue(QStringLiteral("recording/basePath"), m_recordingBasePath);
    for (const int slot : {1, 2}) {
        const QString prefix = QStringLiteral("recording/slot/%1/").arg(slot);
        const QString basePath = recordingSlotBasePath(slot);
        if (basePath.isEmpty())
            settings.remove(prefix + QStringLiteral("basePath"));
        else
            settings.setValue(prefix + QStringLiteral("basePath"), basePath);
        settings.setValue(prefix + QStringLiteral("outputProfile"), recordingOutputProfileForSlot(slot));
        settings.setValue(prefix + QStringLiteral("encodingQualityPreset"),
                          recordingEncodingQualityForSlot(slot));
    }
    settings.setValue(QStringLiteral("recording/cameraOutputProfiles"), m_recordingCameraOutputProfiles);
    settings.setValue(QStringLiteral("recording/cameraEncodingQuality"), m_recordingCameraEncodingQuality);
    // The global keys repeat the values of slot 1. Quality is written under both names, so a
    // reader that knows only the older name finds the same value.
    settings.setValue(QStringLiteral("recording/qualityPreset"), recordingEncodingQualityForSlot(1));
    settings.setValue(QStringLiteral("recording/encodingQualityPreset"), recordingEncodingQualityForSlot(1));
    settings.setValue(QStringLiteral("recording/outputProfile"), recordingOutputProfileForSlot(1));
    // Removing the key is what ends a finished rejoin; otherwise the next load would bring it
    // back.
    if (m_pendingWifiRejoin.isEmpty())
        settings.remove(QStringLiteral("wifi/pendingRejoin"));
    else
        settings.setValue(QStringLiteral("wifi/pendingRejoin"), m_pendingWifiRejoin);
    // Forces the write now. Left to the destructor, a failure would come after the status check
    // below and go unlogged.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        qWarning().noquote() << "settings-write-failed target=qsettings status="
                                    + QString::fromLatin1(statusName(settings.status()))
                                    + " file=" + settings.fileName();
}

// Writes the same state as writeQSettings() under flat member names. The object is built from
// nothing each time, so leaving a member out is enough to remove it from the file.
void LocalSettingsStore::writeJson()
{
    QJsonObject json;
    json.insert(QStringLiteral("settingsVersion"), kSettingsVersion);
    json.insert(QStringLiteral("uiLanguage"), m_language);
    json.insert(QStringLiteral("layoutMode"), m_layoutMode);
    json.insert(QStringLiteral("recordingBasePath"), m_recordingBasePath);

    QJsonObject slotPaths;
    for (auto it = m_recordingSlotBasePaths.constBegin(); it != m_recordingSlotBasePaths.constEnd(); ++it) {
        const QString path = it.value().toString().trimmed();
        if (!path.isEmpty())
            slotPaths.insert(it.key(), path);
    }
    json.insert(QStringLiteral("recordingSlotBasePaths"), slotPaths);
    QJsonObject slotProfiles;
    QJsonObject slotQualities;
    // The accessors supply a value for both slots, so the file lists slots 1 and 2 even if the
    // maps have no entry for them.
    for (const int slot : {1, 2}) {
        slotProfiles.insert(slotKey(slot), recordingOutputProfileForSlot(slot));
        slotQualities.insert(slotKey(slot), recordingEncodingQualityForSlot(slot));
    }
    json.insert(QStringLiteral("recordingSlotOutputProfiles"), slotProfiles);
    json.insert(QStringLiteral("recordingSlotEncodingQuality"), slotQualities);
    // The camera maps are normalized once more on the way out, so blank ids and empty values do
    // not reach the file even if they were put into the members after loading.
    json.insert(QStringLiteral("recordingCameraOutputProfiles"),
                QJsonObject::fromVariantMap(
                    normalizedCameraMap(m_recordingCameraOutputProfiles, normalizeOutputProfileId)));
    json.insert(QStringLiteral("recordingCameraEncodingQuality"),
                QJsonObject::fromVariantMap(
                    normalizedCameraMap(m_recordingCameraEncodingQuality, normalizeEncodingQuality)));
    json.insert(QStringLiteral("encodingQualityPreset"), recordingEncodingQualityForSlot(1));
    json.insert(QStringLiteral("recordingQualityPreset"), recordingEncodingQualityForSlot(1));
    json.insert(QStringLiteral("recordingOutputProfile"), recordingOutputProfileForSlot(1));
    json.insert(QStringLiteral("selectedSlotId"), m_selectedSlotId);
    json.insert(QStringLiteral("selectedRegisteredCameraId"), m_selectedRegisteredCameraId);
    json.insert(QStringLiteral("leftPanelCollapsed"), m_leftPanelCollapsed);
    json.insert(QStringLiteral("lastRegisterConnectionType"), m_lastRegisterConnectionType);
    json.insert(QStringLiteral("lastRegisterCameraModel"), m_lastRegisterCameraModel);
    json.insert(QStringLiteral("slots"), jsonArrayOfMaps(m_layoutSlots));
    json.insert(QStringLiteral("registeredCameras"), jsonArrayOfMaps(m_registeredCameras));
    // Present only while the member holds lines from the last load. Since load clears it when
    // applying a stored form, a later load that migrates nothing lets the next write drop it.
    if (!m_migrationV6WirelessLog.isEmpty())
        json.insert(QStringLiteral("migrationV6WirelessLog"), QJsonArray::fromStringList(m_migrationV6WirelessLog));
    json.insert(QStringLiteral("cameraFormats"), jsonObjectOfMaps(m_cameraFormats));
    json.insert(QStringLiteral("previewOutputs"), jsonObjectOfMaps(m_previewOutputs));
    json.insert(QStringLiteral("wiredImageSettings"), jsonObjectOfMaps(m_wiredImageSettings));
    if (!m_pendingWifiRejoin.isEmpty())
        json.insert(QStringLiteral("pendingWifiRejoin"), QJsonObject::fromVariantMap(m_pendingWifiRejoin));

    const QString path = settingsJsonPath();
    // QSaveFile does not create folders, so without this the first save into a new profile would
    // fail to open.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target in commit(). If the program
    // stops or the disk fills up before that, the previous settings.json stays whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning().noquote() << "settings-write-failed target=json path=" + path
                                    + " error=" + file.errorString();
        return;
    }
    file.write(QJsonDocument(json).toJson(QJsonDocument::Indented));
    // A failed write() is remembered and makes commit() return false, so this one check covers
    // both steps.
    if (!file.commit())
        qWarning().noquote() << "settings-write-failed target=json path=" + path
                                    + " error=" + file.errorString();
}

// Imports the settings kept under the older application name. Returns true only if keys were
// copied and stored, which tells readQSettings() to request a rewrite; with no older keys it
// returns at once.
bool LocalSettingsStore::migrateLegacyQSettings(QSettings& current)
{
    // Takes format and scope from the current store, so the two differ in the application name
    // alone.
    QSettings legacy(current.format(), current.scope(), kOrganization, kLegacyApplication);
    const QStringList legacyKeys = legacy.allKeys();
    if (legacyKeys.isEmpty())
        return false;

    bool copied = false;
    bool mayClear = true;
    // Copies only into an empty store, so older values do not overwrite newer ones. Keys are
    // copied unchanged, including the version, and the normal migration then handles them by that
    // version.
    if (current.allKeys().isEmpty()) {
        for (const QString& key : legacyKeys)
            current.setValue(key, legacy.value(key));
        // The sync must come before the older store is cleared: until it has reported success, the
        // copied values may exist in memory only.
        current.sync();
        copied = current.status() == QSettings::NoError;
        if (!copied) {
            // The older settings are the only copy until the import succeeds.
            mayClear = false;
            qWarning().noquote() << "settings-import-failed source=" + legacy.fileName()
                                        + " status=" + QString::fromLatin1(statusName(current.status()));
        } else {
            qInfo().noquote() << "settings-import source=" + legacy.fileName()
                                     + " keys=" + QString::number(legacyKeys.size());
        }
    }
    // Also reached when the current store already had keys; the older ones are then dropped
    // without a copy. Once cleared, later starts find no older keys and return early. After a
    // failed import the older store is kept, so the next start can try again.
    if (mayClear) {
        legacy.clear();
        legacy.sync();
    }
    return copied;
}

} // namespace mavo::app

/*
 * Holds the program's settings in memory, announces changes and saves them. A typical setter
 * normalises its value, returns early if nothing changes, and otherwise stores it, emits a signal
 * and calls writeThrough(). Recording preferences have layers: a camera's own entry, a slot's
 * entry, and a global value that is really the entry of the selected slot. Changing the selected
 * slot can therefore change the global profile and quality as well. Layout records are brought to
 * a fixed pair of slots whenever mode or layout is set.
 */
#include "settings/LocalSettingsStore.h"

#include "settings/RecordingPresets.h"
#include "settings/SettingsMigrations.h"
#include "settings/SettingsValues.h"
#include "settings/ShownCameraLimit.h"

#include <QCoreApplication>
#include <QTranslator>

namespace mavo::app {

namespace {

// The maps are keyed by text, so slot 1 is stored under "1".
QString slotKey(int slot)
{
    return QString::number(slot);
}

// A missing key and a blank value both give "", so callers treat them alike as no entry.
QString trimmedEntry(const QVariantMap& map, const QString& key)
{
    return map.value(key).toString().trimmed();
}

// Hands one preference chosen in a camera's settings to the setter of the
// layer it belongs to; that setter announces the change as it always does.
void setInRecordingPrefsLayer(LocalSettingsStore& store, const QString& registeredCameraId, int slotIndex,
                              const QString& value,
                              void (LocalSettingsStore::*setForCamera)(const QString&, const QString&),
                              void (LocalSettingsStore::*setForSlot)(int, const QString&),
                              void (LocalSettingsStore::*setGlobal)(const QString&))
{
    // The Global case leaves the switch and reaches the global setter below it, which writes the
    // entry of the selected slot.
    switch (recordingPrefsLayerFor(registeredCameraId, slotIndex)) {
    case RecordingPrefsLayer::Camera:
        (store.*setForCamera)(registeredCameraId, value);
        return;
    case RecordingPrefsLayer::Slot:
        (store.*setForSlot)(slotIndex, value);
        return;
    case RecordingPrefsLayer::Global:
        break;
    }
    (store.*setGlobal)(value);
}

} // namespace

// Starting values. The two recording members only mirror the selected slot: the getters
// recordingOutputProfile() and recordingQualityPreset() read the slot maps, which hold the actual
// choice.
LocalSettingsStore::LocalSettingsStore(QObject* parent)
    : QObject(parent)
    , m_language(QStringLiteral("ko"))
    , m_recordingQualityPreset(QString::fromLatin1(kDefaultEncodingQuality))
    , m_recordingOutputProfile(QString::fromLatin1(kDefaultRecordingOutputProfileId))
    , m_layoutMode(QStringLiteral("single"))
    , m_layoutSlots(slotListForLayoutMode(QStringLiteral("single")))
    , m_selectedSlotId(QStringLiteral("slot-1"))
    , m_lastRegisterConnectionType(QStringLiteral("wired"))
    , m_lastRegisterCameraModel(QStringLiteral("RKA310"))
{
}

LocalSettingsStore::~LocalSettingsStore()
{
    // The translator leaves the application before it is deleted, so no text lookup can reach a
    // dead object.
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator);
        delete m_translator;
        m_translator = nullptr;
    }
}

QString LocalSettingsStore::cameraFactoryPassword() const
{
    // The namespace has to be spelled out: the bare name would find this method and call itself
    // without end.
    return mavo::app::cameraFactoryPassword();
}

int LocalSettingsStore::settingsVersion() const
{
    // The version this program works with, not one read from a settings file.
    return kSettingsVersion;
}

QStringList LocalSettingsStore::availableLanguages() const
{
    return availableLanguageCodes();
}

// Saves only once m_loaded is set. Without the check, a setter called earlier would save starting
// values before the stored ones had been taken in.
void LocalSettingsStore::writeThrough()
{
    if (m_loaded)
        persist();
}

// A passing message: it is announced but not saved.
void LocalSettingsStore::setStatusMessage(const QString& text)
{
    if (m_statusMessage == text)
        return;
    m_statusMessage = text;
    Q_EMIT statusChanged();
}

// Gives the slot whose preferences count as the global ones. A selected id that is no shown slot
// yields 0 and becomes 1, so the callers have a slot number to work with.
int LocalSettingsStore::selectedSlotNumber() const
{
    const int slot = shownSlotNumberOfId(m_selectedSlotId);
    return slot == 0 ? 1 : slot;
}

// ---- simple properties ----

void LocalSettingsStore::setLanguage(const QString& code)
{
    // Normalised before the comparison, so another spelling of the current language causes neither
    // a signal nor a save.
    const QString language = normalizeLanguage(code);
    if (language == m_language)
        return;
    m_language = language;
    Q_EMIT languageChanged();
    writeThrough();
}

void LocalSettingsStore::setRecordingBasePath(const QString& path)
{
    setRecordingBasePathAsIs(path.trimmed());
}

// Keeps the path exactly as given, blanks at the ends included; setRecordingBasePath() is the
// variant that trims.
void LocalSettingsStore::setRecordingBasePathAsIs(const QString& path)
{
    if (path == m_recordingBasePath)
        return;
    m_recordingBasePath = path;
    Q_EMIT recordingBasePathChanged();
    writeThrough();
}

void LocalSettingsStore::setLeftPanelCollapsed(bool collapsed)
{
    if (collapsed == m_leftPanelCollapsed)
        return;
    m_leftPanelCollapsed = collapsed;
    Q_EMIT leftPanelCollapsedChanged();
    writeThrough();
}

void LocalSettingsStore::setLastRegisterConnectionType(const QString& type)
{
    const QString normalized = normalizeConnectionType(type);
    if (normalized == m_lastRegisterConnectionType)
        return;
    m_lastRegisterConnectionType = normalized;
    Q_EMIT lastRegisterPrefsChanged();
    writeThrough();
}

void LocalSettingsStore::setLastRegisterCameraModel(const QString& model)
{
    const QString normalized = normalizeLastRegisterModel(model);
    if (normalized == m_lastRegisterCameraModel)
        return;
    m_lastRegisterCameraModel = normalized;
    Q_EMIT lastRegisterPrefsChanged();
    writeThrough();
}

// Sets both values with one signal and one save. Calling the two single setters would announce a
// state in which only the first had changed.
void LocalSettingsStore::setLastRegisterPrefs(const QString& connectionType, const QString& cameraModel)
{
    const QString type = normalizeConnectionType(connectionType);
    const QString model = normalizeLastRegisterModel(cameraModel);
    if (type == m_lastRegisterConnectionType && model == m_lastRegisterCameraModel)
        return;
    m_lastRegisterConnectionType = type;
    m_lastRegisterCameraModel = model;
    Q_EMIT lastRegisterPrefsChanged();
    writeThrough();
}

// The id is taken as it stands, without trimming or a look at the registrations; "" means no
// camera is selected.
void LocalSettingsStore::setSelectedRegisteredCameraId(const QString& registeredCameraId)
{
    if (registeredCameraId == m_selectedRegisteredCameraId)
        return;
    m_selectedRegisteredCameraId = registeredCameraId;
    Q_EMIT selectionChanged();
    writeThrough();
}

// ---- layout and selection ----

void LocalSettingsStore::setLayoutMode(const QString& mode)
{
    const QString normalized = normalizeLayoutMode(mode);
    if (normalized == m_layoutMode)
        return;
    m_layoutMode = normalized;
    // Both slot records are kept whatever the mode, so going to single does not lose the camera in
    // slot-2.
    normalizeSlots();
    Q_EMIT layoutChanged();
    writeThrough();
}

// Takes mode and slots together. There is no comparison with the old layout, so each call signals
// and saves.
void LocalSettingsStore::setLayout(const QString& mode, const QVariantList& slots)
{
    m_layoutMode = normalizeLayoutMode(mode);
    m_layoutSlots = slots;
    // Done here because normalizeSlots() corrects the selection without a signal.
    if (slotNumberOfId(m_selectedSlotId) > kMaxShownCameras) {
        m_selectedSlotId = QStringLiteral("slot-1");
        Q_EMIT selectionChanged();
    }
    normalizeSlots();
    Q_EMIT layoutChanged();
    writeThrough();
}

void LocalSettingsStore::setSelectedSlotId(const QString& slotId)
{
    if (slotId == m_selectedSlotId)
        return;
    // Both values depend on the selected slot, so they are read before the switch and compared
    // after it. If the slots share a quality but differ in profile, only the profile signal
    // follows.
    const QString oldProfile = recordingOutputProfile();
    const QString oldQuality = recordingQualityPreset();
    m_selectedSlotId = slotId;
    syncSelectedSlotRecordingPrefs();
    Q_EMIT selectionChanged();
    if (recordingOutputProfile() != oldProfile)
        Q_EMIT recordingOutputProfileChanged();
    if (recordingQualityPreset() != oldQuality)
        Q_EMIT recordingQualityPresetChanged();
    writeThrough();
}

// Brings the mirror members in line with the selected slot; needed after the selection or the slot
// maps change.
void LocalSettingsStore::syncSelectedSlotRecordingPrefs()
{
    m_recordingOutputProfile = recordingOutputProfileForSlot(selectedSlotNumber());
    m_recordingQualityPreset = recordingEncodingQualityForSlot(selectedSlotNumber());
}

// Rebuilds the layout as exactly two records, slot-1 then slot-2, whatever came in. From slot-2
// with A and slot-1 with A, in that order, it makes slot-1 with A and an empty slot-2. No signal
// is sent; that is left to the caller.
void LocalSettingsStore::normalizeSlots()
{
    m_layoutMode = normalizeLayoutMode(m_layoutMode);

    // Only the slot id and the camera id are read, so other fields of a record are not carried
    // over. Records without a slot id are skipped, and a later record replaces an earlier one for
    // the same slot.
    QHash<QString, QString> cameraOfSlot;
    for (const QVariant& value : std::as_const(m_layoutSlots)) {
        const QVariantMap record = value.toMap();
        const QString slotId = record.value(QStringLiteral("slotId")).toString();
        if (slotId.isEmpty())
            continue;
        cameraOfSlot.insert(slotId, record.value(QStringLiteral("registeredCameraId")).toString());
    }

    // A slot missing from the input gives "", which is an empty slot.
    const QString first = cameraOfSlot.value(slotIdForNumber(1));
    QString second = cameraOfSlot.value(slotIdForNumber(2));
    // A camera sits in one slot at most; the lower slot keeps it.
    if (!second.isEmpty() && second == first)
        second.clear();
    m_layoutSlots = {makeSlotRecord(slotIdForNumber(1), first),
                     makeSlotRecord(slotIdForNumber(2), second)};

    if (m_selectedSlotId.isEmpty() || slotNumberOfId(m_selectedSlotId) > kMaxShownCameras)
        m_selectedSlotId = slotIdForNumber(1);
}

// ---- registrations ----

void LocalSettingsStore::setRegisteredCameras(const QVariantList& cameras)
{
    m_registeredCameras = cameras;
    // Applied to the stored copy before the signal, so listeners and the saved settings see the
    // completed records. The list is not compared with the old one.
    ensurePhysicalUnitIdKeys(m_registeredCameras);
    Q_EMIT camerasChanged();
    writeThrough();
}

// ---- recording folders ----

QString LocalSettingsStore::recordingSlotBasePath(int slotIndex) const
{
    // An invalid slot number and a slot without its own folder both give "".
    if (!isSlotNumber(slotIndex))
        return QString();
    return trimmedEntry(m_recordingSlotBasePaths, slotKey(slotIndex));
}

void LocalSettingsStore::setRecordingSlotBasePath(int slotIndex, const QString& path)
{
    if (!isSlotNumber(slotIndex))
        return;
    const QString trimmed = path.trimmed();
    if (trimmed == recordingSlotBasePath(slotIndex))
        return;
    // A blank path removes the entry instead of storing "", so the slot is again without a folder
    // of its own. clearRecordingSlotBasePath() relies on this.
    if (trimmed.isEmpty())
        m_recordingSlotBasePaths.remove(slotKey(slotIndex));
    else
        m_recordingSlotBasePaths.insert(slotKey(slotIndex), trimmed);
    Q_EMIT recordingSlotBasePathsChanged();
    writeThrough();
}

void LocalSettingsStore::clearRecordingSlotBasePath(int slotIndex)
{
    setRecordingSlotBasePath(slotIndex, QString());
}

// ---- per-slot recording preferences ----

bool LocalSettingsStore::isFixedOutputProfile(const QString& profileId) const
{
    return isFixedRecordingOutputProfileId(profileId);
}

QStringList LocalSettingsStore::fixedOutputProfiles() const
{
    return fixedRecordingOutputProfileIds();
}

// Only the exact text "wireless" counts as wireless; any other connection type, "" included, is
// treated as not wireless. The namespace is needed because this method hides the function it
// calls.
bool LocalSettingsStore::recordingStreamCopies(const QString& connectionType, const QString& profileId) const
{
    return mavo::app::recordingStreamCopies(connectionType == QLatin1String("wireless"),
                                            recordingOutputProfileById(profileId));
}

// Gathers what each layer says and leaves the choice between them to the resolve functions, which
// the two methods below call with this snapshot.
RecordingPrefsSnapshot LocalSettingsStore::recordingPrefsFor(const QString& registeredCameraId, int slotIndex) const
{
    RecordingPrefsSnapshot prefs;
    prefs.hasStore = true;
    prefs.registeredCameraId = registeredCameraId.trimmed();
    // Filled only if the camera has an entry. The getter returns the default when there is none,
    // which would then look like the camera's own choice.
    if (hasRecordingOutputProfileForCamera(prefs.registeredCameraId))
        prefs.cameraOutputProfile = recordingOutputProfileForCamera(prefs.registeredCameraId);
    if (hasRecordingEncodingQualityForCamera(prefs.registeredCameraId))
        prefs.cameraQuality = recordingEncodingQualityForCamera(prefs.registeredCameraId);
    // The empty camera id asks about the slot alone. An index that selects no slot layer falls
    // back to the global values, those of the selected slot.
    const bool slotLayer = recordingPrefsLayerFor(QString(), slotIndex) == RecordingPrefsLayer::Slot;
    prefs.slotOutputProfile = slotLayer ? recordingOutputProfileForSlot(slotIndex) : recordingOutputProfile();
    prefs.slotQuality = slotLayer ? recordingEncodingQualityForSlot(slotIndex) : recordingQualityPreset();
    return prefs;
}

QString LocalSettingsStore::recordingOutputProfileFor(const QString& registeredCameraId, int slotIndex) const
{
    return resolveRecordingOutputProfile(recordingPrefsFor(registeredCameraId, slotIndex));
}

QString LocalSettingsStore::recordingEncodingQualityFor(const QString& registeredCameraId, int slotIndex) const
{
    return resolveRecordingQualityPreset(recordingPrefsFor(registeredCameraId, slotIndex));
}

int LocalSettingsStore::shownSlotNumberOfId(const QString& slotId) const
{
    // Forwards to the function of the same name, which unqualified calls inside this class cannot
    // see.
    return mavo::app::shownSlotNumberOfId(slotId);
}

void LocalSettingsStore::setRecordingOutputProfileFor(const QString& registeredCameraId, int slotIndex,
                                                      const QString& profileId)
{
    // The layer chosen from camera id and slot index decides which one of the three setters
    // receives the value.
    setInRecordingPrefsLayer(*this, registeredCameraId, slotIndex, profileId,
                             &LocalSettingsStore::setRecordingOutputProfileForCamera,
                             &LocalSettingsStore::setRecordingOutputProfileForSlot,
                             &LocalSettingsStore::setRecordingOutputProfile);
}

void LocalSettingsStore::setRecordingEncodingQualityFor(const QString& registeredCameraId, int slotIndex,
                                                        const QString& preset)
{
    setInRecordingPrefsLayer(*this, registeredCameraId, slotIndex, preset,
                             &LocalSettingsStore::setRecordingEncodingQualityForCamera,
                             &LocalSettingsStore::setRecordingEncodingQualityForSlot,
                             &LocalSettingsStore::setRecordingQualityPreset);
}

// Returns a usable profile in each case: the default for an invalid slot or a missing entry, else
// the stored id in normalised form, so an outdated or odd spelling is corrected on reading.
QString LocalSettingsStore::recordingOutputProfileForSlot(int slotIndex) const
{
    if (!isSlotNumber(slotIndex))
        return QString::fromLatin1(kDefaultRecordingOutputProfileId);
    const QString stored = trimmedEntry(m_recordingSlotOutputProfiles, slotKey(slotIndex));
    if (stored.isEmpty())
        return QString::fromLatin1(kDefaultRecordingOutputProfileId);
    return normalizeOutputProfileId(stored);
}

// Works like the profile getter above, with the default quality for an invalid slot or a missing
// entry.
QString LocalSettingsStore::recordingEncodingQualityForSlot(int slotIndex) const
{
    if (!isSlotNumber(slotIndex))
        return QString::fromLatin1(kDefaultEncodingQuality);
    const QString stored = trimmedEntry(m_recordingSlotEncodingQuality, slotKey(slotIndex));
    if (stored.isEmpty())
        return QString::fromLatin1(kDefaultEncodingQuality);
    return normalizeEncodingQuality(stored);
}

void LocalSettingsStore::setRecordingOutputProfileForSlot(int slotIndex, const QString& profileId)
{
    if (!isSlotNumber(slotIndex))
        return;
    const QString profile = normalizeOutputProfileId(profileId);
    // Compares with the value in effect, not with the map. Choosing the default for a slot that
    // has no entry therefore stores nothing and sends no signal.
    if (profile == recordingOutputProfileForSlot(slotIndex))
        return;
    m_recordingSlotOutputProfiles.insert(slotKey(slotIndex), profile);
    // Only the selected slot stands for the global profile. With slot 1 selected, a change to slot
    // 2 sends the slot signal alone.
    if (slotIndex == selectedSlotNumber()) {
        m_recordingOutputProfile = profile;
        Q_EMIT recordingOutputProfileChanged();
    }
    Q_EMIT recordingSlotPrefsChanged();
    writeThrough();
}

void LocalSettingsStore::setRecordingEncodingQualityForSlot(int slotIndex, const QString& preset)
{
    if (!isSlotNumber(slotIndex))
        return;
    const QString quality = normalizeEncodingQuality(preset);
    // As for profiles, the default chosen for a slot without an entry changes nothing.
    if (quality == recordingEncodingQualityForSlot(slotIndex))
        return;
    m_recordingSlotEncodingQuality.insert(slotKey(slotIndex), quality);
    // Keeps the global quality in step when the selected slot is the one being changed.
    if (slotIndex == selectedSlotNumber()) {
        m_recordingQualityPreset = quality;
        Q_EMIT recordingQualityPresetChanged();
    }
    Q_EMIT recordingSlotPrefsChanged();
    writeThrough();
}

QString LocalSettingsStore::recordingOutputProfile() const
{
    return recordingOutputProfileForSlot(selectedSlotNumber());
}

// The global profile has no storage of its own: this writes the selected slot's entry, and the
// signals and the save come from the slot setter.
void LocalSettingsStore::setRecordingOutputProfile(const QString& profileId)
{
    setRecordingOutputProfileForSlot(selectedSlotNumber(), profileId);
}

QString LocalSettingsStore::recordingQualityPreset() const
{
    return recordingEncodingQualityForSlot(selectedSlotNumber());
}

void LocalSettingsStore::setRecordingQualityPreset(const QString& preset)
{
    setRecordingEncodingQualityForSlot(selectedSlotNumber(), preset);
}

// Gives both slots an entry in both maps. The arguments are the values for slots that have none;
// if they are empty themselves, the defaults replace them. Existing entries are kept in normalised
// form.
void LocalSettingsStore::ensureSlotRecordingPrefs(QString profile, QString quality)
{
    if (profile.isEmpty())
        profile = defaultRecordingOutputProfile().id;
    if (quality.isEmpty())
        quality = QString::fromLatin1(kDefaultEncodingQuality);

    // Has to be tested before the loop, which fills in the gaps it looks for. With a profile for
    // slot 1 and no quality at all, the quality map alone sets m_rewritePending.
    const auto neitherSlotHasEntry = [](const QVariantMap& map) {
        return trimmedEntry(map, slotKey(1)).isEmpty() && trimmedEntry(map, slotKey(2)).isEmpty();
    };
    if (neitherSlotHasEntry(m_recordingSlotOutputProfiles)
        || neitherSlotHasEntry(m_recordingSlotEncodingQuality))
        m_rewritePending = true;

    for (const int slot : {1, 2}) {
        const QString key = slotKey(slot);
        const QString storedProfile = trimmedEntry(m_recordingSlotOutputProfiles, key);
        m_recordingSlotOutputProfiles.insert(
            key, storedProfile.isEmpty() ? profile : normalizeOutputProfileId(storedProfile));
        const QString storedQuality = trimmedEntry(m_recordingSlotEncodingQuality, key);
        m_recordingSlotEncodingQuality.insert(
            key, storedQuality.isEmpty() ? quality : normalizeEncodingQuality(storedQuality));
    }
    // The loop may have changed the selected slot's entries, so the mirrors are read again.
    syncSelectedSlotRecordingPrefs();
}

// Gives each camera in a shown slot its own preferences, copied from that slot. Entries a camera
// already has are left alone, so a second run changes nothing. No signal or save happens here;
// m_rewritePending records that there is something to write.
void LocalSettingsStore::migrateSlotPrefsToCameras()
{
    for (const QVariant& value : std::as_const(m_layoutSlots)) {
        const QVariantMap record = value.toMap();
        const QString cameraId = record.value(QStringLiteral("registeredCameraId")).toString().trimmed();
        const QString slotId = record.value(QStringLiteral("slotId")).toString();
        const int slot = shownSlotNumberOfId(slotId);
        if (cameraId.isEmpty() || !slotId.startsWith(QLatin1String("slot-")) || slot == 0)
            continue;
        // Profile and quality are checked separately: a camera with its own profile but no quality
        // takes only the quality from its slot.
        if (trimmedEntry(m_recordingCameraOutputProfiles, cameraId).isEmpty()) {
            m_recordingCameraOutputProfiles.insert(cameraId, recordingOutputProfileForSlot(slot));
            m_rewritePending = true;
        }
        if (trimmedEntry(m_recordingCameraEncodingQuality, cameraId).isEmpty()) {
            m_recordingCameraEncodingQuality.insert(cameraId, recordingEncodingQualityForSlot(slot));
            m_rewritePending = true;
        }
    }
}

// ---- per-camera recording preferences ----

bool LocalSettingsStore::hasRecordingOutputProfileForCamera(const QString& registeredCameraId) const
{
    const QString id = registeredCameraId.trimmed();
    // A blank entry counts as none, so such a camera follows its slot or the global value.
    return !id.isEmpty() && !trimmedEntry(m_recordingCameraOutputProfiles, id).isEmpty();
}

QString LocalSettingsStore::recordingOutputProfileForCamera(const QString& registeredCameraId) const
{
    // Returns the default when the camera has no entry, so a caller that must tell the two apart
    // has to ask hasRecordingOutputProfileForCamera() first.
    if (!hasRecordingOutputProfileForCamera(registeredCameraId))
        return QString::fromLatin1(kDefaultRecordingOutputProfileId);
    return normalizeOutputProfileId(
        m_recordingCameraOutputProfiles.value(registeredCameraId.trimmed()).toString());
}

void LocalSettingsStore::setRecordingOutputProfileForCamera(const QString& registeredCameraId,
                                                            const QString& profileId)
{
    const QString id = registeredCameraId.trimmed();
    if (id.isEmpty())
        return;
    const QString profile = normalizeOutputProfileId(profileId);
    // Unlike the slot setter, this stores the default too when the camera has no entry yet,
    // because an entry of its own keeps the camera from following its slot.
    if (hasRecordingOutputProfileForCamera(id) && recordingOutputProfileForCamera(id) == profile)
        return;
    m_recordingCameraOutputProfiles.insert(id, profile);
    Q_EMIT recordingSlotPrefsChanged();
    // Sent although the selected slot's entry is unchanged, so that listeners to either signal
    // read the profile again.
    Q_EMIT recordingOutputProfileChanged();
    writeThrough();
}

bool LocalSettingsStore::hasRecordingEncodingQualityForCamera(const QString& registeredCameraId) const
{
    const QString id = registeredCameraId.trimmed();
    return !id.isEmpty() && !trimmedEntry(m_recordingCameraEncodingQuality, id).isEmpty();
}

QString LocalSettingsStore::recordingEncodingQualityForCamera(const QString& registeredCameraId) const
{
    // The same rule as for profiles: the default stands in for a missing entry.
    if (!hasRecordingEncodingQualityForCamera(registeredCameraId))
        return QString::fromLatin1(kDefaultEncodingQuality);
    return normalizeEncodingQuality(
        m_recordingCameraEncodingQuality.value(registeredCameraId.trimmed()).toString());
}

void LocalSettingsStore::setRecordingEncodingQualityForCamera(const QString& registeredCameraId,
                                                              const QString& preset)
{
    const QString id = registeredCameraId.trimmed();
    if (id.isEmpty())
        return;
    const QString quality = normalizeEncodingQuality(preset);
    // A first choice is stored even if it equals the default, since having an entry is itself what
    // sets this camera apart from its slot.
    if (hasRecordingEncodingQualityForCamera(id) && recordingEncodingQualityForCamera(id) == quality)
        return;
    m_recordingCameraEncodingQuality.insert(id, quality);
    Q_EMIT recordingSlotPrefsChanged();
    Q_EMIT recordingQualityPresetChanged();
    writeThrough();
}

// ---- per-camera records kept for other services ----

CaptureFormatRecord LocalSettingsStore::cameraFormatFor(const QString& registeredCameraId) const
{
    // A camera without a stored format gives an empty record, the same as an empty id.
    if (registeredCameraId.isEmpty())
        return {};
    return m_cameraFormats.value(registeredCameraId).toMap();
}

void LocalSettingsStore::setCameraFormatFor(const QString& registeredCameraId,
                                            const CaptureFormatRecord& format)
{
    if (registeredCameraId.isEmpty())
        return;
    // Replaces the whole record and saves without comparing or signalling, so a caller that
    // repeats the same format causes a save each time.
    m_cameraFormats.insert(registeredCameraId, format);
    writeThrough();
}

PreviewOutputSelectionRecord LocalSettingsStore::previewOutputFor(const QString& registeredCameraId) const
{
    if (registeredCameraId.isEmpty())
        return {};
    return m_previewOutputs.value(registeredCameraId).toMap();
}

void LocalSettingsStore::setPreviewOutputFor(const QString& registeredCameraId,
                                             const PreviewOutputSelectionRecord& selection)
{
    if (registeredCameraId.isEmpty())
        return;
    // Works on a copy so missing choices can be filled in: an empty resolution or frame rate gets
    // a default preset, and a stored selection thus names both.
    PreviewOutputSelectionRecord stored = selection;
    if (stored.value(QStringLiteral("resolutionPreset")).toString().isEmpty())
        stored.insert(QStringLiteral("resolutionPreset"), defaultPreviewOutputPreset().id);
    // Takes the first entry without a check, so the list for 0 must not be empty.
    if (stored.value(QStringLiteral("fpsPreset")).toString().isEmpty())
        stored.insert(QStringLiteral("fpsPreset"), previewFpsPresetList(0).constFirst().id);
    m_previewOutputs.insert(registeredCameraId, stored);
    writeThrough();
}

CameraImageSettingsRecord LocalSettingsStore::wiredImageSettingsFor(const QString& registeredCameraId) const
{
    if (registeredCameraId.isEmpty())
        return {};
    return m_wiredImageSettings.value(registeredCameraId).toMap();
}

void LocalSettingsStore::setWiredImageSettingsFor(const QString& registeredCameraId,
                                                  const CameraImageSettingsRecord& settings)
{
    if (registeredCameraId.isEmpty())
        return;
    // Replaces the record as a whole; settings absent from the new one are not kept from the old.
    m_wiredImageSettings.insert(registeredCameraId, settings);
    writeThrough();
}

void LocalSettingsStore::clearWiredImageSettingsFor(const QString& registeredCameraId)
{
    // The contains() test spares a save when there is nothing to remove.
    if (registeredCameraId.isEmpty() || !m_wiredImageSettings.contains(registeredCameraId))
        return;
    m_wiredImageSettings.remove(registeredCameraId);
    writeThrough();
}

// ---- pending Wi-Fi rejoin ----

bool LocalSettingsStore::hasPendingWifiRejoin() const
{
    // Only a target network name makes a rejoin pending; a record with other fields but no name
    // does not count.
    return !trimmedEntry(m_pendingWifiRejoin, QStringLiteral("targetSsid")).isEmpty();
}

void LocalSettingsStore::clearPendingWifiRejoin()
{
    // Tests the map itself, not hasPendingWifiRejoin(), so leftovers without a network name are
    // cleared as well.
    if (m_pendingWifiRejoin.isEmpty())
        return;
    m_pendingWifiRejoin.clear();
    Q_EMIT pendingWifiRejoinChanged();
    writeThrough();
}

// Drops the pending rejoin only if it belongs to this camera. A rejoin stored for A stays when B
// is passed, and a blank id clears nothing.
void LocalSettingsStore::clearPendingWifiRejoinForCamera(const QString& registeredCameraId)
{
    const QString id = registeredCameraId.trimmed();
    if (id.isEmpty() || !hasPendingWifiRejoin())
        return;
    if (m_pendingWifiRejoin.value(QStringLiteral("registeredCameraId")).toString() != id)
        return;
    m_pendingWifiRejoin.clear();
    Q_EMIT pendingWifiRejoinChanged();
    writeThrough();
}

} // namespace mavo::app

/*
 * Remembers the image settings of the bound camera and decides which to show again after a new
 * binding. Three memories work together: the current record, the switches sent since this object
 * was created, and complete records by camera id for recordings; the settings store adds a
 * persistent one. The ids, the type and the store are read from the shared state at each call, so
 * the state has to be bound before restoreRemembered or rememberSent runs.
 */
#include "camerasettings/ImageSettingsMemory.h"

#include "camerasettings/CameraSettingsState.h"
#include "camerasettings/ImageSettings.h"
#include "settings/LocalSettingsStore.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>

namespace mavo::app {

namespace {

const QStringList& switchKeys()
{
    static const QStringList keys{QStringLiteral("flip"), QStringLiteral("mirror"), QStringLiteral("focus")};
    return keys;
}

void copyClampedLevels(const QVariantMap& from, QVariantMap& to)
{
    if (from.contains(QStringLiteral("shading")))
        to.insert(QStringLiteral("shading"), std::clamp(from.value(QStringLiteral("shading")).toInt(), 0, kShadingMax));
    if (from.contains(QStringLiteral("sense")))
        to.insert(QStringLiteral("sense"), std::clamp(from.value(QStringLiteral("sense")).toInt(), 0, kSenseMax));
}

} // namespace

// The state is used without a null check, so it must be valid and outlive this object.
ImageSettingsMemory::ImageSettingsMemory(CameraSettingsState* state, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_imageSettings(defaultImageSettings())
{
}

// Writes go under the registration id when there is one, else under the camera id; empty means
// there is nothing to store under.
QString ImageSettingsMemory::storageKey() const
{
    return m_state->registeredCameraId().isEmpty() ? m_state->cameraId() : m_state->registeredCameraId();
}

// Emits nothing and keeps the sent switches and the source, so the caller has to signal the
// change.
void ImageSettingsMemory::reset()
{
    m_imageSettings = defaultImageSettings();
}

void ImageSettingsMemory::setImageSettings(const QVariantMap& record)
{
    QVariantMap copy = record;
    normalizeImageSettings(copy);
    m_imageSettings = copy;
    Q_EMIT imageSettingsChanged();
    // A complete wireless record becomes available to recordings at once; for other types
    // rememberSent does this after a send.
    if (m_state->isWireless())
        rememberForRecording(m_state->cameraId(), m_state->registeredCameraId(), copy);
}

void ImageSettingsMemory::setSource(const QString& source, const QString& port, const QString& time)
{
    // Compared as one triple, so sending again through the same port still signals because the
    // time differs.
    if (m_source == source && m_lastSentPortId == port && m_lastSentAt == time)
        return;
    m_source = source;
    m_lastSentPortId = port;
    m_lastSentAt = time;
    Q_EMIT sourceChanged();
}

// The two records are not merged: a non-empty one under the registration id wins whole, and the
// camera id's is read only when that one is empty.
QVariantMap ImageSettingsMemory::stored() const
{
    LocalSettingsStore* store = m_state->settingsStore();
    if (!store)
        return {};
    if (!m_state->registeredCameraId().isEmpty()) {
        const QVariantMap record = store->wiredImageSettingsFor(m_state->registeredCameraId());
        if (!record.isEmpty())
            return record;
    }
    if (!m_state->cameraId().isEmpty())
        return store->wiredImageSettingsFor(m_state->cameraId());
    return {};
}

void ImageSettingsMemory::restoreRemembered()
{
    reset();
    if (m_state->settingsStore() && !storageKey().isEmpty()) {
        const QVariantMap record = stored();
        QVariantMap candidate = m_imageSettings;
        // The stored record fills the gaps first and the sent switches come after it, so a stored
        // switch wins. With flip 0 stored and flip 1, mirror 1 sent, the result is flip 0, mirror
        // 1.
        for (const QString& key : switchKeys())
            fillMissingSwitchSetting(candidate, record, key);
        copyClampedLevels(record, candidate);
        fillSwitchesFromSent(candidate);
        // Sent switches alone are enough for "lastSent"; port and time are then empty, as there is
        // no record to take them from.
        if (!record.isEmpty() || hasAnySwitchSetting(candidate)) {
            setImageSettings(candidate);
            setSource(QStringLiteral("lastSent"), record.value(QStringLiteral("portId")).toString(),
                      record.value(QStringLiteral("sentAt")).toString());
        } else {
            setSource(QStringLiteral("manualDefault"), QString(), QString());
            // Needed because reset has silently put the defaults in place and setImageSettings
            // does not run on this path.
            Q_EMIT imageSettingsChanged();
        }
        return;
    }
    // Without a store or a key, only the sent switches can add to the defaults.
    QVariantMap candidate = m_imageSettings;
    fillSwitchesFromSent(candidate);
    if (hasAnySwitchSetting(candidate)) {
        setImageSettings(candidate);
        setSource(QStringLiteral("lastSent"), QString(), QString());
    } else {
        setSource(QStringLiteral("manualDefault"), QString(), QString());
        Q_EMIT imageSettingsChanged();
    }
}

void ImageSettingsMemory::rememberSent(const QVariantMap& sent, const QString& port)
{
    LocalSettingsStore* store = m_state->settingsStore();
    const QString key = storageKey();
    if (!store || key.isEmpty())
        return;
    const QString time = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    // Starts from what is stored so that a partial send keeps the rest: {flip 1, shading 3} with
    // mirror 1 sent becomes {flip 1, mirror 1, shading 3}.
    QVariantMap record = stored();
    for (const QString& switchKey : switchKeys())
        copySwitchSettingIfSet(sent, record, switchKey);
    copyClampedLevels(sent, record);
    record.insert(QStringLiteral("portId"), port);
    record.insert(QStringLiteral("sentAt"), time);
    store->setWiredImageSettingsFor(key, record);
    // A record an unregistered binding of this camera left under its camera id
    // has just been merged into the registration's record.
    const QString cameraId = m_state->cameraId();
    const QString registeredCameraId = m_state->registeredCameraId();
    // The ids must differ, or this would delete the record just written.
    if (!registeredCameraId.isEmpty() && !cameraId.isEmpty() && registeredCameraId != cameraId)
        store->clearWiredImageSettingsFor(cameraId);
    if (isCompleteImageSettings(record))
        rememberForRecording(cameraId, registeredCameraId, record);
    setSource(QStringLiteral("lastSent"), port, time);
}

void ImageSettingsMemory::rememberSentSwitches(const QVariantMap& switchesSent)
{
    for (const QString& key : switchKeys())
        copySwitchSettingIfSet(switchesSent, m_sentSwitchSettings, key);
}

QVariantMap ImageSettingsMemory::lastSentSwitches() const
{
    QVariantMap sent;
    // Sent switches go in first and so win over stored ones, the reverse of restoreRemembered. A
    // switch found in neither stays absent.
    fillSwitchesFromSent(sent);
    if (m_state->settingsStore() && !storageKey().isEmpty()) {
        const QVariantMap record = stored();
        for (const QString& key : switchKeys())
            fillMissingSwitchSetting(sent, record, key);
    }
    return sent;
}

void ImageSettingsMemory::fillSwitchesFromSent(QVariantMap& record) const
{
    if (m_sentSwitchSettings.isEmpty())
        return;
    for (const QString& key : switchKeys())
        fillMissingSwitchSetting(record, m_sentSwitchSettings, key);
}

void ImageSettingsMemory::rememberForRecording(const QString& cameraId, const QString& registeredCameraId,
                                               const QVariantMap& record)
{
    // An incomplete record is ignored and leaves an earlier complete one in place.
    if (!isCompleteImageSettings(record))
        return;
    // Filed under both ids, so a lookup by either one finds it.
    if (!cameraId.isEmpty())
        m_recordingImageSettings.insert(cameraId, record);
    if (!registeredCameraId.isEmpty())
        m_recordingImageSettings.insert(registeredCameraId, record);
}

QVariantMap ImageSettingsMemory::imageSettingsFor(const QString& previewCameraId,
                                                  const QString& registeredCameraId) const
{
    const QString boundId = m_state->cameraId();
    // Empty ids are ruled out first, since two empty ids would otherwise compare as the same
    // camera.
    const bool namesBound = (!previewCameraId.isEmpty() && previewCameraId == boundId)
                            || (!registeredCameraId.isEmpty()
                                && (registeredCameraId == m_state->registeredCameraId() || registeredCameraId == boundId));
    // The current record is used only once the settings are ready and complete; until then the
    // remembered ones answer, the preview id before the registration id.
    if (m_state->settingsReady() && !boundId.isEmpty() && namesBound && isCompleteImageSettings(m_imageSettings))
        return m_imageSettings;
    for (const QString& id : {previewCameraId, registeredCameraId}) {
        if (id.isEmpty())
            continue;
        const QVariantMap record = m_recordingImageSettings.value(id);
        if (isCompleteImageSettings(record))
            return record;
    }
    return {};
}

} // namespace mavo::app

// The image settings memory of the settings service: what the bound camera
// publishes, what a wired camera was last sent (kept in the settings store),
// and the complete records a recording's tag is built from.
#include "camerasettings/CameraSettingsService.h"

#include "camerasettings/ImageSettings.h"
#include "settings/LocalSettingsStore.h"

#include <QDateTime>

#include <algorithm>

namespace mavo::app {

namespace {

// The three on/off settings, in the one order that restoring, storing and filling loop over. The
// list is built on the first call and shared afterwards, so a further switch needs its key here to
// be carried through those loops.
const QStringList& switchKeys()
{
    static const QStringList keys{QStringLiteral("flip"), QStringLiteral("mirror"), QStringLiteral("focus")};
    return keys;
}

// Copies only the levels that are present in the source, so a partial request leaves the target's
// other level as it was. Values are forced into range on the way: a stored shading of -5 becomes
// 0, and anything above kShadingMax becomes kShadingMax.
void copyClampedLevels(const QVariantMap& from, QVariantMap& to)
{
    if (from.contains(QStringLiteral("shading")))
        to.insert(QStringLiteral("shading"), std::clamp(from.value(QStringLiteral("shading")).toInt(), 0, kShadingMax));
    if (from.contains(QStringLiteral("sense")))
        to.insert(QStringLiteral("sense"), std::clamp(from.value(QStringLiteral("sense")).toInt(), 0, kSenseMax));
}

} // namespace

// The registration id wins over the camera id, so the record belongs to the registration once
// there is one. The result is empty when neither id is set, and callers must check for that before
// touching the store.
QString CameraSettingsService::imageSettingsStorageKey() const
{
    return m_registeredCameraId.isEmpty() ? m_cameraId : m_registeredCameraId;
}

// Emits nothing. The caller has to publish the result, either through setImageSettings() or by
// emitting imageSettingsChanged() itself.
void CameraSettingsService::resetImageSettings()
{
    m_imageSettings = defaultImageSettings();
}

// Publishes a normalized copy and signals every time, even when nothing differs. Only a wireless
// camera's record goes on to the recording records from here; a wired camera's gets there through
// rememberSentImageSettings(), after a send.
void CameraSettingsService::setImageSettings(const QVariantMap& record)
{
    QVariantMap copy = record;
    normalizeImageSettings(copy);
    m_imageSettings = copy;
    Q_EMIT imageSettingsChanged();
    if (m_cameraType == QLatin1String("wireless"))
        rememberRecordingImageSettings(m_cameraId, m_registeredCameraId, copy);
}

void CameraSettingsService::setImageSettingsSource(const QString& source, const QString& port, const QString& time)
{
    // The three values share one notify signal, so all of them are compared: sending the same
    // settings again through the same port still signals, because the time differs.
    if (m_imageSettingsSource == source && m_lastSentPortId == port && m_lastSentAt == time)
        return;
    m_imageSettingsSource = source;
    m_lastSentPortId = port;
    m_lastSentAt = time;
    Q_EMIT imageSettingsSourceChanged();
}

QVariantMap CameraSettingsService::storedImageSettings() const
{
    if (!m_settingsStore)
        return {};
    if (!m_registeredCameraId.isEmpty()) {
        const QVariantMap stored = m_settingsStore->wiredImageSettingsFor(m_registeredCameraId);
        // An empty record under the registration falls through to the camera id, which finds
        // settings sent before the camera was registered.
        if (!stored.isEmpty())
            return stored;
    }
    if (!m_cameraId.isEmpty())
        return m_settingsStore->wiredImageSettingsFor(m_cameraId);
    return {};
}

// Rebuilds the shown settings from the defaults, then the stored record, then the switches sent
// since. Each path ends in exactly one imageSettingsChanged(), which resetImageSettings() leaves
// to it.
void CameraSettingsService::restoreRememberedImageSettings()
{
    resetImageSettings();
    if (m_settingsStore && !imageSettingsStorageKey().isEmpty()) {
        const QVariantMap stored = storedImageSettings();
        QVariantMap candidate = m_imageSettings;
        for (const QString& key : switchKeys())
            fillMissingSwitchSetting(candidate, stored, key);
        copyClampedLevels(stored, candidate);
        fillSwitchSettingsFromSent(candidate);
        // A stored record counts as last sent even if it holds nothing but levels. Without one, a
        // remembered switch is enough, and the port and time then come out as empty strings
        // because the keys are missing.
        if (!stored.isEmpty() || hasAnySwitchSetting(candidate)) {
            setImageSettings(candidate);
            setImageSettingsSource(QStringLiteral("lastSent"), stored.value(QStringLiteral("portId")).toString(),
                                   stored.value(QStringLiteral("sentAt")).toString());
        } else {
            setImageSettingsSource(QStringLiteral("manualDefault"), QString(), QString());
            // setImageSettings() is not called on this path, so the reset to defaults has to be
            // announced here.
            Q_EMIT imageSettingsChanged();
        }
        return;
    }
    // Without a store or any id there is no record to read, and only the switches remembered in
    // memory can improve on the defaults.
    QVariantMap candidate = m_imageSettings;
    fillSwitchSettingsFromSent(candidate);
    if (hasAnySwitchSetting(candidate)) {
        setImageSettings(candidate);
        setImageSettingsSource(QStringLiteral("lastSent"), QString(), QString());
    } else {
        setImageSettingsSource(QStringLiteral("manualDefault"), QString(), QString());
        Q_EMIT imageSettingsChanged();
    }
}

// Merges what was just sent into the stored record and saves it under the storage key. It leaves
// m_imageSettings alone; publishing the new values is up to the caller.
void CameraSettingsService::rememberSentImageSettings(const QVariantMap& sent)
{
    const QString key = imageSettingsStorageKey();
    if (!m_settingsStore || key.isEmpty())
        return;
    const QString time = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    // Starting from the old record keeps the settings this request did not carry: after sending
    // only shading, a stored flip stays as it was.
    QVariantMap stored = storedImageSettings();
    for (const QString& switchKey : switchKeys())
        copySwitchSettingIfSet(sent, stored, switchKey);
    copyClampedLevels(sent, stored);
    stored.insert(QStringLiteral("portId"), m_selectedSerialPort);
    stored.insert(QStringLiteral("sentAt"), time);
    m_settingsStore->setWiredImageSettingsFor(key, stored);
    // A record an unregistered binding of this camera left under its camera id
    // has just been merged into the registration's record.
    if (!m_registeredCameraId.isEmpty() && !m_cameraId.isEmpty() && m_registeredCameraId != m_cameraId)
        m_settingsStore->clearWiredImageSettingsFor(m_cameraId);
    // Tests the merged record rather than the request, so several partial sends can add up to a
    // complete record for recordings.
    if (isCompleteImageSettings(stored))
        rememberRecordingImageSettings(m_cameraId, m_registeredCameraId, stored);
    setImageSettingsSource(QStringLiteral("lastSent"), m_selectedSerialPort, time);
}

// Takes the values from the write plan, but only for switches the request named, so a flag the
// plan carries along is not mistaken for one that was asked for. If the plan writes no flags,
// nothing is remembered.
void CameraSettingsService::rememberSentSwitchSettings(const QVariantMap& requested, const WiredWritePlan& plan)
{
    if (!plan.writeFlags)
        return;
    if (requested.contains(QStringLiteral("flip")))
        m_sentSwitchSettings.insert(QStringLiteral("flip"), plan.flip);
    if (requested.contains(QStringLiteral("mirror")))
        m_sentSwitchSettings.insert(QStringLiteral("mirror"), plan.mirror);
    if (requested.contains(QStringLiteral("focus")))
        m_sentSwitchSettings.insert(QStringLiteral("focus"), plan.focus);
}

void CameraSettingsService::fillSwitchSettingsFromSent(QVariantMap& record) const
{
    if (m_sentSwitchSettings.isEmpty())
        return;
    for (const QString& key : switchKeys())
        fillMissingSwitchSetting(record, m_sentSwitchSettings, key);
}

// Files the record under both ids so that a recording can find it by either one. Incomplete
// records are dropped here, which keeps them from replacing a complete one.
void CameraSettingsService::rememberRecordingImageSettings(const QString& cameraId, const QString& registeredCameraId,
                                                           const QVariantMap& record)
{
    if (!isCompleteImageSettings(record))
        return;
    if (!cameraId.isEmpty())
        m_recordingImageSettings.insert(cameraId, record);
    if (!registeredCameraId.isEmpty())
        m_recordingImageSettings.insert(registeredCameraId, record);
}

QVariantMap CameraSettingsService::imageSettingsFor(const QString& previewCameraId,
                                                    const QString& registeredCameraId) const
{
    // Each id is tested for being empty first, since two empty ids would otherwise compare equal
    // and match the wrong camera. The registered id is also compared with m_cameraId, which covers
    // a camera bound directly under its registration id.
    const bool namesBound = (!previewCameraId.isEmpty() && previewCameraId == m_cameraId)
                            || (!registeredCameraId.isEmpty()
                                && (registeredCameraId == m_registeredCameraId || registeredCameraId == m_cameraId));
    // The live settings come first, but only once the binding is ready; before that they may be
    // just defaults or remembered values. Otherwise the kept records are tried, by preview id and
    // then by registration id.
    if (m_settingsReady && !m_cameraId.isEmpty() && namesBound && isCompleteImageSettings(m_imageSettings))
        return m_imageSettings;
    if (!previewCameraId.isEmpty()) {
        const QVariantMap record = m_recordingImageSettings.value(previewCameraId);
        if (isCompleteImageSettings(record))
            return record;
    }
    if (!registeredCameraId.isEmpty()) {
        const QVariantMap record = m_recordingImageSettings.value(registeredCameraId);
        if (isCompleteImageSettings(record))
            return record;
    }
    return {};
}

} // namespace mavo::app

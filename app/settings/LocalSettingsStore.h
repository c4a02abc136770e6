#pragma once

#include "settings/CameraAddress.h"
#include "settings/RecordingPrefsLayers.h"
#include "settings/SettingsRecords.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <vector>

class QJsonObject;
class QQmlEngine;
class QSettings;
class QTranslator;

namespace mavo::app {

// Loads the catalogue "mavocameramanager_<code>" from the first catalogue
// folder that has it into a translator the caller owns, and installs it.
// Korean needs no catalogue: true for "ko" when none is found.
bool loadAppTranslation(QTranslator* translator, const QString& code);
// The folders searched for catalogues, in order: beside the program, one level
// up, the two resource folders, then the working folder.
QStringList translationSearchFolders();

// Every user setting of the program, kept in the platform settings store and
// mirrored in "settings.json" in the configuration folder. After load() every
// change is written to both at once; before it, changes stay in memory.
class LocalSettingsStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int settingsVersion READ settingsVersion CONSTANT)
    // The camera network's factory pass phrase, for the password hints.
    Q_PROPERTY(QString cameraFactoryPassword READ cameraFactoryPassword CONSTANT)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(QString recordingBasePath READ recordingBasePath WRITE setRecordingBasePath NOTIFY
                   recordingBasePathChanged)
    Q_PROPERTY(QString recordingQualityPreset READ recordingQualityPreset WRITE
                   setRecordingQualityPreset NOTIFY recordingQualityPresetChanged)
    Q_PROPERTY(QString recordingOutputProfile READ recordingOutputProfile WRITE
                   setRecordingOutputProfile NOTIFY recordingOutputProfileChanged)
    Q_PROPERTY(QString layoutMode READ layoutMode WRITE setLayoutMode NOTIFY layoutChanged)
    Q_PROPERTY(QVariantList layoutSlots READ layoutSlots NOTIFY layoutChanged)
    Q_PROPERTY(QString selectedSlotId READ selectedSlotId WRITE setSelectedSlotId NOTIFY
                   selectionChanged)
    Q_PROPERTY(QString selectedRegisteredCameraId READ selectedRegisteredCameraId WRITE
                   setSelectedRegisteredCameraId NOTIFY selectionChanged)
    Q_PROPERTY(QVariantList registeredCameras READ registeredCameras NOTIFY camerasChanged)
    Q_PROPERTY(bool leftPanelCollapsed READ leftPanelCollapsed WRITE setLeftPanelCollapsed NOTIFY
                   leftPanelCollapsedChanged)
    Q_PROPERTY(QString lastRegisterConnectionType READ lastRegisterConnectionType WRITE
                   setLastRegisterConnectionType NOTIFY lastRegisterPrefsChanged)
    Q_PROPERTY(QString lastRegisterCameraModel READ lastRegisterCameraModel WRITE
                   setLastRegisterCameraModel NOTIFY lastRegisterPrefsChanged)
    Q_PROPERTY(QStringList availableLanguages READ availableLanguages CONSTANT)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusChanged)
    Q_PROPERTY(QVariantMap pendingWifiRejoin READ pendingWifiRejoin NOTIFY pendingWifiRejoinChanged)

public:
    explicit LocalSettingsStore(QObject* parent = nullptr);
    ~LocalSettingsStore() override;

    // The interface language last stored ("ko" when none is), read without
    // loading or writing anything else: for a window shown before a store
    // exists, while another instance may still be writing the settings.
    static QString storedLanguage();

    int settingsVersion() const;
    QString cameraFactoryPassword() const;
    QString language() const { return m_language; }
    void setLanguage(const QString& code);
    QString recordingBasePath() const { return m_recordingBasePath; }
    // Stores the folder text trimmed, as typed.
    void setRecordingBasePath(const QString& path);
    // Stores the folder exactly as given: the camera manager hands it a clean
    // absolute path, whose last name may end in a blank.
    void setRecordingBasePathAsIs(const QString& path);
    QString recordingQualityPreset() const;
    void setRecordingQualityPreset(const QString& preset);
    QString recordingOutputProfile() const;
    void setRecordingOutputProfile(const QString& profileId);
    QString layoutMode() const { return m_layoutMode; }
    void setLayoutMode(const QString& mode);
    QVariantList layoutSlots() const { return m_layoutSlots; }
    QString selectedSlotId() const { return m_selectedSlotId; }
    void setSelectedSlotId(const QString& slotId);
    QString selectedRegisteredCameraId() const { return m_selectedRegisteredCameraId; }
    void setSelectedRegisteredCameraId(const QString& registeredCameraId);
    QVariantList registeredCameras() const { return m_registeredCameras; }
    bool leftPanelCollapsed() const { return m_leftPanelCollapsed; }
    void setLeftPanelCollapsed(bool collapsed);
    QString lastRegisterConnectionType() const { return m_lastRegisterConnectionType; }
    void setLastRegisterConnectionType(const QString& type);
    QString lastRegisterCameraModel() const { return m_lastRegisterCameraModel; }
    void setLastRegisterCameraModel(const QString& model);
    QStringList availableLanguages() const;
    QString statusMessage() const { return m_statusMessage; }
    QVariantMap pendingWifiRejoin() const { return m_pendingWifiRejoin; }

    Q_INVOKABLE QString recordingSlotBasePath(int slotIndex) const;
    Q_INVOKABLE void setRecordingSlotBasePath(int slotIndex, const QString& path);
    Q_INVOKABLE void clearRecordingSlotBasePath(int slotIndex);
    Q_INVOKABLE QString recordingOutputProfileForSlot(int slotIndex) const;
    // Whether a stored profile is one of fixed size and rate; any other
    // leaves the choice to the camera's capture format.
    Q_INVOKABLE bool isFixedOutputProfile(const QString& profileId) const;
    // The fixed profiles a user can choose from, in their order.
    Q_INVOKABLE QStringList fixedOutputProfiles() const;
    // Whether a camera of the connection type ("wired", "wireless") records
    // with the profile by keeping its own stream instead of encoding one.
    Q_INVOKABLE bool recordingStreamCopies(const QString& connectionType, const QString& profileId) const;
    // What a camera records with and its settings show: a registration id
    // (empty without one) and a slot, which for a shown camera is
    // effectiveRecordingSlot of its slot and 0 only where no camera is
    // given (the global layer). The layers as resolveRecordingOutputProfile
    // and resolveRecordingQualityPreset take them.
    RecordingPrefsSnapshot recordingPrefsFor(const QString& registeredCameraId, int slotIndex) const;
    // The camera's own profile, else the slot's, else the global one; a
    // registered camera without a profile of its own shows the one it would
    // have without its registration.
    Q_INVOKABLE QString recordingOutputProfileFor(const QString& registeredCameraId, int slotIndex) const;
    // The camera's own quality, "standard" for a registered camera without
    // one; an unregistered camera takes the slot's, else the global one.
    Q_INVOKABLE QString recordingEncodingQualityFor(const QString& registeredCameraId, int slotIndex) const;
    // The layout slot a slot id names, 0 for none (shownSlotNumberOfId).
    Q_INVOKABLE int shownSlotNumberOfId(const QString& slotId) const;
    // A choice made in a camera's settings, kept in the layer
    // recordingPrefsLayerFor names; each layer's setter announces the change.
    Q_INVOKABLE void setRecordingOutputProfileFor(const QString& registeredCameraId, int slotIndex,
                                                  const QString& profileId);
    Q_INVOKABLE void setRecordingEncodingQualityFor(const QString& registeredCameraId, int slotIndex,
                                                    const QString& preset);
    Q_INVOKABLE void setRecordingOutputProfileForSlot(int slotIndex, const QString& profileId);
    Q_INVOKABLE bool hasRecordingOutputProfileForCamera(const QString& registeredCameraId) const;
    Q_INVOKABLE QString recordingOutputProfileForCamera(const QString& registeredCameraId) const;
    Q_INVOKABLE void setRecordingOutputProfileForCamera(const QString& registeredCameraId,
                                                        const QString& profileId);
    Q_INVOKABLE QString recordingEncodingQualityForSlot(int slotIndex) const;
    Q_INVOKABLE void setRecordingEncodingQualityForSlot(int slotIndex, const QString& preset);
    Q_INVOKABLE bool hasRecordingEncodingQualityForCamera(const QString& registeredCameraId) const;
    Q_INVOKABLE QString recordingEncodingQualityForCamera(const QString& registeredCameraId) const;
    Q_INVOKABLE void setRecordingEncodingQualityForCamera(const QString& registeredCameraId,
                                                          const QString& preset);
    Q_INVOKABLE void load();
    Q_INVOKABLE void save();
    Q_INVOKABLE void setLastRegisterPrefs(const QString& connectionType, const QString& cameraModel);
    // Installs the catalogue of the code (also when it is the current one),
    // retranslates the engine and announces a change of language.
    Q_INVOKABLE bool setLanguageAndRetranslate(const QString& code);

    // For the other services.
    void setRegisteredCameras(const QVariantList& cameras);
    void setLayout(const QString& mode, const QVariantList& slots);
    CaptureFormatRecord cameraFormatFor(const QString& registeredCameraId) const;
    void setCameraFormatFor(const QString& registeredCameraId, const CaptureFormatRecord& format);
    PreviewOutputSelectionRecord previewOutputFor(const QString& registeredCameraId) const;
    void setPreviewOutputFor(const QString& registeredCameraId,
                             const PreviewOutputSelectionRecord& selection);
    CameraImageSettingsRecord wiredImageSettingsFor(const QString& registeredCameraId) const;
    void setWiredImageSettingsFor(const QString& registeredCameraId,
                                  const CameraImageSettingsRecord& settings);
    void clearWiredImageSettingsFor(const QString& registeredCameraId);
    bool hasPendingWifiRejoin() const;
    void clearPendingWifiRejoin();
    void clearPendingWifiRejoinForCamera(const QString& registeredCameraId);
    void setEngine(QQmlEngine* engine);
    bool applyStoredLanguage();
    bool installTranslators(const QString& code);

    // 1 or 2: the selected slot, slot 1 when the selection names neither.
    int selectedSlotNumber() const;
    // Lines of the wireless endpoint migration done by this run.
    QStringList migrationV6WirelessLog() const { return m_migrationV6WirelessLog; }
    bool isLoaded() const { return m_loaded; }

    static QString settingsJsonPath();

Q_SIGNALS:
    void languageChanged();
    void recordingBasePathChanged();
    void recordingSlotBasePathsChanged();
    void recordingQualityPresetChanged();
    void recordingOutputProfileChanged();
    void recordingSlotPrefsChanged();
    void layoutChanged();
    void selectionChanged();
    void camerasChanged();
    void leftPanelCollapsedChanged();
    void lastRegisterPrefsChanged();
    void statusChanged();
    void pendingWifiRejoinChanged();

private:
    void persist();
    void writeThrough();
    void setStatusMessage(const QString& text);
    void installQtTranslators(const QString& language);
    void resetToDefaults();
    void normalizeSlots();
    void ensureSlotRecordingPrefs(QString profile, QString quality);
    void migrateSlotPrefsToCameras();
    void syncSelectedSlotRecordingPrefs();

    bool readQSettings();
    bool readJson();
    // The values of one stored form, as stored; both forms are checked and
    // normalised by the one applyStoredForm.
    struct StoredForm;
    static StoredForm storedFormOf(const QSettings& settings, int version);
    static StoredForm storedFormOf(const QJsonObject& json);
    void applyStoredForm(const StoredForm& stored);
    void applyStoredRecordingPrefs(const StoredForm& stored);
    void applyStoredCameras(const StoredForm& stored);
    void writeQSettings();
    void writeJson();
    bool migrateLegacyQSettings(QSettings& current);
    void moveUnreadableJsonAside();
    void readGlobalRecordingPrefs(const QString& storedQuality, const QString& storedProfile,
                                  int storedVersion);

    QString m_language;
    QString m_recordingBasePath;
    QVariantMap m_recordingSlotBasePaths;
    QVariantMap m_recordingSlotOutputProfiles;
    QVariantMap m_recordingSlotEncodingQuality;
    QVariantMap m_recordingCameraOutputProfiles;
    QVariantMap m_recordingCameraEncodingQuality;
    QString m_recordingQualityPreset;
    QString m_recordingOutputProfile;
    QString m_layoutMode;
    QVariantList m_layoutSlots;
    QString m_selectedSlotId;
    QString m_selectedRegisteredCameraId;
    QVariantList m_registeredCameras;
    QStringList m_migrationV6WirelessLog;
    QVariantMap m_cameraFormats;
    QVariantMap m_previewOutputs;
    QVariantMap m_wiredImageSettings;
    bool m_leftPanelCollapsed = false;
    QString m_lastRegisterConnectionType;
    QString m_lastRegisterCameraModel;
    QString m_statusMessage;
    QVariantMap m_pendingWifiRejoin;
    QPointer<QQmlEngine> m_engine;
    QTranslator* m_translator = nullptr;
    // Qt's own catalogues for the same language (each removes itself from
    // the application when deleted).
    std::vector<std::unique_ptr<QTranslator>> m_qtTranslators;
    bool m_loaded = false;
    bool m_rewritePending = false;
};

} // namespace mavo::app

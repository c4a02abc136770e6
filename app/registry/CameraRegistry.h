#pragma once

#include <QHash>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include "registry/RegistryStatusText.h"

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

Q_DECLARE_LOGGING_CATEGORY(lcCameraRegistry)

namespace mavo::app {

class LocalSettingsStore;

// The cameras the user has registered, wired and wireless. Every other part
// of the program reads registrations through this object; the settings store
// keeps the persisted copy. A change of the list is persisted first, then
// announced with camerasChanged, then with the per-registration signal, and
// last reported in statusMessage.
class CameraRegistry : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList cameras READ cameras NOTIFY camerasChanged)
    Q_PROPERTY(QVariantList logicalCameras READ logicalCameras NOTIFY camerasChanged)
    Q_PROPERTY(int count READ count NOTIFY camerasChanged)
    Q_PROPERTY(int wirelessCount READ wirelessCount NOTIFY camerasChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusChanged)
    Q_PROPERTY(bool wirelessRegisterPending READ wirelessRegisterPending NOTIFY wirelessRegisterPendingChanged)
    Q_PROPERTY(int maxSerialNumberLength READ maxSerialNumberLength CONSTANT)
    Q_PROPERTY(int maxDisplayNameLength READ maxDisplayNameLength CONSTANT)
    Q_PROPERTY(int minWifiSsidLength READ minWifiSsidLength CONSTANT)
    Q_PROPERTY(int maxWifiSsidLength READ maxWifiSsidLength CONSTANT)
    Q_PROPERTY(QString wifiSsidPrefix READ wifiSsidPrefix CONSTANT)

public:
    using RecordingQuery = std::function<bool(const QString& registeredCameraId)>;

    explicit CameraRegistry(LocalSettingsStore* store, QObject* parent = nullptr);
    ~CameraRegistry() override;

    QVariantList cameras() const;
    QVariantList logicalCameras() const;
    int count() const { return int(m_cameras.size()); }
    Q_INVOKABLE int wirelessCount() const;
    QString statusMessage() const { return m_statusMessage; }
    bool wirelessRegisterPending() const { return m_wirelessPending; }
    int maxSerialNumberLength() const;
    int maxDisplayNameLength() const;
    int minWifiSsidLength() const;
    int maxWifiSsidLength() const;
    QString wifiSsidPrefix() const;

    // Loading and seeding.
    void loadFromSettings();
    Q_INVOKABLE int seedDummyCameras(int wiredCount);

    // Registration.
    // The models offered for a connection type, in order (cameraModelsFor).
    Q_INVOKABLE QStringList cameraModelsFor(const QString& connectionType) const;
    Q_INVOKABLE QString registerWired(const QString& stableKey, const QString& displayName, const QString& deviceId,
                                      const QString& cameraModel, const QString& serialNumber,
                                      const QString& physicalUnitId = QString(), int wiredDiscoveryOrdinal = 0,
                                      const QString& wiredCableSerial = QString(),
                                      const QString& userDisplayName = QString());
    Q_INVOKABLE QString registerWireless(const QString& serialNumber, const QString& displayName = QString(),
                                         const QString& rtspUrl = QString(),
                                         const QString& physicalUnitId = QString(),
                                         const QString& cameraModel = QString(), const QString& wifiSsid = QString());
    Q_INVOKABLE bool beginRegisterWireless(const QString& serialNumber, const QString& rtspUrl = QString(),
                                           const QString& physicalUnitId = QString(),
                                           const QString& cameraModel = QString(),
                                           const QString& wifiSsid = QString(),
                                           const QString& displayName = QString());
    Q_INVOKABLE void cancelWirelessRegisterRequest();
    // The system information request's limits; the defaults are the camera's
    // (5000 ms per attempt, 500 ms between attempts).
    void setWirelessRegisterTimings(int transferTimeoutMs, int retryDelayMs);

    // Rename, unregister and identity updates.
    Q_INVOKABLE bool unregisterCamera(const QString& registeredCameraId);
    Q_INVOKABLE bool unregisterPhysicalUnit(const QString& physicalUnitId);
    Q_INVOKABLE bool renameCamera(const QString& registeredCameraId, const QString& displayName);
    Q_INVOKABLE bool updateWirelessSsidIdentity(const QString& registeredCameraId, const QString& ssid);
    Q_INVOKABLE bool updateSerialNumber(const QString& registeredCameraId, const QString& serialNumber);
    bool setAutoDisplayName(const QString& registeredCameraId, const QString& name);

    // Lookups.
    Q_INVOKABLE QVariantMap cameraById(const QString& registeredCameraId) const;
    Q_INVOKABLE QVariantMap cameraByStableKey(const QString& stableKey) const;
    Q_INVOKABLE QString deviceIdForRegistered(const QString& registeredCameraId) const;
    Q_INVOKABLE bool isOnline(const QString& registeredCameraId) const;
    Q_INVOKABLE bool isSerialNumberTaken(const QString& serialNumber,
                                         const QString& excludeRegisteredCameraId = QString()) const;
    Q_INVOKABLE QString previewCameraId(const QString& registeredCameraId) const;
    int indexOfCamera(const QString& registeredCameraId) const;
    int indexOfStableKey(const QString& stableKey) const;

    // Matching discovered devices and wired claims.
    QVariantMap cameraForLiveDevice(const QString& stableKey, const QString& deviceId) const;
    Q_INVOKABLE void matchDiscovered(const QVariantList& devices, bool wirelessReachable = false);
    Q_INVOKABLE QString claimWiredBySerial(const QString& serialNumber, const QString& newStableKey,
                                           const QString& deviceId);
    Q_INVOKABLE QString claimWiredBySerialForCandidate(const QString& registeredCameraId, const QString& serialNumber,
                                                       const QString& newStableKey, const QString& deviceId,
                                                       const QString& wiredCableSerial = QString());
    Q_INVOKABLE bool rebindStableKey(const QString& registeredCameraId, const QString& newStableKey,
                                     const QString& deviceId = QString());
    Q_INVOKABLE QVariantMap wiredClaimTargetForSerial(const QString& serialNumber,
                                                      const QString& wiredCableSerial = QString()) const;
    Q_INVOKABLE QVariantMap wiredReconnectClaimTargetForSerial(const QString& serialNumber,
                                                               const QString& wiredCableSerial = QString());

    // Offline wired registrations and cable serials.
    Q_INVOKABLE QStringList offlineWiredRegistrations() const;
    Q_INVOKABLE QStringList offlineWiredRegistrationsForUsbVidPid(const QString& usbVid, const QString& usbPid) const;
    Q_INVOKABLE QStringList offlineWiredRegistrationsForCableSerial(const QString& wiredCableSerial) const;
    Q_INVOKABLE int bootstrapWiredCableSerialFromDiscovery(const QVariantList& devices);
    bool unbindWiredStableKey(const QString& registeredCameraId);

    // Physical units and online states.
    Q_INVOKABLE bool samePhysicalUnit(const QString& registeredCameraIdA, const QString& registeredCameraIdB) const;
    Q_INVOKABLE bool setPhysicalUnitId(const QString& registeredCameraId, const QString& physicalUnitId);
    void applyWirelessOnlineStates(const QHash<QString, bool>& states);

    // Naming and display.
    Q_INVOKABLE QVariantMap cameraDisplayInfo(const QString& registeredCameraId) const;
    Q_INVOKABLE QString displayNameForUiOf(const QString& registeredCameraId) const;
    Q_INVOKABLE QString wirelessDefaultDisplayName() const;
    static QString defaultWirelessName();
    Q_INVOKABLE QString formatWiredDiscoveryName(int oneBasedIndex) const;
    Q_INVOKABLE bool isDisplayNameTaken(const QString& displayName,
                                        const QString& excludeRegisteredCameraId = QString()) const;
    Q_INVOKABLE bool isWiredDefaultNumberTaken(int number, const QString& excludeRegId = QString()) const;
    Q_INVOKABLE int nextAvailableWiredDefaultNumber(const QString& excludeRegId = QString()) const;
    int pickWiredDefaultNumber(int preferred, const QString& excludeRegId) const;
    QSet<int> usedWiredDefaultNumbers(const QString& excludeRegisteredCameraId) const;
    static int wiredDefaultNumberOf(const QVariantMap& record);
    static QString shortIdFor(const QVariantMap& record);
    static QVariantMap decorateForDisplay(const QVariantMap& record);
    Q_INVOKABLE bool isWirelessSsidDisplayName(const QString& name) const;
    Q_INVOKABLE bool shouldPrefillWirelessRename(bool nameUserEdited, const QString& displayName) const;
    Q_INVOKABLE QString canonicalWirelessSsid(const QString& ssid) const;
    Q_INVOKABLE bool isValidConfigurableWifiSsid(const QString& ssid) const;
    Q_INVOKABLE QString configurableWifiSsidSuffix(const QString& ssid) const;
    Q_INVOKABLE QString editableWifiSsidSuffix(const QString& text) const;

    // Installed by the camera manager; an empty query means "not recording".
    void setRecordingQuery(RecordingQuery query);

public Q_SLOTS:
    void retranslateDefaultNames();

Q_SIGNALS:
    void camerasChanged();
    void statusChanged();
    void wirelessRegisterPendingChanged();
    void cameraRegistered(const QString& registeredCameraId);
    void cameraUnregistered(const QString& registeredCameraId);
    void cameraUpdated(const QString& registeredCameraId);
    void wirelessRegisterFinished(bool ok, const QString& message);

private:
    struct PendingWireless
    {
        QString serialNumber;
        QString rtspUrl;
        QString physicalUnitId;
        QString cameraModel;
        QString wifiSsid;
        QString displayName;
    };

    void persist();
    void setStatusMessage(const RegistryStatusText& text);
    // A text without a translation of its own.
    void setStatusMessage(const QString& text);
    void retranslateStatus();
    bool isRecording(const QString& registeredCameraId) const;
    // Sets updatedAt, replaces the record, persists and announces the update.
    void commitUpdate(int index, QVariantMap record);
    // Refuses a serial number that breaks the registration rules; `tooLongText`
    // replaces the length text where an operation has its own.
    bool acceptSerialNumber(const QString& serial, const std::optional<RegistryStatusText>& tooLongText = {});
    bool refuseDisplayName(const QString& name);
    // acceptSerialNumber, and refuses a serial number another registration holds.
    bool acceptUnusedSerialNumber(const QString& serial, const QString& excludeRegisteredCameraId = QString(),
                                  const std::optional<RegistryStatusText>& tooLongText = {});

    // The name a new registration gets; a wired default name carries its number.
    struct NewName
    {
        QString name;
        bool userEdited = false;
        int wiredDefaultNumber = 0;
    };
    struct NewRegistration;
    // Refuses a wired device that is unidentified, already registered or not yet fully identified.
    bool acceptWiredDevice(const QString& key, const QString& model, const QString& serial,
                           const QString& deviceName);
    bool acceptAnotherWirelessCamera();
    // Refuses a wireless camera whose serial number is refused or taken, whose
    // model is wired-only or whose RTSP address (normalised, empty when invalid) is none.
    bool acceptWirelessCamera(const QString& serial, const QString& model, const QString& url);
    std::optional<NewName> chooseWiredName(const QString& typed, int discoveryOrdinal);
    std::optional<NewName> chooseWirelessName(const QString& typed, const QString& wifiSsid);
    static QVariantMap newRegistrationRecord(const QString& id, const QString& now, const NewRegistration& r);
    // Adds the record, persists and announces it, and reports `done`; answers the new id.
    QString addRegistration(const QVariantMap& record, const RegistryStatusText& done);

    void logWiredClaimAttempt(const QString& regId, const QVariantMap& record, const QString& requestedKey,
                              const QString& requestedDeviceId, const QString& cableSerial, const QString& serial) const;
    void logWiredClaimConflict(const QString& claimantId, const QVariantMap& owner) const;
    void logWiredClaimResult(bool ok, const QString& reason, const QString& regId) const;
    // Stores the claimed key and device on a wired registration and announces it.
    void commitClaim(int index, QVariantMap record, const QString& key, const QString& deviceId);

    void normalizeWiredDefaultNumbers();
    void migrateWiredCableSerialsFromKeys();
    void migrateWirelessStableKeys();

    void startWirelessNameFetch();
    void onWirelessNameFetchFinished();
    void failWirelessRegister(const RegistryStatusText& message);
    void setWirelessPending(bool pending);
    void dropWirelessReply();

    LocalSettingsStore* m_store = nullptr;
    QVariantList m_cameras;
    QString m_statusMessage;
    std::optional<RegistryStatusText> m_statusSource;
    RecordingQuery m_recordingQuery;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_wirelessReply;
    quint64 m_wirelessGeneration = 0;
    bool m_wirelessPending = false;
    PendingWireless m_pendingWireless;
    int m_wirelessAttempt = 0;
    int m_wirelessTransferTimeoutMs = 5000;
    int m_wirelessRetryDelayMs = 500;
};

} // namespace mavo::app

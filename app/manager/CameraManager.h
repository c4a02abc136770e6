#pragma once

#include "manager/DiscoveredDevices.h"
#include "manager/FrameRateMeter.h"
#include "manager/UsbSerialReader.h"
#include "manager/WiredReconnectPrompts.h"
#include "manager/wireless/WirelessHost.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QHash>
#include <QLoggingCategory>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <memory>

#include <gst/gst.h>

class QNetworkAccessManager;
class QTimer;

Q_DECLARE_LOGGING_CATEGORY(lcCameraManager)

namespace mavo::video {
class CameraPreviewPlayer;
class VideoImageProvider;
} // namespace mavo::video

namespace mavo::app {

class CameraRegistry;
class CameraSettingsService;
class LocalSettingsStore;
class SlotLayoutController;
class WifiConnectService;
class WirelessCameras;

struct GstDeviceList;
struct HotplugRelay;

// The service behind QML's `camera`: it discovers the wired cameras, keeps the
// list of cameras being shown and their frame counters, and ties the devices
// to the registered cameras. One object on the GUI thread; the device listing
// runs on Qt's global pool and the device monitor's bus only queues a refresh.
// The implementation is split by concern: CameraManager.cpp (core and status),
// CameraManagerDiscovery.cpp (device monitor and listing),
// CameraManagerIdentity.cpp (device records, key migration, matching).
class CameraManager : public QObject, private WirelessHost
{
    Q_OBJECT
    Q_PROPERTY(QVariantList devices READ devices NOTIFY devicesChanged)
    Q_PROPERTY(QVariantList activeCameras READ activeCameras NOTIFY activeCamerasChanged)
    Q_PROPERTY(int activeCount READ activeCount NOTIFY activeCamerasChanged)
    Q_PROPERTY(QString selectedCameraId READ selectedCameraId NOTIFY selectedChanged)
    Q_PROPERTY(QVariantMap frameTicks READ frameTicks NOTIFY frameTicksChanged)
    Q_PROPERTY(QVariantMap frameSizes READ frameSizes NOTIFY frameSizesChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusChanged)
    Q_PROPERTY(QString preferredEncoder READ preferredEncoder CONSTANT)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    Q_PROPERTY(int firstConnectDeferEpoch READ firstConnectDeferEpoch NOTIFY firstConnectDeferEpochChanged)

    // ---- properties: slot previews and wired activation ----

    // ---- properties: recording ----
    Q_PROPERTY(QString recordingBasePath READ recordingBasePath NOTIFY recordingBasePathChanged)
    Q_PROPERTY(QUrl recordingBasePathUrl READ recordingBasePathUrl NOTIFY recordingBasePathChanged)
    Q_PROPERTY(QString recordingQualityPreset READ recordingQualityPreset NOTIFY recordingQualityPresetChanged)
    Q_PROPERTY(QString recordingOutputProfile READ recordingOutputProfile NOTIFY recordingOutputProfileChanged)
    Q_PROPERTY(bool wiredHardwareH264EncoderAvailable READ wiredHardwareH264EncoderAvailable CONSTANT)
    Q_PROPERTY(bool h264EncoderAvailable READ h264EncoderAvailable CONSTANT)

    // ---- properties: wireless cameras ----
    Q_PROPERTY(bool wirelessActive READ wirelessActive NOTIFY activeCamerasChanged)
    Q_PROPERTY(bool wirelessConnectFailed READ wirelessConnectFailed NOTIFY activeCamerasChanged)

    // ---- properties: input modes and preview output ----

    // ---- properties: wired reconnect ----
    Q_PROPERTY(QVariantList wiredReconnectCandidates READ wiredReconnectCandidates NOTIFY wiredReconnectCandidatesChanged)
    Q_PROPERTY(bool wiredReconnectCandidatesAvailable READ wiredReconnectCandidatesAvailable
                   NOTIFY wiredReconnectCandidatesChanged)

public:
    explicit CameraManager(mavo::video::VideoImageProvider* provider, QObject* parent = nullptr);
    ~CameraManager() override;

    // ---- collaborators (none owned) ----
    void setSettingsStore(LocalSettingsStore* store);
    void setCameraSettingsService(CameraSettingsService* service);
    void setRegistry(CameraRegistry* registry);
    void setLayoutController(SlotLayoutController* layout);
    void setWifiConnectService(WifiConnectService* service);

    // ---- properties ----
    QVariantList devices() const { return m_devices; }
    QVariantList activeCameras() const { return m_activeCameras; }
    int activeCount() const { return int(m_activeCameras.size()); }
    QString selectedCameraId() const { return m_selectedCameraId; }
    QVariantMap frameTicks() const { return m_frameTicks; }
    QVariantMap frameSizes() const { return m_frameSizes; }
    QString statusMessage() const { return m_statusMessage; }
    QString preferredEncoder() const { return m_preferredEncoder; }
    bool refreshing() const { return m_refreshing; }
    int firstConnectDeferEpoch() const { return m_firstConnectDeferEpoch; }

    // ---- core ----
    Q_INVOKABLE void selectCamera(const QString& cameraId);
    Q_INVOKABLE QString cameraTypeOf(const QString& cameraId) const;

    // ---- discovery ----
    Q_INVOKABLE void refreshDevices(bool userInitiated = false);
    // The sysfs folder the USB identities are read under ("/sys"); tests
    // point it at a fixture tree.
    void setSysfsRoot(const QString& root);
    // The discovery waits; the product's are 400 ms and 3000 ms.
    void setDeviceRefreshTimings(int debounceMs, int periodicMs);

    // ---- device identity ----
    Q_INVOKABLE QString stableKeyForDevice(const QString& deviceId) const;

    // ---- slot previews and wired activation ----
    Q_INVOKABLE void syncSlotPreviews();
    Q_INVOKABLE void deactivateCamera(const QString& cameraId);
    Q_INVOKABLE void toggleCamera(const QString& cameraId);
    Q_INVOKABLE bool shouldDeferFirstConnectError(const QString& registeredCameraId) const;
    Q_INVOKABLE bool wiredAutoActivateSuppressed(const QString& registeredCameraId) const;
    Q_INVOKABLE int slotIndexForCameraId(const QString& cameraId) const;
    Q_INVOKABLE QVariantList supportedFormats(const QString& cameraId) const;
    Q_INVOKABLE QVariantList supportedResolutionOptions(const QString& cameraId) const;
    Q_INVOKABLE QVariantList supportedFpsOptions(const QString& cameraId, int width, int height) const;
    Q_INVOKABLE QVariantMap currentFormat(const QString& cameraId) const;
    // The first-connect grace of a wired and of a wireless camera; the
    // product's are 3000 ms and 10000 ms (tests shorten them).
    void setFirstConnectGraceTimings(int wiredMs, int wirelessMs);

    // ---- recording ----

    QString recordingBasePath() const;
    QUrl recordingBasePathUrl() const;
    QString recordingQualityPreset() const;
    QString recordingOutputProfile() const;
    bool wiredHardwareH264EncoderAvailable() const;
    bool h264EncoderAvailable() const;

    Q_INVOKABLE bool recordingReencodeAvailable() const;
    Q_INVOKABLE QString recordingOutputProfileIdForSource(int width, int height, int fps) const;
    Q_INVOKABLE QString preferredRecordingOutputProfileForCamera(const QString& cameraId) const;
    Q_INVOKABLE QString h264EncoderUnavailableReason() const;
    Q_INVOKABLE void toggleRecording(const QString& cameraId);
    Q_INVOKABLE void startRecording(const QString& cameraId);
    Q_INVOKABLE void stopRecording(const QString& cameraId);
    Q_INVOKABLE int startRecordingAllEligible();
    Q_INVOKABLE int stopRecordingAll();
    Q_INVOKABLE int eligibleRecordingStartCount() const;
    Q_INVOKABLE int activeRecordingCount() const;
    Q_INVOKABLE bool canStopRecordingAll() const;
    Q_INVOKABLE bool isRecording(const QString& cameraId) const;
    Q_INVOKABLE bool isRegisteredCameraRecording(const QString& registeredCameraId) const;
    Q_INVOKABLE void openRecordingFolder();
    Q_INVOKABLE void openRecordingFolderForSlot(int slotIndex);
    Q_INVOKABLE void acknowledgeDiskFullDialog();
    Q_INVOKABLE void openDiskFullSalvageFolder();
    Q_INVOKABLE bool tryPickRecordingBasePath();
    Q_INVOKABLE bool tryPickRecordingBasePathForSlot(int slotIndex);
    Q_INVOKABLE bool setRecordingBasePath(const QString& path);
    Q_INVOKABLE QString recordingBasePathForSlot(int slotIndex) const;
    Q_INVOKABLE QUrl recordingBasePathUrlForSlot(int slotIndex) const;
    Q_INVOKABLE bool setRecordingBasePathForSlot(int slotIndex, const QString& path);
    Q_INVOKABLE void clearRecordingBasePathForSlot(int slotIndex);
    // Publishes the recordings that an earlier run left unfinished in the
    // recording folder (on a pool worker); ends with interruptedRecordingsRecovered.
    // Runs by itself when the folder is loaded or chosen.
    Q_INVOKABLE void recoverInterruptedRecordings();
    Q_INVOKABLE QVariantMap recordingInfo(const QString& cameraId) const;

    // ---- wireless cameras ----
    bool wirelessActive() const;
    bool wirelessConnectFailed() const;
    Q_INVOKABLE void connectWirelessCamera();
    Q_INVOKABLE QString expectedWirelessSsid(const QString& registeredCameraId) const;
    Q_INVOKABLE bool wirelessSystemLinkOk(const QString& registeredCameraId) const;
    Q_INVOKABLE bool registeredCameraLinkOk(const QString& registeredCameraId) const;
    Q_INVOKABLE bool wirelessWifiConnectPending(const QString& registeredCameraId) const;
    Q_INVOKABLE void reconnectWirelessCamera(const QString& cameraId);
    Q_INVOKABLE void reconnectWirelessWifi(const QString& registeredCameraId);
    Q_INVOKABLE bool connectWirelessWifiWithPassword(const QString& registeredCameraId, const QString& password);
    Q_INVOKABLE void cancelWirelessWifiPasswordDialog(const QString& registeredCameraId);
    // The starting point of a wireless preview: the slot preview drain, the
    // readiness report and the reconnects come through here.
    void activateWirelessCamera(const QString& registeredCameraId, const QString& displayName, const QString& rtspUrl);
    // The readiness cap (30000 ms), the link watch interval (3000 ms) and the
    // first-connect grace (10000 ms); tests shorten them, log lines keep the
    // product's numbers.
    void setWirelessTimings(int rtspCapMs, int linkWatchMs, int firstConnectGraceMs);

    // ---- input modes and preview output ----
    // Switches a wired camera to another supported capture mode; the outcome
    // shows in statusMessage, currentFormat and outputStatus.
    Q_INVOKABLE void applyFormat(const QString& cameraId, int width, int height, int fps,
                                 const QString& pixelFormat);
    Q_INVOKABLE QVariantList previewResolutionPresets() const;
    Q_INVOKABLE QVariantList previewFpsPresets(const QString& cameraId) const;
    Q_INVOKABLE QVariantMap previewOutput(const QString& cameraId) const;
    Q_INVOKABLE void applyPreviewOutput(const QString& cameraId, const QString& resolutionPreset,
                                        const QString& fpsPreset);
    Q_INVOKABLE QVariantMap outputStatus(const QString& cameraId) const;

    // ---- wired reconnect ----
    QVariantList wiredReconnectCandidates() const { return m_wiredReconnectCandidates; }
    bool wiredReconnectCandidatesAvailable() const { return !m_wiredReconnectCandidates.isEmpty(); }
    Q_INVOKABLE void openWiredReconnectDialog();
    Q_INVOKABLE void acknowledgeWiredReconnectDialog();
    Q_INVOKABLE void cancelWiredReconnectOccurrence(const QString& occurrenceKey);
    Q_INVOKABLE void suspendWiredReconnectAutoPrompt();
    Q_INVOKABLE void resumeWiredReconnectAutoPrompt();
    // Re-attaches an offline wired registration to a listed device; false
    // with the reason in the registry's statusMessage. Several claims in a
    // row pass syncAfter only with the last one.
    Q_INVOKABLE bool confirmWiredReconnectCandidate(const QString& registeredCameraId, const QString& serialNumber,
                                                    const QString& stableKey, const QString& deviceId,
                                                    const QString& wiredCableSerial = QString(),
                                                    bool syncAfter = true);
    Q_INVOKABLE void syncAfterWiredReconnectClaim();

public Q_SLOTS:
    void scheduleDeviceRefresh();
    void scheduleHotplugDeviceRefresh();

Q_SIGNALS:
    void devicesChanged();
    void activeCamerasChanged();
    void selectedChanged();
    void frameTicksChanged();
    void frameSizesChanged();
    void statusChanged();
    void recordingSlotBasePathsChanged();
    void recordingQualityPresetChanged();
    void recordingOutputProfileChanged();
    void refreshingChanged();
    void firstConnectDeferEpochChanged();
    void formatsChanged();
    void outputStatusChanged(const QString& cameraId);

    // ---- signals: slot previews and wired activation ----

    // ---- signals: recording ----
    void recordingBasePathChanged();
    void diskFullDialogRequested(const QVariantMap& payload);
    // The recordings published by one recovery, with the folder it looked in.
    void interruptedRecordingsRecovered(const QString& basePath, const QStringList& files);

    // ---- signals: wireless cameras ----
    void wirelessWifiPasswordRequired(const QString& registeredCameraId, const QString& ssid);
    void wirelessWifiPasswordDialogDismissed(const QString& registeredCameraId);

    // ---- signals: input modes and preview output ----

    // ---- signals: wired reconnect ----
    void wiredReconnectCandidatesChanged();
    void wiredReconnectDialogRequested();

private Q_SLOTS:
    // Connected per preview player.
    void onFrameReady(const QString& cameraId);
    void onSourceFrameReceived(const QString& cameraId, qlonglong wallClockMs);

private:
    // ---- core (CameraManager.cpp) ----
    int activeIndexOf(const QString& cameraId) const;
    QStringList activeCameraIds() const;
    QString registeredIdForCamera(const QString& cameraId) const;
    QString displayNameOf(const QString& cameraId) const;
    void appendActiveCamera(const QString& cameraId, const QString& name, const QString& type, const QString& status,
                            const QString& registeredCameraId);
    void setCameraName(const QString& cameraId, const QString& name);
    void setCameraStatus(const QString& cameraId, const QString& status);
    void refreshActiveCameraNames();
    void reassignDiscoveryOrdinals();
    void onCameraRegistered(const QString& registeredCameraId);

    void setStatusMessage(const QString& text);
    void setTranslatableStatus(const char* source, const QStringList& args = {});
    void refreshStatusMessage();
    void retranslateStatus();

    // ---- discovery (CameraManagerDiscovery.cpp) ----
    void createDeviceMonitor();
    void detachHotplugRelay();
    void requestDeviceRefresh(bool userInitiated, bool hotplug);
    void enablePeriodicDeviceRefresh();
    void flushDeferredDeviceRefresh();
    void finishRefreshIndicator();
    static void runDeviceProbe(QPointer<CameraManager> weak, GstDeviceMonitor* monitor,
                               std::shared_ptr<std::atomic<bool>> monitorRunning, quint64 generation,
                               bool userInitiated, bool tryStart, bool monitorStarted);
    void deliverDeviceProbeResult(quint64 generation, bool userInitiated, bool running,
                                  const std::shared_ptr<GstDeviceList>& list);
    void applyDeviceProbeResult(const QList<GstDevice*>& listed, bool running, bool userInitiated);
    bool wiredSlotNeedsPreviewResync() const;
    bool wiredPlayPending() const;

    // ---- device identity and matching (CameraManagerIdentity.cpp) ----
    QString stableKeyForGstDevice(GstDevice* device) const;
    void buildWiredDeviceRecord(QSet<QString>& seenDeviceIds, GstDevice* device, const QString& stableKey);
    QString resolveWiredCableSerial(const QString& devicePath) const;
    void shareCableSerialsByVidPid();
    QSet<int> usedWiredDefaultNumbers() const;
    void migrateWiredStableKeys();
    void preremitRebindWiredKeys();
    void preremitRebind(const QString& registeredCameraId, const QVariantMap& record);
    QVariantList liveWiredRegistrationsFor(const QVariantMap& record) const;
    bool syncWiredRegistrationState();
    void mergeRegisteredWiredCameras();
    void refreshDiscoveredRegistrationState();

    // ---- slot previews and wired activation (CameraManagerSlotPreviews.cpp) ----
    struct SlotPreviewQueueItem
    {
        QString previewId;
        QString registeredCameraId;
        QString displayName;
        QString rtspUrl;
        bool wireless = false;
    };
    void drainSlotPreviewQueue();
    void postDrainSlotPreviewQueue();
    void finishSlotPreviewSync();
    // The player handlers take the id by value: it lives in the player,
    // which the handler may retire.
    void onPlayTransitionFinished(QString cameraId, bool ok);
    void releaseSlotPreviewWait(const QString& cameraId);
    bool playWorkersLive() const;
    bool isOfferedForWiredReconnect(const QString& registeredCameraId) const;
    void activateWiredCamera(const QString& previewId, const QString& registeredCameraId, const QString& displayName);
    void ensureWiredConnectingEntry(const QString& registeredCameraId);
    void wirePlayerSignals(mavo::video::CameraPreviewPlayer* player);
    void teardownPlayer(const QString& cameraId);
    void retirePlayer(const QString& cameraId, mavo::video::CameraPreviewPlayer* player);
    void onPreviewStreaming(QString cameraId);
    void onPlayerError(const QString& cameraId, const QString& message);
    bool schedulePreviewStartRetry(const QString& cameraId, const QString& message);
    void runPreviewStartRetry(const QString& cameraId, const QString& registeredCameraId, const QString& displayName);
    qint64 activationElapsedMs(const QString& cameraId) const;
    void bumpFirstConnectDeferEpoch();
    // First-connect grace (CameraManagerFirstConnect.cpp).
    void armFirstConnectGrace(const QString& registeredCameraId);
    void armFirstConnectForNewSlotCameras();
    void armFirstConnectGraceForSlotCameras();
    QSet<QString> slotRegisteredIds() const;
    void clearWiredAutoActivateSuppression(const QString& registeredCameraId);
    bool isFirstConnectGraceActive(const QString& registeredCameraId) const;
    void pruneFirstConnectGrace();
    // Capture formats (CameraManagerCaptureFormats.cpp).
    QVariantMap findSupportedFormat(const QString& cameraId, int width, int height, int fps,
                                    const QString& pixelFormat) const;
    QString sourceCapsForCamera(const QString& cameraId, const QString& registeredCameraId) const;

    // ---- recording (CameraManagerRecording*.cpp) ----
    // Connects a preview player's recording signals to the handlers below;
    // called where a player is created.
    void wireRecordingSignals(mavo::video::CameraPreviewPlayer* player);
    void onPlayerRecordingBusyChanged(const QString& cameraId, bool busy);
    void onPlayerRecordingChanged(const QString& cameraId, bool recording);
    void onPlayerRecordingReady(const QString& cameraId, qulonglong session);
    void onPlayerRecordingStatusChanged(const QString& cameraId, const QString& status);
    void onPlayerRecordingFinished(const QString& cameraId, const QString& filePath, bool ok,
                                   const QString& message);
    void onPlayerRecordingStopRequested(const QString& cameraId, const QString& reason);
    mavo::video::CameraPreviewPlayer* playerFor(const QString& cameraId) const;
    // The player whose recording signal is being handled (a retired one
    // included), else the camera's current player.
    mavo::video::CameraPreviewPlayer* recordingSignalPlayer(const QString& cameraId) const;
    bool isRecordingPending(const QString& cameraId) const;
    void setRecordingPending(const QString& cameraId, bool pending);
    void setCameraRecordingState(const QString& cameraId, bool recording, const QString& status);
    bool countsAsRecording(const QVariantMap& entry) const;
    QStringList eligibleRecordingStartIds() const;
    void flushRecordingProfileResets();
    void flushFrameStatusNotices();
    void stopRecordingsOnSameVolume(const QString& cameraId);
    void makeDiskFullSalvageRow(const QString& cameraId, const QString& filePath, bool ok);
    void emitDiskFullDialog();
    bool openRecordingFolderPath(const QString& folder);
    void loadRecordingBasePath();
    void persistRecordingBasePath();
    QString buildRecordingFilePath(const QString& cameraId) const;
    QString recordingOutputProfileFor(const QString& cameraId) const;
    QString recordingQualityPresetFor(const QString& cameraId) const;
    void tryResetRecordingProfile(int slotIndex, const QString& registeredCameraId);
    void onCameraAssignedToSlot(const QString& slotId, const QString& registeredCameraId);
    QString activeCameraIdForRegistered(const QString& registeredCameraId) const;

    // ---- wireless cameras: the host of WirelessCameras (CameraManagerWirelessHost.cpp) ----
    CameraRegistry* registry() const override;
    WifiConnectService* wifiConnectService() const override;
    LocalSettingsStore* settingsStore() const override;
    SlotLayoutController* layoutController() const override;
    CameraSettingsService* cameraSettingsService() const override;
    QNetworkAccessManager* networkAccess() const override;
    QVariantList activeCameraEntries() const override;
    int activeCameraIndex(const QString& cameraId) const override;
    void replaceActiveCameraEntry(int index, const QVariantMap& entry) override;
    void appendActiveCameraEntry(const QString& cameraId, const QString& name, const QString& type,
                                 const QString& status, const QString& registeredCameraId) override;
    void notifyActiveCamerasChanged() override;
    QString activeCameraType(const QString& cameraId) const override;
    void renameActiveCamera(const QString& cameraId, const QString& name) override;
    void setActiveCameraStatus(const QString& cameraId, const QString& status) override;
    QString selectedActiveCamera() const override;
    void selectActiveCamera(const QString& cameraId) override;
    void deactivateActiveCamera(const QString& cameraId) override;
    bool hasPreviewPlayer(const QString& cameraId) const override;
    mavo::video::CameraPreviewPlayer* addPreviewPlayer(const QString& cameraId) override;
    void discardPreviewPlayer(const QString& cameraId) override;
    void teardownPreviewPlayer(const QString& cameraId) override;
    void pushPreviewOutputToPlayer(const QString& cameraId) override;
    void showTranslatableStatus(const char* source, const QStringList& args = {}) override;
    void clearTransientStatus() override;
    void armFirstConnectGraceOf(const QString& registeredCameraId) override;
    bool firstConnectGraceActive(const QString& registeredCameraId) const override;
    bool hasFirstConnectGrace(const QString& registeredCameraId) const override;
    bool anyFirstConnectGrace() const override;
    bool dropFirstConnectGrace(const QString& registeredCameraId) override;
    void pruneFirstConnectGraces() override;
    void bumpFirstConnectEpoch() override;
    bool slotPreviewSyncRunning() const override;
    void resyncSlotPreviews() override;
    bool wiredRegistrationLinkOk(const QString& registeredCameraId) const override;
    void requestDebouncedDeviceRefresh() override;

    // ---- input modes and preview output (CameraManagerFormats.cpp) ----
    void restartWiredPreview(const QString& cameraId, GstDevice* device, const QString& sourceCaps,
                             const QVariantMap& format, bool fallback);
    void fallBackToPreviousInputMode(const QString& cameraId, const char* statusSource,
                                     const QStringList& statusArgs, const QString& errorCode);
    void checkInputModeOnStreaming(const QString& cameraId);
    void verifyInputMode(const QString& cameraId);
    void cancelFpsVerificationTimer(const QString& cameraId);
    void commitPendingFormat(const QString& cameraId);
    void storeCameraFormat(const QString& cameraId, const QVariantMap& format);
    void startFrameRateMeter(const QString& cameraId, const QVariantMap& format);
    void dropInputModeState(const QString& cameraId);
    void applyPreviewOutputToPlayer(const QString& cameraId);
    FrameRateMeter frameRateMeterFor(const QString& cameraId) const;

    // ---- wired reconnect (CameraManagerReconnect*.cpp) ----
    void rebuildWiredReconnectCandidates();
    void maybeAutoPromptWiredReconnect();
    void markWiredReconnectOccurrencesHandled();
    QString wiredDeviceIdFor(const QString& registeredCameraId) const;
    void pruneStateOfGoneDevices();
    void dropSuppressionOfGoneDevices();

    // ---- collaborators ----
    mavo::video::VideoImageProvider* m_imageProvider = nullptr;
    QPointer<LocalSettingsStore> m_settingsStore;
    QPointer<CameraRegistry> m_registry;
    QPointer<SlotLayoutController> m_layoutController;
    QPointer<WifiConnectService> m_wifiConnect;
    QPointer<CameraSettingsService> m_cameraSettings;

    // ---- owned objects ----
    QTimer* m_refreshDebounceTimer = nullptr;
    QTimer* m_periodicRefreshTimer = nullptr;
    QTimer* m_refreshIndicatorTimer = nullptr;
    QTimer* m_diskFullDialogTimer = nullptr;
    QNetworkAccessManager* m_networkAccess = nullptr;
    QMap<QString, mavo::video::CameraPreviewPlayer*> m_players;

    // ---- core state ----
    QVariantList m_activeCameras;
    QString m_selectedCameraId;
    QVariantMap m_frameTicks;
    QVariantMap m_frameSizes;
    int m_statusKind = 0;
    QString m_statusSource;
    QStringList m_statusArgs;
    QString m_statusMessage;
    QString m_preferredEncoder;
    int m_firstConnectDeferEpoch = 0;

    // ---- discovery state ----
    GstDeviceMonitor* m_deviceMonitor = nullptr;
    std::shared_ptr<HotplugRelay> m_hotplugRelay;
    bool m_monitorStarted = false;
    // Set by the worker that started the monitor, so that destruction stops
    // it even when that worker's result was never applied.
    std::shared_ptr<std::atomic<bool>> m_monitorRunning = std::make_shared<std::atomic<bool>>(false);
    QElapsedTimer m_monitorStartClock;
    std::atomic<quint64> m_probeGeneration{0};
    std::atomic<int> m_alive{1};
    QFuture<void> m_probeFuture;
    bool m_probeRunning = false;
    bool m_rerunPending = false;
    bool m_userRefreshPending = false;
    bool m_hotplugPending = false;
    bool m_refreshDeferredForPlayTransition = false;
    bool m_refreshing = false;
    qint64 m_lastUserRefreshMs = 0;
    bool m_applyingDevices = false;
    QString m_lastSyncedDeviceSignature;
    bool m_pendingSlotSync = false;
    bool m_slotSyncInProgress = false;

    // ---- device identity state ----
    QVariantList m_devices;
    QHash<QString, GstDevice*> m_deviceObjects;
    QHash<QString, QString> m_deviceStableKeys;
    DiscoveryOrdinals m_discoveryOrdinals;
    UsbSerialReader m_usbReader;

    // ---- slot previews and wired activation state ----
    int m_slotSyncGeneration = 0;
    QList<SlotPreviewQueueItem> m_slotPreviewQueue;
    bool m_waitingForPlay = false;
    QString m_expectedPreviewId;
    // Several players of one camera can be parked at once (it was started
    // again meanwhile); each goes on its own play result.
    QMultiMap<QString, mavo::video::CameraPreviewPlayer*> m_parkedPlayers;
    QHash<QString, qint64> m_activationStartedMs;
    bool m_nestedStopInProgress = false;
    QHash<QString, int> m_previewRetryAttempts;
    QSet<QString> m_previewRetryPending;
    QHash<QString, qint64> m_firstConnectGraceDeadlines;
    QSet<QString> m_slotCamerasSeen;
    QSet<QString> m_wiredAutoActivateSuppression;
    int m_wiredGraceMs = 3000;
    // Per-camera capture formats of a started wired preview.
    QHash<QString, QVariantMap> m_appliedFormats;
    QHash<QString, QVariantMap> m_requestedFormats;
    QHash<QString, QVariantMap> m_previousFormats;

    // ---- recording state ----
    // The global base folder, absolute and clean; empty means the default one.
    QString m_recordingBasePath;
    // Slot (1 or 2) to the registration whose default output profile waits
    // for the camera's capture format.
    QHash<int, QString> m_pendingProfileResets;
    QSet<QString> m_diskFullPendingCameras;
    QVariantList m_diskFullRows;
    QString m_diskFullSalvageFolder;
    // Tests reach the player map and the active list through this.
    friend class CameraManagerTestAccess;

    // ---- wireless cameras state ----
    std::unique_ptr<WirelessCameras> m_wireless;

    // ---- input modes and preview output state ----
    QHash<QString, QVariantMap> m_pendingFormats;
    QHash<QString, QVariantMap> m_confirmedFormats;
    QHash<QString, QString> m_formatErrorCodes;
    QSet<QString> m_fallbackRestarts;
    QHash<QString, FrameRateMeter> m_frameRateMeters;
    QHash<QString, QTimer*> m_fpsVerificationTimers;
    // Cameras whose source frames changed what outputStatus shows since the
    // last notice: told together when the timer ends, so that the output
    // status is read a few times a second, not at the camera's rate.
    QSet<QString> m_frameStatusCameras;
    QTimer* m_frameStatusTimer = nullptr;

    // ---- wired reconnect state ----
    QVariantList m_wiredReconnectCandidates;
    WiredReconnectPrompts m_wiredReconnectPrompts;
};

} // namespace mavo::app

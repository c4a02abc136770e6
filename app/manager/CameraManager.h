#pragma once

#include "manager/ManagerLog.h"
#include "manager/core/ManagerServices.h"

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

#include <memory>

class QNetworkAccessManager;
class QTimer;

namespace mavo::video {
class CameraPreviewPlayer;
class VideoImageProvider;
} // namespace mavo::video

namespace mavo::app {

class CameraPreviews;
class CameraRegistry;
class CameraSettingsService;
class InputModeController;
class LocalSettingsStore;
class RecordingController;
class SlotLayoutController;
class ShownCameras;
class SlotPreviews;
class SlotSyncState;
class StatusLine;
class TileStatuses;
class WifiConnectService;
class WirelessCameras;

class DeviceDiscovery;
class FirstConnectGraces;
class WiredReconnect;

// The service behind QML's `camera`: it discovers the wired cameras, keeps the
// list of cameras being shown and their frame counters, and ties the devices
// to the registered cameras. One object on the GUI thread.
//
// A thin facade: it holds the collaborators (set from outside, none owned, as
// ManagerServices), owns the state the concerns share as objects of core/ (the
// shown cameras' previews, CameraPreviews, with their players, frame counters,
// tiles and the selection; the status line; the first-connect graces with the
// wired auto-activate suppression; where the slot sync stands) and one object
// per concern, each owning its own state and given at construction what it
// shares and the concerns made before it. A concern starts, restarts, retires
// and ends a preview on CameraPreviews itself and calls the concerns made
// before it; an event a concern made later must hear it hears from the
// earlier one's signal, connected by the later one. In the order they are
// made:
//   DeviceDiscovery   (discovery/)    device monitor, listing, device records
//   WiredReconnect    (reconnect/)    reconnect candidates, prompts, claims
//   InputModeController (inputmodes/) capture formats, input modes, preview
//                                     output, the frame-status notice
//   WirelessCameras   (wireless/)     the wireless life cycle: readiness, link
//                                     watch, Wi-Fi call to action, naming
//   RecordingController (recording/)  folders, profiles, start/stop, disk full
//   SlotPreviews      (slotpreviews/) the slot synchroniser, wired activation,
//                                     start retries, what the graces mean for
//                                     the tiles
// The invokables forward to a concern or to the shared state, and the
// signals QML listens to are re-emitted as this object's own. The device
// listing runs on Qt's global pool and the device monitor's bus only queues
// a refresh.
class CameraManager : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("manager/slotpreviews/TileStatuses.h")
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
    // What the tiles and the status dots show; its maps tell their own changes.
    Q_PROPERTY(mavo::app::TileStatuses* tileStatuses READ tileStatuses CONSTANT)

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
    QVariantList devices() const;
    QVariantList activeCameras() const;
    int activeCount() const;
    QString selectedCameraId() const;
    QVariantMap frameTicks() const;
    QVariantMap frameSizes() const;
    QString statusMessage() const;
    QString preferredEncoder() const { return m_preferredEncoder; }
    bool refreshing() const;
    int firstConnectDeferEpoch() const;
    TileStatuses* tileStatuses() const { return m_tileStatuses; }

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

    // ---- slot previews, wired activation and first-connect graces ----
    Q_INVOKABLE void syncSlotPreviews();
    Q_INVOKABLE void deactivateCamera(const QString& cameraId);
    Q_INVOKABLE void toggleCamera(const QString& cameraId);
    Q_INVOKABLE bool shouldDeferFirstConnectError(const QString& registeredCameraId) const;
    Q_INVOKABLE bool wiredAutoActivateSuppressed(const QString& registeredCameraId) const;
    // The slot number (1 or 2) the layout gives the camera's registration, 0
    // when no shown slot holds it.
    Q_INVOKABLE int slotIndexForCameraId(const QString& cameraId) const;

    // ---- capture formats (input modes) ----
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
    // A folder picked in the folder dialog: its name is taken as it is, a
    // trailing blank included (only typed text is trimmed).
    Q_INVOKABLE bool setChosenRecordingBasePath(const QUrl& folder);
    Q_INVOKABLE QString recordingBasePathForSlot(int slotIndex) const;
    Q_INVOKABLE QUrl recordingBasePathUrlForSlot(int slotIndex) const;
    Q_INVOKABLE bool setRecordingBasePathForSlot(int slotIndex, const QString& path);
    Q_INVOKABLE void clearRecordingBasePathForSlot(int slotIndex);
    Q_INVOKABLE QVariantMap recordingInfo(const QString& cameraId) const;
    // What the camera's recording choices allow were it set to record with
    // that output profile (recordingChoiceLocks).
    Q_INVOKABLE QVariantMap recordingChoiceLocks(const QString& cameraId, const QString& outputProfileId) const;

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
    QVariantList wiredReconnectCandidates() const;
    bool wiredReconnectCandidatesAvailable() const;
    Q_INVOKABLE void openWiredReconnectDialog();
    Q_INVOKABLE void acknowledgeWiredReconnectDialog();
    Q_INVOKABLE void cancelWiredReconnectOccurrence(const QString& occurrenceKey);
    Q_INVOKABLE void suspendWiredReconnectAutoPrompt();
    Q_INVOKABLE void resumeWiredReconnectAutoPrompt();
    // Re-attaches an offline wired registration to a listed device; false
    // with the reason in the registry's statusMessage when the registry
    // refuses it (WiredReconnect::confirmCandidate). Several claims in a row
    // pass syncAfter only with the last one.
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

    // ---- signals: recording ----
    void recordingBasePathChanged();
    void diskFullDialogRequested(const QVariantMap& payload);
    // The recordings published by one recovery, with the folder it looked in.
    void interruptedRecordingsRecovered(const QString& basePath, const QStringList& files);

    // ---- signals: wireless cameras ----
    void wirelessWifiPasswordRequired(const QString& registeredCameraId, const QString& ssid);
    void wirelessWifiPasswordDialogDismissed(const QString& registeredCameraId);

    // ---- signals: wired reconnect ----
    void wiredReconnectCandidatesChanged();
    void wiredReconnectDialogRequested();

private:
    // ---- core (CameraManager.cpp) ----
    void refreshActiveCameraNames();
    void reassignDiscoveryOrdinals();
    void onCameraRegistered(const QString& registeredCameraId);

    // ---- discovery (CameraManagerDiscovery.cpp forwards to DeviceRecords) ----
    void refreshDiscoveredRegistrationState();

    // ---- collaborators (and the owned network access manager) ----
    mavo::video::VideoImageProvider* m_imageProvider = nullptr;
    ManagerServices m_services;

    // ---- owned objects ----
    StatusLine* m_status = nullptr;
    CameraPreviews* m_previews = nullptr;
    // The tiles, CameraPreviews' own.
    ShownCameras* m_shown = nullptr;
    FirstConnectGraces* m_graces = nullptr;
    // Made after the players, which it reads, and deleted before them. It
    // goes after the wireless cameras (declared below) and before the
    // concerns that are children of this object, none of which reads it
    // while it is deleted.
    std::unique_ptr<SlotSyncState> m_slotSync;

    // ---- core state ----
    QString m_preferredEncoder;

    // ---- the concerns ----
    DeviceDiscovery* m_discovery = nullptr;
    WiredReconnect* m_wiredReconnect = nullptr;
    InputModeController* m_inputModes = nullptr;
    SlotPreviews* m_slotPreviews = nullptr;
    std::unique_ptr<RecordingController> m_recording;
    std::unique_ptr<WirelessCameras> m_wireless;

    // Made last, as it asks the concerns; stops asking first.
    TileStatuses* m_tileStatuses = nullptr;

    // Tests reach the shown cameras, the players and the listed devices
    // through this.
    friend class CameraManagerTestAccess;
};

} // namespace mavo::app

#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

typedef struct _GstDevice GstDevice;

namespace mavo::video {
class CameraPreviewPlayer;
} // namespace mavo::video

namespace mavo::app {

class CameraOutputProfiles;
class CameraPreviews;
class StatusLine;
class FirstConnectGraces;
struct ManagerServices;
class ShownCameras;
class SlotSyncState;
class PreviewStartRetries;
class DeviceDiscovery;
class WiredReconnect;
class InputModeController;
class WirelessCameras;

// The running previews brought in line with the slots: the synchroniser and
// its queue, one wired start at a time (the next waits for the player's
// play result from the pool worker doing the switch to PLAYING), the wired
// camera's activation, deactivation and teardown, preview start retries of a
// failed buffer pool (PreviewStartRetries), and what the first-connect graces
// and the wired auto-activate suppression (FirstConnectGraces, shared) mean
// for the tiles. Owns the queue, the activation and restart times and the
// retries, and writes where the sync stands into SlotSyncState, which the
// listing and the link watch read; a preview is started and ended on
// CameraPreviews (which parks a player whose worker still runs), which tells
// this when a preview restarts and when it ends, whoever ended it, so that
// the queue, the retries and the times of the camera go. Made last, after
// discovery, wired reconnect, input modes, the wireless cameras and
// recording, and calls them directly: discovery for the listed devices and
// the deferred listing, wired reconnect for its candidates, input modes for
// a start's capture caps and what a start or a first frame means for the
// formats, the wireless cameras for their steps and recording's profiles for
// the resets a streaming preview lets go. It hears from them, by their
// signals, what asks for a slot sync (a listing, a claim, a renamed wireless
// camera), the start retries of gone devices and a failed input-mode
// restart. GUI thread only; the players' signals arrive on it.
class SlotPreviews : public QObject
{
    Q_OBJECT

public:
    using Player = mavo::video::CameraPreviewPlayer;

    SlotPreviews(const ManagerServices& services, CameraPreviews& previews, SlotSyncState& sync, StatusLine& status,
                 FirstConnectGraces& graces, DeviceDiscovery& discovery, const WiredReconnect& reconnect,
                 WirelessCameras& wireless, InputModeController& modes, CameraOutputProfiles& profiles,
                 QObject* parent = nullptr);

    // ---- the synchroniser ----
    void syncSlotPreviews();
    // A sync now, or once the running one ends.
    void syncOrMarkPending();
    // A sync when a layout is attached.
    void syncIfLaidOut();
    // A listing that changed no device: a sync all the same when a wired slot
    // camera's device is listed but its preview neither streams nor
    // connects, nor settled on an error.
    void syncIfAWiredSlotLacksItsPreview();

    // ---- players ----
    void toggleCamera(const QString& cameraId);

    // ---- preview start retries ----
    // A wired restart in another input mode failed: it is retried, or the
    // camera shows the error.
    void retryOrFailRestart(const QString& cameraId, const QString& message);
    void pruneRetriesOfGoneDevices();

    // ---- first-connect graces ----
    // Expires the graces whose deadline passed and prunes the wired tiles
    // that stay "connecting" with no preview on its way.
    void pruneFirstConnectGrace();
    bool shouldDeferFirstConnectError(const QString& registeredCameraId) const;
    // A new layout controller: the wireless cameras of its slots get their grace.
    void adoptLayout();
    void armFirstConnectForNewSlotCameras();

Q_SIGNALS:
    void formatsChanged();
    void outputStatusChanged(const QString& cameraId);

private:
    struct SlotPreviewQueueItem
    {
        QString previewId;
        QString registeredCameraId;
        QString displayName;
        QString rtspUrl;
        bool wireless = false;
    };
    // The previews the slots want, in slot order, with their registrations.
    struct WantedPreviews
    {
        QStringList previewIds;
        QHash<QString, QString> regOfPreview;
        QHash<QString, QVariantMap> records;
        void want(const QString& previewId, const QString& registeredCameraId);
        QString previewOf(const QString& registeredCameraId) const;
    };

    // Steps of the synchroniser.
    void syncNested();
    void armGraceOfWiredSlotsWithoutPlayer();
    void beginSync();
    WantedPreviews collectWantedPreviews();
    void wantSlotCamera(WantedPreviews& wanted, const QString& registeredCameraId);
    // True when a recording was stopped.
    bool stopUnwantedPreviews(const WantedPreviews& wanted);
    void keepTileOfMovedPreview(const QString& activeId, const WantedPreviews& wanted);
    void queueWantedPreviews(const WantedPreviews& wanted);
    void logQueue() const;
    void selectWantedPreview(const WantedPreviews& wanted);
    void drainSlotPreviewQueue();
    // True when it created a player, whose play result is then awaited.
    bool drainWired(const SlotPreviewQueueItem& front, int remaining, bool hadPlayer);
    void postDrainSlotPreviewQueue();
    void finishSlotPreviewSync();
    // The player handlers take the id by value: it lives in the player,
    // which the handler may retire.
    void onPlayTransitionFinished(QString cameraId, bool ok);
    // Some camera's preview changed its state: the awaited start, a drain
    // held back by a transition and a deferred sweep are looked at again
    // from the event loop.
    void scheduleTransitionCheck();
    void checkTransitions();
    void releaseSlotPreviewWait(const QString& cameraId);
    bool playWorkersLive() const;
    bool wiredPlayPending() const;
    // The sweep leaves this connecting tile for later.
    bool sweepHeldBack(const QString& cameraId) const;
    bool isOfferedForWiredReconnect(const QString& registeredCameraId) const;
    bool slotNeedsPreviewResync(const QString& registeredCameraId) const;

    // Steps of the wired activation.
    void activateWiredCamera(const QString& previewId, const QString& registeredCameraId, const QString& displayName);
    // The camera's listed device, else null after the skip was logged.
    GstDevice* wiredActivationDevice(const QString& id, const QString& reg);
    QString wiredActivationName(const QString& id, const QString& displayName, QVariantMap* deviceRecord) const;
    Player* createWiredPlayer(const QString& id, const QString& reg, const QString& name);
    void placeWiredEntry(const QString& id, const QString& reg, const QString& name);
    void copyDeviceFields(const QString& id, const QString& reg, const QVariantMap& deviceRecord);
    void finishWiredStart(const QString& id, const QString& reg, const QString& name, const QString& caps);
    void failWiredStart(const QString& id, const QString& reg, Player* player);
    void ensureWiredConnectingEntry(const QString& registeredCameraId);

    // A preview ended, by whichever concern: what this keeps of it goes.
    void onPreviewEnding(const QString& cameraId);
    void onPreviewRestarted(const QString& cameraId);
    void onPreviewStreaming(QString cameraId);
    void onPlayerError(const QString& cameraId, const QString& message);
    qint64 activationElapsedMs(const QString& cameraId) const;

    void armFirstConnectGraceForSlotCameras();
    // A wired grace shows its camera "connecting" until a player is on its way.
    void onGraceArmed(const QString& registeredCameraId, bool wireless);
    QSet<QString> slotRegisteredIds() const;
    void pruneConnectingWiredTiles(qint64 nowMs, bool& changed);

    const ManagerServices& m_services;
    CameraPreviews& m_previews;
    ShownCameras& m_shown;
    SlotSyncState& m_sync;
    StatusLine& m_status;
    FirstConnectGraces& m_graces;
    DeviceDiscovery& m_discovery;
    const WiredReconnect& m_reconnect;
    WirelessCameras& m_wireless;
    InputModeController& m_modes;
    CameraOutputProfiles& m_profiles;

    int m_slotSyncGeneration = 0;
    QList<SlotPreviewQueueItem> m_slotPreviewQueue;
    QString m_expectedPreviewId;
    QHash<QString, qint64> m_activationStartedMs;
    // When a camera's player last gave way to a new one (a restart in
    // another mode), until it streams or ends. Kept apart from the
    // activation times, which say how long the camera's activation took.
    QHash<QString, qint64> m_restartStartedMs;
    PreviewStartRetries* m_retries = nullptr;
    bool m_transitionCheckPosted = false;
    // A sweep skipped a tile because some camera was in a transition.
    bool m_pruneDeferred = false;
};

} // namespace mavo::app

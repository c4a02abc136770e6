#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "manager/core/ShownCameraPreview.h"

namespace mavo::video {
class CameraPreviewPlayer;
class VideoImageProvider;
} // namespace mavo::video

namespace mavo::app {

class ShownCameras;

// The previews of the shown cameras: one ShownCameraPreview per camera,
// which alone makes, retires and deletes its players and holds where its
// preview stands, and the tile rows (in ShownCameras), and the steps every
// concern takes with them: start, restart, retire and end a preview, and the
// status its tile shows. Players are made, wired and retired nowhere else.
// What a concern keeps of its own per camera (the input modes' formats, the
// slot previews' queue and retries, the wireless probes) it drops when it is
// told that the camera's player or preview goes.
//
// Every connection from a player is made with this object or the camera's
// own as its context, so that unwiring a player drops all of them at once,
// its recording signals included; a retired player is wired again for the
// end of its recording only. A player's streaming, error and play result are
// handed on only while the camera still holds that player; the play result a
// retired or parked player still owes is handed on from the event loop, for
// the log. Whatever waits for a camera waits on its state (stateChanged),
// which every path that ends a player changes. GUI thread only; the
// players' signals arrive on it (errors queued).
class CameraPreviews : public QObject
{
    Q_OBJECT

public:
    using Player = mavo::video::CameraPreviewPlayer;

    explicit CameraPreviews(mavo::video::VideoImageProvider* provider, QObject* parent = nullptr);

    ShownCameras& shown() { return *m_shown; }

    using State = ShownCameraPreview::State;

    // ---- the current players ----
    Player* player(const QString& cameraId) const;
    bool hasPlayer(const QString& cameraId) const { return player(cameraId) != nullptr; }
    // The cameras that have a player, in the order of their ids.
    QStringList playerIds() const;

    // ---- where each camera's preview stands ----
    // The camera's object; null when it never had a player.
    ShownCameraPreview* preview(const QString& cameraId) const { return m_cameras.value(cameraId, nullptr); }
    State state(const QString& cameraId) const;
    bool inTransition(const QString& cameraId) const { return ShownCameraPreview::isTransition(state(cameraId)); }
    // The start last made for the camera has not ended either way.
    bool startRunning(const QString& cameraId) const;
    // Some camera starts, restarts or stops (its switch to PLAYING runs in
    // a current or parked player).
    bool anyInTransition() const;
    bool anyInTransitionBut(const QString& cameraId) const;
    // A retirement's stop runs (it may spin a nested event loop).
    bool stopInProgress() const { return m_stopInProgress; }

    // ---- a preview's life ----
    // A new player of the camera, held as its current one and not yet
    // started; the caller starts it with the camera's source.
    Player* start(const QString& cameraId);
    // The camera's player gives way to a new one, not yet started, and its
    // tile shows "connecting"; told by restarted. Null when the camera has
    // no tile, or was started again while the old player retired; that start
    // then stands.
    Player* restart(const QString& cameraId);
    // A player whose start failed at once goes now; it is no longer the
    // camera's player.
    void discardUnstarted(const QString& cameraId, Player* player);
    // The camera's current player, whose start failed at once, goes from the
    // event loop.
    void releaseUnstarted(const QString& cameraId);
    // A current player whose start failed retires as a stopped one would.
    void retireFailed(const QString& cameraId, Player* player);
    // The camera's player, which reported an error, goes; what the concerns
    // keep of the camera stays until its preview ends or starts again.
    void retireErrored(const QString& cameraId);
    // The camera's player goes (a running recording ends first); its tile
    // stays. Told by aboutToRetire and retired.
    void retire(const QString& cameraId);
    // The camera's preview ends: its player goes, then its tile, its frame
    // ticks and sizes, and the selection moves to the first camera left.
    // Told by aboutToRetire, retired, ending and ended, in that order.
    void end(const QString& cameraId);
    // At the manager's end: every player stops, and one whose recording's
    // file a worker still closes or publishes is waited for (events run
    // meanwhile, user input excluded; a termination request does not end
    // the wait) until that has ended; one whose
    // PLAYING worker still runs is then left to delete itself on its own
    // result.
    void shutDown();

    // How long the players made from now on let a switch to PLAYING take;
    // 0 keeps the player's own limit (tests shorten it).
    void setPlayWaitMs(int ms) { m_playWaitMs = ms; }
    int playWaitMs() const { return m_playWaitMs; }

    // What the camera's tile shows; nothing when it has no tile.
    void showConnecting(const QString& cameraId);
    void showStreaming(const QString& cameraId);
    void showError(const QString& cameraId);

    // ---- frames ----
    QVariantMap frameTicks() const { return m_frameTicks; }
    QVariantMap frameSizes() const { return m_frameSizes; }

Q_SIGNALS:
    // Before and after the camera's player goes by retire() or end().
    void aboutToRetire(const QString& cameraId);
    void retired(const QString& cameraId);
    // The camera's player is gone and its tile still stands.
    void ending(const QString& cameraId);
    // The tile and the frames are gone, the selection moved.
    void ended(const QString& cameraId);
    // restart() gave the camera its new player, not yet started.
    void restarted(QString cameraId);
    // The camera's preview moved to another state.
    void stateChanged(QString cameraId, mavo::app::ShownCameraPreview::State state);

    // A current player's signals, told only while the camera still holds the
    // player they come from. The ids are copies: that player may be retired
    // by a handler.
    void streaming(QString cameraId);
    void errorOccurred(QString cameraId, QString message);
    // Of a current player, or from the event loop of a retired or parked one
    // (the camera may hold a newer player by then, which this is not about).
    void playTransitionFinished(QString cameraId, bool ok);
    void sourceFrameReceived(QString cameraId, qlonglong wallClockMs);
    void frameTicksChanged();
    void frameSizesChanged();

    // The recording signals of a current or retired player.
    void recordingChanged(mavo::video::CameraPreviewPlayer* player, QString cameraId, bool recording);
    void recordingStatusChanged(QString cameraId, QString status);
    void recordingReady(mavo::video::CameraPreviewPlayer* player, QString cameraId, qulonglong session);
    void recordingFinished(mavo::video::CameraPreviewPlayer* player, QString cameraId, QString filePath, bool ok,
                           QString message);
    void recordingBusyChanged(QString cameraId, bool busy);
    void recordingStopRequested(mavo::video::CameraPreviewPlayer* player, QString cameraId, QString reason);

private Q_SLOTS:
    void onFrameReady(const QString& cameraId);

private:
    // The recording tests hold players of their own, wired for frames and
    // recording only.
    friend class CameraManagerTestAccess;
    // The camera's object wires its players' frames and recording here.
    friend class ShownCameraPreview;

    void insert(const QString& cameraId, Player* player) { previewFor(cameraId).adopt(player); }
    ShownCameraPreview& previewFor(const QString& cameraId);
    void wireFrames(Player* player);
    void wireRecording(Player* player);
    // Every connection from the player to this object goes.
    void unwire(Player* player);
    // Takes the camera's player out, if it has one, and retires it. False when
    // the camera was started again meanwhile (retiring can run a nested event
    // loop); that start then stands.
    bool retireCurrent(const QString& cameraId);
    // The camera's frame ticks and size go, each told when it was there.
    void forgetFrames(const QString& cameraId);

    mavo::video::VideoImageProvider* m_provider = nullptr;
    ShownCameras* m_shown = nullptr;
    // One per camera that ever had a player; they live as long as this.
    QMap<QString, ShownCameraPreview*> m_cameras;
    bool m_stopInProgress = false;
    bool m_shutDown = false;
    int m_playWaitMs = 0;
    QVariantMap m_frameTicks;
    QVariantMap m_frameSizes;
};

} // namespace mavo::app

#pragma once

#include <QMap>
#include <QMultiMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace mavo::video {
class CameraPreviewPlayer;
class VideoImageProvider;
} // namespace mavo::video

namespace mavo::app {

class ShownCameras;

// The previews of the shown cameras, one record per camera: its current
// player and its tile row (in ShownCameras), both owned here, and the steps
// every concern takes with them: start, restart, retire and end a preview,
// and the status its tile shows. Players are made, wired and retired nowhere
// else. What a concern keeps of its own per camera (the input modes'
// formats, the slot previews' queue and retries, the wireless probes) it
// drops when it is told that the camera's player or preview goes.
//
// Every connection from a player is made with this object as its context, so
// that unwiring a player drops all of them at once, its recording signals
// included; a retired player is wired again for the end of its recording
// only. A player's streaming, error and play result are handed on only while
// the camera still holds that player: an error already queued when the player
// went changes nothing of the camera's next player. A retired player is
// stopped at once and deleted from the event loop, because its retirement
// often runs inside one of its own signals; one whose switch to PLAYING still
// runs on a pool worker is parked instead and deleted only on its own result,
// and shutDown detaches such a player and lets that result delete it. The
// play result a retired or parked player still owes is handed on all the
// same, from the event loop, so that whatever waits for it is released. GUI
// thread only; the players' signals arrive on it (errors queued).
class CameraPreviews : public QObject
{
    Q_OBJECT

public:
    using Player = mavo::video::CameraPreviewPlayer;

    explicit CameraPreviews(mavo::video::VideoImageProvider* provider, QObject* parent = nullptr);

    ShownCameras& shown() { return *m_shown; }

    // ---- the current players ----
    Player* player(const QString& cameraId) const { return m_players.value(cameraId, nullptr); }
    bool hasPlayer(const QString& cameraId) const { return m_players.contains(cameraId); }
    // The cameras that have a player, in the map's order.
    QStringList playerIds() const { return m_players.keys(); }
    // A switch to PLAYING runs in a current or parked player.
    bool workersLive() const;
    // A retirement's stop runs (it may spin a nested event loop).
    bool stopInProgress() const { return m_stopInProgress; }

    // ---- a preview's life ----
    // A new player of the camera, held as its current one and not yet
    // started; the caller starts it with the camera's source.
    Player* start(const QString& cameraId);
    // The camera's player gives way to a new one, not yet started, and its
    // tile shows "connecting"; told by restarted. Null when the camera was
    // started again while the old player retired; that start then stands.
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

    void insert(const QString& cameraId, Player* player) { m_players.insert(cameraId, player); }
    void wireFrames(Player* player);
    void watch(Player* player);
    void wireRecording(Player* player);
    // Every connection from the player to this object goes.
    void unwire(Player* player);
    // The camera still holds this player.
    bool isCurrent(const QString& cameraId, const Player* player) const;
    // Takes the camera's player out, if it has one, and retires it. False when
    // the camera was started again meanwhile (retiring can run a nested event
    // loop); that start then stands.
    bool retireCurrent(const QString& cameraId);
    // Retires a player already out of the current players.
    void retirePlayer(const QString& cameraId, Player* player);
    // The play result a retired player reported in its stop.
    void passOnRetiredPlayResult(const QString& cameraId, bool ok);
    void onParkedReported(Player* player, QString cameraId, bool ok);
    // The camera's frame ticks and size go, each told when it was there.
    void forgetFrames(const QString& cameraId);

    mavo::video::VideoImageProvider* m_provider = nullptr;
    ShownCameras* m_shown = nullptr;
    QMap<QString, Player*> m_players;
    // Several players of one camera can be parked at once (it was started
    // again meanwhile); each goes on its own play result.
    QMultiMap<QString, Player*> m_parked;
    bool m_stopInProgress = false;
    QVariantMap m_frameTicks;
    QVariantMap m_frameSizes;
};

} // namespace mavo::app

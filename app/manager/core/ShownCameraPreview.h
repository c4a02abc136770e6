#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <utility>

namespace mavo::video {
class CameraPreviewPlayer;
class VideoImageProvider;
} // namespace mavo::video

namespace mavo::app {

class CameraPreviews;

// One shown camera's preview: the player it shows now and the retired ones
// whose switch to PLAYING still runs on a pool worker, and where the preview
// stands. It alone makes, retires and deletes that camera's players, and
// every result of every player it made (the switch's end, the first frame,
// an error) comes to it. Whatever waits on the camera (the slot
// synchroniser, the first-connect sweep, a restart in another mode) waits on
// its state, because every path that ends a player changes it, also when the
// player's own result is dropped on the way (a stop drops a result its
// worker posted before). CameraPreviews keeps one per camera and wires the
// frames and recording signals; GUI thread only.
class ShownCameraPreview : public QObject
{
    Q_OBJECT

public:
    using Player = mavo::video::CameraPreviewPlayer;

    enum class State {
        // No player, none retiring.
        Stopped,
        // A player whose switch to PLAYING has not ended yet.
        Starting,
        // The player's switch to PLAYING succeeded.
        Streaming,
        // A player given the place of an earlier one (a restart in another
        // mode) has not reached PLAYING, or an earlier player's worker still runs.
        Restarting,
        // No player, but a retired one's worker still runs.
        Stopping,
        // The player's switch or its pipeline failed; it goes on the error's handling.
        Failed,
    };
    Q_ENUM(State)

    ShownCameraPreview(mavo::video::VideoImageProvider* provider, const QString& cameraId, CameraPreviews& owner);
    ~ShownCameraPreview() override;

    QString cameraId() const { return m_cameraId; }
    State state() const { return m_state; }
    // A start or a stop is on its way: what waits on the camera waits on.
    static bool isTransition(State state);
    bool inTransition() const { return isTransition(m_state); }
    // The start last made has not ended one way or the other.
    bool startRunning() const { return m_state == State::Starting || m_state == State::Restarting; }
    static QString stateName(State state);

    Player* player() const { return m_player; }

    // ---- what CameraPreviews asks of it ----
    // A new current player, not yet started (the camera has none).
    Player* makePlayer(bool restart);
    // A player made elsewhere (the recording tests' own, wired for frames
    // and recording only) becomes the current one.
    void adopt(Player* player);
    // The current player leaves without being retired; null without one.
    Player* takePlayer();
    // A player already taken out is stopped and goes: at once from the event
    // loop, or parked until its own result when its worker still runs. The
    // result its stop reports is handed on; every path ends in a state.
    void retire(Player* player);
    // A player whose start failed at once goes now, or from the event loop.
    void discardNow(Player* player);
    void discardLater(Player* player);
    // At the manager's end, in two steps: its players stop (the current
    // one, the parked ones and the retired ones still saving a recording's
    // file), handed back so that the end can wait while any of them still
    // saves; then they go, one whose worker still runs left to delete itself
    // on its own result.
    QList<QPointer<Player>> stopForShutDown();
    void releaseAfterShutDown();

Q_SIGNALS:
    void stateChanged(QString cameraId, mavo::app::ShownCameraPreview::State state);
    // The current player's first frame and error (queued), and the end of a
    // switch to PLAYING of any player made here: the current one's, a parked
    // one's or one reported by a retiring stop (from the event loop).
    void streaming(QString cameraId);
    void errorOccurred(QString cameraId, QString message);
    void playReported(QString cameraId, bool ok);

private:
    void watch(Player* player);
    void unwire(Player* player);
    void onPlayResult(Player* player, bool ok);
    void onParkedReported(Player* player, bool ok);
    // A retired player whose recording's file a worker still closes or
    // publishes stays until that ends.
    void keepWhileSaving(Player* player);
    // The state follows what the players are; told when it changed.
    void settle();
    State computeState() const;

    mavo::video::VideoImageProvider* m_provider = nullptr;
    const QString m_cameraId;
    CameraPreviews& m_owner;
    Player* m_player = nullptr;
    // Several players can be parked at once (the camera was started again
    // meanwhile); each goes on its own result.
    QList<Player*> m_parked;
    QList<Player*> m_saving;
    // Stopped at the manager's end, and whether each one's switch to PLAYING
    // was still handed to a worker.
    QList<std::pair<Player*, bool>> m_stoppedAtEnd;
    bool m_played = false;
    bool m_failed = false;
    bool m_restart = false;
    bool m_shutDown = false;
    State m_state = State::Stopped;
};

} // namespace mavo::app

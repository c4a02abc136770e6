#pragma once

#include <QObject>
#include <QString>

namespace mavo::video {
class CameraPreviewPlayer;
class VideoImageProvider;
} // namespace mavo::video

namespace mavo::app {

class PreviewPlayers;
class ShownCameras;

// The previews of the shown cameras, one record per camera: its player (in
// PreviewPlayers) and its tile row (in ShownCameras), both owned here, and
// the steps every concern takes with them: start, restart, retire and end a
// preview, and the status its tile shows. Players are made and retired
// nowhere else. What a concern keeps
// of its own per camera (the input modes' formats, the slot previews' queue
// and retries, the wireless probes) it drops when it is told that the
// camera's player or preview goes. GUI thread only.
class CameraPreviews : public QObject
{
    Q_OBJECT

public:
    using Player = mavo::video::CameraPreviewPlayer;

    explicit CameraPreviews(mavo::video::VideoImageProvider* provider, QObject* parent = nullptr);

    ShownCameras& shown() { return *m_shown; }
    PreviewPlayers& players() { return *m_players; }

    // A new player of the camera, held as its current one and not yet
    // started; the caller starts it with the camera's source.
    Player* start(const QString& cameraId);
    // The camera's player gives way to a new one, not yet started, and its
    // tile shows "connecting". Null when the camera was started again while
    // the old player retired; that start then stands.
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

    // What the camera's tile shows; nothing when it has no tile.
    void showConnecting(const QString& cameraId);
    void showStreaming(const QString& cameraId);
    void showError(const QString& cameraId);

Q_SIGNALS:
    // Before and after the camera's player goes by retire() or end().
    void aboutToRetire(const QString& cameraId);
    void retired(const QString& cameraId);
    // The camera's player is gone and its tile still stands.
    void ending(const QString& cameraId);
    // The tile and the frames are gone, the selection moved.
    void ended(const QString& cameraId);

private:
    ShownCameras* m_shown = nullptr;
    PreviewPlayers* m_players = nullptr;
};

} // namespace mavo::app

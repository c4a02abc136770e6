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

// The preview players of the shown cameras, one current player per camera,
// and their life: creating and wiring them, retiring, parking and shutting
// them down, and the frame ticks and sizes QML reads. Only CameraPreviews,
// which owns this, creates and retires them.
//
// Every connection from a player is made with this object as its context, so
// that unwiring a player drops all of them at once, its recording signals
// included; a retired player is wired again for the end of its recording
// only. A retired player is stopped at once and deleted from the event loop,
// because its retirement often runs inside one of its own signals; one whose
// switch to PLAYING still runs on a pool worker is parked instead and
// deleted only on its own result, and shutdown detaches such a player and
// lets that result delete it. GUI thread only; the players' signals arrive on
// it (errors queued).
class PreviewPlayers : public QObject
{
    Q_OBJECT

public:
    using Player = mavo::video::CameraPreviewPlayer;

    explicit PreviewPlayers(mavo::video::VideoImageProvider* provider, QObject* parent = nullptr);

    // ---- the current players ----
    Player* value(const QString& cameraId) const { return m_players.value(cameraId, nullptr); }
    bool contains(const QString& cameraId) const { return m_players.contains(cameraId); }
    // The cameras that have a player, in the map's order.
    QStringList ids() const { return m_players.keys(); }
    const QMap<QString, Player*>& all() const { return m_players; }

    // ---- life ----
    // Holds a player as the camera's current one; create() does it with the wiring.
    void insert(const QString& cameraId, Player* player);
    void wireFrames(Player* player);
    void wireRecording(Player* player);
    // Every connection from the player to this object goes.
    void unwire(Player* player);
    // At the manager's end: every player stops; one whose worker still runs
    // is left to delete itself on its own result.
    void shutDown();

    // A switch to PLAYING runs in a current or parked player.
    bool workersLive() const;
    // A retirement's stop runs (it may spin a nested event loop).
    bool stopInProgress() const { return m_stopInProgress; }

    // ---- frames ----
    QVariantMap frameTicks() const { return m_frameTicks; }
    QVariantMap frameSizes() const { return m_frameSizes; }
    // The camera's frame ticks and size go, each told when it was there.
    void forgetFrames(const QString& cameraId);

Q_SIGNALS:
    // A current player's signals. The ids are copies: the player they come
    // from may be retired by a handler.
    void streaming(QString cameraId);
    void errorOccurred(QString cameraId, QString message);
    // Of a current player or, after it was deleted, of a parked one.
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
    // The shown cameras' previews make and retire the players; nothing else does.
    friend class CameraPreviews;

    // Takes the camera's player out of the current players, not stopping it.
    Player* take(const QString& cameraId) { return m_players.take(cameraId); }
    // A new player of the camera, wired and held as its current player.
    Player* create(const QString& cameraId);
    // Takes the camera's player out, if it has one, and retires it. False when
    // the camera was started again meanwhile (retiring can run a nested event
    // loop); that start then stands.
    bool retire(const QString& cameraId);
    // Retires a player already out of the current players.
    void retire(const QString& cameraId, Player* player);
    // A player whose start failed at once goes now.
    void deleteUnstarted(Player* player);
    // The camera's player, whose start failed at once, goes from the event loop.
    void releaseUnstarted(const QString& cameraId);
    void watch(Player* player);
    void onParkedReported(Player* player, QString cameraId, bool ok);

    mavo::video::VideoImageProvider* m_provider = nullptr;
    QMap<QString, Player*> m_players;
    // Several players of one camera can be parked at once (it was started
    // again meanwhile); each goes on its own play result.
    QMultiMap<QString, Player*> m_parked;
    bool m_stopInProgress = false;
    QVariantMap m_frameTicks;
    QVariantMap m_frameSizes;
};

} // namespace mavo::app

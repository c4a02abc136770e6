#include "manager/core/ShownCameraPreview.h"
#include "manager/core/CameraPreviews.h"

#include "manager/ManagerLog.h"

#include "CameraPreviewPlayer.h"

#include <QPointer>

#include <optional>

namespace mavo::app {

ShownCameraPreview::ShownCameraPreview(mavo::video::VideoImageProvider* provider, const QString& cameraId,
                                       CameraPreviews& owner)
    : QObject(&owner)
    , m_provider(provider)
    , m_cameraId(cameraId)
    , m_owner(owner)
{
}

ShownCameraPreview::~ShownCameraPreview() = default;

bool ShownCameraPreview::isTransition(State state)
{
    return state == State::Starting || state == State::Restarting || state == State::Stopping;
}

QString ShownCameraPreview::stateName(State state)
{
    switch (state) {
    case State::Stopped:
        return QStringLiteral("stopped");
    case State::Starting:
        return QStringLiteral("starting");
    case State::Streaming:
        return QStringLiteral("streaming");
    case State::Restarting:
        return QStringLiteral("restarting");
    case State::Stopping:
        return QStringLiteral("stopping");
    case State::Failed:
        return QStringLiteral("failed");
    }
    return QString();
}

// ---- the players' life ----

ShownCameraPreview::Player* ShownCameraPreview::makePlayer(bool restart)
{
    auto* player = new Player(m_provider, m_cameraId, this);
    if (m_owner.playWaitMs() > 0)
        player->setPlayWaitMs(m_owner.playWaitMs());
    m_owner.wireFrames(player);
    watch(player);
    m_owner.wireRecording(player);
    m_player = player;
    m_played = false;
    m_failed = false;
    m_restart = restart;
    settle();
    return player;
}

void ShownCameraPreview::adopt(Player* player)
{
    // Its owner hears its first frame and errors itself; here only its
    // switch's end counts, for the state.
    connect(player, &Player::playTransitionFinished, this,
            [this, player](QString, bool ok) { onPlayResult(player, ok); });
    m_player = player;
    m_played = false;
    m_failed = false;
    m_restart = false;
    settle();
}

ShownCameraPreview::Player* ShownCameraPreview::takePlayer()
{
    return std::exchange(m_player, nullptr);
}

void ShownCameraPreview::retire(Player* player)
{
    // Its results no longer concern the camera, except the end of a running
    // recording, which its stop may bring.
    unwire(player);
    m_owner.wireRecording(player);
    const bool playWasPending = player->playPending();
    // A switch to PLAYING still queued for a pool worker ends in the stop,
    // which reports it at once.
    std::optional<bool> reportedByStop;
    const QMetaObject::Connection report = connect(player, &Player::playTransitionFinished, this,
                                                   [&reportedByStop](QString, bool ok) { reportedByStop = ok; });
    const bool wasStopping = m_owner.m_stopInProgress;
    m_owner.m_stopInProgress = true;
    // stop() may wait for a recording to close in a nested event loop.
    QPointer<Player> guard(player);
    player->stop();
    m_owner.m_stopInProgress = wasStopping;
    disconnect(report);
    const auto handOnReported = [this, &reportedByStop] {
        // From the event loop, as the parked players' results come: the
        // retirement often runs inside a handler that reads it.
        if (reportedByStop)
            QMetaObject::invokeMethod(
                this, [this, ok = *reportedByStop] { Q_EMIT playReported(m_cameraId, ok); }, Qt::QueuedConnection);
    };
    if (!guard) {
        handOnReported();
        settle();
        return;
    }
    // A worker that was still switching to PLAYING abandons and reports
    // through this player; deleting it now would lose that result and leave
    // the worker's pipeline unaccounted for. A worker past that point only
    // posts, and a deleted player drops the post safely: whatever waits on
    // the camera learns of the end from the state below, not from that post.
    if (playWasPending && player->playWorkerRunning()) {
        connect(player, &Player::playTransitionFinished, this,
                [this, player](QString, bool ok) { onParkedReported(player, ok); });
        m_parked.append(player);
        settle();
        return;
    }
    handOnReported();
    if (player->isSavingRecording()) {
        keepWhileSaving(player);
        settle();
        return;
    }
    // The retirement often runs inside one of this player's own signals (its
    // first frame restarting the camera in another mode): the emission and
    // the id it carries must outlive the handler, so it goes from the event loop.
    player->deleteLater();
    settle();
}

void ShownCameraPreview::discardNow(Player* player)
{
    unwire(player);
    player->stop();
    delete player;
    settle();
}

void ShownCameraPreview::discardLater(Player* player)
{
    unwire(player);
    player->stop();
    player->deleteLater();
    settle();
}

QList<QPointer<ShownCameraPreview::Player>> ShownCameraPreview::stopForShutDown()
{
    m_shutDown = true;
    QList<QPointer<Player>> stopped;
    if (Player* player = std::exchange(m_player, nullptr)) {
        unwire(player);
        const bool playWasPending = player->playPending();
        player->stop();
        m_stoppedAtEnd.append({player, playWasPending});
    }
    for (Player* player : std::as_const(m_parked)) {
        unwire(player);
        m_stoppedAtEnd.append({player, true});
    }
    m_parked.clear();
    // A kept player's recording end reaches nothing of the manager that is
    // going, as the current player's does not.
    for (Player* player : std::as_const(m_saving)) {
        unwire(player);
        m_stoppedAtEnd.append({player, false});
    }
    m_saving.clear();
    for (const auto& [player, playWasPending] : std::as_const(m_stoppedAtEnd))
        stopped.append(player);
    return stopped;
}

void ShownCameraPreview::releaseAfterShutDown()
{
    // A player whose PLAYING worker still runs outlives the manager until
    // that worker reports; deleting it would drop the result under the worker.
    for (const auto& [player, playWasPending] : std::exchange(m_stoppedAtEnd, {})) {
        if (playWasPending && player->playWorkerRunning()) {
            player->setParent(nullptr);
            QObject::connect(player, &Player::playTransitionFinished, player, &QObject::deleteLater);
        } else {
            delete player;
        }
    }
    settle();
}

void ShownCameraPreview::keepWhileSaving(Player* player)
{
    // Deleting it would drop the worker's result: the file would stay
    // unfinished for the next start's recovery, or be moved into place after
    // this process has let a later start in.
    m_saving.append(player);
    connect(player, &Player::recordingBusyChanged, this, [this, player] {
        if (player->isSavingRecording() || !m_saving.removeOne(player))
            return;
        player->deleteLater();
    });
}

// ---- the players' results ----

void ShownCameraPreview::watch(Player* player)
{
    // Each of these counts only while the camera still shows the player it
    // comes from: an error queued before its player went changes nothing of
    // the camera's next player.
    connect(player, &Player::streaming, this, [this, player](QString cameraId) {
        if (player == m_player)
            Q_EMIT streaming(cameraId);
    });
    connect(
        player, &Player::errorOccurred, this,
        [this, guard = QPointer<Player>(player)](QString cameraId, QString message) {
            if (!guard || guard != m_player)
                return;
            m_failed = true;
            settle();
            Q_EMIT errorOccurred(cameraId, message);
        },
        Qt::QueuedConnection);
    connect(player, &Player::playTransitionFinished, this,
            [this, player](QString, bool ok) { onPlayResult(player, ok); });
}

void ShownCameraPreview::unwire(Player* player)
{
    disconnect(player, nullptr, this, nullptr);
    m_owner.unwire(player);
}

void ShownCameraPreview::onPlayResult(Player* player, bool ok)
{
    if (player != m_player)
        return;
    m_played = ok;
    m_failed = !ok;
    settle();
    Q_EMIT playReported(m_cameraId, ok);
}

void ShownCameraPreview::onParkedReported(Player* player, bool ok)
{
    // Only the parked player whose own worker reported goes; a newer player
    // of the same camera reports under the same id.
    if (m_parked.removeOne(player)) {
        unwire(player);
        player->deleteLater();
    }
    settle();
    Q_EMIT playReported(m_cameraId, ok);
}

// ---- the state ----

ShownCameraPreview::State ShownCameraPreview::computeState() const
{
    if (!m_parked.isEmpty())
        return m_player ? State::Restarting : State::Stopping;
    if (!m_player)
        return State::Stopped;
    if (m_failed)
        return State::Failed;
    if (!m_played)
        return m_restart ? State::Restarting : State::Starting;
    return State::Streaming;
}

void ShownCameraPreview::settle()
{
    const State next = computeState();
    if (next == m_state)
        return;
    const State previous = std::exchange(m_state, next);
    if (!m_shutDown)
        qCInfo(lcCameraManager).noquote() << QStringLiteral("shown-camera-state cameraId=%1 from=%2 to=%3")
                                                 .arg(m_cameraId, stateName(previous), stateName(next));
    Q_EMIT stateChanged(m_cameraId, next);
}

} // namespace mavo::app

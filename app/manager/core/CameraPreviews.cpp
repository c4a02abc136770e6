#include "manager/core/CameraPreviews.h"
#include "manager/core/ShownCameras.h"

#include "manager/ManagerLog.h"

#include "CameraPreviewPlayer.h"
#include "VideoImageProvider.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>

#include <algorithm>

#include <optional>

namespace mavo::app {

namespace {

// A stopped player whose recording's file a worker still closes or publishes
// stays until that ends: it concludes the recording under the reason it was
// stopped for, and nothing of this process writes a recording once the
// manager is gone, so that a later start (which the process keeps out until
// then) finds every file saved and none still being written. A slow disk
// makes this wait as long as its writes take, as the end of the process
// would wait for the workers anyway.
void waitForSavedRecordings(const QList<CameraPreviews::Player*>& players)
{
    const auto saving = [&players] {
        return int(std::count_if(players.cbegin(), players.cend(), [](const CameraPreviews::Player* player) {
            return player->isSavingRecording();
        }));
    };
    const int waitingFor = saving();
    if (waitingFor == 0)
        return;
    qCInfo(lcCameraManager).noquote() << "recording-shutdown-wait saving=" << waitingFor;
    QElapsedTimer waited;
    waited.start();
    // The workers' results arrive as posted events. No event loop of its
    // own: a termination request during the shutdown ends every event loop,
    // and any later one at once, while the recordings are to be saved all
    // the same.
    while (saving() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    qCInfo(lcCameraManager).noquote() << "recording-shutdown-wait-ended waitedMs=" << waited.elapsed();
}

} // namespace

CameraPreviews::CameraPreviews(mavo::video::VideoImageProvider* provider, QObject* parent)
    : QObject(parent)
    , m_provider(provider)
    , m_shown(new ShownCameras(this))
{
}

bool CameraPreviews::workersLive() const
{
    if (!m_parked.isEmpty())
        return true;
    for (auto* player : m_players) {
        if (player && player->playPending())
            return true;
    }
    return false;
}

// ---- a preview's life ----

CameraPreviews::Player* CameraPreviews::start(const QString& cameraId)
{
    auto* player = new Player(m_provider, cameraId, this);
    wireFrames(player);
    watch(player);
    wireRecording(player);
    insert(cameraId, player);
    return player;
}

CameraPreviews::Player* CameraPreviews::restart(const QString& cameraId)
{
    // An old player whose worker still switches to PLAYING is parked until
    // its own result, so that its pipeline is never lost.
    if (!retireCurrent(cameraId))
        return nullptr;
    showConnecting(cameraId);
    Player* player = start(cameraId);
    Q_EMIT restarted(cameraId);
    return player;
}

void CameraPreviews::discardUnstarted(const QString& cameraId, Player* player)
{
    m_players.take(cameraId);
    unwire(player);
    player->stop();
    delete player;
}

void CameraPreviews::releaseUnstarted(const QString& cameraId)
{
    if (auto* failed = m_players.take(cameraId)) {
        unwire(failed);
        failed->stop();
        failed->deleteLater();
    }
}

void CameraPreviews::retireFailed(const QString& cameraId, Player* player)
{
    m_players.take(cameraId);
    retirePlayer(cameraId, player);
}

void CameraPreviews::retireErrored(const QString& cameraId)
{
    retireCurrent(cameraId);
}

void CameraPreviews::retire(const QString& cameraId)
{
    Q_EMIT aboutToRetire(cameraId);
    retireCurrent(cameraId);
    Q_EMIT retired(cameraId);
}

void CameraPreviews::end(const QString& cameraId)
{
    const int index = m_shown->indexOf(cameraId);
    retire(cameraId);
    Q_EMIT ending(cameraId);
    // The retirement may have run a nested event loop (a recording's end).
    if (index >= 0 && m_shown->indexOf(cameraId) >= 0)
        m_shown->remove(cameraId);
    forgetFrames(cameraId);
    if (m_shown->selected() == cameraId) {
        const QStringList ids = m_shown->ids();
        m_shown->select(ids.isEmpty() ? QString() : ids.constFirst());
    }
    Q_EMIT ended(cameraId);
}

void CameraPreviews::shutDown()
{
    // Each stopped player, and whether its switch to PLAYING was still
    // handed to a worker when it stopped.
    QList<std::pair<Player*, bool>> stopped;
    for (auto* player : std::as_const(m_players)) {
        if (!player)
            continue;
        unwire(player);
        const bool playWasPending = player->playPending();
        player->stop();
        stopped.append({player, playWasPending});
    }
    m_players.clear();
    for (auto* player : std::as_const(m_parked)) {
        unwire(player);
        stopped.append({player, true});
    }
    m_parked.clear();

    QList<Player*> players;
    for (const auto& [player, playWasPending] : std::as_const(stopped))
        players.append(player);
    waitForSavedRecordings(players);

    // A player whose PLAYING worker still runs outlives the manager until
    // that worker reports; deleting it would drop the result under the worker.
    for (const auto& [player, playWasPending] : std::as_const(stopped)) {
        if (playWasPending && player->playWorkerRunning()) {
            player->setParent(nullptr);
            QObject::connect(player, &Player::playTransitionFinished, player, &QObject::deleteLater);
        } else {
            delete player;
        }
    }
}

// ---- what the tile shows ----

void CameraPreviews::showConnecting(const QString& cameraId)
{
    m_shown->setStatus(cameraId, QStringLiteral("connecting"));
}

void CameraPreviews::showStreaming(const QString& cameraId)
{
    m_shown->setStatus(cameraId, QStringLiteral("streaming"));
}

void CameraPreviews::showError(const QString& cameraId)
{
    m_shown->setStatus(cameraId, QStringLiteral("error"));
}

// ---- wiring and retiring a player ----

void CameraPreviews::wireFrames(Player* player)
{
    connect(player, &Player::frameReady, this, &CameraPreviews::onFrameReady);
    connect(player, &Player::sourceFrameReceived, this, &CameraPreviews::sourceFrameReceived);
}

void CameraPreviews::watch(Player* player)
{
    // Each of these is the player's own and counts only while the camera
    // still holds it: unwiring drops no error already queued, and a handler
    // of the camera id would otherwise act on the camera's next player.
    connect(player, &Player::streaming, this, [this, player](QString cameraId) {
        if (isCurrent(cameraId, player))
            Q_EMIT streaming(cameraId);
    });
    connect(
        player, &Player::errorOccurred, this,
        [this, guard = QPointer<Player>(player)](QString cameraId, QString message) {
            if (guard && isCurrent(cameraId, guard))
                Q_EMIT errorOccurred(cameraId, message);
        },
        Qt::QueuedConnection);
    connect(player, &Player::playTransitionFinished, this, [this, player](QString cameraId, bool ok) {
        if (isCurrent(cameraId, player))
            Q_EMIT playTransitionFinished(cameraId, ok);
    });
}

bool CameraPreviews::isCurrent(const QString& cameraId, const Player* player) const
{
    return player && m_players.value(cameraId, nullptr) == player;
}

void CameraPreviews::wireRecording(Player* player)
{
    // Recording asks whether a signal comes from the camera's current player
    // or a retired one, so these name the player they come from.
    connect(player, &Player::recordingChanged, this,
            [this, player](QString cameraId, bool on) { Q_EMIT recordingChanged(player, cameraId, on); });
    connect(player, &Player::recordingStatusChanged, this, &CameraPreviews::recordingStatusChanged);
    connect(player, &Player::recordingReady, this, [this, player](QString cameraId, qulonglong session) {
        Q_EMIT recordingReady(player, cameraId, session);
    });
    connect(player, &Player::recordingFinished, this,
            [this, player](QString cameraId, QString filePath, bool ok, QString message) {
                Q_EMIT recordingFinished(player, cameraId, filePath, ok, message);
            });
    connect(player, &Player::recordingBusyChanged, this, &CameraPreviews::recordingBusyChanged);
    connect(player, &Player::recordingStopRequested, this, [this, player](QString cameraId, QString reason) {
        Q_EMIT recordingStopRequested(player, cameraId, reason);
    });
}

void CameraPreviews::unwire(Player* player)
{
    disconnect(player, nullptr, this, nullptr);
}

bool CameraPreviews::retireCurrent(const QString& cameraId)
{
    if (auto* old = m_players.take(cameraId))
        retirePlayer(cameraId, old);
    return !m_players.contains(cameraId);
}

void CameraPreviews::retirePlayer(const QString& cameraId, Player* player)
{
    // Its results no longer concern the camera: the caller releases what
    // waits for the camera, and a play result the player still owes is
    // passed on to whatever waits for it.
    unwire(player);
    // Except the end of a running recording, which its stop may bring.
    wireRecording(player);
    const bool playWasPending = player->playPending();
    // A switch to PLAYING still queued for a pool worker ends in the stop,
    // which reports it at once.
    std::optional<bool> reportedByStop;
    const QMetaObject::Connection report = connect(player, &Player::playTransitionFinished, this,
                                                   [&reportedByStop](QString, bool ok) { reportedByStop = ok; });
    const bool wasStopping = m_stopInProgress;
    m_stopInProgress = true;
    // stop() may wait for a recording to close in a nested event loop.
    QPointer<Player> guard(player);
    player->stop();
    m_stopInProgress = wasStopping;
    disconnect(report);
    if (!guard) {
        if (reportedByStop)
            passOnRetiredPlayResult(cameraId, *reportedByStop);
        return;
    }
    // A worker that was still switching to PLAYING abandons and reports
    // through this player; deleting it now would lose that result and leave
    // the worker's pipeline unaccounted for. A worker past that point only
    // posts, and a deleted player drops the post safely.
    if (playWasPending && player->playWorkerRunning()) {
        connect(player, &Player::playTransitionFinished, this,
                [this, player](QString id, bool ok) { onParkedReported(player, id, ok); });
        m_parked.insert(cameraId, player);
        return;
    }
    if (reportedByStop)
        passOnRetiredPlayResult(cameraId, *reportedByStop);
    // The retirement often runs inside one of this player's own signals (its
    // first frame restarting the camera in another mode, its play result
    // draining the slot queue): the emission and the id it carries must
    // outlive the handler, so the player goes from the event loop.
    player->deleteLater();
}

void CameraPreviews::passOnRetiredPlayResult(const QString& cameraId, bool ok)
{
    // Whatever waits for that result is still released. It goes from the
    // event loop, as the parked players' results do: the retirement often
    // runs inside a handler of the very wait it releases, and a camera
    // started again meanwhile keeps its own player.
    QMetaObject::invokeMethod(
        this, [this, cameraId, ok] { Q_EMIT playTransitionFinished(cameraId, ok); }, Qt::QueuedConnection);
}

void CameraPreviews::onParkedReported(Player* player, QString cameraId, bool ok)
{
    // Only the parked player whose own worker reported goes; a newer player
    // of the same camera reports under the same id.
    if (m_parked.remove(cameraId, player) > 0) {
        unwire(player);
        player->deleteLater();
    }
    Q_EMIT playTransitionFinished(cameraId, ok);
}

// ---- frames ----

void CameraPreviews::onFrameReady(const QString& cameraId)
{
    m_frameTicks.insert(cameraId, m_frameTicks.value(cameraId).toInt() + 1);
    Q_EMIT frameTicksChanged();
    if (!m_provider)
        return;
    const QSize size = m_provider->frameSize(cameraId);
    if (!size.isValid() || size.width() <= 0 || size.height() <= 0)
        return;
    const QVariantMap known = m_frameSizes.value(cameraId).toMap();
    if (known.value(QStringLiteral("w")).toInt() == size.width()
        && known.value(QStringLiteral("h")).toInt() == size.height())
        return;
    m_frameSizes.insert(cameraId, QVariantMap{{QStringLiteral("w"), size.width()},
                                              {QStringLiteral("h"), size.height()},
                                              {QStringLiteral("aspect"), double(size.width()) / size.height()}});
    Q_EMIT frameSizesChanged();
}

void CameraPreviews::forgetFrames(const QString& cameraId)
{
    if (m_frameTicks.remove(cameraId) > 0)
        Q_EMIT frameTicksChanged();
    if (m_frameSizes.remove(cameraId) > 0)
        Q_EMIT frameSizesChanged();
}

} // namespace mavo::app

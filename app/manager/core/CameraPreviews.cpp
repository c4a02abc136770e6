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

namespace mavo::app {

namespace {

// A stopped player whose recording's file a worker still closes or publishes
// stays until that ends: it concludes the recording under the reason it was
// stopped for, and nothing of this process writes a recording once the
// manager is gone, so that a later start (which the process keeps out until
// then) finds every file saved and none still being written. A slow disk
// makes this wait as long as its writes take, as the end of the process
// would wait for the workers anyway.
void waitForSavedRecordings(const QList<QPointer<CameraPreviews::Player>>& players)
{
    const auto saving = [&players] {
        return int(std::count_if(players.cbegin(), players.cend(), [](const QPointer<CameraPreviews::Player>& player) {
            return player && player->isSavingRecording();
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

CameraPreviews::Player* CameraPreviews::player(const QString& cameraId) const
{
    const ShownCameraPreview* camera = preview(cameraId);
    return camera ? camera->player() : nullptr;
}

QStringList CameraPreviews::playerIds() const
{
    QStringList ids;
    for (const ShownCameraPreview* camera : m_cameras) {
        if (camera->player())
            ids.append(camera->cameraId());
    }
    return ids;
}

CameraPreviews::State CameraPreviews::state(const QString& cameraId) const
{
    const ShownCameraPreview* camera = preview(cameraId);
    return camera ? camera->state() : State::Stopped;
}

bool CameraPreviews::startRunning(const QString& cameraId) const
{
    const ShownCameraPreview* camera = preview(cameraId);
    return camera && camera->startRunning();
}

bool CameraPreviews::anyInTransition() const
{
    for (const ShownCameraPreview* camera : m_cameras) {
        if (camera->inTransition())
            return true;
    }
    return false;
}

bool CameraPreviews::anyInTransitionBut(const QString& cameraId) const
{
    for (const ShownCameraPreview* camera : m_cameras) {
        if (camera->inTransition() && camera->cameraId() != cameraId)
            return true;
    }
    return false;
}

ShownCameraPreview& CameraPreviews::previewFor(const QString& cameraId)
{
    if (ShownCameraPreview* camera = m_cameras.value(cameraId, nullptr))
        return *camera;
    auto* camera = new ShownCameraPreview(m_provider, cameraId, *this);
    m_cameras.insert(cameraId, camera);
    // What the camera's object hears of its current player counts for the
    // concerns; after the manager's end nothing is handed on.
    connect(camera, &ShownCameraPreview::streaming, this, [this](QString id) {
        if (!m_shutDown)
            Q_EMIT streaming(id);
    });
    connect(camera, &ShownCameraPreview::errorOccurred, this, [this](QString id, QString message) {
        if (!m_shutDown)
            Q_EMIT errorOccurred(id, message);
    });
    connect(camera, &ShownCameraPreview::playReported, this, [this](QString id, bool ok) {
        if (!m_shutDown)
            Q_EMIT playTransitionFinished(id, ok);
    });
    connect(camera, &ShownCameraPreview::stateChanged, this, [this](QString id, State state) {
        if (!m_shutDown)
            Q_EMIT stateChanged(id, state);
    });
    return *camera;
}

// ---- a preview's life ----

CameraPreviews::Player* CameraPreviews::start(const QString& cameraId)
{
    return previewFor(cameraId).makePlayer(false);
}

CameraPreviews::Player* CameraPreviews::restart(const QString& cameraId)
{
    // Only a camera on screen restarts: a player made for one without a
    // tile would stream unseen.
    if (!m_shown->contains(cameraId))
        return nullptr;
    // An old player whose worker still switches to PLAYING is parked until
    // its own result, so that its pipeline is never lost.
    if (!retireCurrent(cameraId))
        return nullptr;
    showConnecting(cameraId);
    Player* player = previewFor(cameraId).makePlayer(true);
    Q_EMIT restarted(cameraId);
    return player;
}

void CameraPreviews::discardUnstarted(const QString& cameraId, Player* player)
{
    ShownCameraPreview& camera = previewFor(cameraId);
    if (camera.player() == player)
        camera.takePlayer();
    camera.discardNow(player);
}

void CameraPreviews::releaseUnstarted(const QString& cameraId)
{
    if (ShownCameraPreview* camera = preview(cameraId)) {
        if (Player* failed = camera->takePlayer())
            camera->discardLater(failed);
    }
}

void CameraPreviews::retireFailed(const QString& cameraId, Player* player)
{
    ShownCameraPreview& camera = previewFor(cameraId);
    if (camera.player() == player)
        camera.takePlayer();
    camera.retire(player);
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
    m_shutDown = true;
    QList<QPointer<Player>> stopped;
    for (ShownCameraPreview* camera : std::as_const(m_cameras))
        stopped.append(camera->stopForShutDown());
    waitForSavedRecordings(stopped);
    for (ShownCameraPreview* camera : std::as_const(m_cameras))
        camera->releaseAfterShutDown();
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
    ShownCameraPreview* camera = preview(cameraId);
    if (!camera)
        return true;
    if (Player* old = camera->takePlayer())
        camera->retire(old);
    return !camera->player();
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

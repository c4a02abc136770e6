#include "manager/core/CameraPreviews.h"
#include "manager/core/PreviewPlayers.h"
#include "manager/core/ShownCameras.h"

namespace mavo::app {

CameraPreviews::CameraPreviews(mavo::video::VideoImageProvider* provider, QObject* parent)
    : QObject(parent)
    , m_shown(new ShownCameras(this))
    , m_players(new PreviewPlayers(provider, this))
{
}

CameraPreviews::Player* CameraPreviews::start(const QString& cameraId)
{
    return m_players->create(cameraId);
}

CameraPreviews::Player* CameraPreviews::restart(const QString& cameraId)
{
    // An old player whose worker still switches to PLAYING is parked until
    // its own result, so that its pipeline is never lost.
    if (!m_players->retire(cameraId))
        return nullptr;
    showConnecting(cameraId);
    return m_players->create(cameraId);
}

void CameraPreviews::discardUnstarted(const QString& cameraId, Player* player)
{
    m_players->take(cameraId);
    m_players->deleteUnstarted(player);
}

void CameraPreviews::releaseUnstarted(const QString& cameraId)
{
    m_players->releaseUnstarted(cameraId);
}

void CameraPreviews::retireFailed(const QString& cameraId, Player* player)
{
    m_players->take(cameraId);
    m_players->retire(cameraId, player);
}

void CameraPreviews::retireErrored(const QString& cameraId)
{
    m_players->retire(cameraId);
}

void CameraPreviews::retire(const QString& cameraId)
{
    Q_EMIT aboutToRetire(cameraId);
    m_players->retire(cameraId);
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
    m_players->forgetFrames(cameraId);
    if (m_shown->selected() == cameraId) {
        const QStringList ids = m_shown->ids();
        m_shown->select(ids.isEmpty() ? QString() : ids.constFirst());
    }
    Q_EMIT ended(cameraId);
}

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

} // namespace mavo::app

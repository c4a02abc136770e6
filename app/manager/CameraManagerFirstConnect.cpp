// First-connect grace: a camera just put into a slot shows "connecting"
// rather than an error for a short while, wired tiles that stay
// "connecting" with no preview on its way are pruned, and a pruned wired
// camera is not started again on its own until it is assigned again.
#include "manager/CameraManager.h"
#include "manager/wireless/WirelessCameras.h"

#include "registry/CameraRegistry.h"
#include "registry/DeviceIdentity.h"
#include "registry/SlotLayoutController.h"

#include <QDateTime>
#include <QTimer>

namespace mavo::app {

// Keeps one deadline per registered camera and decides from it whether a tile may still show
// "connecting". Arming stores the deadline, bumps the epoch and starts a one-shot timer; the timer
// runs pruneFirstConnectGrace, which drops expired deadlines and deactivates wired tiles that are
// still connecting with nothing under way. A camera pruned while its device is known enters the
// suppression set, which arming its grace clears again. shouldDeferFirstConnectError reads the
// same deadlines, retries and start times, so error display and pruning largely agree.
void CameraManager::setFirstConnectGraceTimings(int wiredMs, int wirelessMs)
{
    // Zero and negative values become 1 ms. Deadlines already armed keep the length they were
    // given.
    m_wiredGraceMs = qMax(1, wiredMs);
    m_wireless->setWirelessGraceMs(qMax(1, wirelessMs));
}

// Arming again replaces the deadline but leaves the earlier timer running. With a 3000 ms grace
// armed at 0 and again at 2000, the first timer fires at 3050, finds the deadline at 5000 and
// leaves it; the second, at 5050, expires it.
void CameraManager::armFirstConnectGrace(const QString& registeredCameraId)
{
    if (registeredCameraId.isEmpty() || !m_registry)
        return;
    const QVariantMap record = m_registry->cameraById(registeredCameraId);
    if (record.isEmpty())
        return;
    const bool wireless = record.value(QStringLiteral("type")).toString() == QLatin1String("wireless");
    clearWiredAutoActivateSuppression(registeredCameraId);
    const int graceMs = wireless ? m_wireless->wirelessGraceMs() : m_wiredGraceMs;
    m_firstConnectGraceDeadlines.insert(registeredCameraId, QDateTime::currentMSecsSinceEpoch() + graceMs);
    qCInfo(lcCameraManager) << "first-connect-grace-arm regId=" << registeredCameraId.toUtf8().constData()
                            << "type=" << (wireless ? "wireless" : "wired") << "ms=" << graceMs;
    bumpFirstConnectDeferEpoch();
    // A coarse timer may fire early, before the grace has run out.
    QTimer::singleShot(graceMs + 50, Qt::PreciseTimer, this, &CameraManager::pruneFirstConnectGrace);
    if (!wireless) {
        const QString previewId = m_registry->previewCameraId(registeredCameraId);
        // A camera that already has a player needs no placeholder tile.
        if (!previewId.isEmpty() && !m_players.contains(previewId))
            ensureWiredConnectingEntry(registeredCameraId);
    }
}

QSet<QString> CameraManager::slotRegisteredIds() const
{
    QSet<QString> ids;
    if (!m_layoutController)
        return ids;
    for (const QVariant& slot : m_layoutController->layoutSlots()) {
        // Trimmed, so a blank id counts as an empty slot.
        const QString id = slot.toMap().value(QStringLiteral("registeredCameraId")).toString().trimmed();
        if (!id.isEmpty())
            ids.insert(id);
    }
    return ids;
}

void CameraManager::armFirstConnectForNewSlotCameras()
{
    if (!m_layoutController || !m_registry)
        return;
    const QSet<QString> current = slotRegisteredIds();
    for (const QString& id : current) {
        if (m_slotCamerasSeen.contains(id))
            continue;
        // Only wireless cameras are armed here, yet wired ones are still recorded as seen below.
        if (m_registry->cameraById(id).value(QStringLiteral("type")).toString() == QLatin1String("wireless"))
            armFirstConnectGrace(id);
    }
    // Replaced, not merged: a camera that leaves its slot is forgotten, so a wireless one gets a
    // new grace when it returns.
    m_slotCamerasSeen = current;
}

// Ignores m_slotCamerasSeen, so each call restarts the grace of every wireless camera in a slot.
void CameraManager::armFirstConnectGraceForSlotCameras()
{
    if (!m_layoutController || !m_registry)
        return;
    for (const QString& id : slotRegisteredIds()) {
        if (m_registry->cameraById(id).value(QStringLiteral("type")).toString() == QLatin1String("wireless"))
            armFirstConnectGrace(id);
    }
}

void CameraManager::clearWiredAutoActivateSuppression(const QString& registeredCameraId)
{
    // remove() is false when the id was not in the set, which keeps the log to real changes.
    if (registeredCameraId.isEmpty() || !m_wiredAutoActivateSuppression.remove(registeredCameraId))
        return;
    qCInfo(lcCameraManager) << "wired-auto-activate-suppress-clear regId=" << registeredCameraId.toUtf8().constData();
}

bool CameraManager::isFirstConnectGraceActive(const QString& registeredCameraId) const
{
    if (registeredCameraId.isEmpty())
        return false;
    const auto it = m_firstConnectGraceDeadlines.constFind(registeredCameraId);
    // The grace is over at the deadline itself, the same boundary pruneFirstConnectGrace uses.
    return it != m_firstConnectGraceDeadlines.constEnd() && QDateTime::currentMSecsSinceEpoch() < it.value();
}

bool CameraManager::wiredAutoActivateSuppressed(const QString& registeredCameraId) const
{
    return !registeredCameraId.isEmpty() && m_wiredAutoActivateSuppression.contains(registeredCameraId);
}

bool CameraManager::shouldDeferFirstConnectError(const QString& registeredCameraId) const
{
    // During the grace only a reconnect offer lets the error through. After it, a wireless camera
    // no longer defers, while a wired one defers as long as a start is queued, being retried or
    // recent.
    if (isFirstConnectGraceActive(registeredCameraId))
        return !isOfferedForWiredReconnect(registeredCameraId);
    if (!m_registry || registeredCameraId.isEmpty())
        return false;
    const QVariantMap record = m_registry->cameraById(registeredCameraId);
    if (record.isEmpty() || record.value(QStringLiteral("type")).toString() == QLatin1String("wireless"))
        return false;
    if (isOfferedForWiredReconnect(registeredCameraId) || m_wiredAutoActivateSuppression.contains(registeredCameraId))
        return false;
    for (const SlotPreviewQueueItem& item : m_slotPreviewQueue) {
        if (item.registeredCameraId == registeredCameraId)
            return true;
    }
    const QString deviceId = wiredDeviceIdFor(registeredCameraId);
    if (!deviceId.isEmpty() && m_previewRetryPending.contains(deviceId))
        return true;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (const QVariant& value : m_activeCameras) {
        const QVariantMap entry = value.toMap();
        if (entry.value(QStringLiteral("registeredCameraId")).toString() != registeredCameraId)
            continue;
        const QString id = entry.value(QStringLiteral("id")).toString();
        if (m_previewRetryPending.contains(id))
            return true;
        // A missing start time reads as 0 and does not defer. A start at 100000 defers until
        // 139999 and no longer at 140000.
        const qint64 started = m_activationStartedMs.value(id, 0);
        if (entry.value(QStringLiteral("status")).toString() == QLatin1String("connecting") && started > 0
            && now - started < 40000)
            return true;
    }
    return false;
}

void CameraManager::pruneFirstConnectGrace()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    bool changed = false;
    for (auto it = m_firstConnectGraceDeadlines.begin(); it != m_firstConnectGraceDeadlines.end();) {
        if (now < it.value()) {
            ++it;
            continue;
        }
        qCInfo(lcCameraManager) << "first-connect-grace-expire regId=" << it.key().toUtf8().constData();
        // erase() returns the next entry, so only the branch that keeps an entry advances the
        // iterator.
        it = m_firstConnectGraceDeadlines.erase(it);
        changed = true;
    }

    // Runs from the end so that the indexes still to visit stay valid when deactivateCamera
    // shortens the list; the size check covers more than one entry going at once.
    for (int i = int(m_activeCameras.size()) - 1; i >= 0; --i) {
        if (i >= m_activeCameras.size())
            continue;
        const QVariantMap entry = m_activeCameras.at(i).toMap();
        if (entry.value(QStringLiteral("status")).toString() != QLatin1String("connecting")
            || entry.value(QStringLiteral("type")).toString() == QLatin1String("wireless"))
            continue;
        const QString id = entry.value(QStringLiteral("id")).toString();
        const QString regId = entry.value(QStringLiteral("registeredCameraId")).toString();
        // An unregistered tile has an empty id and so never has a grace to protect it.
        if (isFirstConnectGraceActive(regId))
            continue;
        const bool suppressed = !regId.isEmpty() && m_wiredAutoActivateSuppression.contains(regId);
        // A pending wired start spares every connecting wired tile, not just its own, except those
        // offered for reconnect.
        if (wiredPlayPending() && !isOfferedForWiredReconnect(regId)) {
            qCInfo(lcCameraManager) << "wired-connecting-prune skipped reason=play-pending"
                                    << "previewId=" << id.toUtf8().constData() << "regId=" << regId.toUtf8().constData()
                                    << "playPending=true"
                                    << "suppress=" << boolText(suppressed).toUtf8().constData();
            continue;
        }
        // The 40 s allowance and the retry check count only with both a player and a device
        // object; a tile lacking either is pruned at once.
        if (m_players.contains(id) && m_deviceObjects.contains(id)) {
            const qint64 started = m_activationStartedMs.value(id, 0);
            if ((started > 0 && now - started < 40000) || m_previewRetryPending.contains(id))
                continue;
        }
        qCInfo(lcCameraManager) << "wired-connecting-prune previewId=" << id.toUtf8().constData()
                                << "regId=" << regId.toUtf8().constData()
                                << "playPending=" << boolText(wiredPlayPending()).toUtf8().constData() << "suppress=" << boolText(suppressed).toUtf8().constData();
        // Looked up before deactivation, while the tile's state is still in place.
        const QString deviceId = wiredDeviceIdFor(regId);
        deactivateCamera(id);
        changed = true;
        // Without a known device, or with a retry pending for it, the tile goes but the camera is
        // not suppressed.
        if (!deviceId.isEmpty() && !regId.isEmpty() && !m_previewRetryPending.contains(deviceId)) {
            m_wiredAutoActivateSuppression.insert(regId);
            qCInfo(lcCameraManager) << "wired-auto-activate-suppress regId=" << regId.toUtf8().constData()
                                    << "deviceId=" << deviceId.toUtf8().constData();
        }
    }
    // One bump covers all expiries and prunes of this pass.
    if (changed)
        bumpFirstConnectDeferEpoch();
}

int CameraManager::slotIndexForCameraId(const QString& cameraId) const
{
    if (!m_layoutController || cameraId.isEmpty())
        return 0;
    const QString regId = registeredIdForCamera(cameraId);
    if (regId.isEmpty())
        return 0;
    for (const QVariant& value : m_layoutController->layoutSlots()) {
        const QVariantMap slot = value.toMap();
        if (slot.value(QStringLiteral("registeredCameraId")).toString() != regId)
            continue;
        const QString slotId = slot.value(QStringLiteral("slotId")).toString();
        bool ok = false;
        // Parses what follows the last dash: an id ending in "-2" gives 2. Without a dash
        // lastIndexOf gives -1, so the whole id is parsed. A number outside 1 to 2 is passed over
        // and the search goes on.
        const int number = slotId.mid(slotId.lastIndexOf(QLatin1Char('-')) + 1).toInt(&ok);
        if (ok && number >= 1 && number <= 2)
            return number;
    }
    return 0;
}

} // namespace mavo::app

/*
 * Arming a grace stores a wall-clock deadline, moves the defer epoch and starts a one-shot timer.
 * That timer erases nothing: it emits pruneDue, and the entry stays until expire() or clear() is
 * called. Arming also lifts the registration's suppression, which otherwise lives in a set of its
 * own, independent of the deadlines.
 */
#include "manager/core/FirstConnectGraces.h"
#include "manager/ManagerLog.h"

#include "manager/core/AutoActivateSuppressionRules.h"
#include "registry/CameraRegistry.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QTimer>

namespace mavo::app {

namespace {
// The expiry check reads the wall clock, the timer runs on the monotonic one;
// this much later the deadline has surely passed by the wall clock too.
constexpr int kExpiryCheckSlackMs = 50;
} // namespace

FirstConnectGraces::FirstConnectGraces(QObject* parent)
    : QObject(parent)
{
}

void FirstConnectGraces::setRegistry(CameraRegistry* registry)
{
    m_registry = registry;
}

void FirstConnectGraces::setLengths(int wiredMs, int wirelessMs)
{
    // Zero or a negative length becomes 1 ms, so a deadline always lies after the moment of
    // arming.
    m_wiredMs = qMax(1, wiredMs);
    m_wirelessMs = qMax(1, wirelessMs);
}

void FirstConnectGraces::arm(const QString& registeredCameraId)
{
    if (registeredCameraId.isEmpty() || !m_registry)
        return;
    // An id the registry does not know leaves here, before its suppression or any deadline is
    // touched.
    const QVariantMap record = m_registry->cameraById(registeredCameraId);
    if (record.isEmpty())
        return;
    const bool wireless = record.value(QStringLiteral("type")).toString() == QLatin1String("wireless");
    clearSuppression(registeredCameraId);
    const int graceMs = wireless ? m_wirelessMs : m_wiredMs;
    // Arming again replaces the deadline, but the earlier timer still fires. Wired at 3000 ms,
    // armed at 0 and again at 2000: the check at 3050 finds the deadline 5000 and keeps it, the
    // one at 5050 drops it.
    m_deadlines.insert(registeredCameraId, QDateTime::currentMSecsSinceEpoch() + graceMs);
    qCInfo(lcCameraManager) << "first-connect-grace-arm regId=" << registeredCameraId.toUtf8().constData()
                            << "type=" << (wireless ? "wireless" : "wired") << "ms=" << graceMs;
    bumpDeferEpoch();
    // Precise, because a coarse timer may fire up to 5% early, which on 3050 ms is more than the
    // slack.
    QTimer::singleShot(graceMs + kExpiryCheckSlackMs, Qt::PreciseTimer, this, &FirstConnectGraces::pruneDue);
    Q_EMIT armed(registeredCameraId, wireless);
}

bool FirstConnectGraces::has(const QString& registeredCameraId) const
{
    return m_deadlines.contains(registeredCameraId);
}

bool FirstConnectGraces::isActive(const QString& registeredCameraId) const
{
    if (registeredCameraId.isEmpty())
        return false;
    const auto it = m_deadlines.constFind(registeredCameraId);
    // At the deadline itself the grace is over, the same boundary expire() uses; until the entry
    // is erased, has() still answers true.
    return it != m_deadlines.constEnd() && QDateTime::currentMSecsSinceEpoch() < it.value();
}

// Neither this nor expire() moves the defer epoch; a caller that needs QML to read again calls
// bumpDeferEpoch().
bool FirstConnectGraces::clear(const QString& registeredCameraId)
{
    return !registeredCameraId.isEmpty() && m_deadlines.remove(registeredCameraId) > 0;
}

void FirstConnectGraces::bumpDeferEpoch()
{
    ++m_deferEpoch;
    Q_EMIT deferEpochChanged();
}

bool FirstConnectGraces::expire(qint64 nowMs)
{
    bool changed = false;
    for (auto it = m_deadlines.begin(); it != m_deadlines.end();) {
        if (nowMs < it.value()) {
            ++it;
            continue;
        }
        qCInfo(lcCameraManager) << "first-connect-grace-expire regId=" << it.key().toUtf8().constData();
        it = m_deadlines.erase(it);
        changed = true;
    }
    return changed;
}

bool FirstConnectGraces::isSuppressed(const QString& registeredCameraId) const
{
    return m_wiredAutoActivateSuppression.contains(registeredCameraId);
}

void FirstConnectGraces::suppress(const QString& registeredCameraId, const QString& deviceId)
{
    m_wiredAutoActivateSuppression.insert(registeredCameraId);
    qCInfo(lcCameraManager) << "wired-auto-activate-suppress regId=" << registeredCameraId.toUtf8().constData()
                            << "deviceId=" << deviceId.toUtf8().constData();
}

void FirstConnectGraces::clearSuppression(const QString& registeredCameraId)
{
    // arm() comes here each time, so only a suppression really lifted is logged.
    if (registeredCameraId.isEmpty() || !m_wiredAutoActivateSuppression.remove(registeredCameraId))
        return;
    qCInfo(lcCameraManager).noquote() << suppressionClearLogLine(registeredCameraId);
}

QStringList FirstConnectGraces::dropSuppressionOfGoneDevices(const std::function<bool(const QString&)>& stillBound)
{
    if (m_wiredAutoActivateSuppression.isEmpty())
        return {};
    return dropIdsWithoutDevice(m_wiredAutoActivateSuppression, stillBound);
}

} // namespace mavo::app

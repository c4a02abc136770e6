/*
 * Keeps a deadline per registration id and, independently, the set of ids barred from starting on
 * their own. Callers pass in the current time, and a grace is active only while that time is
 * before its deadline. A passed deadline stays stored until expire() or clear() removes it, so
 * hasDeadline() can be true while isActive() is already false.
 */
#include "manager/slotpreviews/FirstConnectGraces.h"
#include "manager/ManagerLog.h"

#include "manager/slotpreviews/AutoActivateSuppressionRules.h"

#include <QLoggingCategory>

namespace mavo::app {

void FirstConnectGraces::setDeadline(const QString& registeredCameraId, qint64 deadlineMs)
{
    m_deadlines.insert(registeredCameraId, deadlineMs);
}

bool FirstConnectGraces::hasDeadline(const QString& registeredCameraId) const
{
    return m_deadlines.contains(registeredCameraId);
}

bool FirstConnectGraces::isActive(const QString& registeredCameraId, qint64 nowMs) const
{
    if (registeredCameraId.isEmpty())
        return false;
    const auto it = m_deadlines.constFind(registeredCameraId);
    return it != m_deadlines.constEnd() && nowMs < it.value();
}

bool FirstConnectGraces::clear(const QString& registeredCameraId)
{
    return m_deadlines.remove(registeredCameraId) > 0;
}

bool FirstConnectGraces::expire(qint64 nowMs)
{
    bool changed = false;
    // Erasing returns the next iterator, so only the kept branch advances. A deadline of 5000
    // survives at 4999 and goes at 5000.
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
    // Nothing is logged unless the id was really removed, so repeated calls stay quiet.
    if (registeredCameraId.isEmpty() || !m_wiredAutoActivateSuppression.remove(registeredCameraId))
        return;
    qCInfo(lcCameraManager) << "wired-auto-activate-suppress-clear regId=" << registeredCameraId.toUtf8().constData();
}

QStringList FirstConnectGraces::dropSuppressionOfGoneDevices(const std::function<bool(const QString&)>& stillBound)
{
    if (m_wiredAutoActivateSuppression.isEmpty())
        return {};
    // The qualification is needed because the member of the same name hides the free function.
    return mavo::app::dropSuppressionOfGoneDevices(m_wiredAutoActivateSuppression, stillBound);
}

} // namespace mavo::app

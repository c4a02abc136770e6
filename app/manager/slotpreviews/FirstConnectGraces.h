#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace mavo::app {

// The first-connect graces by registration id (a camera just put into a slot
// shows "connecting" rather than an error until its deadline), the
// registrations seen in a slot at the last layout change, and the wired
// registrations not started again on their own until they are assigned
// again. Times are wall-clock milliseconds since the epoch. GUI thread.
class FirstConnectGraces
{
public:
    int wiredGraceMs() const { return m_wiredGraceMs; }
    void setWiredGraceMs(int ms) { m_wiredGraceMs = qMax(1, ms); }

    void setDeadline(const QString& registeredCameraId, qint64 deadlineMs);
    // Running, whether or not its deadline passed.
    bool hasDeadline(const QString& registeredCameraId) const;
    bool anyDeadline() const { return !m_deadlines.isEmpty(); }
    bool isActive(const QString& registeredCameraId, qint64 nowMs) const;
    // True when there was one.
    bool clear(const QString& registeredCameraId);
    // Drops the graces whose deadline passed; true when any went.
    bool expire(qint64 nowMs);

    bool isSuppressed(const QString& registeredCameraId) const;
    void suppress(const QString& registeredCameraId, const QString& deviceId);
    void clearSuppression(const QString& registeredCameraId);
    // The suppressed registrations that `stillBound` no longer holds go; they
    // are returned.
    QStringList dropSuppressionOfGoneDevices(const std::function<bool(const QString&)>& stillBound);

    bool wasInSlot(const QString& registeredCameraId) const { return m_slotCamerasSeen.contains(registeredCameraId); }
    void setSlotCameras(const QSet<QString>& registeredCameraIds) { m_slotCamerasSeen = registeredCameraIds; }

private:
    QHash<QString, qint64> m_deadlines;
    QSet<QString> m_slotCamerasSeen;
    QSet<QString> m_wiredAutoActivateSuppression;
    int m_wiredGraceMs = 3000;
};

} // namespace mavo::app

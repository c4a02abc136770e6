#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace mavo::app {

class CameraRegistry;

// The first-connect graces by registration id (a camera just put into a slot
// shows "connecting" rather than an error until its deadline), their expiry
// timers and lengths, the defer epoch QML re-reads its error deferral on, the
// registrations seen in a slot at the last layout change, and the wired
// registrations not started again on their own until a grace is armed for
// them again, a claim re-attaches them or their device goes. The slot
// previews, the wireless cameras, the wired reconnect and the recording
// profiles arm, ask and drop graces here; the discovery drops the suppression
// of gone devices. Times are wall-clock milliseconds since the epoch. GUI
// thread.
class FirstConnectGraces : public QObject
{
    Q_OBJECT

public:
    explicit FirstConnectGraces(QObject* parent = nullptr);

    void setRegistry(CameraRegistry* registry);

    // The product's are 3000 ms (wired) and 10000 ms (wireless).
    void setLengths(int wiredMs, int wirelessMs);
    int wiredMs() const { return m_wiredMs; }
    int wirelessMs() const { return m_wirelessMs; }

    // Starts the grace of a registration the registry knows, with the length
    // of its type, and lifts its auto-activate suppression; emits armed.
    void arm(const QString& registeredCameraId);
    // Running and before its deadline.
    bool isActive(const QString& registeredCameraId) const;
    // Running, whether or not its deadline passed.
    bool has(const QString& registeredCameraId) const;
    bool any() const { return !m_deadlines.isEmpty(); }
    // True when there was one.
    bool clear(const QString& registeredCameraId);
    // Drops the graces whose deadline passed; true when any went.
    bool expire(qint64 nowMs);
    // Asks for the expiry check now (pruneDue), which also prunes the wired
    // tiles no preview is on its way to.
    void requestPrune() { Q_EMIT pruneDue(); }

    int deferEpoch() const { return m_deferEpoch; }
    void bumpDeferEpoch();

    bool isSuppressed(const QString& registeredCameraId) const;
    void suppress(const QString& registeredCameraId, const QString& deviceId);
    void clearSuppression(const QString& registeredCameraId);
    // The suppressed registrations that `stillBound` no longer holds go; they
    // are returned.
    QStringList dropSuppressionOfGoneDevices(const std::function<bool(const QString&)>& stillBound);

    bool wasInSlot(const QString& registeredCameraId) const { return m_slotCamerasSeen.contains(registeredCameraId); }
    void setSlotCameras(const QSet<QString>& registeredCameraIds) { m_slotCamerasSeen = registeredCameraIds; }

Q_SIGNALS:
    void armed(const QString& registeredCameraId, bool wireless);
    void pruneDue();
    void deferEpochChanged();

private:
    QPointer<CameraRegistry> m_registry;
    QHash<QString, qint64> m_deadlines;
    QSet<QString> m_slotCamerasSeen;
    QSet<QString> m_wiredAutoActivateSuppression;
    int m_wiredMs = 3000;
    int m_wirelessMs = 10000;
    int m_deferEpoch = 0;
};

} // namespace mavo::app

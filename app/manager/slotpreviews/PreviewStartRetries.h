#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

namespace mavo::app {

struct ManagerServices;
class CameraPreviews;
class DeviceDiscovery;

// Preview start retries of a wired camera whose buffer pool could not be
// allocated (a camera still held by the previous pipeline, typically): after
// 300, 700 and 1500 ms, then every 3000 ms while the device is listed and its
// registration stays in a slot. Owns the attempts and the pending marks by
// preview id; a due retry is handed back through startDue. GUI thread.
class PreviewStartRetries : public QObject
{
    Q_OBJECT

public:
    PreviewStartRetries(const ManagerServices& services, const CameraPreviews& previews,
                        const DeviceDiscovery& discovery, QObject* parent = nullptr);

    // True when the error is retried (a retry was scheduled or already waits).
    bool schedule(const QString& cameraId, const QString& message);
    bool isPending(const QString& cameraId) const { return m_pending.contains(cameraId); }
    void forget(const QString& cameraId);
    // The camera streams; true when it had been retried.
    bool clearOnStreaming(const QString& cameraId);
    void pruneGoneDevices();

Q_SIGNALS:
    // The retry's checks passed and the camera has no player: start it.
    void startDue(const QString& cameraId, const QString& registeredCameraId, const QString& displayName);

private:
    void run(const QString& cameraId, const QString& registeredCameraId, const QString& displayName);

    const ManagerServices& m_services;
    const CameraPreviews& m_previews;
    const DeviceDiscovery& m_discovery;
    QHash<QString, int> m_attempts;
    QSet<QString> m_pending;
};

} // namespace mavo::app

// Preview start retries of a wired camera whose buffer pool could not be
// allocated (a camera still held by the previous pipeline, typically): back
// off 300, 700 and 1500 ms, then keep trying every 3000 ms while the device
// is listed and its registration stays in a slot.
#include "manager/CameraManager.h"

#include "registry/CameraRegistry.h"
#include "registry/SlotLayoutController.h"

#include "CameraPreviewPlayer.h"

#include <QTimer>

namespace mavo::app {

QString previewErrorClass(const QString& message)
{
    if (message.contains(QLatin1String("Failed to allocate required memory"), Qt::CaseInsensitive))
        return QStringLiteral("v4l2-buffer-pool-failed");
    if (message.contains(QLatin1String("Could not open resource for reading and writing"), Qt::CaseInsensitive))
        return QStringLiteral("rtsp-open-failed");
    return QStringLiteral("unknown");
}

bool CameraManager::schedulePreviewStartRetry(const QString& cameraId, const QString& message)
{
    if (!m_deviceObjects.contains(cameraId))
        return false;
    const QString errorClass = previewErrorClass(message);
    if (errorClass != QLatin1String("v4l2-buffer-pool-failed"))
        return false;
    if (m_previewRetryPending.contains(cameraId))
        return true;
    const int attempt = m_previewRetryAttempts.value(cameraId, 0) + 1;
    m_previewRetryAttempts.insert(cameraId, attempt);
    m_previewRetryPending.insert(cameraId);
    const int backoffMs = attempt == 1 ? 300 : attempt == 2 ? 700 : attempt == 3 ? 1500 : 3000;

    QString reg;
    QString name;
    if (m_registry && m_layoutController) {
        for (const QVariant& slot : m_layoutController->layoutSlots()) {
            const QString slotReg = slot.toMap().value(QStringLiteral("registeredCameraId")).toString();
            if (slotReg.isEmpty())
                continue;
            const QVariantMap record = m_registry->cameraById(slotReg);
            if (record.isEmpty() || record.value(QStringLiteral("type")).toString() == QLatin1String("wireless"))
                continue;
            QString deviceId = record.value(QStringLiteral("deviceId")).toString();
            if (deviceId.isEmpty()) {
                const QString key = record.value(QStringLiteral("stableKey")).toString();
                for (const QVariant& device : std::as_const(m_devices)) {
                    if (device.toMap().value(QStringLiteral("stableKey")).toString() == key) {
                        deviceId = device.toMap().value(QStringLiteral("id")).toString();
                        break;
                    }
                }
            }
            if (deviceId == cameraId) {
                reg = slotReg;
                name = m_registry->displayNameForUiOf(reg);
                break;
            }
        }
    }

    const QByteArray id = cameraId.toUtf8();
    const QByteArray text = message.toUtf8();
    const QByteArray cls = errorClass.toUtf8();
    if (attempt <= 3)
        qCWarning(lcCameraManager) << "preview-start-retry cameraId=" << id.constData() << "reason=" << cls.constData()
                                   << "attempt=" << attempt << "max=" << 3 << "backoffMs=" << backoffMs
                                   << "message=" << text.constData();
    else
        qCWarning(lcCameraManager) << "wired-reconnect cameraId=" << id.constData() << "reason=" << cls.constData()
                                   << "attempt=" << attempt << "backoffMs=" << backoffMs
                                   << "message=" << text.constData();
    QTimer::singleShot(backoffMs, this, [this, cameraId, reg, name] { runPreviewStartRetry(cameraId, reg, name); });
    return true;
}

void CameraManager::runPreviewStartRetry(const QString& cameraId, const QString& registeredCameraId,
                                         const QString& displayName)
{
    m_previewRetryPending.remove(cameraId);
    if (!m_deviceObjects.contains(cameraId)) {
        qCWarning(lcCameraManager) << "preview-start-retry-aborted cameraId=" << cameraId.toUtf8().constData()
                                   << "reason=device-gone";
        m_previewRetryAttempts.remove(cameraId);
        return;
    }
    if (!registeredCameraId.isEmpty() && m_layoutController
        && !slotRegisteredIds().contains(registeredCameraId)) {
        qCInfo(lcCameraManager) << "preview-start-retry-aborted cameraId=" << cameraId.toUtf8().constData()
                                << "reason=slot-unassigned";
        m_previewRetryAttempts.remove(cameraId);
        return;
    }
    if (m_players.contains(cameraId))
        return;
    activateWiredCamera(cameraId, registeredCameraId, displayName);
}

} // namespace mavo::app

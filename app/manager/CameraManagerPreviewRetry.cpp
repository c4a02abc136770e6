// Preview start retries of a wired camera whose buffer pool could not be
// allocated (a camera still held by the previous pipeline, typically): back
// off 300, 700 and 1500 ms, then keep trying every 3000 ms while the device
// is listed and its registration stays in a slot.
#include "manager/CameraManager.h"
#include "manager/discovery/DeviceDiscovery.h"

#include "manager/PreviewFailureRules.h"
#include "registry/CameraRegistry.h"
#include "registry/SlotLayoutController.h"

#include "manager/PreviewFailureRules.h"

#include <QTimer>

namespace mavo::app {

bool CameraManager::schedulePreviewStartRetry(const QString& cameraId, const QString& message)
{
    if (!m_discovery->hasDevice(cameraId) || !isRetriedPreviewError(message))
        return false;
    const PreviewRetryStep step = schedulePreviewRetry(m_previewRetryAttempts, m_previewRetryPending, cameraId);
    if (step.alreadyPending)
        return true;

    QString reg;
    QString name;
    if (m_registry && m_layoutController) {
        QPointer<CameraRegistry> registry = m_registry;
        reg = registrationOwningWiredDevice(
            cameraId, m_layoutController->layoutSlots(),
            [registry](const QString& id) { return registry ? registry->cameraById(id) : QVariantMap(); },
            m_discovery->devices());
        if (!reg.isEmpty())
            name = m_registry->displayNameForUiOf(reg);
    }
    qCWarning(lcCameraManager).noquote() << previewRetryLogLine(cameraId, message, step);
    QTimer::singleShot(step.backoffMs, this, [this, cameraId, reg, name] { runPreviewStartRetry(cameraId, reg, name); });
    return true;
}

void CameraManager::runPreviewStartRetry(const QString& cameraId, const QString& registeredCameraId,
                                         const QString& displayName)
{
    m_previewRetryPending.remove(cameraId);
    if (!m_discovery->hasDevice(cameraId)) {
        qCWarning(lcCameraManager).noquote() << previewRetryAbortedLogLine(cameraId, QStringLiteral("device-gone"));
        m_previewRetryAttempts.remove(cameraId);
        return;
    }
    if (!registeredCameraId.isEmpty() && m_layoutController
        && !layoutHoldsRegistration(m_layoutController->layoutSlots(), registeredCameraId)) {
        qCInfo(lcCameraManager).noquote() << previewRetryAbortedLogLine(cameraId, QStringLiteral("slot-unassigned"));
        m_previewRetryAttempts.remove(cameraId);
        return;
    }
    if (m_players.contains(cameraId))
        return;
    activateWiredCamera(cameraId, registeredCameraId, displayName);
}

} // namespace mavo::app

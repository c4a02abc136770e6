/*
 * Times the repeated starts of wired previews that failed with a retried error. schedule() counts
 * the attempt, marks the camera pending and starts a single-shot timer; run() takes the mark off,
 * checks again that the start still makes sense and emits startDue. The count outlives run(), so
 * the next failure waits longer, until streaming, forget(), an aborted retry or a vanished device
 * removes it.
 */
#include "manager/slotpreviews/PreviewStartRetries.h"
#include "manager/core/ManagerServices.h"
#include "manager/core/CameraPreviews.h"
#include "manager/ManagerLog.h"

#include "manager/discovery/DeviceDiscovery.h"

#include "manager/slotpreviews/PreviewFailureRules.h"
#include "registry/CameraRegistry.h"
#include "registry/SlotLayoutController.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

namespace mavo::app {

PreviewStartRetries::PreviewStartRetries(const ManagerServices& services, const CameraPreviews& previews,
                                         const DeviceDiscovery& discovery, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_previews(previews)
    , m_discovery(discovery)
{
}

bool PreviewStartRetries::schedule(const QString& cameraId, const QString& message)
{
    // False leaves the failure to the caller, with no count or mark changed.
    if (!m_discovery.deviceObject(cameraId) || !isRetriedPreviewError(message))
        return false;
    const PreviewRetryStep step = schedulePreviewRetry(m_attempts, m_pending, cameraId);
    if (step.alreadyPending)
        return true;

    QString reg;
    QString name;
    CameraRegistry* registry = m_services.registry.data();
    SlotLayoutController* layout = m_services.layout.data();
    if (registry && layout) {
        // The lookup holds a QPointer, so a registry that is gone yields an empty record, which
        // the search skips.
        QPointer<CameraRegistry> guarded = registry;
        reg = registrationOwningWiredDevice(
            cameraId, layout->layoutSlots(),
            [guarded](const QString& id) { return guarded ? guarded->cameraById(id) : QVariantMap(); },
            m_discovery.devices());
        if (!reg.isEmpty())
            name = registry->displayNameForUiOf(reg);
    }
    qCWarning(lcCameraManager).noquote() << previewRetryLogLine(cameraId, message, step);
    // Registration and name are fixed now, not when the timer fires. forget() does not stop the
    // timer; run() judges the situation afresh. With this object as context, the timer's call is
    // dropped when the object is destroyed.
    QTimer::singleShot(step.backoffMs, this, [this, cameraId, reg, name] { run(cameraId, reg, name); });
    return true;
}

void PreviewStartRetries::run(const QString& cameraId, const QString& registeredCameraId, const QString& displayName)
{
    // This must come before startDue: SlotPreviews::wiredActivationDevice refuses a camera whose
    // retry is still pending, so the start would be skipped.
    m_pending.remove(cameraId);
    if (!m_discovery.deviceObject(cameraId)) {
        qCWarning(lcCameraManager).noquote() << previewRetryAbortedLogLine(cameraId, QStringLiteral("device-gone"));
        m_attempts.remove(cameraId);
        return;
    }
    SlotLayoutController* layout = m_services.layout.data();
    if (!registeredCameraId.isEmpty() && layout && !layoutHoldsRegistration(layout->layoutSlots(), registeredCameraId)) {
        qCInfo(lcCameraManager).noquote() << previewRetryAbortedLogLine(cameraId, QStringLiteral("slot-unassigned"));
        m_attempts.remove(cameraId);
        return;
    }
    // Something else has started the camera meanwhile. The count stays until that preview streams
    // or ends.
    if (m_previews.hasPlayer(cameraId))
        return;
    Q_EMIT startDue(cameraId, registeredCameraId, displayName);
}

void PreviewStartRetries::forget(const QString& cameraId)
{
    m_attempts.remove(cameraId);
    m_pending.remove(cameraId);
}

bool PreviewStartRetries::clearOnStreaming(const QString& cameraId)
{
    return clearPreviewRetryOnStreaming(m_attempts, m_pending, cameraId);
}

void PreviewStartRetries::pruneGoneDevices()
{
    const QStringList aborted = pruneRetryStateOfGoneDevices(
        m_attempts, m_pending, [this](const QString& cameraId) { return m_discovery.deviceObject(cameraId) != nullptr; });
    for (const QString& id : aborted)
        qCInfo(lcCameraManager) << "preview-start-retry-aborted cameraId=" << id.toUtf8().constData()
                                << "reason=device-gone";
}

} // namespace mavo::app

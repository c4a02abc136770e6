/*
 * Splits the suppressed registrations by whether the caller's check still finds a device,
 * shrinking the caller's set in place and returning the dropped ids, and words the matching log
 * lines.
 */
#include "manager/slotpreviews/AutoActivateSuppressionRules.h"

#include "manager/ManagerText.h"

#include <algorithm>

namespace mavo::app {

QStringList dropSuppressionOfGoneDevices(QSet<QString>& suppression,
                                         const std::function<bool(const QString&)>& hasLiveDevice)
{
    QStringList dropped;
    QSet<QString> kept;
    for (const QString& id : std::as_const(suppression)) {
        if (hasLiveDevice(id))
            kept.insert(id);
        else
            dropped.append(id);
    }
    suppression = kept;
    // A QSet has no defined order, so sorting makes the returned list the same for the same ids.
    std::sort(dropped.begin(), dropped.end());
    return dropped;
}

QString suppressionDropLogLine(const QString& registeredCameraId)
{
    return logPieces({QStringLiteral("wired-auto-activate-suppress-drop regId="), registeredCameraId,
                      QStringLiteral("reason=device-gone")});
}

QString suppressionClearLogLine(const QString& registeredCameraId)
{
    return logPieces({QStringLiteral("wired-auto-activate-suppress-clear regId="), registeredCameraId});
}

} // namespace mavo::app

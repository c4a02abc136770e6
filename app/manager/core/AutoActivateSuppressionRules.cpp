/*
 * Takes ids whose device is gone out of a caller's set and words the log lines for suppressions
 * that end, with no state of its own.
 */
#include "manager/core/AutoActivateSuppressionRules.h"

#include "manager/ManagerText.h"

#include <algorithm>

namespace mavo::app {

QStringList dropIdsWithoutDevice(QSet<QString>& ids, const std::function<bool(const QString&)>& hasDevice)
{
    QStringList dropped;
    // Kept ids go into a second set, so ids is not changed while it is iterated.
    QSet<QString> kept;
    for (const QString& id : std::as_const(ids)) {
        if (hasDevice(id))
            kept.insert(id);
        else
            dropped.append(id);
    }
    ids = kept;
    // A QSet has no fixed order; sorting gives the log lines a stable one.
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

#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// The wired auto-activate suppression once its devices are gone: which
// registrations leave it and their log lines. Qt Core only, reentrant.
namespace mavo::app {

// Drops from ids every one for which hasDevice is false and returns the
// dropped ids, sorted, for their log lines.
QStringList dropIdsWithoutDevice(QSet<QString>& ids, const std::function<bool(const QString&)>& hasDevice);
// Drops from the suppression every registration without a live device and
// returns the dropped ids, sorted, for their log lines.
QStringList dropSuppressionOfGoneDevices(QSet<QString>& suppression,
                                         const std::function<bool(const QString&)>& hasLiveDevice);
// "wired-auto-activate-suppress-drop regId= <id> reason=device-gone".
QString suppressionDropLogLine(const QString& registeredCameraId);
// "wired-auto-activate-suppress-clear regId= <id>".
QString suppressionClearLogLine(const QString& registeredCameraId);

} // namespace mavo::app

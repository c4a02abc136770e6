#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// The wired auto-activate suppression once its devices are gone: which
// registrations leave it and their log lines. Qt Core only, reentrant.
namespace mavo::app {

// Drops from ids (the suppressed registrations, or the pending start
// retries' preview ids) every one for which hasDevice is false and returns
// the dropped ids, sorted, for their log lines.
QStringList dropIdsWithoutDevice(QSet<QString>& ids, const std::function<bool(const QString&)>& hasDevice);
// "wired-auto-activate-suppress-drop regId= <id> reason=device-gone".
QString suppressionDropLogLine(const QString& registeredCameraId);
// "wired-auto-activate-suppress-clear regId= <id>".
QString suppressionClearLogLine(const QString& registeredCameraId);

} // namespace mavo::app

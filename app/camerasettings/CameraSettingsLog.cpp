#include "camerasettings/CameraSettingsLog.h"

#include <QCoreApplication>

namespace mavo::app {

const QLoggingCategory& cameraSettingsLog()
{
    static const QLoggingCategory category("mavo.camera.settings", QtDebugMsg);
    return category;
}

QString trCameraSettings(const char* source)
{
    return QCoreApplication::translate(kCameraSettingsContext, source);
}

QString trCameraSettings(const QString& source)
{
    return QCoreApplication::translate(kCameraSettingsContext, source.toUtf8().constData());
}

} // namespace mavo::app

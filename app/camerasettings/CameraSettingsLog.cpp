/*
 * Gives the camera settings code one log category and one translation context, so its texts are
 * all looked up under the same name.
 */
#include "camerasettings/CameraSettingsLog.h"

#include <QCoreApplication>
#include <QStringList>

namespace mavo::app {

const QLoggingCategory& cameraSettingsLog()
{
    // Built on the first call and shared by later ones.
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

QString renderCameraSettingsText(const QString& source, const QStringList& args, bool translateArgs)
{
    // The template is translated before its markers are filled, since the catalogue holds it with
    // the markers in place.
    QString text = trCameraSettings(source);
    for (const QString& arg : args)
        text = text.arg(translateArgs ? trCameraSettings(arg) : arg);
    return text;
}

} // namespace mavo::app

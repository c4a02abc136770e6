#include "shell/Startup.h"

#include "registry/CameraRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QThread>

#include <gst/gst.h>

namespace mavo::app {

void pumpEvents(int ms)
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
}

QString configureGstPluginPath(const QString& executableFolder)
{
    const QDir exeDir(executableFolder);
    QString candidate = exeDir.filePath(QStringLiteral("lib/gstreamer-1.0"));
    if (!QFileInfo(candidate).isDir())
        candidate = exeDir.filePath(QStringLiteral("../lib/gstreamer-1.0"));
    if (!QFileInfo(candidate).isDir())
        return {};
    const QByteArray value = QDir::toNativeSeparators(QFileInfo(candidate).absoluteFilePath()).toUtf8();
    qputenv("GST_PLUGIN_PATH", value);
    qputenv("GST_PLUGIN_PATH_1_0", value);
    qputenv("GST_PLUGIN_SYSTEM_PATH_1_0", value);
    return QString::fromUtf8(value);
}

void gstInitWhilePumpingSplash()
{
    QThread* thread = QThread::create([] { gst_init(nullptr, nullptr); });
    thread->start(QThread::InheritPriority);
    while (!thread->wait(16))
        pumpEvents(16);
    delete thread;
}

void deleteRootObjects(QQmlApplicationEngine& engine)
{
    const QList<QObject*> roots = engine.rootObjects();
    for (QObject* root : roots) {
        if (root)
            delete root;
    }
}

void handleWifiSsidApplied(CameraRegistry* registry, const QString& registeredCameraId, const QString& ssid)
{
    Q_UNUSED(ssid)
    if (!registry)
        return;
    QString id = registeredCameraId.trimmed();
    if (id.isEmpty()) {
        const QVariantList cameras = registry->cameras();
        for (const QVariant& camera : cameras) {
            const QVariantMap record = camera.toMap();
            if (record.value(QStringLiteral("type")).toString() == QLatin1String("wireless")) {
                id = record.value(QStringLiteral("registeredCameraId")).toString();
                break;
            }
        }
    }
    if (!id.isEmpty())
        registry->unregisterCamera(id);
}

} // namespace mavo::app

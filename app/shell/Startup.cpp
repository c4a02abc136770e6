/*
 * Provides the steps around the main event loop: finding GStreamer's plug-ins, initialising it,
 * deleting the QML roots and reacting to a changed network name. configureGstPluginPath() has to
 * run before gstInitWhilePumpingSplash(), because GStreamer reads the environment when it
 * initialises. The functions keep no state between calls.
 */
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
    // Replaces the default system folder as well, so that plug-ins of another GStreamer
    // installation are not mixed in.
    qputenv("GST_PLUGIN_SYSTEM_PATH_1_0", value);
    return QString::fromUtf8(value);
}

void gstInitWhilePumpingSplash()
{
    QThread* thread = QThread::create([] { gst_init(nullptr, nullptr); });
    thread->start(QThread::InheritPriority);
    // wait() returns false after 16 ms without an end, and events then get their turn. Once it
    // returns true the thread has finished and may be deleted.
    while (!thread->wait(16))
        pumpEvents(16);
    delete thread;
}

void deleteRootObjects(QQmlApplicationEngine& engine)
{
    // A copy, because the engine drops deleted roots from its own list.
    const QList<QObject*> roots = engine.rootObjects();
    for (QObject* root : roots) {
        if (root)
            delete root;
    }
}

void holdShutdownForTests()
{
    const QString hold = qEnvironmentVariable("MAVO_TEST_HOLD_SHUTDOWN").trimmed();
    const qsizetype colon = hold.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return;
    // "pump:/tmp/hold" gives the file "/tmp/hold" and reads events; any other word before the
    // first colon blocks.
    const bool pump = hold.left(colon) == QLatin1String("pump");
    const QString file = hold.mid(colon + 1);
    qInfo().noquote() << "shutdown-hold file=" << file << "pump=" << (pump ? 1 : 0);
    while (QFileInfo::exists(file)) {
        if (pump)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QThread::msleep(20);
    }
    qInfo("shutdown-hold released");
}

void handleWifiSsidApplied(CameraRegistry* registry, const QString& registeredCameraId, const QString& ssid)
{
    Q_UNUSED(ssid)
    if (!registry)
        return;
    // A given id is used without checking the camera's type.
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

/*
 * Start-up and shutdown steps around GStreamer and the QML engine; configureGstPluginPath() has to
 * run before gstInitWhilePumpingSplash(), because gst_init() reads the environment it sets.
 */
#include "Startup.h"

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
    // This one replaces GStreamer's default system plug-in folders instead of adding to them.
    qputenv("GST_PLUGIN_SYSTEM_PATH_1_0", value);
    return QString::fromUtf8(value);
}

void gstInitWhilePumpingSplash()
{
    QThread* thread = QThread::create([] { gst_init(nullptr, nullptr); });
    thread->start(QThread::InheritPriority);
    // wait(16) returns false on a timeout, so events are pumped between waits until gst_init() has
    // returned.
    while (!thread->wait(16))
        pumpEvents(16);
    delete thread;
}

void deleteRootObjects(QQmlApplicationEngine& engine)
{
    // Iterates over its own list, so deleting a root cannot disturb the loop.
    const QList<QObject*> roots = engine.rootObjects();
    for (QObject* root : roots) {
        if (root)
            delete root;
    }
}

} // namespace mavo::app

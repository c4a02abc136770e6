/*
 * Decides before the first window whether Qt Quick should paint without OpenGL.
 * preferSoftwareSceneGraphOnSoftwareOpenGl tests the cheap things first, the environment and the
 * device folder, and only then creates a temporary context to ask the driver for its name. The
 * software renderer is chosen when no GPU device is found or when that name belongs to a software
 * rasterizer.
 */
#include "shell/SceneGraphChoice.h"

#include <QDir>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSGRendererInterface>

namespace mavo::app {

bool isSoftwareOpenGlRenderer(const QString& renderer)
{
    // Mesa names them "llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe",
    // "Software Rasterizer" (swrast) and "SWR (LLVM ...)".
    const QString lower = renderer.toLower();
    if (lower.contains(QLatin1String("software rasterizer")))
        return true;
    // Whole words are compared, so the short name swr matches "SWR (LLVM ...)" but not a longer
    // word that merely contains it.
    static const QRegularExpression wordBreak(QStringLiteral("[^a-z0-9]+"));
    const QStringList words = lower.split(wordBreak, Qt::SkipEmptyParts);
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "swr"}) {
        if (words.contains(QLatin1String(name)))
            return true;
    }
    return false;
}

bool sceneGraphBackendChosenByUser(const QProcessEnvironment& environment)
{
    return !environment.value(QStringLiteral("QT_QUICK_BACKEND")).isEmpty()
        || !environment.value(QStringLiteral("QSG_RHI_BACKEND")).isEmpty();
}

bool gpuDevicePresent(const QString& deviceFolder)
{
    const QDir devices(deviceFolder);
    // QDir::System is needed because device nodes are not regular files; the digit in the pattern
    // leaves out nvidiactl.
    if (!devices.entryList({QStringLiteral("nvidia[0-9]*")}, QDir::System | QDir::Files).isEmpty())
        return true;
    const QDir dri(devices.filePath(QStringLiteral("dri")));
    return !dri.entryList({QStringLiteral("renderD*")}, QDir::System | QDir::Files).isEmpty();
}

QString openGlRendererName()
{
    QOpenGLContext context;
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return {};
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    // Copied while the context is current, because the string belongs to OpenGL. An empty name
    // does not count as software, so a failed probe leaves the backend unchanged.
    const QString renderer = name ? QString::fromUtf8(name) : QString();
    context.doneCurrent();
    return renderer;
}

bool preferSoftwareSceneGraphOnSoftwareOpenGl()
{
    if (sceneGraphBackendChosenByUser(QProcessEnvironment::systemEnvironment()))
        return false;
    // Probing loads the OpenGL driver; without a GPU the answer is known,
    // and a software rasterizer loaded only to be asked would stay resident.
    if (gpuDevicePresent(QStringLiteral("/dev")) && !isSoftwareOpenGlRenderer(openGlRendererName()))
        return false;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return true;
}

} // namespace mavo::app

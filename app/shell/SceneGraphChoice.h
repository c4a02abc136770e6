#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace mavo::app {

// Where OpenGL is only a software rasterizer (a virtual machine, a remote
// desktop, a display without a GPU driver), Qt Quick's software renderer draws
// the same scene for a fraction of the processor time and memory: the
// rasterizer's JIT and texture uploads cost more than painting the images
// directly. Elsewhere the scene graph stays on the GPU.

// True for the renderer strings of Mesa's software drivers.
bool isSoftwareOpenGlRenderer(const QString& renderer);

// True when the user chose the scene graph's backend through the environment;
// the program then leaves the choice alone.
bool sceneGraphBackendChosenByUser(const QProcessEnvironment& environment);

// True when the device folder (normally /dev) holds a GPU a driver can render
// on: a DRM render node, or the NVIDIA driver's own device. Without one,
// OpenGL can only be a software rasterizer, known without loading it.
bool gpuDevicePresent(const QString& deviceFolder);

// The GL_RENDERER string of a context on the default surface format, or empty
// when OpenGL is not there. Needs the application object.
QString openGlRendererName();

// Switches Qt Quick to its software renderer when OpenGL is a software
// rasterizer and the user made no choice. Must run before the first window.
// True when it switched.
bool preferSoftwareSceneGraphOnSoftwareOpenGl();

} // namespace mavo::app

// The input modes, capture formats and preview output as QML reaches them;
// the input mode controller holds them.
#include "manager/CameraManager.h"

#include "manager/inputmodes/InputModeController.h"

namespace mavo::app {

// Passes every call with its arguments unchanged to m_inputModes and returns what that answers. No
// state is kept or checked on the way, so m_inputModes has to exist before the first call, and a
// change to how modes are chosen or stored belongs in the controller.
QVariantList CameraManager::supportedFormats(const QString& cameraId) const
{
    return m_inputModes->supportedFormats(cameraId);
}

QVariantList CameraManager::supportedResolutionOptions(const QString& cameraId) const
{
    return m_inputModes->supportedResolutionOptions(cameraId);
}

// The answer holds for the given width and height only, so a caller has to ask again when the
// resolution changes.
QVariantList CameraManager::supportedFpsOptions(const QString& cameraId, int width, int height) const
{
    return m_inputModes->supportedFpsOptions(cameraId, width, height);
}

QVariantMap CameraManager::currentFormat(const QString& cameraId) const
{
    return m_inputModes->currentFormat(cameraId);
}

// Nothing is returned, so a caller cannot tell from the call itself whether the mode was accepted.
void CameraManager::applyFormat(const QString& cameraId, int width, int height, int fps, const QString& pixelFormat)
{
    m_inputModes->applyFormat(cameraId, width, height, fps, pixelFormat);
}

QVariantList CameraManager::previewResolutionPresets() const
{
    return m_inputModes->previewResolutionPresets();
}

QVariantList CameraManager::previewFpsPresets(const QString& cameraId) const
{
    return m_inputModes->previewFpsPresets(cameraId);
}

QVariantMap CameraManager::previewOutput(const QString& cameraId) const
{
    return m_inputModes->previewOutput(cameraId);
}

void CameraManager::applyPreviewOutput(const QString& cameraId, const QString& resolutionPreset,
                                       const QString& fpsPreset)
{
    m_inputModes->applyPreviewOutput(cameraId, resolutionPreset, fpsPreset);
}

QVariantMap CameraManager::outputStatus(const QString& cameraId) const
{
    return m_inputModes->outputStatus(cameraId);
}

} // namespace mavo::app

// Capture formats of a wired camera, read from its device's caps on every
// query (a device's modes can change with its driver's state).
#include "manager/CameraManager.h"
#include "manager/discovery/DeviceDiscovery.h"

#include "settings/LocalSettingsStore.h"

#include "manager/CaptureFormatProbe.h"
#include "manager/CaptureFormats.h"

#include "CameraPreviewPlayer.h"

namespace mavo::app {

// Answers which modes a camera can capture and which one it has now. The other methods build on
// this list: the options and the format lookup call it directly, and currentFormat passes it on
// with what it gathers. Nothing is kept between calls, so one options query asks for the list
// twice, once itself and once through currentFormat. An empty list can mean a camera without
// capture formats or one with no device object.
QVariantList CameraManager::supportedFormats(const QString& cameraId) const
{
    if (!cameraHasCaptureFormats(cameraId, cameraTypeOf(cameraId)))
        return {};
    GstDevice* device = m_discovery->deviceObject(cameraId);
    return device ? probeCaptureFormats(device) : QVariantList();
}

QVariantMap CameraManager::currentFormat(const QString& cameraId) const
{
    // Collects candidates without ranking them; currentFormatFrom makes the choice. A source that
    // is not found stays at its default.
    CurrentFormatSources sources;
    if (m_appliedFormats.contains(cameraId))
        sources.appliedFormat = m_appliedFormats.value(cameraId);
    if (auto* player = m_players.value(cameraId))
        sources.playerSourceFormat = player->sourceFormat();
    const QString regId = registeredIdForCamera(cameraId);
    // Stored formats are keyed by registration, so an unregistered camera contributes none.
    if (m_settingsStore && !regId.isEmpty())
        sources.storedFormat = m_settingsStore->cameraFormatFor(regId);
    sources.supportedFormats = supportedFormats(cameraId);
    return currentFormatFrom(sources);
}

QVariantList CameraManager::supportedResolutionOptions(const QString& cameraId) const
{
    return resolutionOptionsWithCurrent(supportedFormats(cameraId), currentFormat(cameraId));
}

QVariantList CameraManager::supportedFpsOptions(const QString& cameraId, int width, int height) const
{
    // Refuses sizes below 1 before the device is probed.
    if (width < 1 || height < 1)
        return {};
    return fpsOptionsWithCurrent(supportedFormats(cameraId), width, height, currentFormat(cameraId));
}

QVariantMap CameraManager::findSupportedFormat(const QString& cameraId, int width, int height, int fps,
                                               const QString& pixelFormat) const
{
    return findVerifiedFormat(supportedFormats(cameraId), width, height, fps, pixelFormat);
}

QString CameraManager::sourceCapsForCamera(const QString& cameraId, const QString& registeredCameraId) const
{
    if (!m_settingsStore || registeredCameraId.isEmpty())
        return {};
    const CaptureFormatRecord stored = m_settingsStore->cameraFormatFor(registeredCameraId);
    // With nothing stored there is nothing to match, so the probe is skipped.
    if (stored.isEmpty())
        return {};
    return sourceCapsForStoredFormat(supportedFormats(cameraId), stored);
}

} // namespace mavo::app

#pragma once

#include "manager/inputmodes/FrameRateMeter.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class QTimer;
typedef struct _GstDevice GstDevice;

namespace mavo::app {

class CameraPreviews;
class StatusLine;
class DeviceDiscovery;
struct ManagerServices;
class ShownCameras;

// A wired camera's capture formats and input modes, and every camera's
// preview output. Owns the per-camera formats (applied, requested, previous,
// pending and confirmed), the format error codes, the frame-rate meters with
// their check timers and the gathered frame-status notices.
//
// A mode change replaces the camera's player by one started with the new
// caps; what really streams then decides: a negotiated size or rate other
// than the request, a clock that went backwards, no frame or too low a rate
// within the check window restart the camera in its previous mode. The rate
// is measured from the player's source frames, which reach the GUI thread as
// queued signals, so everything here runs on the GUI thread. The restart
// goes through CameraPreviews, whose retirement of a camera's player tells
// this to forget the camera's formats.
class InputModeController : public QObject
{
    Q_OBJECT

public:
    InputModeController(const ManagerServices& services, CameraPreviews& previews, StatusLine& status,
                        const DeviceDiscovery& discovery, QObject* parent = nullptr);

    // ---- capture formats, read from the device's caps on every query ----
    QVariantList supportedFormats(const QString& cameraId) const;
    QVariantMap currentFormat(const QString& cameraId) const;
    QVariantList supportedResolutionOptions(const QString& cameraId) const;
    QVariantList supportedFpsOptions(const QString& cameraId, int width, int height) const;
    // The caps a wired preview starts with: those of the registration's kept
    // mode, empty when none is kept or it is no longer offered.
    QString sourceCapsForCamera(const QString& cameraId, const QString& registeredCameraId) const;

    // ---- input modes ----
    void applyFormat(const QString& cameraId, int width, int height, int fps, const QString& pixelFormat);
    // A wired preview started with the caps of its kept mode: that mode is
    // applied, requested and metered, and the camera's first mode is the one
    // a failed check falls back to.
    void onStartedInStoredMode(const QString& cameraId, const QString& registeredCameraId);
    // The camera's player streams: the negotiated format is checked against
    // the request and the rate check starts.
    void checkInputModeOnStreaming(const QString& cameraId);
    // A player of the camera did not start.
    void clearAppliedFormat(const QString& cameraId);
    // One source frame of the camera's player.
    void onSourceFrame(const QString& cameraId, qlonglong wallClockMs);

    // ---- preview output ----
    QVariantList previewResolutionPresets() const;
    QVariantList previewFpsPresets(const QString& cameraId) const;
    QVariantMap previewOutput(const QString& cameraId) const;
    void applyPreviewOutput(const QString& cameraId, const QString& resolutionPreset, const QString& fpsPreset);
    // Pushes the camera's stored preview output to its player.
    void applyPreviewOutputToPlayer(const QString& cameraId);
    QVariantMap outputStatus(const QString& cameraId) const;

Q_SIGNALS:
    void formatsChanged();
    void outputStatusChanged(const QString& cameraId);
    // The camera's player in the new mode did not start (it is retired): the
    // slot previews, made after this, retry the start or show the error.
    void restartFailed(const QString& cameraId, const QString& message);

private:
    // Forgotten before the camera's player is torn down, so that nothing
    // running meanwhile falls back to it.
    void forgetPreviousFormat(const QString& cameraId);
    // The camera's player is gone.
    void forgetCamera(const QString& cameraId);
    void restartWiredPreview(const QString& cameraId, GstDevice* device, const QString& sourceCaps,
                             const QVariantMap& format, bool fallback);
    void fallBackToPreviousInputMode(const QString& cameraId, const char* statusSource,
                                     const QStringList& statusArgs, const QString& errorCode);
    void verifyInputMode(const QString& cameraId);
    void cancelFpsVerificationTimer(const QString& cameraId);
    void commitPendingFormat(const QString& cameraId);
    void storeCameraFormat(const QString& cameraId, const QVariantMap& format);
    void startFrameRateMeter(const QString& cameraId, const QVariantMap& format);
    void flushFrameStatusNotices();

    const ManagerServices& m_services;
    CameraPreviews& m_previews;
    ShownCameras& m_shown;
    StatusLine& m_status;
    const DeviceDiscovery& m_discovery;

    // The format a started wired preview was asked for, the one last asked
    // for by a mode change, and the one before that change.
    QHash<QString, QVariantMap> m_appliedFormats;
    QHash<QString, QVariantMap> m_requestedFormats;
    QHash<QString, QVariantMap> m_previousFormats;
    // A mode under its rate check, and the last mode that passed one.
    QHash<QString, QVariantMap> m_pendingFormats;
    QHash<QString, QVariantMap> m_confirmedFormats;
    QHash<QString, QString> m_formatErrorCodes;
    // Cameras restarted in their previous mode: a second failure stops there.
    QSet<QString> m_fallbackRestarts;
    QHash<QString, FrameRateMeter> m_frameRateMeters;
    QHash<QString, QTimer*> m_fpsVerificationTimers;
    // Cameras whose source frames changed what outputStatus shows since the
    // last notice: told together when the timer ends, so that the output
    // status is read a few times a second, not at the camera's rate.
    QSet<QString> m_frameStatusCameras;
    QTimer* m_frameStatusTimer = nullptr;
};

} // namespace mavo::app

#pragma once

#include "manager/ManagerText.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

// What the camera manager does when a wired preview does not come up: the
// class of a player's error text, the start retries with their backoff, the
// status texts of a failed start and the log lines of a player's teardown.
// The retry state is PreviewStartRetries' map and set, edited in place here.
namespace mavo::app {

inline constexpr char kBufferPoolFailedClass[] = "v4l2-buffer-pool-failed";
inline constexpr char kRtspOpenFailedClass[] = "rtsp-open-failed";
inline constexpr char kUnknownErrorClass[] = "unknown";

// The retries that log "preview-start-retry ... max= 3"; later ones log
// "wired-reconnect" and continue every kPreviewReconnectBackoffMs.
inline constexpr int kPreviewRetryLoggedAttempts = 3;
inline constexpr int kPreviewReconnectBackoffMs = 3000;

// "v4l2-buffer-pool-failed", "rtsp-open-failed" or "unknown", by the phrases
// the player's text contains, ignoring letter case.
QString previewErrorClass(const QString& message);
// Only a failed buffer pool is retried.
bool isRetriedPreviewError(const QString& message);
// 300, 700, 1500 ms for attempts 1 to 3, then 3000 ms for every later one.
int previewRetryBackoffMs(int attempt);

using PreviewRetryAttempts = QHash<QString, int>;
using PreviewRetryPending = QSet<QString>;

// One scheduled retry. `alreadyPending`: a timer runs already and nothing
// changed; otherwise the attempt was counted, the id marked pending, and the
// caller starts a single-shot timer of `backoffMs`.
struct PreviewRetryStep
{
    bool alreadyPending = false;
    int attempt = 0;
    int backoffMs = 0;
};
// The caller has checked that the device is listed and the error is retried.
PreviewRetryStep schedulePreviewRetry(PreviewRetryAttempts& attempts, PreviewRetryPending& pending,
                                      const QString& cameraId);
// The warning of a scheduled retry: "preview-start-retry cameraId= ... max= 3
// backoffMs= ... message= ..." for attempts 1 to 3, "wired-reconnect
// cameraId= ... backoffMs= ... message= ..." after that.
QString previewRetryLogLine(const QString& cameraId, const QString& message, const PreviewRetryStep& step);
// "preview-start-retry-aborted cameraId= <id> reason=<reason>"; the reason is
// "device-gone" or "slot-unassigned".
QString previewRetryAbortedLogLine(const QString& cameraId, const QString& reason);

// The camera streams: its count goes, or, when it had none, its pending mark;
// true when either was there (the slot previews then log
// previewRecoveredLogLine).
bool clearPreviewRetryOnStreaming(PreviewRetryAttempts& attempts, PreviewRetryPending& pending,
                                  const QString& cameraId);
QString previewRecoveredLogLine(const QString& cameraId);

// The registration whose slot shows the wired device, for the retry timer:
// the first slot's registration (not wireless) whose "deviceId" is the
// device, or, when its "deviceId" is empty, whose "stableKey" names the first
// listed device with that key. "" when no slot shows it.
QString registrationOwningWiredDevice(const QString& deviceId, const QVariantList& layoutSlots,
                                      const std::function<QVariantMap(const QString&)>& cameraById,
                                      const QVariantList& devices);
// A slot of the layout holds the registration (a retry for an unassigned one
// is abandoned with "slot-unassigned").
bool layoutHoldsRegistration(const QVariantList& layoutSlots, const QString& registeredCameraId);

// After a discovery result: counts of unlisted cameras are dropped, and so
// are their pending marks; the ids whose pending retry was abandoned are
// returned in a stable (sorted) order for their "device-gone" log lines.
QStringList pruneRetryStateOfGoneDevices(PreviewRetryAttempts& attempts, PreviewRetryPending& pending,
                                         const std::function<bool(const QString&)>& isListed);

// elapsedMs: now minus the activation start when that is above 0, else -1.
qint64 activationElapsedMs(qint64 nowMs, qint64 activationStartedMs);
// "player-error-teardown-begin cameraId= .. regId= .. elapsedMs= .. reason=
// <previewErrorClass> class= <errorClass> message= ..."; errorClass is
// previewErrorClass for a wired camera, wirelessErrorClass for a wireless one.
QString playerErrorTeardownBeginLogLine(const QString& cameraId, const QString& registeredCameraId,
                                        qint64 elapsedMs, const QString& errorClass, const QString& message);
QString playerErrorTeardownEndLogLine(const QString& cameraId);
// "wired-preview-streaming cameraId=%1 regId=%2 elapsedMs=%3".
QString wiredPreviewStreamingLogLine(const QString& cameraId, const QString& registeredCameraId,
                                     qint64 elapsedMs);
QString firstConnectGraceClearLogLine(const QString& registeredCameraId);

// "%1: %2": the camera's name and the player's text, after a failure that is
// not retried.
ManagerStatusText playerErrorStatus(const QString& cameraName, const QString& message);
// "미리보기 시작 실패: %1" (Failed to start preview: %1).
ManagerStatusText previewStartFailedStatus(const QString& error);

} // namespace mavo::app

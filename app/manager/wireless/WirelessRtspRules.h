#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// The gate a wireless preview passes before its player starts: the Wi-Fi
// reasons that hold an activation (with the settle window after the PC joined
// the camera's network), and the RTSP readiness wait with its 30 s cap, its
// 750 ms retries and the player failures that send a camera back into it.
// Times are milliseconds handed in by the caller (deadlines since the epoch).
namespace mavo::app {

// Right after the PC joins a camera's network, or after the camera restarted,
// its RTSP server may refuse or ignore requests for a while; a camera that
// has not answered DESCRIBE within this shows "error".
inline constexpr qint64 kRtspReadinessCapMs = 30000;
// The pace of asking a refusing camera again: soon enough that its preview
// starts right after the server is up, without flooding it meanwhile.
inline constexpr int kRtspProbeRetryMs = 750;
// Just after the PC joined a camera network its address and routes may not
// be in place yet, so nothing starts during this window.
inline constexpr qint64 kCameraSettleWindowMs = 1000;

// ---- Gate of an activation ----

// now − the time the PC's network last became a camera network, clamped to
// 0; -1 without a Wi-Fi service or without such a time (0 or less).
qint64 cameraAssociationElapsedMs(bool hasWifiService, qint64 cameraSsidSinceMs, qint64 nowMs);
// What is left of the settle window for an elapsed time inside it, else 0.
int settleLeftMs(qint64 associationElapsedMs);

struct WirelessGateInputs
{
    bool hasWifiService = false;
    bool connecting = false;           // the service's connecting
    bool statusRefreshPending = false; // WifiConnectService::statusRefreshPending
    bool cameraReachable = false;      // the service's cameraReachable
    bool verifyingCamera = false;      // the service's verifyingCamera
    bool pendingRegIdSet = false;      // the call to action's connect awaits its camera
    bool teardownInProgress = false;   // an erroring player is being torn down
    qint64 associationElapsedMs = -1;  // cameraAssociationElapsedMs
};
// Every reason that holds, in this order: "connecting", "refresh-pending",
// "http-hold", "teardown", "settle-left".
QStringList wirelessGateReasons(const WirelessGateInputs& inputs);
// The first of wirelessGateReasons; "" for none.
QString wirelessGateReason(const WirelessGateInputs& inputs);
// A connect runs or the camera's HTTP API is awaited ("connecting" or
// "http-hold" holds, whichever reason comes first).
bool wirelessGateHeld(const WirelessGateInputs& inputs);
// The reason an activation is held for, "" when it goes on: a preview the
// association reconnect re-queued ignores the settle window, and one the
// probe reported ready passes every reason but "teardown".
QString wirelessActivationHoldReason(const QString& gateReason, bool associationRetry, bool reportedReady);

// What a held "settle-left" activation does about the flush of the
// association reconnect.
enum class SettleFlushAction {
    None,       // a flush timer runs already
    PostNow,    // a single-shot timer of 0 ms
    StartTimer, // arm the flush timer for `delayMs`
};
struct SettleFlushPlan
{
    SettleFlushAction action = SettleFlushAction::None;
    int delayMs = 0;
};
SettleFlushPlan planSettleFlush(int settleLeftMs, bool flushTimerArmed);

// "wireless-preview-skip reason= <reason> previewId= .. regId= .. ssid= ..
// settleLeftMs= .. elapsedMs= .. hadPlayer= ..".
QString wirelessPreviewHeldLogLine(const QString& reason, const QString& previewId,
                                   const QString& registeredCameraId, const QString& ssid, int settleLeft,
                                   qint64 associationElapsedMs, bool hadPlayer);

// ---- Readiness wait ----

// A request for a wait: a new or reset wait gets now + the cap (30000) and is
// probed at once; a repeated request keeps its deadline and is pumped 750 ms
// later. Tests shorten the cap.
struct RtspProbeWaitUpdate
{
    qint64 deadlineMs = 0;
    bool reset = false;
};
RtspProbeWaitUpdate planRtspProbeWait(std::optional<qint64> currentDeadlineMs, bool resetCap, qint64 nowMs,
                                      qint64 capMs = kRtspReadinessCapMs);
// The "elapsedMs=" of the wait lines: now + the cap − deadline.
qint64 rtspProbeElapsedMs(qint64 nowMs, qint64 deadlineMs, qint64 capMs = kRtspReadinessCapMs);
// How long the cap timer runs; 0: the cap has passed, fail at once.
qint64 rtspCapRemainingMs(qint64 deadlineMs, qint64 nowMs);

// A cap timer armed with `timerGeneration` fails the wait only when no later
// arming replaced it, the preview still waits and its deadline has passed.
bool rtspCapTimerFires(int currentGeneration, int timerGeneration, std::optional<qint64> deadlineMs,
                       qint64 nowMs);

enum class RtspProbeResultAction {
    Activate,   // mark ready, start the player, pump
    RetryLater, // a single-shot timer of 750 ms, then the pump
    Fail,       // the cap has passed: fail the wait, pump
};
RtspProbeResultAction planRtspProbeResult(bool ready, qint64 deadlineMs, qint64 nowMs);

// The class of a wireless player's error text: "forbidden-403",
// "rtsp-open-failed", "mid-stream-read", "pipeline-playing-failed",
// "rtsp-unhandled", "rtsp-timeout" or "other". `timeoutText` is the player's
// first-frame timeout message in the current language; its source form
// counts as well.
QString wirelessErrorClass(const QString& text, const QString& timeoutText);
// The timeout message the preview player reports, translated now.
QString translatedPlayerTimeoutText();
// Forbidden, a failed open and a failed start to PLAYING go back into the wait.
bool wirelessErrorReturnsToProbe(const QString& errorClass);

enum class RtspReturnAction {
    NotReturned,    // another class: nothing happens here
    CancelLinkDown, // the PC is not on the camera's network: cancel the wait, false
    Return,         // back into the wait (a new cap when `resetCap`), true
    CapPassed,      // log "reason=cap-after-403", cancel the wait, false
};
struct RtspReturnPlan
{
    RtspReturnAction action = RtspReturnAction::NotReturned;
    QString errorClass;
    bool resetCap = false;
};
// `linkOk`: WirelessLink::linkOk of the registration, true without one;
// `deadlineMs`: the wait's deadline when the preview waits.
RtspReturnPlan planReturnToRtspProbe(const QString& errorClass, bool linkOk, std::optional<qint64> deadlineMs,
                                     qint64 nowMs);

// The readiness log lines; `url` is already made safe for the log.
QString rtspProbeWaitLogLine(const QString& previewId, const QString& registeredCameraId, const QString& ssid,
                             const QString& url, qint64 elapsedMs, bool reset);
QString rtspProbeLinkDownSkipLogLine(const QString& previewId, const QString& registeredCameraId,
                                     const QString& ssid);
QString rtspProbeResultLogLine(const QString& previewId, const QString& registeredCameraId, const QString& ssid,
                               const QString& url, bool ready, int status, const QString& detail,
                               qint64 elapsedMs);
QString rtspProbeCapFailLogLine(const QString& previewId, const QString& registeredCameraId, const QString& ssid);
QString rtspProbeCapAfterFailureLogLine(const QString& previewId, const QString& registeredCameraId,
                                        const QString& ssid, const QString& errorClass);
QString rtspProbeReturnLogLine(const QString& previewId, const QString& registeredCameraId, const QString& ssid,
                               const QString& url, const QString& errorClass, const QString& message);
QString rtspProbeCancelLogLine(const QString& previewId, const QString& registeredCameraId);

} // namespace mavo::app

/*
 * Holds the decisions and log lines behind wireless previews as functions without state: times,
 * deadlines and flags come in as arguments, and none of them reads the clock. The gate functions
 * collect the reasons that hold a preview back, and wirelessActivationHoldReason lets some of them
 * pass for a retry or a ready camera. The probe functions turn a deadline and the present time
 * into a wait, a retry, a failure or a return to probing. A player error is first reduced to a
 * class by its text, and the class decides whether probing again is an option.
 */
#include "manager/wireless/WirelessRtspRules.h"
#include "FlagText.h"

#include "manager/ManagerText.h"
#include "registry/DeviceIdentity.h"

#include <QCoreApplication>

#include <algorithm>

using mavo::base::boolText;

namespace mavo::app {
namespace {

// The preview player's own first-frame timeout text and its catalogue context.
constexpr char kPlayerContext[] = "mavo::video::CameraPreviewPlayer";
// Used both as the translation key and as text searched for in errors, so it must match the
// player's wording exactly.
constexpr char kPlayerTimeoutSource[] = "연결 시간 초과";

QString capMsText()
{
    return QString::number(kRtspReadinessCapMs);
}

} // namespace

// Gives -1 when no association is known, which settleLeftMs takes as nothing to wait for.
qint64 cameraAssociationElapsedMs(bool hasWifiService, qint64 cameraSsidSinceMs, qint64 nowMs)
{
    if (!hasWifiService || cameraSsidSinceMs <= 0)
        return -1;
    // A start time ahead of the clock counts as just associated: since 5000 and now 4800 give 0,
    // not -200, which would read as no association.
    return std::max<qint64>(0, nowMs - cameraSsidSinceMs);
}

// The whole window is left at an elapsed time of 0, and nothing once the elapsed time equals the
// window.
int settleLeftMs(qint64 associationElapsedMs)
{
    if (associationElapsedMs < 0 || associationElapsedMs >= kCameraSettleWindowMs)
        return 0;
    return int(kCameraSettleWindowMs - associationElapsedMs);
}

// The order of the checks is the order of priority, because wirelessGateReason reports only the
// first entry.
QStringList wirelessGateReasons(const WirelessGateInputs& inputs)
{
    QStringList reasons;
    if (inputs.hasWifiService && inputs.connecting)
        reasons.append(QStringLiteral("connecting"));
    if (inputs.hasWifiService && inputs.statusRefreshPending)
        reasons.append(QStringLiteral("refresh-pending"));
    // Without a Wi-Fi service its flags may be stale or unset, so they are ignored. A pending
    // registration id needs no service: it holds the gate until the camera is reachable.
    const bool reachable = inputs.hasWifiService && inputs.cameraReachable;
    const bool verifying = inputs.hasWifiService && inputs.verifyingCamera;
    if (!reachable && (verifying || inputs.pendingRegIdSet))
        reasons.append(QStringLiteral("http-hold"));
    if (inputs.teardownInProgress)
        reasons.append(QStringLiteral("teardown"));
    if (settleLeftMs(inputs.associationElapsedMs) >= 1)
        reasons.append(QStringLiteral("settle-left"));
    return reasons;
}

QString wirelessGateReason(const WirelessGateInputs& inputs)
{
    const QStringList reasons = wirelessGateReasons(inputs);
    return reasons.isEmpty() ? QString() : reasons.first();
}

// Only these two reasons count as held. The whole list is searched, not just the first entry: with
// refresh-pending and http-hold both present, the reported reason is refresh-pending, yet the gate
// is held.
bool wirelessGateHeld(const WirelessGateInputs& inputs)
{
    const QStringList reasons = wirelessGateReasons(inputs);
    return reasons.contains(QLatin1String("connecting")) || reasons.contains(QLatin1String("http-hold"));
}

// An empty result means the preview may start.
QString wirelessActivationHoldReason(const QString& gateReason, bool associationRetry, bool reportedReady)
{
    // settle-left is the last reason in the list, so when it is the one reported, nothing else
    // holds the preview and a retry may skip the settling time.
    if (associationRetry && gateReason == QLatin1String("settle-left"))
        return {};
    // A camera that has answered its probe needs no more waiting, but a teardown still holds it.
    if (reportedReady && gateReason != QLatin1String("teardown"))
        return {};
    return gateReason;
}

// With nothing left to settle the flush is posted at once. With 400 ms left it starts a 400 ms
// timer, unless one is already armed; that timer then serves this request too.
SettleFlushPlan planSettleFlush(int settleLeft, bool flushTimerArmed)
{
    if (settleLeft < 1)
        return {SettleFlushAction::PostNow, 0};
    if (flushTimerArmed)
        return {};
    return {SettleFlushAction::StartTimer, settleLeft};
}

// An elapsedMs of -1 in this line means that no association time was known.
QString wirelessPreviewHeldLogLine(const QString& reason, const QString& previewId,
                                   const QString& registeredCameraId, const QString& ssid, int settleLeft,
                                   qint64 associationElapsedMs, bool hadPlayer)
{
    return logPieces({QStringLiteral("wireless-preview-skip reason="), reason, QStringLiteral("previewId="),
                      previewId, QStringLiteral("regId="), registeredCameraId, QStringLiteral("ssid="), ssid,
                      QStringLiteral("settleLeftMs="), QString::number(settleLeft), QStringLiteral("elapsedMs="),
                      QString::number(associationElapsedMs), QStringLiteral("hadPlayer="), boolText(hadPlayer)});
}

// A first or reset request at 100000 with a cap of 30000 gets the deadline 130000. A repeat at
// 112000 without reset keeps 130000, so asking again does not extend the wait. The flag tells the
// caller whether the cap was started anew.
RtspProbeWaitUpdate planRtspProbeWait(std::optional<qint64> currentDeadlineMs, bool resetCap, qint64 nowMs,
                                      qint64 capMs)
{
    if (resetCap || !currentDeadlineMs)
        return {nowMs + capMs, true};
    return {*currentDeadlineMs, false};
}

// The start is not stored but recovered as deadline minus cap: at 112000, with deadline 130000 and
// cap 30000, 12000 ms have passed. The cap must be the one the deadline was made with.
qint64 rtspProbeElapsedMs(qint64 nowMs, qint64 deadlineMs, qint64 capMs)
{
    return nowMs + capMs - deadlineMs;
}

// An expired deadline gives 0, which armWirelessRtspProbeCap takes as the sign to fail the wait at
// once.
qint64 rtspCapRemainingMs(qint64 deadlineMs, qint64 nowMs)
{
    return std::max<qint64>(0, deadlineMs - nowMs);
}

// A timer counts only if it is the latest one armed, the wait still exists and its deadline has
// been reached. Any other timer is a leftover and must do nothing.
bool rtspCapTimerFires(int currentGeneration, int timerGeneration, std::optional<qint64> deadlineMs, qint64 nowMs)
{
    return currentGeneration == timerGeneration && deadlineMs && nowMs >= *deadlineMs;
}

// A ready answer counts even after the deadline. A refusal exactly at the deadline fails, in line
// with the test in rtspCapTimerFires.
RtspProbeResultAction planRtspProbeResult(bool ready, qint64 deadlineMs, qint64 nowMs)
{
    if (ready)
        return RtspProbeResultAction::Activate;
    return nowMs < deadlineMs ? RtspProbeResultAction::RetryLater : RtspProbeResultAction::Fail;
}

// The first match wins, so the order matters: a text with both 403 and the failed open of the
// resource is classed as forbidden-403.
QString wirelessErrorClass(const QString& text, const QString& timeoutText)
{
    if (text.contains(QLatin1String("Forbidden"), Qt::CaseInsensitive) || text.contains(QLatin1String("403")))
        return QStringLiteral("forbidden-403");
    if (text.contains(QLatin1String("Could not open resource for reading and writing"), Qt::CaseInsensitive))
        return QStringLiteral("rtsp-open-failed");
    if (text.contains(QLatin1String("Could not read from resource"), Qt::CaseInsensitive))
        return QStringLiteral("mid-stream-read");
    if (text.contains(QLatin1String("Failed to set pipeline to PLAYING"), Qt::CaseInsensitive))
        return QStringLiteral("pipeline-playing-failed");
    if (text.contains(QLatin1String("Unhandled error"), Qt::CaseInsensitive))
        return QStringLiteral("rtsp-unhandled");
    // The message may carry the source text or its translation, so both are tried. The empty check
    // is needed because every string contains the empty string, which would turn all remaining
    // errors into timeouts.
    if (text.contains(QString::fromUtf8(kPlayerTimeoutSource))
        || (!timeoutText.isEmpty() && text.contains(timeoutText)))
        return QStringLiteral("rtsp-timeout");
    return QStringLiteral("other");
}

// Looked up at each call, so it follows the installed translation; without one, Qt returns the
// source text.
QString translatedPlayerTimeoutText()
{
    return QCoreApplication::translate(kPlayerContext, kPlayerTimeoutSource);
}

// Timeouts, read errors in mid-stream, unhandled errors and unknown texts do not lead back to
// probing.
bool wirelessErrorReturnsToProbe(const QString& errorClass)
{
    return errorClass == QLatin1String("forbidden-403") || errorClass == QLatin1String("rtsp-open-failed")
        || errorClass == QLatin1String("pipeline-playing-failed");
}

RtspReturnPlan planReturnToRtspProbe(const QString& errorClass, bool linkOk, std::optional<qint64> deadlineMs,
                                     qint64 nowMs)
{
    RtspReturnPlan plan;
    plan.errorClass = errorClass;
    if (!wirelessErrorReturnsToProbe(errorClass))
        return plan;
    // Checked before the deadline, so a lost link ends the wait even with time left on the cap.
    if (!linkOk) {
        plan.action = RtspReturnAction::CancelLinkDown;
        return plan;
    }
    // No deadline becomes 0 and means no wait is running, so the return begins one with a new cap.
    // With deadline 130000, an error at 120000 returns under the old cap, and one at 130000 gives
    // CapPassed.
    const qint64 deadline = deadlineMs.value_or(0);
    if (deadline < 1 || nowMs < deadline) {
        // A camera that still waits keeps the deadline of its first wait.
        plan.action = RtspReturnAction::Return;
        plan.resetCap = deadline < 1;
        return plan;
    }
    plan.action = RtspReturnAction::CapPassed;
    return plan;
}

// The address is written as given; callers pass it through rtspUrlForLog first.
QString rtspProbeWaitLogLine(const QString& previewId, const QString& registeredCameraId, const QString& ssid,
                             const QString& url, qint64 elapsedMs, bool reset)
{
    return logPieces({QStringLiteral("wireless-rtsp-probe-wait"), QStringLiteral("previewId="), previewId,
                      QStringLiteral("regId="), registeredCameraId, QStringLiteral("ssid="), ssid,
                      QStringLiteral("url="), url, QStringLiteral("elapsedMs="), QString::number(elapsedMs),
                      QStringLiteral("capMs="), capMsText(), QStringLiteral("reset="), boolText(reset)});
}

QString rtspProbeLinkDownSkipLogLine(const QString& previewId, const QString& registeredCameraId,
                                     const QString& ssid)
{
    return logPieces({QStringLiteral("wireless-rtsp-probe-skip reason=link-down"), QStringLiteral("previewId="),
                      previewId, QStringLiteral("regId="), registeredCameraId, QStringLiteral("ssid="), ssid});
}

QString rtspProbeResultLogLine(const QString& previewId, const QString& registeredCameraId, const QString& ssid,
                               const QString& url, bool ready, int status, const QString& detail,
                               qint64 elapsedMs)
{
    return logPieces({QStringLiteral("wireless-rtsp-probe"), QStringLiteral("previewId="), previewId,
                      QStringLiteral("regId="), registeredCameraId, QStringLiteral("ssid="), ssid,
                      QStringLiteral("url="), url, QStringLiteral("ready="), boolText(ready),
                      QStringLiteral("status="), QString::number(status), QStringLiteral("detail="), detail,
                      QStringLiteral("elapsedMs="), QString::number(elapsedMs), QStringLiteral("capMs="),
                      capMsText()});
}

QString rtspProbeCapFailLogLine(const QString& previewId, const QString& registeredCameraId, const QString& ssid)
{
    return logPieces({QStringLiteral("wireless-rtsp-probe-fail"), QStringLiteral("previewId="), previewId,
                      QStringLiteral("regId="), registeredCameraId, QStringLiteral("ssid="), ssid,
                      QStringLiteral("reason=cap"), QStringLiteral("capMs="), capMsText()});
}

// The reason text is the same for every class; the class piece tells a 403 from a failed open or
// pipeline start.
QString rtspProbeCapAfterFailureLogLine(const QString& previewId, const QString& registeredCameraId,
                                        const QString& ssid, const QString& errorClass)
{
    return logPieces({QStringLiteral("wireless-rtsp-probe-fail"), QStringLiteral("previewId="), previewId,
                      QStringLiteral("regId="), registeredCameraId, QStringLiteral("ssid="), ssid,
                      QStringLiteral("reason=cap-after-403"), QStringLiteral("class="), errorClass});
}

// Carries the player's own message beside the class, so a text that was classed unexpectedly can
// be traced.
QString rtspProbeReturnLogLine(const QString& previewId, const QString& registeredCameraId, const QString& ssid,
                               const QString& url, const QString& errorClass, const QString& message)
{
    return logPieces({QStringLiteral("wireless-rtsp-probe-return"), QStringLiteral("previewId="), previewId,
                      QStringLiteral("regId="), registeredCameraId, QStringLiteral("ssid="), ssid,
                      QStringLiteral("url="), url, QStringLiteral("class="), errorClass,
                      QStringLiteral("message="), message});
}

// Written after the wait's entries are erased, so the caller has to read the registration id
// beforehand.
QString rtspProbeCancelLogLine(const QString& previewId, const QString& registeredCameraId)
{
    return logPieces({QStringLiteral("wireless-rtsp-probe-cancel"), QStringLiteral("previewId="), previewId,
                      QStringLiteral("regId="), registeredCameraId});
}

} // namespace mavo::app

/*
 * Decides how a capture mode change proceeds, but carries nothing out: each function takes the
 * known formats and flags and returns a plan, a fallback or a verdict for the caller to act on. A
 * request is first turned into a matching row and its caps, the streaming result is then compared
 * with the request, and the frame-rate meter settles the outcome last. No state is kept between
 * these steps, so the caller must hold the requested, previous and pending formats and pass them
 * in. Status texts are returned as untranslated source strings with their arguments.
 */
#include "manager/inputmodes/InputModeRules.h"

#include "manager/CaptureFormats.h"
#include "settings/RecordingPresets.h"


namespace mavo::app {
namespace {

// QT_TRANSLATE_NOOP only marks a literal for extraction, so these pointers hold the source text
// itself. That text is also the lookup key: after rewording it, existing translations no longer
// match.
const char* const kWirelessNoModes =
    QT_TRANSLATE_NOOP("mavo::app::CameraManager", "무선 카메라는 해상도/FPS를 변경할 수 없습니다");
const char* const kRecordingNoModeChange = QT_TRANSLATE_NOOP(
    "mavo::app::CameraManager", "녹화 중에는 카메라 입력 모드를 변경할 수 없습니다. 녹화를 중지하세요.");
const char* const kDeviceNotFound = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "장치를 찾을 수 없습니다");
const char* const kUnsupportedMode =
    QT_TRANSLATE_NOOP("mavo::app::CameraManager", "지원하지 않는 해상도/FPS 조합입니다");
const char* const kApplying = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "카메라 입력 모드 적용 중: %1");
const char* const kStartFailed =
    QT_TRANSLATE_NOOP("mavo::app::CameraManager", "카메라 입력 모드 시작 실패 — 이전 모드로 복구");
const char* const kVerifying = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "실측 FPS 검증 중 (3초): %1");
const char* const kApplied = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "카메라 입력 모드 적용 완료: %1");
const char* const kAppliedDegraded = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "적용됨 (성능 저하): %1");
const char* const kNegotiationMismatch =
    QT_TRANSLATE_NOOP("mavo::app::CameraManager", "협상값 불일치 — 이전 모드로 복구");
const char* const kTimestampDiscontinuity =
    QT_TRANSLATE_NOOP("mavo::app::CameraManager", "타임스탬프 불연속 — 이전 모드로 복구");
const char* const kFirstFrameTimeout =
    QT_TRANSLATE_NOOP("mavo::app::CameraManager", "첫 프레임 수신 시간 초과 — 이전 모드로 복구");
const char* const kPerformanceInsufficient =
    QT_TRANSLATE_NOOP("mavo::app::CameraManager", "실측 FPS 부족 (%1 fps, 요청 %2) — 이전 모드로 복구");

// These keys read the format maps and also name the fields storedCameraFormat writes, so renaming
// one changes the stored form too.
const QString kWidthKey = QStringLiteral("width");
const QString kHeightKey = QStringLiteral("height");
const QString kFpsKey = QStringLiteral("fps");
const QString kPixelFormatKey = QStringLiteral("pixelFormat");

// Sets the text alone, because a fresh plan already has the action Refuse.
InputModeRequestPlan refused(const char* text)
{
    InputModeRequestPlan plan;
    plan.refusal = {text, {}};
    return plan;
}

bool isCurrentMode(const InputModeRequest& request)
{
    // With no known current format nothing counts as the current mode, so the request goes on to
    // the lookup instead of being ignored.
    const QVariantMap& current = request.currentFormat;
    if (current.isEmpty())
        return false;
    if (current.value(kWidthKey).toInt() != request.width || current.value(kHeightKey).toInt() != request.height
        || current.value(kFpsKey).toInt() != request.fps)
        return false;
    // An empty pixel format in the request accepts the current one. Otherwise the labels are
    // compared, not the raw names, so two names with the same label count as one mode.
    return request.pixelFormat.isEmpty()
        || pixelFormatLabel(request.pixelFormat)
        == pixelFormatLabel(current.value(kPixelFormatKey).toString());
}

InputModeFallback fallbackWith(const char* text, const char* code, const QStringList& arguments = {})
{
    return {{text, arguments}, QString::fromLatin1(code)};
}

} // namespace

InputModeRequestPlan planInputModeRequest(const InputModeRequest& request)
{
    // The first failing check picks the text: a recording camera whose device is gone is refused
    // for the recording, not for the device.
    if (!cameraHasCaptureFormats(request.cameraId, request.cameraType))
        return refused(kWirelessNoModes);
    if (request.recordingActive)
        return refused(kRecordingNoModeChange);
    if (!request.hasDevice)
        return refused(kDeviceNotFound);
    // Tested before the lookup, so choosing the running mode again never restarts the preview,
    // even if the supported list lacks that mode.
    if (isCurrentMode(request)) {
        InputModeRequestPlan plan;
        plan.action = InputModeRequestAction::Ignore;
        return plan;
    }
    const QVariantMap match = findVerifiedFormat(request.supportedFormats, request.width, request.height,
                                                 request.fps, request.pixelFormat);
    if (match.isEmpty())
        return refused(kUnsupportedMode);
    // The caps come from the matched row, not from the request's own values. A row that yields
    // none is refused like an unsupported mode.
    const QString caps = capsForFormat(match);
    if (caps.isEmpty())
        return refused(kUnsupportedMode);
    InputModeRequestPlan plan;
    plan.action = InputModeRequestAction::Apply;
    plan.match = match;
    plan.caps = caps;
    return plan;
}

ManagerStatusText inputModeApplyingStatus(const QVariantMap& format)
{
    return {kApplying, {formatLabel(format)}};
}

InputModeFallback inputModeStartFailedFallback()
{
    return fallbackWith(kStartFailed, kSourceStartFailedCode);
}

QVariantMap inputModeFallbackTarget(const QVariantMap& previousFormat, const QVariantMap& confirmedFormat)
{
    return previousFormat.isEmpty() ? confirmedFormat : previousFormat;
}

bool inputModeNegotiationMismatch(const QVariantMap& requested, const QVariantMap& negotiated)
{
    // An empty map means there is nothing to compare, which is not a mismatch; a request can
    // therefore still go on to the rate check when the negotiated format is unknown.
    if (requested.isEmpty() || negotiated.isEmpty())
        return false;
    // The size must match exactly, while the rate below has a tolerance. A missing key reads as 0,
    // so a negotiated map without a width mismatches a request for 1920.
    if (requested.value(kWidthKey).toInt() != negotiated.value(kWidthKey).toInt()
        || requested.value(kHeightKey).toInt() != negotiated.value(kHeightKey).toInt())
        return true;
    return !fpsCloseEnough(requested.value(kFpsKey).toInt(), negotiated.value(kFpsKey).toInt());
}

StreamingFormatPlan planInputModeOnStreaming(const QVariantMap& requested, const QVariantMap& negotiated,
                                             bool fallbackRestart)
{
    StreamingFormatPlan plan;
    // Comes before the fallbackRestart test, so a restored mode that negotiates something else is
    // reported as FallBack and not committed.
    if (inputModeNegotiationMismatch(requested, negotiated)) {
        plan.action = StreamingFormatAction::FallBack;
        plan.fallback = fallbackWith(kNegotiationMismatch, kNegotiationMismatchCode);
        return plan;
    }
    if (requested.isEmpty())
        return plan;
    if (fallbackRestart) {
        // A fallback that streams is kept at once, so it never falls back again by itself.
        plan.action = StreamingFormatAction::CommitFallback;
        return plan;
    }
    plan.action = StreamingFormatAction::StartVerification;
    plan.verifyingStatus = {kVerifying, {formatLabel(requested)}};
    return plan;
}

// The early returns leave keep at false and set only the fallback. The order of the tests decides
// which error code is recorded when more than one would fail.
InputModeVerdict verifyInputModeVerdict(const FrameRateMeter& meter, const QVariantMap& pendingFormat)
{
    InputModeVerdict verdict;
    const int requestedFps = pendingFormat.value(kFpsKey).toInt();
    if (meter.timestampDiscontinuity()) {
        verdict.fallback = fallbackWith(kTimestampDiscontinuity, kTimestampDiscontinuityCode);
        return verdict;
    }
    // Tested ahead of the rate, so a camera that delivered nothing gets the first-frame code
    // rather than the performance one.
    if (meter.receivedFrames() == 0) {
        verdict.fallback = fallbackWith(kFirstFrameTimeout, kFirstFrameTimeoutCode);
        return verdict;
    }
    // Read once, so the number judged is also the number shown. With 30 requested the 80 % limit
    // is 24: a measured 23.9 falls back with the arguments "23.9" and "30".
    const double measured = meter.measuredFps();
    if (!isFpsSufficient(measured, requestedFps)) {
        // The C locale: "23.9", never "23,9", whatever the user's language.
        verdict.fallback = fallbackWith(kPerformanceInsufficient, kSystemPerformanceInsufficientCode,
                                        {QString::number(measured, 'f', 1), QString::number(requestedFps)});
        return verdict;
    }
    verdict.keep = true;
    // Health only chooses between the two texts; a degraded mode is still kept.
    const bool degraded = meter.health() == QLatin1String("degraded");
    verdict.status = {degraded ? kAppliedDegraded : kApplied, {formatLabel(pendingFormat)}};
    return verdict;
}

CaptureFormatRecord storedCameraFormat(const QVariantMap& format)
{
    // Without this an empty mode would be stored as 0 x 0 at 0 fps.
    if (format.isEmpty())
        return {};
    // Copies just these four fields, so extra keys in the format map do not reach the settings.
    return {{kWidthKey, format.value(kWidthKey).toInt()},
            {kHeightKey, format.value(kHeightKey).toInt()},
            {kFpsKey, format.value(kFpsKey).toInt()},
            {kPixelFormatKey, format.value(kPixelFormatKey).toString()}};
}

} // namespace mavo::app

#pragma once

#include "manager/inputmodes/FrameRateMeter.h"
#include "manager/ManagerText.h"
#include "settings/SettingsRecords.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

// Changing a wired camera's input mode (capture format) and confirming it by
// what really streams: the checks of a request, the decision when the new
// pipeline streams, the verdict of the measured-rate window, and the status
// texts and error codes of each outcome.
namespace mavo::app {

inline constexpr char kSourceStartFailedCode[] = "SOURCE_START_FAILED";
inline constexpr char kNegotiationMismatchCode[] = "NEGOTIATION_MISMATCH";
inline constexpr char kTimestampDiscontinuityCode[] = "TIMESTAMP_DISCONTINUITY";
inline constexpr char kFirstFrameTimeoutCode[] = "FIRST_FRAME_TIMEOUT";
inline constexpr char kSystemPerformanceInsufficientCode[] = "SYSTEM_PERFORMANCE_INSUFFICIENT";

// The measured rate is checked this long after the new mode streams.
inline constexpr int kInputModeVerificationMs = 3000;

// What the input mode controller knows when applyFormat is called.
struct InputModeRequest
{
    QString cameraId;
    QString cameraType;          // cameraTypeOf(cameraId)
    bool recordingActive = false; // the camera's player records
    bool hasDevice = false;       // discovery lists a device under the id
    QVariantMap currentFormat;    // currentFormat(cameraId)
    QVariantList supportedFormats;
    int width = 0;
    int height = 0;
    int fps = 0;
    QString pixelFormat;
};

enum class InputModeRequestAction {
    Refuse, // set `refusal` as the status; nothing else
    Ignore, // the request is the current mode: no text, no restart, no signal
    Apply,  // restart the preview with `caps` for `match`
};
struct InputModeRequestPlan
{
    InputModeRequestAction action = InputModeRequestAction::Refuse;
    ManagerStatusText refusal;
    QVariantMap match;
    QString caps;
};
// Wireless or empty id, recording, no device, the current mode, no supported
// row or no caps for it, in this order.
InputModeRequestPlan planInputModeRequest(const InputModeRequest& request);

// "카메라 입력 모드 적용 중: %1" with formatLabel of the mode.
ManagerStatusText inputModeApplyingStatus(const QVariantMap& format);

// A fallback to the previous mode: the status it shows and the code it
// records (empty: keep the codes as they are).
struct InputModeFallback
{
    ManagerStatusText status;
    QString errorCode;
};
// The restart in the new mode gave no running player.
InputModeFallback inputModeStartFailedFallback();
// The mode to fall back to: the previous one, else the last confirmed one;
// empty when there is neither (the camera then shows "error").
QVariantMap inputModeFallbackTarget(const QVariantMap& previousFormat, const QVariantMap& confirmedFormat);

// The negotiated size differs, or the rates are not within 2 % of the
// requested one (fpsCloseEnough). False when either map is empty.
bool inputModeNegotiationMismatch(const QVariantMap& requested, const QVariantMap& negotiated);

enum class StreamingFormatAction {
    None,              // nothing was requested: no check
    FallBack,          // negotiation mismatch: fall back with `fallback`
    CommitFallback,    // a fallback restart streams: confirm and store `requested`
    StartVerification, // `requested` becomes pending; start the 3000 ms check
};
struct StreamingFormatPlan
{
    StreamingFormatAction action = StreamingFormatAction::None;
    InputModeFallback fallback;      // with FallBack
    ManagerStatusText verifyingStatus; // with StartVerification: "실측 FPS 검증 중 (3초): %1"
};
// A wired camera with a player starts streaming. `fallbackRestart`: the
// camera was restarted in its previous mode (the caller forgets that for
// CommitFallback, and also when nothing was requested).
StreamingFormatPlan planInputModeOnStreaming(const QVariantMap& requested, const QVariantMap& negotiated,
                                             bool fallbackRestart);

// The end of the measured-rate window.
struct InputModeVerdict
{
    bool keep = false;  // commit the pending mode and show `status`
    InputModeFallback fallback; // without keep: fall back with it
    ManagerStatusText status;   // with keep: applied, or applied with reduced performance
};
// A clock that went backwards, then no frame, then a rate below 80 % of the
// requested one make the camera fall back; otherwise the mode is kept, with
// the reduced-performance text while the meter's health is "degraded".
InputModeVerdict verifyInputModeVerdict(const FrameRateMeter& meter, const QVariantMap& pendingFormat);

// The stored form of a kept mode: width, height and fps as numbers and the
// pixel format as text; empty for an empty mode.
CaptureFormatRecord storedCameraFormat(const QVariantMap& format);

} // namespace mavo::app

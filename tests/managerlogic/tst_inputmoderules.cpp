/*
 * Checks the rules that take a camera's requested input mode from the request to the stored
 * format, without a camera or a running pipeline. The planning functions get plain variant maps
 * and a meter filled with synthetic frame times, and the tests compare the returned actions, error
 * codes and status texts. The cases cover accepting or refusing a request, comparing the
 * negotiated format, judging the measured rate, choosing the mode to return to and reducing a
 * format for storage. The tests share no state, so none depends on another having run.
 */
#include "manager/inputmodes/FrameRateMeter.h"
#include "manager/inputmodes/InputModeRules.h"

#include <QTest>

using namespace mavo::app;

// Lets the two enums serve as data table columns, whose cells are stored by metatype. The macro
// specialises a Qt template, so it has to stand outside any namespace with the type spelled in
// full.
Q_DECLARE_METATYPE(mavo::app::InputModeRequestAction)
Q_DECLARE_METATYPE(mavo::app::StreamingFormatAction)

namespace {

// Sets `verified` to true in each map, so that key can never be the reason two formats differ
// here. storedFormat() also needs it present, to see that it is dropped.
QVariantMap mode(const QString& pixelFormat, int width, int height, int fps)
{
    return {{QStringLiteral("pixelFormat"), pixelFormat}, {QStringLiteral("width"), width},
            {QStringLiteral("height"), height},           {QStringLiteral("fps"), fps},
            {QStringLiteral("verified"), true}};
}

QVariantList supported()
{
    // The order matters. 640x480 at 30 fps is listed twice, JPEG before YUY2, which lets the
    // request rows tell an exact pixel format match from the fallback to the first entry of that
    // size and rate.
    return {mode(QStringLiteral("image/jpeg"), 1920, 1080, 30), mode(QStringLiteral("image/jpeg"), 1280, 720, 30),
            mode(QStringLiteral("image/jpeg"), 640, 480, 30), mode(QStringLiteral("YUY2"), 640, 480, 30)};
}

// A meter fed one frame every `intervalMs` for three seconds.
FrameRateMeter meterAt(int expectedFps, double intervalMs)
{
    FrameRateMeter meter;
    // Only the verdict rows with frames get here; the "no frame" row uses a meter that was never
    // given an expected rate.
    meter.setExpectedFps(expectedFps);
    // The interval must be above zero or the loop never ends; verdict() checks that before
    // calling. Adding 1000/30 ninety times can land a hair above 4000, and the tolerance keeps
    // that last frame, giving 91 frames over 90 intervals. The time passed on is rounded to the
    // nearest millisecond, 1066.67 to 1067, while t stays unrounded so the error does not build
    // up.
    for (double t = 1000.0; t <= 4000.0 + 1e-6; t += intervalMs)
        meter.onFrame(qint64(t + 0.5));
    return meter;
}

} // namespace

// Qt Test finds the cases through the private slots. A slot ending in `_data` fills the table for
// the slot of the same name, which then runs once per row.
class TestInputModeRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows refused for the camera kind, a recording or a missing device all ask for 640x480 at
    // 30 fps, which is offered. Their refusal can therefore come only from the condition under
    // test, not from an unsupported mode.
    void request_data()
    {
        QTest::addColumn<QString>("cameraId");
        QTest::addColumn<QString>("cameraType");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<bool>("hasDevice");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("fps");
        QTest::addColumn<QString>("pixelFormat");
        QTest::addColumn<InputModeRequestAction>("action");
        // One column serves both outcomes, since a plan carries either a refusal or caps. Rows
        // that are ignored leave it empty, so request() also proves that no caps are produced for
        // them.
        QTest::addColumn<QString>("text"); // the refusal, or the caps applied
        const auto refuse = InputModeRequestAction::Refuse;
        const auto apply = InputModeRequestAction::Apply;
        const QString wirelessText = QStringLiteral("무선 카메라는 해상도/FPS를 변경할 수 없습니다");
        const QString unsupported = QStringLiteral("지원하지 않는 해상도/FPS 조합입니다");
        // The current mode is 1920x1080 at 30 fps, MJPEG.
        QTest::newRow("empty id") << "" << "wired" << false << true << 640 << 480 << 30 << "" << refuse
                                  << wirelessText;
        // The camera type is empty here, so the id alone has to lead to the refusal. The next row
        // has the type set as well.
        QTest::newRow("fixed wireless id") << "cam_wireless" << "" << false << true << 640 << 480 << 30 << ""
                                           << refuse << wirelessText;
        QTest::newRow("wireless camera") << "cam_wireless_ab12" << "wireless" << false << true << 640 << 480 << 30
                                         << "" << refuse << wirelessText;
        QTest::newRow("recording") << "cam_1" << "wired" << true << true << 640 << 480 << 30 << "" << refuse
                                   << "녹화 중에는 카메라 입력 모드를 변경할 수 없습니다. 녹화를 중지하세요.";
        QTest::newRow("no device") << "cam_1" << "wired" << false << false << 640 << 480 << 30 << "" << refuse
                                   << "장치를 찾을 수 없습니다";
        QTest::newRow("current mode") << "cam_1" << "wired" << false << true << 1920 << 1080 << 30 << ""
                                      << InputModeRequestAction::Ignore << "";
        // "MJPEG" and "image/jpeg" have to count as the same format; otherwise picking the mode
        // already in use would be applied again instead of ignored.
        QTest::newRow("current mode by another name of its pixel format")
            << "cam_1" << "wired" << false << true << 1920 << 1080 << 30 << "MJPEG"
            << InputModeRequestAction::Ignore << "";
        QTest::newRow("size not offered") << "cam_1" << "wired" << false << true << 800 << 600 << 30 << ""
                                          << refuse << unsupported;
        // The size is offered, but only at 30 fps, so size and rate have to match together in one
        // entry.
        QTest::newRow("rate not offered") << "cam_1" << "wired" << false << true << 1920 << 1080 << 60 << ""
                                          << refuse << unsupported;
        // JPEG at the same size and rate comes earlier in the list, so this row fails if the named
        // pixel format is not looked for first.
        QTest::newRow("raw mode") << "cam_1" << "wired" << false << true << 640 << 480 << 30 << "YUY2" << apply
                                  << "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1";
        QTest::newRow("pixel format not offered: the first of that size and rate")
            << "cam_1" << "wired" << false << true << 640 << 480 << 30 << "NV12" << apply
            << "image/jpeg,width=640,height=480,framerate=30/1";
    }
    void request()
    {
        QFETCH(QString, cameraId);
        QFETCH(QString, cameraType);
        QFETCH(bool, recording);
        QFETCH(bool, hasDevice);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, fps);
        QFETCH(QString, pixelFormat);
        QFETCH(InputModeRequestAction, action);
        QFETCH(QString, text);
        InputModeRequest request;
        request.cameraId = cameraId;
        request.cameraType = cameraType;
        request.recordingActive = recording;
        request.hasDevice = hasDevice;
        // The current format is fixed for all rows; the two ignored rows depend on it being
        // 1920x1080 JPEG at 30 fps.
        request.currentFormat = mode(QStringLiteral("image/jpeg"), 1920, 1080, 30);
        request.supportedFormats = supported();
        request.width = width;
        request.height = height;
        request.fps = fps;
        request.pixelFormat = pixelFormat;
        const InputModeRequestPlan plan = planInputModeRequest(request);
        QCOMPARE(plan.action, action);
        if (action == InputModeRequestAction::Refuse) {
            // The source text is compared rather than the finished text, and the argument list has
            // to be empty: these refusals are fixed sentences with no placeholders.
            QCOMPARE(plan.refusal.sourceText(), text);
            QVERIFY(plan.refusal.arguments.isEmpty());
        } else {
            QVERIFY(plan.refusal.isEmpty());
            QCOMPARE(plan.caps, text);
        }
    }

    void applyingText()
    {
        QCOMPARE(inputModeApplyingStatus(mode(QStringLiteral("YUY2"), 640, 480, 30)).text(),
                 QStringLiteral("카메라 입력 모드 적용 중: 640×480 @ 30fps (YUY2)"));
        const InputModeFallback failed = inputModeStartFailedFallback();
        QCOMPARE(failed.errorCode, QStringLiteral("SOURCE_START_FAILED"));
        QCOMPARE(failed.status.sourceText(), QStringLiteral("카메라 입력 모드 시작 실패 — 이전 모드로 복구"));
    }

    // The previous mode wins over the confirmed one, which is used only when there is no previous
    // mode. With neither, the result is an empty map, so callers have to handle having no mode to
    // return to.
    void fallbackTarget()
    {
        const QVariantMap previous = mode(QStringLiteral("image/jpeg"), 1280, 720, 30);
        const QVariantMap confirmed = mode(QStringLiteral("image/jpeg"), 640, 480, 30);
        QCOMPARE(inputModeFallbackTarget(previous, confirmed), previous);
        QCOMPARE(inputModeFallbackTarget({}, confirmed), confirmed);
        QVERIFY(inputModeFallbackTarget({}, {}).isEmpty());
    }

    // The rate tolerance is relative to the requested rate: 59 for 60 is 1/60, about 1.7 %, and
    // passes, while 29 for 30 is 1/30, about 3.3 %, and does not. An empty negotiated map and a
    // negotiated rate of 0 differ: the first goes on to verification, the second falls back.
    void streaming_data()
    {
        QTest::addColumn<QVariantMap>("requested");
        QTest::addColumn<QVariantMap>("negotiated");
        QTest::addColumn<bool>("fallbackRestart");
        QTest::addColumn<StreamingFormatAction>("action");
        const QVariantMap fullHd30 = mode(QStringLiteral("image/jpeg"), 1920, 1080, 30);
        const QVariantMap fullHd60 = mode(QStringLiteral("image/jpeg"), 1920, 1080, 60);
        QTest::newRow("other size") << fullHd30 << mode(QStringLiteral("image/jpeg"), 1280, 720, 30) << false
                                    << StreamingFormatAction::FallBack;
        QTest::newRow("60 requested, 59 negotiated: within 2 %")
            << fullHd60 << mode(QStringLiteral("image/jpeg"), 1920, 1080, 59) << false
            << StreamingFormatAction::StartVerification;
        QTest::newRow("30 requested, 29 negotiated: 3.3 % off")
            << fullHd30 << mode(QStringLiteral("image/jpeg"), 1920, 1080, 29) << false
            << StreamingFormatAction::FallBack;
        QTest::newRow("negotiated rate unknown") << fullHd30 << mode(QStringLiteral("image/jpeg"), 1920, 1080, 0)
                                                 << false << StreamingFormatAction::FallBack;
        QTest::newRow("nothing negotiated yet") << fullHd30 << QVariantMap() << false
                                                << StreamingFormatAction::StartVerification;
        QTest::newRow("fallback restart streams") << fullHd30 << fullHd30 << true
                                                  << StreamingFormatAction::CommitFallback;
        // Even a fallback restart is compared with what it asked for.
        QTest::newRow("fallback restart with a mismatch")
            << fullHd30 << mode(QStringLiteral("image/jpeg"), 640, 480, 30) << true << StreamingFormatAction::FallBack;
        QTest::newRow("nothing requested") << QVariantMap() << fullHd30 << false << StreamingFormatAction::None;
    }
    void streaming()
    {
        QFETCH(QVariantMap, requested);
        QFETCH(QVariantMap, negotiated);
        QFETCH(bool, fallbackRestart);
        QFETCH(StreamingFormatAction, action);
        const StreamingFormatPlan plan = planInputModeOnStreaming(requested, negotiated, fallbackRestart);
        QCOMPARE(plan.action, action);
        if (action == StreamingFormatAction::FallBack) {
            QCOMPARE(plan.fallback.errorCode, QStringLiteral("NEGOTIATION_MISMATCH"));
            QCOMPARE(plan.fallback.status.sourceText(), QStringLiteral("협상값 불일치 — 이전 모드로 복구"));
        }
        // The text names the requested rate, not the negotiated one, so the row that negotiated 59
        // still shows 60. The fixed size and format fit because both rows with this action request
        // 1920x1080 JPEG.
        if (action == StreamingFormatAction::StartVerification) {
            QCOMPARE(plan.verifyingStatus.sourceText(), QStringLiteral("실측 FPS 검증 중 (3초): %1"));
            QCOMPARE(plan.verifyingStatus.arguments,
                     QStringList(QStringLiteral("1920×1080 @ %1fps (MJPEG)").arg(requested.value("fps").toInt())));
        }
    }

    // The limit lies at 80 % of the requested rate: 24 of 30 is exactly 0.8 and is kept with a
    // reduced performance text, 23.9 of 30 is about 0.797 and is rejected. A requested rate of 0
    // is rejected even though 30.0 fps were measured.
    void verdict_data()
    {
        QTest::addColumn<int>("requestedFps");
        QTest::addColumn<double>("intervalMs"); // 0: no frame at all
        QTest::addColumn<bool>("backwards");    // one frame time goes back
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("full rate") << 30 << 1000.0 / 30 << false << true << ""
                                   << "카메라 입력 모드 적용 완료: 1920×1080 @ %1fps (MJPEG)";
        QTest::newRow("24 of 30: kept, reduced performance")
            << 30 << 1000.0 / 24 << false << true << "" << "적용됨 (성능 저하): 1920×1080 @ %1fps (MJPEG)";
        QTest::newRow("23.9 of 30: too slow") << 30 << 1000.0 / 23.9 << false << false
                                              << "SYSTEM_PERFORMANCE_INSUFFICIENT"
                                              << "실측 FPS 부족 (23.9 fps, 요청 30) — 이전 모드로 복구";
        QTest::newRow("no frame") << 30 << 0.0 << false << false << "FIRST_FRAME_TIMEOUT"
                                  << "첫 프레임 수신 시간 초과 — 이전 모드로 복구";
        QTest::newRow("clock went backwards") << 30 << 1000.0 / 30 << true << false << "TIMESTAMP_DISCONTINUITY"
                                              << "타임스탬프 불연속 — 이전 모드로 복구";
        QTest::newRow("requested rate unknown") << 0 << 1000.0 / 30 << false << false
                                                << "SYSTEM_PERFORMANCE_INSUFFICIENT"
                                                << "실측 FPS 부족 (30.0 fps, 요청 0) — 이전 모드로 복구";
    }
    void verdict()
    {
        QFETCH(int, requestedFps);
        QFETCH(double, intervalMs);
        QFETCH(bool, backwards);
        QFETCH(bool, keep);
        QFETCH(QString, code);
        QFETCH(QString, text);
        FrameRateMeter meter;
        if (intervalMs > 0)
            meter = meterAt(requestedFps, intervalMs);
        // Has to follow the full run, because the step back is taken from the last frame time. The
        // run itself is at full rate, so the rejection can come only from the discontinuity.
        if (backwards)
            meter.onFrame(meter.lastFrameMs() - 5);
        const QVariantMap pending = mode(QStringLiteral("image/jpeg"), 1920, 1080, requestedFps);
        const InputModeVerdict verdict = verifyInputModeVerdict(meter, pending);
        QCOMPARE(verdict.keep, keep);
        if (keep) {
            // Kept rows hold a %1 for the requested rate, filled in here. Rejected rows hold their
            // final text, because it includes the measured rate as well.
            QCOMPARE(verdict.status.text(), text.arg(requestedFps));
            QVERIFY(verdict.fallback.status.isEmpty());
        } else {
            QCOMPARE(verdict.fallback.errorCode, code);
            QCOMPARE(verdict.fallback.status.text(), text);
            QVERIFY(verdict.status.isEmpty());
        }
    }

    void storedFormat()
    {
        // Starts from a map with more than is stored: `label` and `verified` have to disappear,
        // and the rate given as the text "30" has to come back as a number.
        QVariantMap format = mode(QStringLiteral("YUY2"), 640, 480, 30);
        format.insert(QStringLiteral("label"), QStringLiteral("640×480 @ 30fps (YUY2)"));
        format.insert(QStringLiteral("fps"), QStringLiteral("30"));
        const CaptureFormatRecord stored = storedCameraFormat(format);
        QCOMPARE(stored, (CaptureFormatRecord{{"width", 640}, {"height", 480}, {"fps", 30}, {"pixelFormat", "YUY2"}}));
        // The type is checked on its own because variants of different numeric types can still
        // compare equal.
        QCOMPARE(stored.value("fps").typeId(), QMetaType::Int);
        QVERIFY(storedCameraFormat({}).isEmpty());
    }
};

// Runs with a core application only, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestInputModeRules)
#include "tst_inputmoderules.moc"

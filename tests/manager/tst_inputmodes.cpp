// Input-mode changes and preview output limits against the test device
// provider in this process with the real preview player: a kept mode and its
// persistence, refusals, fallbacks after a failed check, the preview presets
// and the output status with its frame-rate meter.
#include "manager/CameraManager.h"
#include "manager/core/CameraPreviews.h"
#include "manager/core/FirstConnectGraces.h"
#include "registry/CameraRegistry.h"
#include "registry/SlotLayoutController.h"
#include "settings/LocalSettingsStore.h"

#include "LogCapture.h"
#include "ManagerFixture.h"
#include "WallClockStep.h"
#include "CameraPreviewPlayer.h"
#include "VideoImageProvider.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gst/gst.h>

#include <memory>

using namespace mavo::app;

namespace {

const QString kTwoModes = QStringLiteral("video/x-raw,format=YUY2,width=320,height=240,framerate=30/1;"
                                         "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1;"
                                         "video/x-raw,format=YUY2,width=800,height=600,framerate=30/1");
const CaptureFormatRecord kSmallMode{{"width", 320}, {"height", 240}, {"fps", 30}, {"pixelFormat", "YUY2"}};

} // namespace

class TestInputModes : public QObject, public ManagerFixture
{
    Q_OBJECT

    // Puts the camera into slot 1 and waits until it streams; a non-empty
    // *regOut is the camera's registration already made.
    QString streamInSlot(const QString& name, const QString& path, QString* regOut = nullptr)
    {
        const QString regId = regOut && !regOut->isEmpty() ? *regOut : registerDevice(name, path);
        if (regOut)
            *regOut = regId;
        const QString id = deviceIdOf(manager()->devices(), name);
        if (!layout()->assignCamera(QStringLiteral("slot-1"), regId))
            return {};
        QElapsedTimer clock;
        clock.start();
        // The tile streams, and the camera's start has ended as the sweep
        // and the synchroniser read it: no camera is in a transition.
        const auto* previews = manager()->findChild<CameraPreviews*>();
        const auto settled = [this, previews, &id] {
            return entryOf(manager(), id).value("status").toString() == QLatin1String("streaming") && previews
                && previews->state(id) == CameraPreviews::State::Streaming && !previews->anyInTransition();
        };
        while (!settled() && clock.elapsed() < 10000)
            QTest::qWait(10);
        return settled() ? id : QString();
    }

    // The test camera "NOLT CAMERA" with three modes of 30 fps.
    static Config noltCamera()
    {
        return camera(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7"), kTwoModes);
    }

    // Plugs the camera in, builds the manager, and streams the camera in
    // slot 1 under a new registration.
    QString streamCamera(const Config& config, QString* regOut)
    {
        TestDeviceProvider::addDevice(config);
        newSlotManager();
        if (!listAndAttach())
            return {};
        return streamInSlot(config.name, config.path, regOut);
    }

    // The same under a registration that already holds a kept mode.
    QString streamCameraInStoredMode(const Config& config, const CaptureFormatRecord& stored, QString* regId)
    {
        TestDeviceProvider::addDevice(config);
        newSlotManager();
        if (!listAndAttach())
            return {};
        *regId = registerDevice(config.name, config.path);
        store()->setCameraFormatFor(*regId, stored);
        return streamInSlot(config.name, config.path, regId);
    }

    // The players still alive once the event loop deleted the retired ones.
    int playerCount() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return int(manager()->findChildren<mavo::video::CameraPreviewPlayer*>().size());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpCase()); }

    void cleanup()
    {
        WallClockStep::setOffsetMs(0);
        tearDown(true);
    }

    void cleanupTestCase() { tearDownCase(); }

    // The meter counts every source frame, but the output status is told a
    // few times a second, not at the camera's rate, and the last frames of a
    // stretch are told too.
    void outputStatusIsToldAFewTimesASecond()
    {
        QString regId;
        const QString id = streamCameraInStoredMode(noltCamera(), kSmallMode, &regId);
        QVERIFY(!id.isEmpty());
        CameraManager* manager = this->manager();
        QSignalSpy notices(manager, &CameraManager::outputStatusChanged);
        const qint64 framesBefore = manager->outputStatus(id).value("receivedFrames").toLongLong();
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(2000);
        const qint64 elapsed = clock.elapsed();
        int ours = 0;
        for (const QList<QVariant>& notice : std::as_const(notices))
            ours += notice.at(0).toString() == id;
        const qint64 frames = manager->outputStatus(id).value("receivedFrames").toLongLong() - framesBefore;
        QVERIFY2(frames >= 30, qPrintable(QString::number(frames)));
        QVERIFY2(ours >= 2 && ours <= elapsed / 250 + 2,
                 qPrintable(QStringLiteral("%1 notices for %2 frames in %3 ms").arg(ours).arg(frames).arg(elapsed)));
    }

    void keptModeIsVerifiedAppliedAndStored()
    {
        TestDeviceProvider::addDevice(camera(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7"), kTwoModes));
        CameraManager* manager = newSlotManager();
        QVERIFY(listAndAttach());
        QString regId;
        const QString id = streamInSlot(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7"), &regId);
        QVERIFY(!id.isEmpty());
        QCOMPARE(manager->outputStatus(id).value("applyState").toString(), QStringLiteral("ready"));

        manager->applyFormat(id, 640, 480, 30, QStringLiteral("YUY2"));
        QCOMPARE(manager->statusMessage(), QStringLiteral("카메라 입력 모드 적용 중: 640×480 @ 30fps (YUY2)"));
        QCOMPARE(manager->outputStatus(id).value("applyState").toString(), QStringLiteral("applying"));
        QTRY_COMPARE_WITH_TIMEOUT(manager->statusMessage(),
                                  QStringLiteral("실측 FPS 검증 중 (3초): 640×480 @ 30fps (YUY2)"), 5000);
        QElapsedTimer clock;
        clock.start();
        QTRY_COMPARE_WITH_TIMEOUT(manager->statusMessage(),
                                  QStringLiteral("카메라 입력 모드 적용 완료: 640×480 @ 30fps (YUY2)"), 6000);
        QVERIFY2(clock.elapsed() > 2500, qPrintable(QString::number(clock.elapsed())));

        const CaptureFormatRecord stored = store()->cameraFormatFor(regId);
        QCOMPARE(stored.value("width").toInt(), 640);
        QCOMPARE(stored.value("height").toInt(), 480);
        QCOMPARE(stored.value("fps").toInt(), 30);
        QCOMPARE(stored.value("pixelFormat").toString(), QStringLiteral("YUY2"));

        const QVariantMap status = manager->outputStatus(id);
        QCOMPARE(status.value("applyState").toString(), QStringLiteral("ready"));
        QCOMPARE(status.value("errorCode").toString(), QString());
        QCOMPARE(status.value("negotiatedLabel").toString(), QStringLiteral("640×480 @ 30fps (YUY2)"));
        QCOMPARE(status.value("requestedLabel").toString(), QStringLiteral("640×480 @ 30fps (YUY2)"));
        QVERIFY(status.value("receivedFrames").toLongLong() > 30);
        QVERIFY2(status.value("measuredFps").toDouble() > 25.0, qPrintable(status.value("measuredFps").toString()));
        QCOMPARE(status.value("health").toString(), QStringLiteral("normal"));
        QCOMPARE(playerCount(), 1);

        // The kept mode outlives the program: the settings read afresh hold
        // it, and the camera's next start asks the source for it.
        store()->save();
        LocalSettingsStore reread;
        reread.load();
        QCOMPARE(reread.cameraFormatFor(regId), stored);
        QVERIFY(layout()->clearSlot(QStringLiteral("slot-1")));
        QTRY_VERIFY(entryOf(manager, id).isEmpty());
        QVERIFY(layout()->assignCamera(QStringLiteral("slot-1"), regId));
        QTRY_COMPARE_WITH_TIMEOUT(entryOf(manager, id).value("status").toString(), QStringLiteral("streaming"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(images()->frameSize(id), QSize(640, 480), 5000);
        QCOMPARE(manager->outputStatus(id).value("negotiated").toMap().value("width").toInt(), 640);

        // A restart: store, registry, layout and manager built afresh from
        // the saved settings. The registration is offline until it is paired
        // with its device again; that start asks the source for the kept
        // mode and checks it once more.
        store()->save();
        manager = newSlotManager();
        layout()->loadFromSettings();
        QVERIFY(listAndAttach());
        QVERIFY(!registry()->cameraById(regId).value("online").toBool());
        const QVariantMap candidate = manager->wiredReconnectCandidates().value(0).toMap();
        QCOMPARE(candidate.value("deviceId").toString(), id);
        QVERIFY(manager->confirmWiredReconnectCandidate(regId, QStringLiteral("1007"),
                                                         candidate.value("stableKey").toString(), id,
                                                         candidate.value("wiredCableSerial").toString(), true));
        QTRY_COMPARE_WITH_TIMEOUT(entryOf(manager, id).value("status").toString(), QStringLiteral("streaming"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(images()->frameSize(id), QSize(640, 480), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(manager->statusMessage(),
                                  QStringLiteral("카메라 입력 모드 적용 완료: 640×480 @ 30fps (YUY2)"), 6000);
        QCOMPARE(manager->outputStatus(id).value("applied").toMap().value("width").toInt(), 640);
        QCOMPARE(manager->outputStatus(id).value("errorCode").toString(), QString());
        QCOMPARE(playerCount(), 1);
    }

    void refusedRequestsLeaveThePreviewAlone()
    {
        TestDeviceProvider::addDevice(camera(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7"), kTwoModes));
        CameraManager* manager = newSlotManager();
        QVERIFY(listAndAttach());
        const QString id = streamInSlot(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7"));
        QVERIFY(!id.isEmpty());
        auto* player = manager->findChild<mavo::video::CameraPreviewPlayer*>();
        QVERIFY(player);

        manager->applyFormat(id, 1024, 768, 30, QStringLiteral("YUY2"));
        QCOMPARE(manager->statusMessage(), QStringLiteral("지원하지 않는 해상도/FPS 조합입니다"));
        manager->applyFormat(QStringLiteral("cam_wireless"), 640, 480, 30, QString());
        QCOMPARE(manager->statusMessage(), QStringLiteral("무선 카메라는 해상도/FPS를 변경할 수 없습니다"));
        manager->applyFormat(QStringLiteral("cam_000000000000"), 640, 480, 30, QString());
        QCOMPARE(manager->statusMessage(), QStringLiteral("장치를 찾을 수 없습니다"));

        // The current mode again (the first listed one, as nothing was
        // asked of the source): not even a text.
        QSignalSpy status(manager, &CameraManager::statusChanged);
        manager->applyFormat(id, 800, 600, 30, QString());
        QCOMPARE(status.count(), 0);
        QCOMPARE(manager->findChild<mavo::video::CameraPreviewPlayer*>(), player);
        QCOMPARE(playerCount(), 1);
        QCOMPARE(manager->outputStatus(id).value("applyState").toString(), QStringLiteral("ready"));
    }

    void previewOutputLimitsTheImageOnly()
    {
        TestDeviceProvider::addDevice(camera(QStringLiteral("AV.IO HD"), QStringLiteral("/dev/video8"),
                                             QStringLiteral("video/x-raw,format=YUY2,width=1920,height=1080,"
                                                            "framerate=60/1")));
        TestDeviceProvider::addDevice(camera(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7")));
        CameraManager* manager = newSlotManager();
        QVERIFY(listAndAttach());
        // Started with caps, so the player knows what its source gives.
        QString regId = registerDevice(QStringLiteral("AV.IO HD"), QStringLiteral("/dev/video8"));
        store()->setCameraFormatFor(regId, {{"width", 1920}, {"height", 1080}, {"fps", 60}, {"pixelFormat", "YUY2"}});
        const QString id = streamInSlot(QStringLiteral("AV.IO HD"), QStringLiteral("/dev/video8"), &regId);
        QVERIFY(!id.isEmpty());
        QCOMPARE(manager->outputStatus(id).value("previewAppliedLabel").toString(),
                 QStringLiteral("1920x1080@60 / 1920x1080@60"));
        QCOMPARE(manager->previewFpsPresets(id).size(), 4);

        manager->applyPreviewOutput(id, QStringLiteral("fit720"), QStringLiteral("fps_30"));
        QCOMPARE(manager->previewOutput(id).value("resolutionPreset").toString(), QStringLiteral("fit720"));
        QCOMPARE(store()->previewOutputFor(regId).value("fpsPreset").toString(), QStringLiteral("fps_30"));
        const QVariantMap status = manager->outputStatus(id);
        QCOMPARE(status.value("previewAppliedLabel").toString(), QStringLiteral("1280x720@60 / 1920x1080@30"));
        QCOMPARE(status.value("previewResolutionPreset").toString(), QStringLiteral("fit720"));
        QVERIFY(status.contains("recordingQueueDrops"));
        QTRY_COMPARE_WITH_TIMEOUT(images()->frameSize(id), QSize(1280, 720), 5000);
        // The capture mode is untouched.
        QCOMPARE(manager->currentFormat(id).value("width").toInt(), 1920);

        // A wired camera without a player: nothing known of its source, and
        // a selection for it is not taken.
        const QString idle = deviceIdOf(manager->devices(), QStringLiteral("NOLT CAMERA"));
        QCOMPARE(manager->outputStatus(idle).value("previewAppliedLabel").toString(), QStringLiteral("— / —"));
        manager->applyPreviewOutput(idle, QStringLiteral("fit360"), QStringLiteral("fps_15"));
        QCOMPARE(manager->previewOutput(idle).value("resolutionPreset").toString(), QStringLiteral("source"));
        QCOMPARE(manager->outputStatus(QStringLiteral("cam_wireless")).value("health").toString(),
                 QStringLiteral("normal"));
        QVERIFY(!manager->outputStatus(QStringLiteral("cam_wireless")).contains("requested"));
    }

    void measuredRateDecidesTheMode_data()
    {
        QTest::addColumn<int>("deliveredFps");
        QTest::addColumn<QString>("errorCode");
        QTest::addColumn<QString>("statusPattern");
        QTest::addColumn<int>("keptWidth");
        QTest::newRow("far too slow") << 10 << QStringLiteral("SYSTEM_PERFORMANCE_INSUFFICIENT")
                                      << QStringLiteral("^실측 FPS 부족 \\((9|10|11)\\.\\d fps, 요청 30\\) — 이전 모드로 복구$") << 800;
        QTest::newRow("a little slow") << 27 << QString()
                                       << QStringLiteral("^적용됨 \\(성능 저하\\): 320×240 @ 30fps \\(YUY2\\)$") << 320;
    }

    void measuredRateDecidesTheMode()
    {
        QFETCH(int, deliveredFps);
        QFETCH(QString, errorCode);
        QFETCH(QString, statusPattern);
        QFETCH(int, keptWidth);
        Config config = noltCamera();
        config.deliveredFps = deliveredFps;
        QString regId;
        const QString id = streamCamera(config, &regId);
        QVERIFY(!id.isEmpty());
        CameraManager* manager = this->manager();

        manager->applyFormat(id, 320, 240, 30, QStringLiteral("YUY2"));
        QTRY_VERIFY_WITH_TIMEOUT(QRegularExpression(statusPattern).match(manager->statusMessage()).hasMatch(), 7000);
        const QVariantMap status = manager->outputStatus(id);
        QCOMPARE(status.value("errorCode").toString(), errorCode);
        QCOMPARE(status.value("applyState").toString(),
                 errorCode.isEmpty() ? QStringLiteral("ready") : QStringLiteral("failed"));
        QCOMPARE(status.value("requested").toMap().value("width").toInt(), keptWidth);
        if (!errorCode.isEmpty()) {
            // The meter of the slow mode, read just before the fallback's
            // restart reset it, is gone; the restarted mode streams and is
            // kept without another check.
            QTRY_COMPARE_WITH_TIMEOUT(store()->cameraFormatFor(regId).value("width").toInt(), keptWidth, 5000);
            QTRY_VERIFY_WITH_TIMEOUT(manager->outputStatus(id).value("estimatedSourceDroppedFrames").toLongLong() > 0,
                                     3000);
            QCOMPARE(manager->outputStatus(id).value("errorCode").toString(), errorCode);
            QTRY_COMPARE_WITH_TIMEOUT(manager->outputStatus(id).value("health").toString(), QStringLiteral("error"),
                                      4000);
            // A frame about every 100 ms in a 30 fps mode: each gap holds
            // about two missing frames, and the rate settles near 10.
            QTRY_VERIFY_WITH_TIMEOUT(manager->outputStatus(id).value("receivedFrames").toLongLong() >= 15, 4000);
            const QVariantMap meter = manager->outputStatus(id);
            const qint64 gaps = meter.value("receivedFrames").toLongLong() - 1;
            const qint64 dropped = meter.value("estimatedSourceDroppedFrames").toLongLong();
            QVERIFY2(dropped >= gaps && dropped <= 3 * gaps,
                     qPrintable(QStringLiteral("%1 dropped over %2 gaps").arg(dropped).arg(gaps)));
            const double measured = meter.value("measuredFps").toDouble();
            QVERIFY2(measured > 7.0 && measured < 11.5, qPrintable(QString::number(measured)));
        } else {
            QCOMPARE(status.value("health").toString(), QStringLiteral("degraded"));
            QCOMPARE(store()->cameraFormatFor(regId).value("width").toInt(), keptWidth);
        }
        QCOMPARE(playerCount(), 1);
    }

    void anotherNegotiatedSizeRestoresThePreviousMode()
    {
        Config config = noltCamera();
        config.deliveredSize = QStringLiteral("320x240");
        QString regId;
        const QString id = streamCameraInStoredMode(config, kSmallMode, &regId);
        QVERIFY(!id.isEmpty());
        CameraManager* manager = this->manager();
        QTRY_COMPARE_WITH_TIMEOUT(manager->statusMessage(),
                                  QStringLiteral("카메라 입력 모드 적용 완료: 320×240 @ 30fps (YUY2)"), 6000);

        LogCapture log;
        manager->applyFormat(id, 640, 480, 30, QStringLiteral("YUY2"));
        QTRY_COMPARE_WITH_TIMEOUT(manager->outputStatus(id).value("errorCode").toString(),
                                  QStringLiteral("NEGOTIATION_MISMATCH"), 5000);
        QCOMPARE(manager->statusMessage(), QStringLiteral("협상값 불일치 — 이전 모드로 복구"));
        QVariantMap status = manager->outputStatus(id);
        QCOMPARE(status.value("applyState").toString(), QStringLiteral("failed"));
        QCOMPARE(status.value("requested").toMap().value("width").toInt(), 320);
        // The previous mode is started again and kept as it streams.
        QTRY_COMPARE_WITH_TIMEOUT(entryOf(manager, id).value("status").toString(), QStringLiteral("streaming"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(manager->outputStatus(id).value("applied").toMap().value("width").toInt(), 320, 5000);
        QCOMPARE(store()->cameraFormatFor(regId).value("width").toInt(), 320);
        QCOMPARE(manager->outputStatus(id).value("errorCode").toString(), QStringLiteral("NEGOTIATION_MISMATCH"));
        QTest::qWait(500);
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^wired-preview-streaming cameraId=%1 ").arg(id))), 2);
        QCOMPARE(playerCount(), 1);
    }

    // A camera in a mode that fails its check comes back in the mode it had
    // before, which is kept as it streams without a check of its own.
    void failedCheckRestoresThePreviousMode_data()
    {
        QTest::addColumn<QString>("frozenSize");
        QTest::addColumn<bool>("stepClockBack");
        QTest::addColumn<QString>("errorCode");
        QTest::addColumn<QString>("statusText");
        QTest::newRow("picture freezes after the first frame")
            << QStringLiteral("640x480") << false << QStringLiteral("FIRST_FRAME_TIMEOUT")
            << QStringLiteral("첫 프레임 수신 시간 초과 — 이전 모드로 복구");
        QTest::newRow("clock set back during the check")
            << QString() << true << QStringLiteral("TIMESTAMP_DISCONTINUITY")
            << QStringLiteral("타임스탬프 불연속 — 이전 모드로 복구");
    }

    void failedCheckRestoresThePreviousMode()
    {
        QFETCH(QString, frozenSize);
        QFETCH(bool, stepClockBack);
        QFETCH(QString, errorCode);
        QFETCH(QString, statusText);
        Config config = noltCamera();
        config.frozenSize = frozenSize;
        QString regId;
        const QString id = streamCamera(config, &regId);
        QVERIFY(!id.isEmpty());
        CameraManager* manager = this->manager();
        QCOMPARE(manager->currentFormat(id).value("width").toInt(), 800);

        LogCapture log;
        manager->applyFormat(id, 640, 480, 30, QStringLiteral("YUY2"));
        QTRY_COMPARE_WITH_TIMEOUT(manager->statusMessage(),
                                  QStringLiteral("실측 FPS 검증 중 (3초): 640×480 @ 30fps (YUY2)"), 5000);
        if (stepClockBack) {
            // Frames counted on the clock as it was, then the clock goes
            // back five seconds while the camera keeps streaming.
            QTRY_VERIFY_WITH_TIMEOUT(manager->outputStatus(id).value("receivedFrames").toLongLong() >= 3, 2000);
            QCOMPARE(manager->outputStatus(id).value("applyState").toString(), QStringLiteral("applying"));
            WallClockStep::setOffsetMs(-5000);
        }
        QTRY_COMPARE_WITH_TIMEOUT(manager->outputStatus(id).value("errorCode").toString(), errorCode, 6000);
        QCOMPARE(manager->statusMessage(), statusText);
        QVariantMap status = manager->outputStatus(id);
        QCOMPARE(status.value("applyState").toString(), QStringLiteral("failed"));
        QCOMPARE(status.value("requested").toMap().value("width").toInt(), 800);
        QCOMPARE(status.value("requestedLabel").toString(), QStringLiteral("800×600 @ 30fps (YUY2)"));

        QTRY_COMPARE_WITH_TIMEOUT(entryOf(manager, id).value("status").toString(), QStringLiteral("streaming"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(store()->cameraFormatFor(regId).value("width").toInt(), 800, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(images()->frameSize(id), QSize(800, 600), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(manager->outputStatus(id).value("receivedFrames").toLongLong() > 10, 3000);
        status = manager->outputStatus(id);
        QCOMPARE(status.value("applied").toMap().value("width").toInt(), 800);
        QCOMPARE(status.value("negotiatedLabel").toString(), QStringLiteral("800×600 @ 30fps (YUY2)"));
        QCOMPARE(status.value("errorCode").toString(), errorCode);
        QCOMPARE(status.value("applyState").toString(), QStringLiteral("failed"));
        // The mode it came back in is not checked again.
        QTest::qWait(3500);
        QCOMPARE(manager->outputStatus(id).value("errorCode").toString(), errorCode);
        QCOMPARE(manager->statusMessage(), statusText);
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^wired-preview-streaming cameraId=%1 ").arg(id))), 2);
        QCOMPARE(playerCount(), 1);
    }

    // The new mode's restart cannot open the camera: the previous mode is
    // started again, or, when the camera cannot be opened at all any more,
    // its tile shows the failure.
    void restartThatCannotOpenTheCamera_data()
    {
        QTest::addColumn<int>("openFailures");
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<QString>("tileStatus");
        QTest::newRow("busy for a moment") << 1 << QStringLiteral("카메라 입력 모드 시작 실패 — 이전 모드로 복구")
                                           << QStringLiteral("streaming");
        QTest::newRow("gone for good") << -1
                                       << QStringLiteral("미리보기 시작 실패: Failed to create device source element")
                                       << QStringLiteral("error");
    }

    void restartThatCannotOpenTheCamera()
    {
        QFETCH(int, openFailures);
        QFETCH(QString, statusText);
        QFETCH(QString, tileStatus);
        Config config = noltCamera();
        config.openFailureAt = 2;
        config.openFailures = openFailures;
        QString regId;
        const QString id = streamCamera(config, &regId);
        QVERIFY(!id.isEmpty());
        CameraManager* manager = this->manager();

        manager->applyFormat(id, 640, 480, 30, QStringLiteral("YUY2"));
        QCOMPARE(manager->statusMessage(), statusText);
        QVariantMap status = manager->outputStatus(id);
        QCOMPARE(status.value("errorCode").toString(), QStringLiteral("SOURCE_START_FAILED"));
        QCOMPARE(status.value("applyState").toString(), QStringLiteral("failed"));
        QCOMPARE(status.value("requested").toMap().value("width").toInt(), 800);
        QTRY_COMPARE_WITH_TIMEOUT(entryOf(manager, id).value("status").toString(), tileStatus, 5000);
        if (tileStatus == QLatin1String("streaming")) {
            QTRY_COMPARE_WITH_TIMEOUT(store()->cameraFormatFor(regId).value("width").toInt(), 800, 5000);
            QTRY_COMPARE_WITH_TIMEOUT(images()->frameSize(id), QSize(800, 600), 5000);
            QCOMPARE(manager->outputStatus(id).value("errorCode").toString(), QStringLiteral("SOURCE_START_FAILED"));
            QCOMPARE(playerCount(), 1);
        } else {
            QCOMPARE(playerCount(), 0);
            QVERIFY(store()->cameraFormatFor(regId).isEmpty());
            QCOMPARE(manager->outputStatus(id).value("previewAppliedLabel").toString(), QStringLiteral("— / —"));
        }
    }

    // A camera that streamed and is restarted in another mode is on its way
    // again, not a tile that waits in vain: an expiry check that runs after
    // the new mode's switch to PLAYING and before its first frame is handled
    // (the one due for the grace its first frame cleared) leaves it to
    // stream; a restart that brings no frame for the whole activation window
    // is pruned as a first start is.
    // A listed wired camera without a tile (never put into a slot, or its
    // slot cleared) gets no player from a mode request: the request is
    // refused with the missing device's text, and the camera's later
    // assignment shows it in the stored mode.
    void modeRequestForACameraWithoutATile_data()
    {
        QTest::addColumn<bool>("shownBefore");
        QTest::newRow("never assigned") << false;
        QTest::newRow("slot cleared") << true;
    }

    void modeRequestForACameraWithoutATile()
    {
        QFETCH(bool, shownBefore);
        QString regId;
        QString id;
        if (shownBefore) {
            id = streamCamera(noltCamera(), &regId);
            QVERIFY(!id.isEmpty());
            QVERIFY(layout()->clearSlot(QStringLiteral("slot-1")));
            QTRY_VERIFY(entryOf(manager(), id).isEmpty());
        } else {
            TestDeviceProvider::addDevice(noltCamera());
            newSlotManager();
            QVERIFY(listAndAttach());
            regId = registerDevice(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7"));
            id = deviceIdOf(manager()->devices(), QStringLiteral("NOLT CAMERA"));
        }
        CameraManager* manager = this->manager();
        QTRY_COMPARE(playerCount(), 0);

        LogCapture log;
        manager->applyFormat(id, 640, 480, 30, QStringLiteral("YUY2"));
        QCOMPARE(manager->statusMessage(), QStringLiteral("장치를 찾을 수 없습니다"));
        QCOMPARE(playerCount(), 0);
        QVERIFY(entryOf(manager, id).isEmpty());
        QVERIFY(manager->activeCameras().isEmpty());

        QVERIFY(layout()->assignCamera(QStringLiteral("slot-1"), regId));
        QTRY_COMPARE_WITH_TIMEOUT(entryOf(manager, id).value("status").toString(), QStringLiteral("streaming"), 10000);
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("reason=already-has-player"))), 0);
        // In its first mode, not in the one refused.
        QTRY_COMPARE_WITH_TIMEOUT(images()->frameSize(id), QSize(320, 240), 5000);
        QCOMPARE(playerCount(), 1);
    }

    void restartAwaitingItsFirstFrame_data()
    {
        QTest::addColumn<qint64>("clockStepMs");
        QTest::addColumn<bool>("pruned");
        QTest::newRow("past the cleared grace") << qint64(4000) << false;
        QTest::newRow("past the activation window") << qint64(41000) << true;
    }

    void restartAwaitingItsFirstFrame()
    {
        QFETCH(qint64, clockStepMs);
        QFETCH(bool, pruned);
        QString regId;
        const QString id = streamCamera(noltCamera(), &regId);
        QVERIFY(!id.isEmpty());
        CameraManager* manager = this->manager();
        auto* graces = manager->findChild<FirstConnectGraces*>();
        QVERIFY(graces);
        QVERIFY(!graces->has(regId));
        using mavo::video::CameraPreviewPlayer;
        const QList<CameraPreviewPlayer*> before = manager->findChildren<CameraPreviewPlayer*>();
        QCOMPARE(before.size(), 1);

        LogCapture log;
        manager->applyFormat(id, 640, 480, 30, QStringLiteral("YUY2"));
        QPointer<CameraPreviewPlayer> restarted;
        for (CameraPreviewPlayer* player : manager->findChildren<CameraPreviewPlayer*>()) {
            if (player != before.constFirst())
                restarted = player;
        }
        QVERIFY(restarted);
        // No event is handled until the check has run, so the first frame,
        // which reaches the camera by the event loop, is still to come once
        // the switch to PLAYING has ended on its worker.
        QElapsedTimer clock;
        clock.start();
        while (restarted->playPending() && clock.elapsed() < 10000)
            QThread::msleep(1);
        QVERIFY(!restarted->playPending());
        QCOMPARE(entryOf(manager, id).value("status").toString(), QStringLiteral("connecting"));

        WallClockStep::setOffsetMs(clockStepMs);
        graces->requestPrune();
        const QRegularExpression prune(
            QStringLiteral("^wired-connecting-prune previewId= %1 ").arg(QRegularExpression::escape(id)));
        if (pruned) {
            QCOMPARE(log.count(prune), 1);
            QVERIFY(manager->wiredAutoActivateSuppressed(regId));
            QVERIFY(entryOf(manager, id).isEmpty());
            return;
        }
        QCOMPARE(log.count(prune), 0);
        QVERIFY(!manager->wiredAutoActivateSuppressed(regId));
        QTRY_COMPARE_WITH_TIMEOUT(entryOf(manager, id).value("status").toString(), QStringLiteral("streaming"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(images()->frameSize(id), QSize(640, 480), 5000);
        QVERIFY(!manager->wiredAutoActivateSuppressed(regId));
        QCOMPARE(playerCount(), 1);
    }

    // The stored mode is the camera's first one, so a failed check of it at
    // the camera's start has nothing to fall back to: the tile shows the
    // failure, and the camera is not restarted.
    void failedCheckWithoutAnEarlierMode()
    {
        Config config = noltCamera();
        config.frozenSize = QStringLiteral("800x600");
        const CaptureFormatRecord stored{{"width", 800}, {"height", 600}, {"fps", 30}, {"pixelFormat", "YUY2"}};
        LogCapture log;
        QString regId;
        const QString id = streamCameraInStoredMode(config, stored, &regId);
        QVERIFY(!id.isEmpty());
        CameraManager* manager = this->manager();
        QCOMPARE(manager->statusMessage(), QStringLiteral("실측 FPS 검증 중 (3초): 800×600 @ 30fps (YUY2)"));
        QTRY_COMPARE_WITH_TIMEOUT(manager->outputStatus(id).value("errorCode").toString(),
                                  QStringLiteral("FIRST_FRAME_TIMEOUT"), 6000);
        QCOMPARE(manager->statusMessage(), QStringLiteral("첫 프레임 수신 시간 초과 — 이전 모드로 복구"));
        QCOMPARE(entryOf(manager, id).value("status").toString(), QStringLiteral("error"));
        QCOMPARE(manager->outputStatus(id).value("applyState").toString(), QStringLiteral("failed"));
        QTest::qWait(1000);
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^wired-preview-streaming cameraId=%1 ").arg(id))), 1);
        QCOMPARE(entryOf(manager, id).value("status").toString(), QStringLiteral("error"));
        QCOMPARE(store()->cameraFormatFor(regId), stored);
        QCOMPARE(playerCount(), 1);
    }

    // A camera that delivers another size than agreed in every mode falls
    // back once and then stays in the mode it fell back to.
    void fallbackThatMismatchesTooDoesNotLoop()
    {
        Config config = noltCamera();
        config.deliveredSize = QStringLiteral("160x120");
        LogCapture log;
        QString regId;
        const QString id = streamCameraInStoredMode(config, kSmallMode, &regId);
        QVERIFY(!id.isEmpty());
        CameraManager* manager = this->manager();
        QTRY_COMPARE_WITH_TIMEOUT(manager->outputStatus(id).value("errorCode").toString(),
                                  QStringLiteral("NEGOTIATION_MISMATCH"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(
            log.count(QRegularExpression(QStringLiteral("^wired-preview-streaming cameraId=%1 ").arg(id))), 2, 5000);
        QTest::qWait(1500);
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^wired-preview-streaming cameraId=%1 ").arg(id))), 2);
        const QVariantMap status = manager->outputStatus(id);
        QCOMPARE(status.value("applyState").toString(), QStringLiteral("failed"));
        QCOMPARE(status.value("requested").toMap().value("width").toInt(), 800);
        QCOMPARE(status.value("negotiated").toMap().value("width").toInt(), 160);
        QCOMPARE(manager->statusMessage(), QStringLiteral("협상값 불일치 — 이전 모드로 복구"));
        QCOMPARE(entryOf(manager, id).value("status").toString(), QStringLiteral("streaming"));
        // Neither mode streamed as agreed, so none is kept.
        QCOMPARE(store()->cameraFormatFor(regId), kSmallMode);
        QCOMPARE(playerCount(), 1);
    }

    void tenSwitchesLeaveOnePlayerInTheLastMode()
    {
        TestDeviceProvider::addDevice(camera(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7"),
                                             kTwoModes + QStringLiteral(";video/x-raw,format=YUY2,width=160,"
                                                                        "height=120,framerate=30/1")));
        CameraManager* manager = newSlotManager();
        QVERIFY(listAndAttach());
        QString regId;
        const QString id = streamInSlot(QStringLiteral("NOLT CAMERA"), QStringLiteral("/dev/video7"), &regId);
        QVERIFY(!id.isEmpty());
        const QList<QSize> sizes{{640, 480}, {160, 120}, {320, 240}};
        QSize last;
        for (int i = 0; i < 10; ++i) {
            last = sizes.at(i % sizes.size());
            manager->applyFormat(id, last.width(), last.height(), 30, QStringLiteral("YUY2"));
            QTest::qWait(i % 2 ? 0 : 40);
        }
        QCOMPARE(last, QSize(640, 480));
        QTRY_COMPARE_WITH_TIMEOUT(manager->statusMessage(),
                                  QStringLiteral("카메라 입력 모드 적용 완료: 640×480 @ 30fps (YUY2)"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(playerCount(), 1, 5000);
        QCOMPARE(manager->currentFormat(id).value("width").toInt(), 640);
        QCOMPARE(manager->outputStatus(id).value("negotiated").toMap().value("width").toInt(), 640);
        QCOMPARE(store()->cameraFormatFor(regId).value("width").toInt(), 640);
        QCOMPARE(entryOf(manager, id).value("status").toString(), QStringLiteral("streaming"));
        QCOMPARE(manager->activeCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestInputModes)
#include "tst_inputmodes.moc"

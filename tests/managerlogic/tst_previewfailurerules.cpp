/*
 * Pins down the rules for a failed camera preview: how an error text is classed, when a retry is
 * due, which registration owns it, and the exact log and status texts. The retry functions keep no
 * state of their own; the caller passes in a count per camera and a collection of cameras with a
 * retry under way, so each test builds both and plays the timer's part itself. Scheduling fills
 * both, streaming clears them over successive calls, and pruning drops the cameras that are gone.
 * Log lines are compared whole, so a changed blank fails here too.
 */
#include "manager/ManagerText.h"
#include "manager/slotpreviews/PreviewFailureRules.h"
#include "manager/core/TransientStatusTexts.h"

#include <QTest>

using namespace mavo::app;

class TestPreviewFailureRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with errorClass() by the _data suffix and runs that test once per row.
    // The column names have to match the names given to QFETCH, or the lookup fails at run time.
    void errorClass_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("errorClass");
        QTest::addColumn<bool>("retried");
        // Of the phrases tested here only this one leads to a retry. The next row shows that case
        // is ignored and that the phrase may stand anywhere in the text.
        QTest::newRow("buffer pool") << "Failed to allocate required memory." << "v4l2-buffer-pool-failed" << true;
        QTest::newRow("buffer pool, other case, inside a longer text")
            << "gst: FAILED TO ALLOCATE REQUIRED MEMORY (v4l2src0)" << "v4l2-buffer-pool-failed" << true;
        QTest::newRow("open failed") << "Could not open resource for reading and writing." << "rtsp-open-failed"
                                     << false;
        QTest::newRow("open failed, lower case") << "could not open resource for reading and writing"
                                                 << "rtsp-open-failed" << false;
        // Both phrases: the buffer pool is tested first.
        QTest::newRow("both phrases") << "Could not open resource for reading and writing; Failed to allocate "
                                         "required memory"
                                      << "v4l2-buffer-pool-failed" << true;
        // A text with neither phrase is classed as unknown and not retried, and so is an empty
        // one, so the callers get a printable class for the log in both cases.
        QTest::newRow("anything else") << "Internal data stream error." << "unknown" << false;
        QTest::newRow("empty") << "" << "unknown" << false;
    }
    void errorClass()
    {
        QFETCH(QString, message);
        QFETCH(QString, errorClass);
        QFETCH(bool, retried);
        QCOMPARE(previewErrorClass(message), errorClass);
        QCOMPARE(isRetriedPreviewError(message), retried);
    }

    // Every retry of one camera: attempts 1 to 3 back off 300, 700, 1500 ms and
    // log "preview-start-retry ... max= 3"; later ones every 3000 ms as
    // "wired-reconnect", with no limit.
    void retrySchedule()
    {
        PreviewRetryAttempts attempts;
        PreviewRetryPending pending;
        const QString message = QStringLiteral("Failed to allocate required memory.");
        // The blank after each "=" is part of the format. The fourth line changes its first word
        // and drops "max=" together, because the attempt number has passed 3.
        const QStringList expected{
            "preview-start-retry cameraId= cam_1 reason= v4l2-buffer-pool-failed attempt= 1 max= 3 backoffMs= 300 "
            "message= Failed to allocate required memory.",
            "preview-start-retry cameraId= cam_1 reason= v4l2-buffer-pool-failed attempt= 2 max= 3 backoffMs= 700 "
            "message= Failed to allocate required memory.",
            "preview-start-retry cameraId= cam_1 reason= v4l2-buffer-pool-failed attempt= 3 max= 3 backoffMs= 1500 "
            "message= Failed to allocate required memory.",
            "wired-reconnect cameraId= cam_1 reason= v4l2-buffer-pool-failed attempt= 4 backoffMs= 3000 "
            "message= Failed to allocate required memory.",
            "wired-reconnect cameraId= cam_1 reason= v4l2-buffer-pool-failed attempt= 5 backoffMs= 3000 "
            "message= Failed to allocate required memory.",
        };
        for (int i = 0; i < expected.size(); ++i) {
            const PreviewRetryStep step = schedulePreviewRetry(attempts, pending, QStringLiteral("cam_1"));
            // The mark of the previous pass was removed at the end of the loop body. Had it
            // stayed, this step would report alreadyPending and the attempt number would not move
            // on.
            QVERIFY(!step.alreadyPending);
            QCOMPARE(step.attempt, i + 1);
            // Attempts count from 1 and the list from 0, so i = 3 is attempt 4 and the first
            // wired-reconnect line.
            QCOMPARE(previewRetryLogLine(QStringLiteral("cam_1"), message, step), expected.at(i));
            QVERIFY(pending.contains(QStringLiteral("cam_1")));
            // The same error again while the timer runs: no second timer, nothing counted.
            const PreviewRetryStep again = schedulePreviewRetry(attempts, pending, QStringLiteral("cam_1"));
            // The count has to stay at i + 1. If repeated errors were counted while a retry is
            // waiting, a burst of them would use up the short delays of 300, 700 and 1500 ms at
            // once.
            QVERIFY(again.alreadyPending);
            QCOMPARE(attempts.value(QStringLiteral("cam_1")), i + 1);
            // The timer fires.
            pending.remove(QStringLiteral("cam_1"));
        }
        // Far past the end of the short delays the value stays at 3000 and does not grow.
        QCOMPARE(previewRetryBackoffMs(100), 3000);
    }

    // The return value tells whether the call removed something: false while both containers are
    // empty, true when a count goes, and true again when only a pending mark is left to go.
    void streamingClearsRetryState()
    {
        PreviewRetryAttempts attempts;
        PreviewRetryPending pending;
        QVERIFY(!clearPreviewRetryOnStreaming(attempts, pending, QStringLiteral("cam_1")));

        // One scheduled retry leaves both a count and a pending mark. The two calls that follow
        // take them away one at a time.
        schedulePreviewRetry(attempts, pending, QStringLiteral("cam_1"));
        QVERIFY(clearPreviewRetryOnStreaming(attempts, pending, QStringLiteral("cam_1")));
        QVERIFY(!attempts.contains(QStringLiteral("cam_1")));
        // The count goes first; a pending mark without a count goes on a later call.
        QVERIFY(pending.contains(QStringLiteral("cam_1")));
        QVERIFY(clearPreviewRetryOnStreaming(attempts, pending, QStringLiteral("cam_1")));
        QVERIFY(pending.isEmpty());
        QCOMPARE(previewRecoveredLogLine(QStringLiteral("cam_1")), QStringLiteral("preview-start-recovered cameraId= cam_1"));
    }

    void goneDevicesLoseTheirRetries()
    {
        // The four ids cover the combinations: cam_a has only a count, cam_b and cam_c have a
        // count and a mark, cam_d has only a mark. The predicate reports cam_b alone as present.
        PreviewRetryAttempts attempts{{QStringLiteral("cam_a"), 2}, {QStringLiteral("cam_b"), 1},
                                      {QStringLiteral("cam_c"), 4}};
        PreviewRetryPending pending{QStringLiteral("cam_b"), QStringLiteral("cam_c"), QStringLiteral("cam_d")};
        const QStringList aborted = pruneRetryStateOfGoneDevices(
            attempts, pending, [](const QString& id) { return id == QLatin1String("cam_b"); });
        QCOMPARE(attempts, (PreviewRetryAttempts{{QStringLiteral("cam_b"), 1}}));
        QCOMPARE(pending, (PreviewRetryPending{QStringLiteral("cam_b")}));
        // Only ids that lost a pending mark are reported. cam_a is gone as well, but no retry of
        // it was waiting, so its count is dropped without an entry here. Lists are compared, so
        // the order counts.
        QCOMPARE(aborted, (QStringList{"cam_c", "cam_d"}));
        // This line has a blank after "cameraId=" but none after "reason=".
        QCOMPARE(previewRetryAbortedLogLine(QStringLiteral("cam_c"), QStringLiteral("device-gone")),
                 QStringLiteral("preview-start-retry-aborted cameraId= cam_c reason=device-gone"));
    }

    void retryOwner()
    {
        // reg_w and reg_first both carry cam_1 and differ in type. reg_keyed has an empty
        // deviceId, so it can be matched only through its stableKey.
        const QHash<QString, QVariantMap> registry{
            {"reg_w", {{"type", "wireless"}, {"deviceId", "cam_1"}}},
            {"reg_bound", {{"type", "wired"}, {"deviceId", "cam_2"}, {"stableKey", "/dev/video2"}}},
            {"reg_keyed", {{"type", "wired"}, {"deviceId", ""}, {"stableKey", "/dev/video4"}}},
            {"reg_first", {{"type", "wired"}, {"deviceId", "cam_1"}}},
        };
        // QHash::value() returns an empty map for an unknown id, so slot-1 and slot-2 yield
        // records without a type. The search has to pass over them to reach the slots behind.
        const auto cameraById = [&](const QString& id) { return registry.value(id); };
        const QVariantList slots{QVariantMap{{"slotId", "slot-1"}, {"registeredCameraId", ""}},
                                 QVariantMap{{"slotId", "slot-2"}, {"registeredCameraId", "reg_gone"}},
                                 QVariantMap{{"slotId", "slot-3"}, {"registeredCameraId", "reg_w"}},
                                 QVariantMap{{"slotId", "slot-4"}, {"registeredCameraId", "reg_bound"}},
                                 QVariantMap{{"slotId", "slot-5"}, {"registeredCameraId", "reg_keyed"}},
                                 QVariantMap{{"slotId", "slot-6"}, {"registeredCameraId", "reg_first"}}};
        // Both devices report the same key. cam_3 is listed first and gets the owner; cam_4 gets
        // none, so one registration is not found for two devices.
        const QVariantList devices{QVariantMap{{"id", "cam_3"}, {"stableKey", "/dev/video4"}},
                                   QVariantMap{{"id", "cam_4"}, {"stableKey", "/dev/video4"}}};
        // cam_2 is not in the device list, so this match rests on the registration's own deviceId.
        QCOMPARE(registrationOwningWiredDevice("cam_2", slots, cameraById, devices), QStringLiteral("reg_bound"));
        // Without a device id the first listed device of its key is its device.
        QCOMPARE(registrationOwningWiredDevice("cam_3", slots, cameraById, devices), QStringLiteral("reg_keyed"));
        QCOMPARE(registrationOwningWiredDevice("cam_4", slots, cameraById, devices), QString());
        // A wireless registration never owns a wired device.
        QCOMPARE(registrationOwningWiredDevice("cam_1", slots, cameraById, devices), QStringLiteral("reg_first"));
        QCOMPARE(registrationOwningWiredDevice("cam_9", slots, cameraById, devices), QString());

        QVERIFY(layoutHoldsRegistration(slots, "reg_keyed"));
        QVERIFY(!layoutHoldsRegistration(slots, "reg_other"));
    }

    void teardownLogLines()
    {
        // A start time of 0 means that no start is known and gives -1, not 5000. Otherwise the
        // result is the difference, 5000 - 4200 = 800.
        QCOMPARE(activationElapsedMs(5000, 0), qint64(-1));
        QCOMPARE(activationElapsedMs(5000, 4200), qint64(800));
        // The class is the argument as given, while the reason follows from the message. The
        // second call shows the two apart: "403 Forbidden" holds neither known phrase, so its
        // reason is unknown.
        QCOMPARE(playerErrorTeardownBeginLogLine(QStringLiteral("cam_1"), QStringLiteral("reg_1"), 800,
                                                 QStringLiteral("rtsp-open-failed"),
                                                 QStringLiteral("Could not open resource for reading and writing.")),
                 QStringLiteral("player-error-teardown-begin cameraId= cam_1 regId= reg_1 elapsedMs= 800 reason= "
                                "rtsp-open-failed class= rtsp-open-failed message= Could not open resource for "
                                "reading and writing."));
        // An unregistered camera still keeps the blank after "regId=".
        QCOMPARE(playerErrorTeardownBeginLogLine(QStringLiteral("cam_w"), QString(), -1,
                                                 QStringLiteral("forbidden-403"), QStringLiteral("403 Forbidden")),
                 QStringLiteral("player-error-teardown-begin cameraId= cam_w regId=  elapsedMs= -1 reason= unknown "
                                "class= forbidden-403 message= 403 Forbidden"));
        QCOMPARE(playerErrorTeardownEndLogLine(QStringLiteral("cam_1")),
                 QStringLiteral("player-error-teardown-end cameraId= cam_1"));
        // Unlike the teardown lines, this one has no blanks after "=".
        QCOMPARE(wiredPreviewStreamingLogLine(QStringLiteral("cam_1"), QStringLiteral("reg_1"), 950),
                 QStringLiteral("wired-preview-streaming cameraId=cam_1 regId=reg_1 elapsedMs=950"));
    }

    // A name or an error text that holds a placeholder of its own stays as it is.
    void statusTextsKeepTheirArguments()
    {
        // Two chained arg() calls would fail here: the first would bring the name's "%2" into the
        // pattern and the second would replace that one too. Both arguments have to go in at once.
        const ManagerStatusText status =
            playerErrorStatus(QStringLiteral("Cam %2"), QStringLiteral("Could not open resource %1"));
        QCOMPARE(status.sourceText(), QStringLiteral("%1: %2"));
        QCOMPARE(status.text(), QStringLiteral("Cam %2: Could not open resource %1"));
        QCOMPARE(previewStartFailedStatus(QStringLiteral("boom")).text(), QStringLiteral("미리보기 시작 실패: boom"));
    }

    void transientStatusTexts_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("transient");
        // The match is exact, down to the single ellipsis character. Three dots in its place make
        // the text a lasting one.
        QTest::newRow("reconnecting") << "카메라 재연결 중…" << true;
        QTest::newRow("connected") << "연결되었습니다" << true;
        QTest::newRow("restarting") << "카메라 재시작 중…" << true;
        QTest::newRow("three dots instead of the ellipsis") << "카메라 재연결 중..." << false;
        QTest::newRow("a failure") << "미리보기 시작 실패: %1" << false;
        QTest::newRow("empty") << "" << false;
    }
    void transientStatusTexts()
    {
        QFETCH(QString, source);
        QFETCH(bool, transient);
        QCOMPARE(isTransientStatusText(source), transient);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestPreviewFailureRules)
#include "tst_previewfailurerules.moc"

/*
 * Checks the frame rate meter and the rules that turn preview presets into player limits, labels
 * and a status map. The meter reads no clock: each onFrame() call brings its time in milliseconds,
 * so the tests feed exact sequences without waiting. A selection comes from a record or from two
 * preset ids and is then combined with the source's values into a policy or a label. The status
 * tests put selection, formats, counters and meter into one input struct and check which of them
 * reach the result. reset() also clears the expected rate, so that rate is set again before each
 * new run.
 */
#include "manager/inputmodes/FrameRateMeter.h"
#include "manager/inputmodes/PreviewOutputRules.h"

#include <QTest>

using namespace mavo::app;

namespace {

// The pixel format is fixed to image/jpeg, which the status labels show as MJPEG. A source of
// which nothing is known is passed as an empty map and not built here.
QVariantMap sourceFormat(int width, int height, int fps)
{
    return {{QStringLiteral("pixelFormat"), QStringLiteral("image/jpeg")},
            {QStringLiteral("width"), width},
            {QStringLiteral("height"), height},
            {QStringLiteral("fps"), fps}};
}

// Turns preset rows into "id=label" strings, so one comparison covers ids, labels, order and
// number of rows. A missing field reads as an empty string and shows up as a mismatch.
QStringList idsAndLabels(const QVariantList& rows)
{
    QStringList out;
    for (const QVariant& row : rows)
        out << row.toMap().value("id").toString() + QLatin1Char('=') + row.toMap().value("label").toString();
    return out;
}

} // namespace

class TestPreviewOutputRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Gaps between frames at an expected rate: the interval is whole
    // milliseconds (33 at 30 fps) and a gap counts only above 1.5 intervals.
    void droppedFrames_data()
    {
        // Each streamed value has to have exactly the type of its column, hence the qint64()
        // around the counts; a plain int would stop the test run.
        QTest::addColumn<int>("expectedFps");
        QTest::addColumn<QList<qint64>>("times");
        QTest::addColumn<qint64>("dropped");
        QTest::newRow("49 ms at 30 fps: at the limit") << 30 << QList<qint64>{1000, 1049} << qint64(0);
        // 50 ms is above the limit, but holds only one whole interval of 33 ms, and one interval
        // is the normal distance between frames: 50 / 33 - 1 = 0.
        QTest::newRow("50 ms at 30 fps: one interval only") << 30 << QList<qint64>{1000, 1050} << qint64(0);
        // 66 / 33 = 2 intervals, so one frame is missing between the two.
        QTest::newRow("66 ms at 30 fps") << 30 << QList<qint64>{1000, 1066} << qint64(1);
        // Each gap holds 100 / 33 = 3 whole intervals and so two missing frames; three gaps make
        // 6.
        QTest::newRow("100 ms gaps at 30 fps") << 30 << QList<qint64>{1000, 1100, 1200, 1300} << qint64(6);
        // Without an expected rate there is no interval to measure with, so even a gap of 1500 ms
        // counts nothing.
        QTest::newRow("rate unknown") << 0 << QList<qint64>{1000, 1500, 3000} << qint64(0);
        QTest::newRow("equal times") << 30 << QList<qint64>{1000, 1000} << qint64(0);
        // The step back counts nothing but moves the reference to 900. The next gap is therefore
        // 100 ms, which gives 2, and not 0 as it would be from the earlier 1000.
        QTest::newRow("backwards, then a long gap from the earlier time")
            << 30 << QList<qint64>{1000, 900, 1000} << qint64(2);
    }
    void droppedFrames()
    {
        QFETCH(int, expectedFps);
        QFETCH(QList<qint64>, times);
        QFETCH(qint64, dropped);
        FrameRateMeter meter;
        meter.setExpectedFps(expectedFps);
        for (const qint64 t : times)
            meter.onFrame(t);
        QCOMPARE(meter.estimatedSourceDroppedFrames(), dropped);
        // A frame is received even when its time repeats or goes back, so the count equals the
        // length of the list in each row.
        QCOMPARE(meter.receivedFrames(), qint64(times.size()));
        QCOMPARE(meter.lastFrameMs(), times.constLast());
    }

    void measuredRateAndHealth()
    {
        FrameRateMeter meter;
        // -1 stands for no frame yet. 0 could not serve, since it is a valid time and the loops
        // below start with it.
        QCOMPARE(meter.lastFrameMs(), qint64(-1));
        // A meter without a measured rate reports an error, both before the first frame and after
        // a single one. The wireless status test below relies on this.
        QCOMPARE(meter.health(), QStringLiteral("error"));
        meter.setExpectedFps(30);
        meter.onFrame(500);
        QCOMPARE(meter.measuredFps(), 0.0); // one frame only
        QCOMPARE(meter.health(), QStringLiteral("error"));

        // Frames every 100 ms of a 30 fps mode: 10 fps once the window is full.
        meter.reset();
        meter.setExpectedFps(30);
        for (qint64 t = 0; t <= 10000; t += 100)
            meter.onFrame(t);
        // The window spans the last 3000 ms. Its 31 times enclose 30 gaps, and 30 gaps in 3
        // seconds are exactly 10 fps; dividing the number of frames instead would give more than
        // 10.
        QCOMPARE(meter.measuredFps(), 10.0);
        QCOMPARE(meter.health(), QStringLiteral("error"));
        QCOMPARE(meter.recentFrameTimes().size(), 31); // 7000 .. 10000
        QCOMPARE(meter.recentFrameTimes().constFirst(), qint64(7000));
        // The drop estimate covers the whole run and not just the window: 100 gaps of 100 ms with
        // two missing frames each.
        QCOMPARE(meter.estimatedSourceDroppedFrames(), qint64(200));

        meter.reset();
        meter.setExpectedFps(30);
        // The product is divided as a whole, so the steps are 33, 33 and 34 ms and the rounding
        // does not add up. The last time is 1000 + 9000 / 3 = 4000, which puts 90 gaps into 3000
        // ms.
        for (int i = 0; i <= 90; ++i)
            meter.onFrame(1000 + i * 100 / 3);
        QVERIFY(qAbs(meter.measuredFps() - 30.0) < 0.05);
        QCOMPARE(meter.health(), QStringLiteral("normal"));

        // 25 of 30 fps: degraded.
        meter.reset();
        meter.setExpectedFps(30);
        for (qint64 t = 0; t <= 3000; t += 40)
            meter.onFrame(t);
        // 75 gaps of 40 ms fill the 3000 ms exactly. 25 of 30 is about 83 percent, while the 10 of
        // 30 above already counted as an error.
        QCOMPARE(meter.measuredFps(), 25.0);
        QCOMPARE(meter.health(), QStringLiteral("degraded"));

        // A clock that goes backwards is flagged; the frame is still counted.
        const qint64 before = meter.receivedFrames();
        // 2000 lies before the last frame at 3000.
        meter.onFrame(2000);
        QVERIFY(meter.timestampDiscontinuity());
        QCOMPARE(meter.receivedFrames(), before + 1);

        meter.reset();
        // The expected rate goes with the counts. A meter used again without setExpectedFps()
        // would report no dropped frames.
        QCOMPARE(meter.expectedFps(), 0);
        QCOMPARE(meter.receivedFrames(), qint64(0));
        QCOMPARE(meter.estimatedSourceDroppedFrames(), qint64(0));
        QCOMPARE(meter.lastFrameMs(), qint64(-1));
        QVERIFY(!meter.timestampDiscontinuity());
        QVERIFY(meter.recentFrameTimes().isEmpty());
    }

    void presetRecords()
    {
        QCOMPARE(idsAndLabels(previewResolutionPresetRecords()),
                 (QStringList{"source=원본", "fit1080=1080", "fit720=720", "fit360=360"}));
        // Rate presets are offered up to and including the source's own rate: 60 keeps all three,
        // while 25 leaves only 15. The source entry comes first in both lists.
        QCOMPARE(idsAndLabels(previewFpsPresetRecords(60)),
                 (QStringList{"source_fps=원본 FPS", "fps_60=60 fps", "fps_30=30 fps", "fps_15=15 fps"}));
        QCOMPARE(idsAndLabels(previewFpsPresetRecords(25)), (QStringList{"source_fps=원본 FPS", "fps_15=15 fps"}));
        // The index depends on the order checked above. A resolution preset limits the size only,
        // so it still keeps the source's rate.
        const QVariantMap fit720 = previewResolutionPresetRecords().at(2).toMap();
        QCOMPARE(fit720.value("maxWidth").toInt(), 1280);
        QCOMPARE(fit720.value("maxHeight").toInt(), 720);
        QCOMPARE(fit720.value("preserveSourceSize").toBool(), false);
        QCOMPARE(fit720.value("preserveSourceFps").toBool(), true);

        // The player's negotiated rate wins over the current format's.
        QCOMPARE(previewFpsPresetSourceRate(sourceFormat(1920, 1080, 30), sourceFormat(1920, 1080, 25)), 25);
        QCOMPARE(previewFpsPresetSourceRate(sourceFormat(1920, 1080, 30), {}), 30);
        // With neither format known the rate is 0, which the policy treats as no limit and not as
        // a limit of zero.
        QCOMPARE(previewFpsPresetSourceRate({}, {}), 0);
    }

    void selection()
    {
        const PreviewOutputSelectionRecord defaults{{"resolutionPreset", "source"}, {"fpsPreset", "source_fps"}};
        // A missing preset is filled in with its source value, and keys other than the two presets
        // are dropped, as the record with "other" shows.
        QCOMPARE(previewOutputSelection({}), defaults);
        QCOMPARE(previewOutputSelection({{"fpsPreset", "fps_30"}}),
                 (PreviewOutputSelectionRecord{{"resolutionPreset", "source"}, {"fpsPreset", "fps_30"}}));
        QCOMPARE(previewOutputSelection({{"resolutionPreset", "fit360"}, {"fpsPreset", "fps_15"}, {"other", 1}}),
                 (PreviewOutputSelectionRecord{{"resolutionPreset", "fit360"}, {"fpsPreset", "fps_15"}}));
    }

    void playerPolicy_data()
    {
        QTest::addColumn<QString>("resolution");
        QTest::addColumn<QString>("fps");
        QTest::addColumn<int>("sourceFps");
        // The policy is flattened into one list, with booleans as 1 or 0, so a single comparison
        // covers all five fields.
        QTest::addColumn<QList<int>>("policy"); // maxWidth, maxHeight, targetFps, preserveSize, preserveFps
        QTest::newRow("fit720 and 30 on a 60 fps source") << "fit720" << "fps_30" << 60
                                                          << QList<int>{1280, 720, 30, 0, 0};
        // fps_60 is not on offer for a 30 fps source, so the rate falls back to the source's. A
        // target of 0 goes together with preserveFps = 1, just as a size of 0 by 0 goes with
        // preserveSize = 1.
        QTest::newRow("60 on a 30 fps source keeps the source rate") << "source" << "fps_60" << 30
                                                                     << QList<int>{0, 0, 0, 1, 1};
        QTest::newRow("before the first frame every rate is offered") << "fit360" << "fps_60" << 0
                                                                       << QList<int>{640, 360, 60, 0, 0};
        // An unknown id falls back to the source preset instead of failing, so an old or mistyped
        // value still gives a working preview.
        QTest::newRow("unknown ids behave as the source presets") << "fit4k" << "fps_24" << 60
                                                                  << QList<int>{0, 0, 0, 1, 1};
    }
    void playerPolicy()
    {
        QFETCH(QString, resolution);
        QFETCH(QString, fps);
        QFETCH(int, sourceFps);
        QFETCH(QList<int>, policy);
        const PreviewPolicy got = previewPolicyFor(previewOutputSelectionFor(resolution, fps), sourceFps);
        QCOMPARE((QList<int>{got.maxWidth, got.maxHeight, got.targetFps, got.preserveSourceSize ? 1 : 0,
                             got.preserveSourceFps ? 1 : 0}),
                 policy);
    }

    void appliedLabel_data()
    {
        QTest::addColumn<QString>("resolution");
        QTest::addColumn<QString>("fps");
        QTest::addColumn<QVariantMap>("source");
        QTest::addColumn<QString>("label");
        // The two halves show one preset each. The left one has the limited size at the source's
        // rate, the right one the source's size at the chosen rate.
        QTest::newRow("fit720 and 30 on 1920x1080 at 60") << "fit720" << "fps_30" << sourceFormat(1920, 1080, 60)
                                                          << "1280x720@60 / 1920x1080@30";
        QTest::newRow("source presets") << "source" << "source_fps" << sourceFormat(1280, 720, 30)
                                        << "1280x720@30 / 1280x720@30";
        // The label looks the rate preset up without the source's limit.
        QTest::newRow("60 on a 30 fps source") << "source" << "fps_60" << sourceFormat(1280, 720, 30)
                                               << "1280x720@30 / 1280x720@60";
        // Dashes appear even though fit720 has numbers of its own, because nothing can be scaled
        // without a source.
        QTest::newRow("nothing known of the source") << "fit720" << "fps_30" << QVariantMap() << "— / —";
    }
    void appliedLabel()
    {
        QFETCH(QString, resolution);
        QFETCH(QString, fps);
        QFETCH(QVariantMap, source);
        QFETCH(QString, label);
        // An empty map yields 0 for all three numbers, and that is how an unknown source reaches
        // the label function.
        QCOMPARE(previewAppliedLabel(previewOutputSelectionFor(resolution, fps), source.value("width").toInt(),
                                     source.value("height").toInt(), source.value("fps").toInt()),
                 label);
    }

    void outputStatusOfAWirelessCamera()
    {
        // The wired flag stays at its default here; the wired test below sets it.
        OutputStatusInputs inputs;
        inputs.cameraId = QStringLiteral("cam_wireless_ab");
        inputs.selection = previewOutputSelection({});
        inputs.hasPlayer = true;
        inputs.playerSourceFormat = sourceFormat(1920, 1080, 30);
        inputs.previewSkippedFrames = 4;
        inputs.recordingQueueDrops = 2;
        // Formats and meters of a wireless camera are never shown.
        inputs.requestedFormat = sourceFormat(1920, 1080, 30);
        inputs.errorCode = QStringLiteral("NEGOTIATION_MISMATCH");
        // This meter has seen no frame and would report "error" by itself. The "normal" expected
        // below therefore shows that it is not consulted, just as "ready" shows that the error
        // code is ignored.
        FrameRateMeter meter;
        meter.setExpectedFps(30);
        inputs.meter = meter;
        const QVariantMap status = buildOutputStatus(inputs);
        QCOMPARE(status.value("health").toString(), QStringLiteral("normal"));
        QCOMPARE(status.value("measuredFps").toDouble(), 0.0);
        QCOMPARE(status.value("applyState").toString(), QStringLiteral("ready"));
        QCOMPARE(status.value("errorCode").toString(), QString());
        QCOMPARE(status.value("previewSkippedFrames").toLongLong(), 4);
        QCOMPARE(status.value("recordingQueueDrops").toLongLong(), 2);
        QCOMPARE(status.value("previewAppliedLabel").toString(), QStringLiteral("1920x1080@30 / 1920x1080@30"));
        // The exact size catches a key that is added by accident. The loop after it names the
        // wired keys, so a failure tells which one slipped in.
        QCOMPARE(status.size(), 12);
        for (const char* key : {"requested", "requestedLabel", "applied", "negotiated", "negotiatedLabel"})
            QVERIFY2(!status.contains(QLatin1String(key)), key);
    }

    void outputStatusOfAWiredCamera()
    {
        OutputStatusInputs inputs;
        inputs.cameraId = QStringLiteral("cam_1");
        inputs.wired = true;
        inputs.selection = previewOutputSelectionFor(QStringLiteral("fit720"), QStringLiteral("fps_30"));

        // Without a player: no source values, no player counters.
        QVariantMap status = buildOutputStatus(inputs);
        QCOMPARE(status.value("cameraId").toString(), QStringLiteral("cam_1"));
        QCOMPARE(status.value("previewAppliedLabel").toString(), QStringLiteral("— / —"));
        // The chosen presets are reported even while no source is known and the label shows only
        // dashes.
        QCOMPARE(status.value("previewResolutionPreset").toString(), QStringLiteral("fit720"));
        QCOMPARE(status.value("previewFpsPreset").toString(), QStringLiteral("fps_30"));
        // Without a player the counter is left out and not reported as 0.
        QVERIFY(!status.contains("recordingQueueDrops"));
        QVERIFY(!status.contains("requested"));
        QCOMPARE(status.value("health").toString(), QStringLiteral("normal")); // no meter yet

        // A running mode change with its meter.
        inputs.hasPlayer = true;
        inputs.playerSourceFormat = sourceFormat(1920, 1080, 60);
        inputs.appliedFormat = sourceFormat(1920, 1080, 60);
        inputs.pending = true;
        FrameRateMeter meter;
        meter.setExpectedFps(60);
        for (qint64 t = 0; t <= 3000; t += 40)
            meter.onFrame(t);
        inputs.meter = meter;
        status = buildOutputStatus(inputs);
        QCOMPARE(status.value("previewAppliedLabel").toString(), QStringLiteral("1280x720@60 / 1920x1080@30"));
        QCOMPARE(status.value("applyState").toString(), QStringLiteral("applying"));
        QCOMPARE(status.value("measuredFps").toDouble(), 25.0);
        // 25 of 60 fps is about 42 percent. The same frames were only degraded when 30 were
        // expected.
        QCOMPARE(status.value("health").toString(), QStringLiteral("error"));
        QCOMPARE(status.value("receivedFrames").toLongLong(), 76);
        // At 60 fps the interval is 1000 / 60 = 16 ms. A gap of 40 ms holds two of them and so one
        // missing frame, and 76 frames have 75 gaps.
        QCOMPARE(status.value("estimatedSourceDroppedFrames").toLongLong(), 75);
        // Without a requested mode the applied one is shown as requested.
        QCOMPARE(status.value("requested").toMap(), sourceFormat(1920, 1080, 60));
        QCOMPARE(status.value("requestedLabel").toString(), QStringLiteral("1920×1080 @ 60fps (MJPEG)"));
        QCOMPARE(status.value("applied").toMap(), sourceFormat(1920, 1080, 60));
        QCOMPARE(status.value("negotiatedLabel").toString(), QStringLiteral("1920×1080 @ 60fps (MJPEG)"));
        // The requested and applied maps equal the plain format, while this one carries its label
        // as an extra entry.
        QCOMPARE(status.value("negotiated").toMap().value("label").toString(),
                 QStringLiteral("1920×1080 @ 60fps (MJPEG)"));

        // A failed change wins over a pending one.
        inputs.requestedFormat = sourceFormat(1280, 720, 30);
        // pending is still true from the step above, so both states apply at once here.
        inputs.errorCode = QStringLiteral("NEGOTIATION_MISMATCH");
        status = buildOutputStatus(inputs);
        QCOMPARE(status.value("applyState").toString(), QStringLiteral("failed"));
        QCOMPARE(status.value("errorCode").toString(), QStringLiteral("NEGOTIATION_MISMATCH"));
        // The requested format set above now replaces the applied one that stood in for it.
        QCOMPARE(status.value("requestedLabel").toString(), QStringLiteral("1280×720 @ 30fps (MJPEG)"));
    }
};

QTEST_GUILESS_MAIN(TestPreviewOutputRules)
#include "tst_previewoutputrules.moc"

/*
 * Checks the rules that turn a camera's capture formats into choices, and those choices into
 * preview and recording settings. Format rows go in as QVariantMaps built by fmt(), and the option
 * lists come back as rows that sizesOf(), ratesOf() and idsOf() flatten into one string, so that
 * order, content and count are compared together. Further tables cover the health of a measured
 * rate, the preview presets and the recording profiles, where ids are resolved first and the
 * resolved profile then decides whether a stream is copied. None of this needs a camera, a file or
 * shared state.
 */
#include "settings/RecordingPresets.h"

#include <QTest>

using namespace mavo::app;

namespace {

// Builds a row in the shape the option functions read. Rows are verified unless a test says
// otherwise, because unverified ones are left out of the results.
QVariantMap fmt(const char* pixelFormat, int w, int h, int fps, bool verified = true)
{
    return {{"pixelFormat", QString::fromLatin1(pixelFormat)},
            {"width", w},
            {"height", h},
            {"fps", fps},
            {"verified", verified}};
}

// Writes each row as width, height and label, such as "1280x720:1280×720", so a wrong order or an
// extra row fails the same comparison.
QString sizesOf(const QVariantList& rows)
{
    QStringList out;
    for (const QVariant& row : rows) {
        const QVariantMap m = row.toMap();
        out << QStringLiteral("%1x%2:%3")
                   .arg(m.value("width").toInt())
                   .arg(m.value("height").toInt())
                   .arg(m.value("label").toString());
    }
    return out.join(QLatin1Char(' '));
}

QString ratesOf(const QVariantList& rows)
{
    QStringList out;
    for (const QVariant& row : rows) {
        const QVariantMap m = row.toMap();
        // The two texts go into one arg() call, which fills both places in a single pass, so a
        // percent sign in the format could not be taken for a place marker.
        out << QStringLiteral("%1/%2/%3")
                   .arg(m.value("fps").toInt())
                   .arg(m.value("pixelFormat").toString(), m.value("label").toString());
    }
    return out.join(QLatin1Char(' '));
}

QString idsOf(const QList<PreviewOutputPreset>& presets)
{
    QStringList ids;
    for (const PreviewOutputPreset& p : presets)
        ids << p.id;
    return ids.join(QLatin1Char(','));
}

} // namespace

class TestRecordingPresets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resolutionOptions_data()
    {
        QTest::addColumn<QVariantList>("formats");
        QTest::addColumn<QString>("expected");
        // The four 1920x1080 rows differ only in format and rate and become one choice. Larger
        // sizes come first.
        QTest::newRow("verified sizes, unverified 4K left out")
            << QVariantList{fmt("YUY2", 1920, 1080, 30), fmt("MJPG", 1920, 1080, 30),
                            fmt("YUY2", 1920, 1080, 60), fmt("MJPG", 1920, 1080, 60),
                            fmt("MJPG", 1280, 720, 30), fmt("MJPG", 3840, 2160, 30, false)}
            << QString::fromUtf8("1920x1080:1920×1080 1280x720:1280×720");
        // Both areas are 921600 pixels (960 x 960 and 1280 x 720), so the width decides.
        QTest::newRow("equal area: wider first")
            << QVariantList{fmt("MJPG", 960, 960, 30), fmt("MJPG", 1280, 720, 30)}
            << QString::fromUtf8("1280x720:1280×720 960x960:960×960");
        // Missing keys read as 0, so the empty map is dropped like the row of width 0. A rate of 0
        // does not matter here: 640x480 is still offered, although fpsOptionsFor would drop that
        // row.
        QTest::newRow("zero size and missing keys dropped")
            << QVariantList{fmt("MJPG", 0, 720, 30), QVariantMap{}, fmt("MJPG", 640, 480, 0)}
            << QString::fromUtf8("640x480:640×480");
        QTest::newRow("empty") << QVariantList{} << QString();
    }
    void resolutionOptions()
    {
        QFETCH(QVariantList, formats);
        QFETCH(QString, expected);
        QCOMPARE(sizesOf(resolutionOptionsFor(formats)), expected);
    }

    void fpsOptions_data()
    {
        QTest::addColumn<QVariantList>("formats");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("expected");
        // 60 fps exists as NV12 and as MJPG but gives one row, with MJPG, even though NV12 comes
        // first in the input. The 1280x720 row is ignored because the size asked for is 1920x1080.
        QTest::newRow("highest rate first, format by sort order")
            << QVariantList{fmt("NV12", 1920, 1080, 60), fmt("MJPG", 1920, 1080, 60),
                            fmt("MJPG", 1920, 1080, 30), fmt("MJPG", 1280, 720, 30)}
            << 1920 << 1080 << "60/MJPG/60 fps 30/MJPG/30 fps";
        QTest::newRow("only unverified formats")
            << QVariantList{fmt("MJPG", 1920, 1080, 30, false)} << 1920 << 1080 << QString();
        QTest::newRow("size not offered")
            << QVariantList{fmt("MJPG", 1920, 1080, 30)} << 640 << 480 << QString();
        QTest::newRow("zero rate dropped")
            << QVariantList{fmt("MJPG", 640, 480, 0), fmt("YUY2", 640, 480, 15)} << 640 << 480
            << "15/YUY2/15 fps";
    }
    void fpsOptions()
    {
        QFETCH(QVariantList, formats);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, expected);
        QCOMPARE(ratesOf(fpsOptionsFor(formats, width, height)), expected);
    }

    void findVerified_data()
    {
        QTest::addColumn<QString>("pixelFormat");
        QTest::addColumn<int>("fps");
        QTest::addColumn<QString>("expectedFormat");
        QTest::newRow("case-insensitive") << "mjpg" << 30 << "MJPG";
        // The requested format is a preference. Without a match the first verified row of the
        // right size and rate is taken, which is YUY2, as the NV12 row before it is unverified.
        QTest::newRow("unknown format falls back to first verified") << "H264" << 30 << "YUY2";
        QTest::newRow("any format") << "" << 30 << "YUY2";
        // 25 fps exists only at 1280x720, so a search at 1920x1080 finds nothing. Size and rate
        // are never relaxed in these rows, unlike the format.
        QTest::newRow("no such rate") << "MJPG" << 25 << "";
    }
    void findVerified()
    {
        QFETCH(QString, pixelFormat);
        QFETCH(int, fps);
        QFETCH(QString, expectedFormat);
        const QVariantList formats{fmt("NV12", 1920, 1080, 30, false), fmt("YUY2", 1920, 1080, 30),
                                   fmt("MJPG", 1920, 1080, 30), fmt("MJPG", 1280, 720, 25)};
        const QVariantMap found = findVerifiedFormat(formats, 1920, 1080, fps, pixelFormat);
        QCOMPARE(found.value("pixelFormat").toString(), expectedFormat);
        // An empty expected format stands for an empty map, not for a row that lacks its format.
        QCOMPARE(found.isEmpty(), expectedFormat.isEmpty());
    }

    void sortUnique()
    {
        // Sorted by size and then rate, both falling. The verified flag does not keep rows apart:
        // the two 1920x1080@30 rows become one. The 1280x720 pair keeps the upper-case spelling,
        // although the lower-case row comes first in the input.
        const QList<CaptureMode> modes = sortUniqueCaptureModes({
            {"mjpg", 1280, 720, 30, true},
            {"MJPG", 1920, 1080, 30, true},
            {"MJPG", 1280, 720, 30, true},
            {"MJPG", 1920, 1080, 60, true},
            {"MJPG", 1920, 1080, 30, false},
        });
        QStringList got;
        for (const CaptureMode& m : modes)
            got << QStringLiteral("%1x%2@%3 %4").arg(m.width).arg(m.height).arg(m.fps).arg(m.pixelFormat);
        // Neighbours that differ only in letter case collapse to the first.
        QCOMPARE(got, (QStringList{"1920x1080@60 MJPG", "1920x1080@30 MJPG", "1280x720@30 MJPG"}));
    }

    void fitSize_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("1080 into 720") << QSize(1920, 1080) << QSize(1280, 720) << QSize(1280, 720);
        // The tighter side sets the scale: 640/1000 is 0.64 and 360/1000 is 0.36, so both sides
        // shrink to 360.
        QTest::newRow("square into 360") << QSize(1000, 1000) << QSize(640, 360) << QSize(360, 360);
        QTest::newRow("never enlarged") << QSize(640, 360) << QSize(1920, 1080) << QSize(640, 360);
        QTest::newRow("zero box") << QSize(1920, 1080) << QSize(0, 0) << QSize(1920, 1080);
        // The scale is 0.36, which would round the width of 1 down to 0; it is held at 1 so that
        // the size stays usable.
        QTest::newRow("thin keeps one pixel") << QSize(1, 1000) << QSize(640, 360) << QSize(1, 360);
        // The scale is 3/10, so the height of 5 becomes 1.5 and is rounded up to 2.
        QTest::newRow("halves round up") << QSize(10, 5) << QSize(3, 3) << QSize(3, 2);
        QTest::newRow("negative source unchanged") << QSize(-5, 100) << QSize(10, 10) << QSize(-5, 100);
    }
    void fitSize()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, box);
        QFETCH(QSize, expected);
        QCOMPARE(fitSizeWithin(source.width(), source.height(), box.width(), box.height()), expected);
    }

    // The order of the arguments matters, because the tolerance depends on the reference. The rows
    // fit a tolerance of 2 %: 50 allows 1, so 49 passes; 49 allows 0.98, so 50 fails; 100 allows
    // 2, so 97 fails.
    void fpsChecks_data()
    {
        QTest::addColumn<int>("reference");
        QTest::addColumn<int>("other");
        QTest::addColumn<bool>("close");
        QTest::newRow("zero") << 30 << 0 << false;
        QTest::newRow("60/59") << 60 << 59 << true;
        QTest::newRow("25/30") << 25 << 30 << false;
        QTest::newRow("50/49") << 50 << 49 << true;
        QTest::newRow("49/50 not symmetric") << 49 << 50 << false;
        QTest::newRow("100/97") << 100 << 97 << false;
        QTest::newRow("equal") << 7 << 7 << true;
    }
    void fpsChecks()
    {
        QFETCH(int, reference);
        QFETCH(int, other);
        QFETCH(bool, close);
        QCOMPARE(fpsCloseEnough(reference, other), close);
    }

    // The limits lie at 95 % and 80 % of the target and are inclusive. For 30 fps, 28.5 is still
    // normal and 24.0 still degraded, while 23.9 is an error. A missing target or measurement is
    // an error too.
    void health_data()
    {
        QTest::addColumn<double>("measured");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("sufficient");
        QTest::newRow("normal") << 28.5 << 30 << "normal" << true;
        QTest::newRow("degraded") << 24.0 << 30 << "degraded" << true;
        QTest::newRow("error") << 23.9 << 30 << "error" << false;
        QTest::newRow("no target") << 30.0 << 0 << "error" << false;
        QTest::newRow("no measurement") << 0.0 << 30 << "error" << false;
    }
    void health()
    {
        QFETCH(double, measured);
        QFETCH(int, target);
        QFETCH(QString, label);
        QFETCH(bool, sufficient);
        QCOMPARE(healthLabelForFps(measured, target), label);
        // In these rows a rate is sufficient exactly when its label is not "error", so a degraded
        // rate still passes.
        QCOMPARE(isFpsSufficient(measured, target), sufficient);
    }

    void labels()
    {
        QCOMPARE(resolutionLabel(1280, 720), QString::fromUtf8("1280×720"));
        // One side that is not positive makes the whole size unknown, and the label is a dash
        // instead of a partial size.
        QCOMPARE(resolutionLabel(0, 720), QString::fromUtf8("—"));
        QCOMPARE(fpsLabel(30), QStringLiteral("30 fps"));
        QCOMPARE(fpsLabel(0), QString::fromUtf8("—"));
    }

    // Rates above the source's are left out: 30 fps drops fps_60, and 10 fps leaves only
    // source_fps. An unknown rate of 0 rules nothing out, so the full list is offered.
    void fpsPresets_data()
    {
        QTest::addColumn<int>("sourceFps");
        QTest::addColumn<QString>("ids");
        QTest::newRow("30") << 30 << "source_fps,fps_30,fps_15";
        QTest::newRow("unknown") << 0 << "source_fps,fps_60,fps_30,fps_15";
        QTest::newRow("10") << 10 << "source_fps";
        QTest::newRow("60") << 60 << "source_fps,fps_60,fps_30,fps_15";
    }
    void fpsPresets()
    {
        QFETCH(int, sourceFps);
        QFETCH(QString, ids);
        QCOMPARE(idsOf(previewFpsPresetList(sourceFps)), ids);
        for (const PreviewOutputPreset& p : previewFpsPresetList(sourceFps)) {
            // Rate presets never touch the size, and only source_fps keeps the rate. The
            // resolution presets do the reverse, as fit360 shows in the next test.
            QVERIFY(p.preserveSourceSize);
            QCOMPARE(p.preserveSourceFps, p.id == QLatin1String("source_fps"));
        }
    }

    void resolutionPresets()
    {
        QCOMPARE(idsOf(previewResolutionPresetList()), QStringLiteral("source,fit1080,fit720,fit360"));
        const PreviewOutputPreset fit360 = previewOutputPresetById("fit360");
        QCOMPARE(fit360.maxWidth, 640);
        QCOMPARE(fit360.maxHeight, 360);
        QVERIFY(!fit360.preserveSourceSize);
        QVERIFY(fit360.preserveSourceFps);
    }

    void outputLabel_data()
    {
        QTest::addColumn<QString>("presetId");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("fps");
        QTest::addColumn<QString>("label");
        QTest::newRow("fit720 of 1080p60") << "fit720" << 1920 << 1080 << 60 << "1280x720@60";
        QTest::newRow("15 fps of 1080p60") << "fps_15" << 1920 << 1080 << 60 << "1920x1080@15";
        // The label states the preset's own rate and does not cap it at the source's.
        // previewFpsPresetList would not offer fps_30 for a 10 fps source, but the preset can
        // still be looked up by id.
        QTest::newRow("30 fps even for slower source") << "fps_30" << 640 << 480 << 10 << "640x480@30";
        QTest::newRow("source") << "source" << 1280 << 720 << 30 << "1280x720@30";
        // Size and rate must both be known, even when the preset would replace one of them;
        // otherwise the label is a dash.
        QTest::newRow("unknown size") << "fit720" << 0 << 0 << 30 << QString::fromUtf8("—");
        QTest::newRow("unknown rate") << "source" << 1280 << 720 << 0 << QString::fromUtf8("—");
    }
    void outputLabel()
    {
        QFETCH(QString, presetId);
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, fps);
        QFETCH(QString, label);
        QCOMPARE(previewOutputLabel(previewOutputPresetById(presetId), w, h, fps), label);
    }

    // Preview ids must match exactly, in case and without blanks, and anything else falls back to
    // "source". Recording profile ids are more lenient, since normalizeOutputProfileId trims and
    // lowers them.
    void presetById_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fit720") << "fit720" << "fit720";
        QTest::newRow("case differs") << "FIT720" << "source";
        QTest::newRow("rate preset") << "fps_60" << "fps_60";
        QTest::newRow("not trimmed") << " fps_30" << "source";
        QTest::newRow("unknown") << "fps_24" << "source";
    }
    void presetById()
    {
        QFETCH(QString, id);
        QFETCH(QString, expected);
        QCOMPARE(previewOutputPresetById(id).id, expected);
    }

    void presetMap()
    {
        const QVariantMap map = previewOutputPresetToMap(previewOutputPresetById("fps_15"));
        QCOMPARE(map.value("id").toString(), QStringLiteral("fps_15"));
        QCOMPARE(map.value("targetFps").toInt(), 15);
        // A rate preset has no size box, which is written as 0 and goes together with
        // preserveSourceSize being true.
        QCOMPARE(map.value("maxWidth").toInt(), 0);
        QCOMPARE(map.value("preserveSourceSize").toBool(), true);
        QCOMPARE(map.value("preserveSourceFps").toBool(), false);
        // The count fails as soon as a key is added or removed, so a change to the map has to be
        // made here as well.
        QCOMPARE(map.size(), 6);
    }

    void profileTable()
    {
        QStringList ids;
        for (const RecordingOutputProfile& p : recordingOutputProfiles())
            ids << QStringLiteral("%1:%2x%3@%4").arg(p.id).arg(p.width).arg(p.height).arg(p.fps);
        // The order is part of the check. "original" leads with zeros, since it sets no size or
        // rate of its own, and the others follow in the order that fixedRecordingOutputProfileIds
        // returns.
        QCOMPARE(ids, (QStringList{"original:0x0@0", "1080p30:1920x1080@30", "1080p15:1920x1080@15",
                                   "720p30:1280x720@30", "540p30:960x540@30", "360p30:640x360@30",
                                   "480p30:854x480@30", "240p30:426x240@30"}));
        QCOMPARE(defaultRecordingOutputProfile().id, QStringLiteral("1080p30"));
    }

    // "auto" and "native" are accepted as names for "original". Unknown or empty text ends at the
    // default, 1080p30, so a caller gets a valid id in these cases too.
    void normalizeProfile_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("auto mixed case") << "  AuTo " << "original";
        QTest::newRow("native") << "native" << "original";
        QTest::newRow("capital P") << "1080P30" << "1080p30";
        QTest::newRow("720") << "720p30" << "720p30";
        QTest::newRow("unknown") << "4k60" << "1080p30";
        QTest::newRow("empty") << "" << "1080p30";
    }
    void normalizeProfile()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(normalizeOutputProfileId(text), expected);
        // The lookup applies the same normalization, so callers may pass it raw text.
        QCOMPARE(recordingOutputProfileById(text).id, expected);
    }

    // Unlike the normalizer, this check takes only the exact id. "1080P30" and " 720p30" are
    // refused here, although normalizing trims blanks and ignores case, and "original" with its
    // other names is not fixed.
    void fixedProfileId_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("fixed");
        QTest::newRow("1080p30") << "1080p30" << true;
        QTest::newRow("240p30") << "240p30" << true;
        QTest::newRow("original") << "original" << false;
        QTest::newRow("auto") << "auto" << false;
        QTest::newRow("source") << "source" << false;
        QTest::newRow("native") << "native" << false;
        QTest::newRow("capital P") << "1080P30" << false;
        QTest::newRow("padded") << " 720p30" << false;
        QTest::newRow("unknown") << "4k60" << false;
        QTest::newRow("empty") << "" << false;
    }
    void fixedProfileId()
    {
        QFETCH(QString, id);
        QFETCH(bool, fixed);
        QCOMPARE(isFixedRecordingOutputProfileId(id), fixed);
    }

    // What the settings drawer offers, in its order; "original" is never one.
    void fixedProfileIds()
    {
        const QStringList ids = fixedRecordingOutputProfileIds();
        QCOMPARE(ids, (QStringList{"1080p30", "1080p15", "720p30", "540p30", "360p30", "480p30", "240p30"}));
        for (const QString& id : ids)
            QVERIFY2(isFixedRecordingOutputProfileId(id), qPrintable(id));
    }

    void normalizeQuality_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("capitals") << "LOSSLESS" << "lossless";
        // Only case and surrounding blanks are forgiven. The hyphen makes this an unknown name, so
        // it falls back to "standard", while the underscore form in the next row is recognised.
        QTest::newRow("hyphen") << "high-performance" << "standard";
        QTest::newRow("underscore") << " High_Performance " << "high_performance";
        QTest::newRow("empty") << "" << "standard";
    }
    void normalizeQuality()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(normalizeEncodingQuality(text), expected);
    }

    void profileForSize_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("fps");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1080p30") << 1920 << 1080 << 30 << "1080p30";
        QTest::newRow("1080p15") << 1920 << 1080 << 15 << "1080p15";
        // With the size settled, the nearest rate wins: 25 is 5 away from 30 and 10 away from 15.
        // In the next row 20 is 10 away from 30 and 5 away from 15, so it goes to 1080p15.
        QTest::newRow("1080p25 nearer 30") << 1920 << 1080 << 25 << "1080p30";
        QTest::newRow("1080p20 nearer 15") << 1920 << 1080 << 20 << "1080p15";
        QTest::newRow("1080p60") << 1920 << 1080 << 60 << "1080p30";
        // Sizes are compared by area. 1280x960 is 1228800 pixels, 307200 more than 720p and 844800
        // fewer than 1080p, so 720p30 is nearest.
        QTest::newRow("1280x960 nearest area") << 1280 << 960 << 30 << "720p30";
        QTest::newRow("4K") << 3840 << 2160 << 30 << "1080p30";
        // 640x480 is 307200 pixels, 76800 more than 360p but 102720 fewer than 854x480. That makes
        // 360p30 nearer, despite the equal height of 480 lines.
        QTest::newRow("VGA") << 640 << 480 << 30 << "360p30";
        // A size or rate of 0 gives nothing to compare, so the default profile is returned.
        QTest::newRow("zero width") << 0 << 1080 << 30 << "1080p30";
        QTest::newRow("zero fps") << 1920 << 1080 << 0 << "1080p30";
        QTest::newRow("480 line") << 854 << 480 << 30 << "480p30";
    }
    void profileForSize()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, fps);
        QFETCH(QString, expected);
        QCOMPARE(recordingOutputProfileIdForSize(w, h, fps), expected);
    }

    // Goes through the whole table, so a new profile is covered without a change here. The stream
    // is copied only if the source is wireless, the first argument, and the profile is "original";
    // a wired source is never copied.
    void reencodeAndCopy()
    {
        for (const RecordingOutputProfile& p : recordingOutputProfiles()) {
            const bool original = p.id == QLatin1String("original");
            QCOMPARE(recordingStreamCopies(true, p), original);
            QCOMPARE(recordingStreamCopies(false, p), false);
        }
    }

    void streamCopy_data()
    {
        QTest::addColumn<bool>("wireless");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("copies");
        QTest::newRow("wireless, original") << true << "original" << true;
        QTest::newRow("wireless, an older name of original") << true << "source" << true;
        QTest::newRow("wireless, fixed profile") << true << "720p30" << false;
        // An unknown id resolves to 1080p30, which is a fixed profile, so the stream is not
        // copied. "source" resolves to "original" and is.
        QTest::newRow("wireless, unknown profile") << true << "no-such-profile" << false;
        QTest::newRow("wired, original") << false << "original" << false;
        QTest::newRow("wired, fixed profile") << false << "1080p30" << false;
    }
    void streamCopy()
    {
        QFETCH(bool, wireless);
        QFETCH(QString, profile);
        QFETCH(bool, copies);
        QCOMPARE(recordingStreamCopies(wireless, recordingOutputProfileById(profile)), copies);
    }
};

QTEST_GUILESS_MAIN(TestRecordingPresets)
#include "tst_recordingpresets.moc"

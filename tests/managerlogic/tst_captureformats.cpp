/*
 * Checks how GStreamer caps become the rows of capture formats offered for a camera, and how those
 * rows then yield source caps, the current format and the size and rate options. Most tests write
 * caps as text, have them parsed and turned into rows, and compare the rows flattened to one
 * string by summary. For random caps, a simple reference that sorts every candidate must give the
 * same rows as the bounded selection. The later tests take the rows of one fixed caps text and
 * refer to them by position, so its modes and their order matter to them.
 */
#include "manager/inputmodes/CaptureFormatProbe.h"
#include "manager/CaptureFormats.h"
#include "TestDeviceProvider.h"
#include "TestEnvironment.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTest>

#include <gst/gst.h>

#include <random>

#include <sys/resource.h>

using namespace mavo::app;

namespace {

// Text that does not parse gives one row that is no map. summary turns it into "0x0@0/", so a typo
// in a test's caps cannot pass for an expected empty list.
QVariantList formatsOfCaps(const QString& text)
{
    GstCaps* caps = gst_caps_from_string(text.toUtf8().constData());
    if (!caps)
        return {QStringLiteral("unparsable caps")};
    const QVariantList rows = captureFormatsFromCaps(caps);
    gst_caps_unref(caps);
    return rows;
}

// "WxH@fps/pixelFormat" per row, in order: compact enough to compare whole lists.
QString summary(const QVariantList& rows)
{
    // Only four keys are compared, and a missing one reads as 0 or as an empty name. The id, label
    // and caps of a row are checked in jpegModeGivesLabelAndCaps instead.
    QStringList parts;
    for (const QVariant& row : rows) {
        const QVariantMap map = row.toMap();
        parts << QStringLiteral("%1x%2@%3/%4")
                     .arg(map.value(QStringLiteral("width")).toInt())
                     .arg(map.value(QStringLiteral("height")).toInt())
                     .arg(map.value(QStringLiteral("fps")).toInt())
                     .arg(map.value(QStringLiteral("pixelFormat")).toString());
    }
    return parts.join(QLatin1Char(' '));
}

// Shows the candidates before the unverified ones are dropped, marking those with a question mark:
// widths {640,1280} with heights {480,720} give "640x480? 1280x720?". There is one entry per
// candidate, not per size, so callers use a single rate.
QString candidateSizes(const QString& text)
{
    GstCaps* caps = gst_caps_from_string(text.toUtf8().constData());
    if (!caps)
        return QStringLiteral("unparsable caps");
    QStringList parts;
    for (const CaptureMode& mode : captureCandidatesFromCaps(caps))
        parts << QStringLiteral("%1x%2%3").arg(mode.width).arg(mode.height).arg(mode.verified ? "" : "?");
    gst_caps_unref(caps);
    return parts.join(QLatin1Char(' '));
}

// Holds just the four keys that describe a mode. Tests that need media or verified insert them
// themselves.
QVariantMap format(const QString& pixelFormat, int width, int height, int fps)
{
    return {{QStringLiteral("pixelFormat"), pixelFormat},
            {QStringLiteral("width"), width},
            {QStringLiteral("height"), height},
            {QStringLiteral("fps"), fps}};
}

QVariantList rowsOf(const QString& caps)
{
    return formatsOfCaps(caps);
}

// The rows as sorting every candidate gives them: all of them in the
// capture-format order (of equal modes the verified one first), repeats
// removed, the first 40, the verified ones. Caps with two sizes of the same
// area are left out: their order was never fixed.
bool sortedRows(const QString& text, QString* rows)
{
    GstCaps* caps = gst_caps_from_string(text.toUtf8().constData());
    if (!caps)
        return false;
    QList<CaptureMode> candidates = captureCandidatesFromCaps(caps);
    gst_caps_unref(caps);
    QHash<qint64, QPair<int, int>> sizeOfArea;
    for (const CaptureMode& mode : candidates) {
        // Widened before multiplying, so that large sizes cannot overflow an int.
        const qint64 area = qint64(mode.width) * mode.height;
        const auto size = qMakePair(mode.width, mode.height);
        // For an area not seen yet, value() returns the size itself and the test passes. Only a
        // second, different size of a known area, such as 1080x1920 after 1920x1080, ends the
        // function with false.
        if (sizeOfArea.value(area, size) != size)
            return false;
        sizeOfArea.insert(area, size);
    }
    // When neither mode comes before the other they are the same mode, and the verified one goes
    // first. The loop below keeps the first of equals, so without this tie-break a guess from a
    // range could hide the exact mode.
    std::sort(candidates.begin(), candidates.end(), [](const CaptureMode& a, const CaptureMode& b) {
        if (captureModeBefore(a, b) || captureModeBefore(b, a))
            return captureModeBefore(a, b);
        return a.verified && !b.verified;
    });
    QList<CaptureMode> first;
    for (const CaptureMode& mode : qAsConst(candidates)) {
        // Comparing with the last kept mode is enough, because sorting has put equal modes next to
        // each other. The verified flag is left out of the comparison on purpose: it does not make
        // a different mode.
        const bool repeat = !first.isEmpty() && first.constLast().width == mode.width
            && first.constLast().height == mode.height && first.constLast().fps == mode.fps
            && first.constLast().pixelFormat == mode.pixelFormat;
        if (!repeat)
            first.append(mode);
        // The cut counts unverified modes too, and they are dropped only afterwards. The result
        // can therefore hold fewer than 40 rows even if more verified modes follow.
        if (first.size() == kMaxCaptureFormatCandidates)
            break;
    }
    QStringList parts;
    for (const CaptureMode& mode : qAsConst(first)) {
        if (mode.verified)
            parts << QStringLiteral("%1x%2@%3/%4").arg(mode.width).arg(mode.height).arg(mode.fps).arg(mode.pixelFormat);
    }
    *rows = parts.join(QLatin1Char(' '));
    return true;
}

// Caps of every shape the probe reads: one to six structures of JPEG or raw
// media (with and without formats, and one it skips), single sizes, size
// lists and ranges, rate lists with zero and NTSC rates, rate ranges.
QString randomCaps(std::mt19937& random)
{
    static const QList<QPair<int, int>> sizes{{3840, 2160}, {2560, 1440}, {1920, 1080}, {1600, 1200}, {1280, 960},
                                              {1280, 720},  {1024, 768},  {960, 540},   {800, 600},   {640, 480},
                                              {640, 360},   {424, 240},   {352, 288},   {320, 240},   {176, 144}};
    static const QStringList rates{"0/1",   "5/1",  "10/1", "15/1", "24/1",       "25/1",
                                   "30/1",  "50/1", "60/1", "120/1", "30000/1001", "15000/1001"};
    static const QStringList formats{"YUY2", "NV12", "I420", "RGB", "GRAY8"};
    // Gives 0 to count - 1, so count must be positive. It uses the engine's raw numbers, which the
    // C++ standard fixes for a given seed, while the library's distributions may differ between
    // implementations.
    const auto pick = [&random](int count) { return int(random() % unsigned(count)); };
    // Values are drawn with replacement, so a list can name the same format or rate twice and the
    // removal of repeats gets work too.
    const auto listOf = [&](const QStringList& values, int most) {
        QStringList chosen;
        const int count = 1 + pick(most);
        for (int i = 0; i < count; ++i)
            chosen << values.at(pick(values.size()));
        return QStringLiteral("{%1}").arg(chosen.join(QLatin1Char(',')));
    };

    QStringList structures;
    const int structureCount = 1 + pick(8);
    for (int i = 0; i < structureCount; ++i) {
        QString structure;
        switch (pick(5)) {
        case 0: structure = QStringLiteral("image/jpeg"); break;
        case 1: structure = QStringLiteral("image/jpg"); break;
        case 2: structure = QStringLiteral("video/x-raw,format=") + listOf(formats, 5); break;
        case 3: structure = QStringLiteral("video/x-raw"); break;
        // One in four of these, about one structure in twenty overall, is H.264, which the probe
        // has to skip. The others add to the JPEG share.
        default: structure = pick(4) == 0 ? QStringLiteral("video/x-h264") : QStringLiteral("image/jpeg"); break;
        }
        const QPair<int, int> a = sizes.at(pick(sizes.size()));
        const QPair<int, int> b = sizes.at(pick(sizes.size()));
        switch (pick(4)) {
        // Two of the four cases give a single size, so that enough caps contain exact modes and
        // the compared rows are not mostly empty.
        case 0:
        case 1:
            structure += QStringLiteral(",width=%1,height=%2").arg(a.first).arg(a.second);
            break;
        case 2:
            structure += QStringLiteral(",width={%1,%2},height={%3,%4}").arg(a.first).arg(b.first).arg(a.second).arg(b.second);
            break;
        default:
            // The upper ends are raised by one because a GStreamer range needs its lower end below
            // its upper one. If both picks are 640x480, this still gives width=[640,641] and
            // height=[480,481].
            structure += QStringLiteral(",width=[%1,%2],height=[%3,%4]")
                             .arg(qMin(a.first, b.first))
                             .arg(qMax(a.first, b.first) + 1)
                             .arg(qMin(a.second, b.second))
                             .arg(qMax(a.second, b.second) + 1);
            break;
        }
        // The lower end is 1 to 15 and the upper end 30 to 59, so the range can never be empty or
        // reversed.
        if (pick(5) == 0)
            structure += QStringLiteral(",framerate=[%1/1,%2/1]").arg(1 + pick(15)).arg(30 + pick(30));
        else
            structure += QStringLiteral(",framerate=") + listOf(rates, 10);
        structures << structure;
    }
    return structures.join(QStringLiteral("; "));
}

// N formats, sizes and rates in one structure, as a camera that lists all it
// can do in one go: widths and heights are lists that pair up, so nothing is
// exact.
QString longPairedCaps(int n)
{
    QStringList formats, widths, heights, rates;
    for (int i = 0; i < n; ++i) {
        // Padding to three digits makes the order by name equal the order by number: F009 sorts
        // before F010. Sizes run from 16x9 to 1600x900 and rates from 1 to 100 when n is 100.
        formats << QStringLiteral("F%1").arg(i, 3, 10, QLatin1Char('0'));
        widths << QString::number(16 + 16 * i);
        heights << QString::number(9 + 9 * i);
        rates << QStringLiteral("%1/1").arg(i + 1);
    }
    return QStringLiteral("video/x-raw,format={%1},width={%2},height={%3},framerate={%4}")
        .arg(formats.join(','), widths.join(','), heights.join(','), rates.join(','));
}

// N exact sizes, smallest first, each with N formats and N rates.
QString longExactCaps(int n)
{
    QStringList formats, rates, structures;
    for (int i = 0; i < n; ++i) {
        formats << QStringLiteral("F%1").arg(i, 3, 10, QLatin1Char('0'));
        rates << QStringLiteral("%1/1").arg(i + 1);
    }
    // The largest size and the highest rate come last, so a probe that simply stopped after the
    // first 40 modes would return the wrong ones.
    for (int i = 0; i < n; ++i)
        structures << QStringLiteral("video/x-raw,format={%1},width=%2,height=%3,framerate={%4}")
                          .arg(formats.join(','))
                          .arg(16 + 16 * i)
                          .arg(9 + 9 * i)
                          .arg(rates.join(','));
    return structures.join(QStringLiteral("; "));
}

// The high-water mark of resident memory, which Linux reports in KiB. It never falls during the
// life of the process, so only the growth between two readings says something about the work in
// between.
qint64 peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Gives four rows: 0 is 1920x1080 at 30, 1 the same size at 15, 2 is 1280x720 at 30 and 3 is YUY2
// 640x480 at 30. Tests below rely on these positions.
const QString kTwoMjpegModes = QStringLiteral(
    "image/jpeg,width=1920,height=1080,framerate={30/1,15/1}; "
    "image/jpeg,width=1280,height=720,framerate=30/1; "
    "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1");

} // namespace

class TestCaptureFormats : public QObject
{
    Q_OBJECT

    TestEnvironment m_env;

private Q_SLOTS:
    // GStreamer is initialised before the test provider registers with it. That provider is needed
    // by probeReadsDeviceCaps; the other tests work on parsed caps or plain maps.
    void initTestCase()
    {
        QVERIFY(m_env.isValid());
        m_env.applyToCurrentProcess();
        gst_init(nullptr, nullptr);
        QVERIFY(TestDeviceProvider::registerProvider());
    }

    // First, while the process's peak memory is still low. The modes of
    // these caps number a million; the rows are the first 40 of them.
    void longCapsCostBoundedWork_data()
    {
        QTest::addColumn<QString>("caps");
        QTest::addColumn<QString>("rows");
        // No row is expected: width and height are both lists, so none of the million modes is
        // verified, including the 40 that survive the cut.
        QTest::newRow("100 formats x 100 sizes x 100 rates") << longPairedCaps(100) << QString();
        QStringList best;
        // The largest size at its highest rate exists in 100 formats, which sort by name. F000 to
        // F039 already fill the 40 places, so no lower rate or smaller size appears.
        for (int i = 0; i < kMaxCaptureFormatCandidates; ++i)
            best << QStringLiteral("1600x900@100/F%1").arg(i, 3, 10, QLatin1Char('0'));
        QTest::newRow("100 exact sizes smallest first") << longExactCaps(100) << best.join(QLatin1Char(' '));
    }
    void longCapsCostBoundedWork()
    {
        QFETCH(QString, caps);
        QFETCH(QString, rows);
        GstCaps* parsed = gst_caps_from_string(caps.toUtf8().constData());
        QVERIFY(parsed);
        // Read after parsing, so the memory of the caps themselves is not charged to the probe.
        const qint64 peakBefore = peakResidentKiB();
        QElapsedTimer clock;
        clock.start();
        qint64 examined = 0;
        const QVariantList listed = captureFormatsFromCaps(parsed, &examined);
        const qint64 elapsed = clock.elapsed();
        // Memory taken below an earlier peak would not show up here, which is why an earlier,
        // hungrier test would make this check meaningless.
        const qint64 peakGrowth = peakResidentKiB() - peakBefore;
        gst_caps_unref(parsed);
        QCOMPARE(summary(listed), rows);
        // The counter comes from the probe itself and does not depend on the machine: at most 2000
        // looks for a million modes, or one in 500.
        QVERIFY2(examined <= 2000, qPrintable(QString::number(examined)));
        QVERIFY2(peakGrowth < 20 * 1024, qPrintable(QStringLiteral("%1 KiB").arg(peakGrowth)));
        // Far above what it takes, even under a sanitizer on a busy machine.
        QVERIFY2(elapsed < 250, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
    }

    void sameRowsAsSortingEveryCandidate()
    {
        // A fixed seed gives the same 400 caps on every run, so a failure can be repeated and the
        // two totals at the end stay put.
        std::mt19937 random(20261227);
        int compared = 0;
        int overForty = 0;
        for (int i = 0; i < 400; ++i) {
            const QString caps = randomCaps(random);
            QString expected;
            // False means that the reference has no defined order for these caps. They are passed
            // over, and the minimum of 300 below keeps that from emptying the test.
            if (!sortedRows(caps, &expected))
                continue;
            ++compared;
            GstCaps* parsed = gst_caps_from_string(caps.toUtf8().constData());
            // Counts caps with more candidates than the limit, before repeats are removed. Caps
            // below the limit would agree even if the cut picked the wrong modes.
            overForty += captureCandidatesFromCaps(parsed).size() > kMaxCaptureFormatCandidates ? 1 : 0;
            gst_caps_unref(parsed);
            // The caps text is the failure message, so it can be copied into capsRows_data as a
            // case of its own.
            QVERIFY2(summary(formatsOfCaps(caps)) == expected, qPrintable(caps));
        }
        // The table must have put the cut to work.
        QVERIFY2(compared >= 300, qPrintable(QString::number(compared)));
        QVERIFY2(overForty >= 80, qPrintable(QString::number(overForty)));
    }

    void jpegModeGivesLabelAndCaps()
    {
        const QVariantList rows =
            formatsOfCaps(QStringLiteral("image/jpeg,width=1920,height=1080,framerate={30/1,15/1}"));
        QCOMPARE(rows.size(), 2);
        // The id is the row's position in the list. The label says MJPEG while pixelFormat keeps
        // the media type, and the caps name one rate only, although the source listed two.
        const QVariantMap first = rows.at(0).toMap();
        QCOMPARE(first.value(QStringLiteral("id")).toInt(), 0);
        QCOMPARE(first.value(QStringLiteral("label")).toString(), QString::fromUtf8("1920×1080 @ 30fps (MJPEG)"));
        QCOMPARE(first.value(QStringLiteral("caps")).toString(),
                 QStringLiteral("image/jpeg,width=1920,height=1080,framerate=30/1"));
        QCOMPARE(first.value(QStringLiteral("pixelFormat")).toString(), QStringLiteral("image/jpeg"));
        QCOMPARE(first.value(QStringLiteral("verified")).toBool(), true);
        const QVariantMap second = rows.at(1).toMap();
        QCOMPARE(second.value(QStringLiteral("id")).toInt(), 1);
        QCOMPARE(second.value(QStringLiteral("fps")).toInt(), 15);
    }

    void capsRows_data()
    {
        QTest::addColumn<QString>("caps");
        QTest::addColumn<QString>("rows");
        // The ends of the ranges do become candidates, but unverified ones, so nothing is left to
        // offer.
        QTest::newRow("int ranges are never exact")
            << "video/x-raw,format=YUY2,width=[320,1920],height=[240,1080],framerate=30/1" << "";
        // 30000/1001 is about 29.97 and rounds to 30, the same mode as 30/1. Three rates therefore
        // give two rows.
        QTest::newRow("29.97 merges with 30")
            << "image/jpeg,width=640,height=480,framerate={30/1,15/1,30000/1001}"
            << "640x480@30/image/jpeg 640x480@15/image/jpeg";
        QTest::newRow("zero rate ignored") << "image/jpeg,width=640,height=480,framerate={0/1,30/1}"
                                           << "640x480@30/image/jpeg";
        QTest::newRow("only zero rate") << "image/jpeg,width=640,height=480,framerate=0/1" << "";
        QTest::newRow("rate range gives its ends, unverified")
            << "image/jpeg,width=640,height=480,framerate=[5/1,30/1]" << "";
        // Without a format field the media type itself stands as the pixel format.
        QTest::newRow("raw without format")
            << "video/x-raw,width=640,height=480,framerate=30/1" << "640x480@30/video/x-raw";
        // Both spellings end up as image/jpeg, so the two structures describe equal modes and one
        // is removed as a repeat.
        QTest::newRow("jpg and jpeg are one mode")
            << "image/jpg,width=640,height=480,framerate=30/1; image/jpeg,width=640,height=480,framerate=30/1"
            << "640x480@30/image/jpeg";
        QTest::newRow("pixel formats ascending at equal size and rate")
            << "video/x-raw,format={YUY2,NV12},width=640,height=480,framerate=30/1"
            << "640x480@30/NV12 640x480@30/YUY2";
        // Ordered by pixels: 2073600 for 1920x1080, 921600 for 1280x720, 307200 for 640x480.
        // Within one size the higher rate comes first.
        QTest::newRow("area, then rate")
            << kTwoMjpegModes
            << "1920x1080@30/image/jpeg 1920x1080@15/image/jpeg 1280x720@30/image/jpeg 640x480@30/YUY2";
        QTest::newRow("other media skipped")
            << "video/x-h264,width=1920,height=1080,framerate=30/1; image/jpeg,width=320,height=240,framerate=15/1"
            << "320x240@15/image/jpeg";
        // The lists do not say which width belongs to which height, so the pairs 640x480 and
        // 1280x720 stay guesses and are dropped.
        QTest::newRow("paired size lists are not exact")
            << "image/jpeg,width={640,1280},height={480,720},framerate=30/1" << "";
        // The upper corner of the range is also 1920x1080 at 30. Had that unverified copy been
        // kept instead of the exact one, the row would be missing.
        QTest::newRow("exact mode beats its range duplicate")
            << "image/jpeg,width=[640,1920],height=[480,1080],framerate=30/1; "
               "image/jpeg,width=1920,height=1080,framerate=30/1"
            << "1920x1080@30/image/jpeg";
        QTest::newRow("negative size dropped") << "image/jpeg,width=-5,height=480,framerate=30/1" << "";
        // Both sizes have 2073600 pixels, so the width decides, whatever the order in the caps.
        QTest::newRow("equal areas: the wider first")
            << "image/jpeg,width=1080,height=1920,framerate=30/1; image/jpeg,width=1920,height=1080,framerate=30/1"
            << "1920x1080@30/image/jpeg 1080x1920@30/image/jpeg";
        QTest::newRow("equal areas: an exact mode beats its range duplicate")
            << "image/jpeg,width=[1080,1920],height=[1080,1920],framerate=30/1; "
               "image/jpeg,width=1080,height=1920,framerate=30/1; image/jpeg,width=1920,height=1080,framerate=30/1"
            << "1920x1080@30/image/jpeg 1080x1920@30/image/jpeg";
    }
    void capsRows()
    {
        QFETCH(QString, caps);
        QFETCH(QString, rows);
        QCOMPARE(summary(formatsOfCaps(caps)), rows);
    }

    void frameSizeRules_data()
    {
        QTest::addColumn<QString>("caps");
        QTest::addColumn<QString>("sizes");
        const QString rate = QStringLiteral(",framerate=30/1");
        QTest::newRow("one and one") << "image/jpeg,width=640,height=480" + rate << "640x480";
        // Lists of equal length are paired by position, not multiplied: two sizes and not four.
        QTest::newRow("paired lists") << "image/jpeg,width={640,1280},height={480,720}" + rate
                                      << "640x480? 1280x720?";
        QTest::newRow("one width, height list") << "image/jpeg,width=640,height={360,480}" + rate
                                                << "640x360? 640x480?";
        QTest::newRow("width list, one height") << "image/jpeg,width={640,854},height=480" + rate
                                                << "854x480? 640x480?";
        QTest::newRow("both ranges: the corners") << "image/jpeg,width=[320,1920],height=[240,1080]" + rate
                                                  << "1920x1080? 320x240?";
        QTest::newRow("one width, height range") << "image/jpeg,width=640,height=[360,480]" + rate
                                                 << "640x360? 640x480?";
        // Three widths cannot be paired with two heights, so only the largest and the smallest of
        // each are combined and the width 640 is not used.
        QTest::newRow("uneven lists: the corners") << "image/jpeg,width={320,640,1280},height={240,720}" + rate
                                                   << "1280x720? 320x240?";
        // A size needs both dimensions; with one missing there is no candidate at all.
        QTest::newRow("missing height") << "image/jpeg,width=640" + rate << "";
    }
    void frameSizeRules()
    {
        QFETCH(QString, caps);
        QFETCH(QString, sizes);
        // Candidates come per structure in rule order; compare as a set.
        QStringList actual = candidateSizes(caps).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Empty parts are skipped so that an empty text becomes an empty list and not a list with
        // one empty entry.
        QStringList expected = sizes.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        actual.sort();
        expected.sort();
        QCOMPARE(actual, expected);
    }

    void fortyCandidatesAreConsideredBeforeUnverifiedAreDropped()
    {
        QStringList names;
        // The 39 modes of 4000x3000 sort first and take 39 places. 1920x1080 at 30 gets the 40th
        // and the same size at 15 is cut. Dropping the unverified ones before the cut would give
        // two rows.
        for (int i = 0; i < 39; ++i)
            names << QStringLiteral("F%1").arg(i, 2, 10, QLatin1Char('0'));
        // 39 inexact modes at the largest area come first, so only one exact mode fits.
        const QString caps = QStringLiteral("video/x-raw,format={%1},width=[1,4000],height=[1,3000],framerate=30/1; "
                                            "image/jpeg,width=1920,height=1080,framerate={30/1,15/1}")
                                 .arg(names.join(QLatin1Char(',')));
        QCOMPARE(summary(formatsOfCaps(caps)), QStringLiteral("1920x1080@30/image/jpeg"));
    }

    void probeReadsDeviceCaps()
    {
        TestDeviceProvider::DeviceConfig config;
        config.caps = kTwoMjpegModes;
        GstDevice* device = TestDeviceProvider::createDevice(config);
        QVERIFY(device);
        const QVariantList rows = probeCaptureFormats(device);
        // The test owns the reference createDevice returned and gives it back here. The rows are
        // plain values and stay usable afterwards.
        gst_object_unref(device);
        QCOMPARE(summary(rows), summary(formatsOfCaps(kTwoMjpegModes)));
        QCOMPARE(rows.size(), 4);
        QVERIFY(probeCaptureFormats(nullptr).isEmpty());
    }

    void collectors()
    {
        QList<int> ints;
        // One GValue serves several types in turn. It has to be unset before each new
        // g_value_init, which expects a zeroed value.
        GValue value = G_VALUE_INIT;
        g_value_init(&value, G_TYPE_INT64);
        g_value_set_int64(&value, 1080);
        collectIntValues(&value, ints);
        g_value_unset(&value);
        g_value_init(&value, G_TYPE_INT);
        // Negative numbers pass through the collector. They are sorted out later, as the negative
        // size case in capsRows_data shows.
        g_value_set_int(&value, -3);
        collectIntValues(&value, ints);
        g_value_unset(&value);
        g_value_init(&value, G_TYPE_STRING);
        g_value_set_string(&value, "640");
        // A string adds no number even if it reads like one: "640" is missing from the list
        // compared below.
        collectIntValues(&value, ints);
        QCOMPARE(collectStringValues(&value), QStringList{QStringLiteral("640")});
        g_value_set_string(&value, "");
        QVERIFY(collectStringValues(&value).isEmpty());
        g_value_unset(&value);
        collectIntValues(nullptr, ints);
        QCOMPARE(ints, (QList<int>{1080, -3}));
        QCOMPARE(sortedUniqueInts({30, 15, 30, 5}), (QList<int>{5, 15, 30}));

        GstStructure* s = gst_structure_from_string(
            "x,format={YUY2,NV12},rates={30/1,[10/1,60/1],0/1},w=[2,8]", nullptr);
        QVERIFY(s);
        QCOMPARE(collectStringValues(gst_structure_get_value(s, "format")),
                 (QStringList{QStringLiteral("YUY2"), QStringLiteral("NV12")}));
        QList<int> rates;
        // A range inside a list adds its two ends and a zero rate adds nothing: 30/1, [10/1,60/1]
        // and 0/1 become 30, 10, 60. The order found is kept, unsorted.
        collectFpsValues(gst_structure_get_value(s, "rates"), rates);
        QCOMPARE(rates, (QList<int>{30, 10, 60}));
        QList<int> widths;
        collectIntValues(gst_structure_get_value(s, "w"), widths);
        QCOMPARE(widths, (QList<int>{2, 8}));
        // The values read above belong to the structure, so it is freed after the last of them is
        // used.
        gst_structure_free(s);
    }

    void pixelFormatLabels_data()
    {
        QTest::addColumn<QString>("pixelFormat");
        QTest::addColumn<QString>("label");
        QTest::newRow("jpeg media") << "image/jpeg" << "MJPEG";
        QTest::newRow("mjpeg any case") << "mjpeg" << "MJPEG";
        QTest::newRow("jpeg") << "Jpeg" << "MJPEG";
        QTest::newRow("raw alone") << "video/x-raw" << "RAW";
        // The format is taken out of the caps text and put in upper case. Caps text with no format
        // field falls back to RAW, and a media type that is neither JPEG nor raw is returned
        // unchanged.
        QTest::newRow("raw caps with lower-case format") << "video/x-raw, format=yuy2, width=1" << "YUY2";
        QTest::newRow("raw caps without format") << "video/x-raw,width=640" << "RAW";
        QTest::newRow("plain name") << "nv12" << "NV12";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("other media") << "image/png" << "image/png";
    }
    void pixelFormatLabels()
    {
        QFETCH(QString, pixelFormat);
        QFETCH(QString, label);
        QCOMPARE(pixelFormatLabel(pixelFormat), label);
    }

    void capsTexts_data()
    {
        QTest::addColumn<QVariantMap>("format");
        QTest::addColumn<QString>("caps");
        QTest::newRow("MJPEG") << format("MJPEG", 1280, 720, 30)
                               << "image/jpeg,width=1280,height=720,framerate=30/1";
        // A size or rate of zero, or an empty pixel format, gives an empty text rather than caps
        // that name only part of a mode.
        QTest::newRow("zero width") << format("MJPEG", 0, 720, 30) << "";
        QTest::newRow("zero rate") << format("YUY2", 640, 480, 0) << "";
        QTest::newRow("no pixel format") << format("", 640, 480, 30) << "";
        QTest::newRow("format name") << format("YUY2", 640, 480, 15)
                                     << "video/x-raw,format=YUY2,width=640,height=480,framerate=15/1";
        QTest::newRow("bare raw") << format("video/x-raw", 640, 480, 30)
                                  << "video/x-raw,width=640,height=480,framerate=30/1";
        // The pixel format may itself be caps text. The key is matched in any case and with spaces
        // around it, and of NV12 and I420 the later one counts.
        QTest::newRow("raw caps text, last format wins")
            << format("video/x-raw, Format=NV12 ,format=I420", 640, 480, 30)
            << "video/x-raw,format=I420,width=640,height=480,framerate=30/1";
    }
    void capsTexts()
    {
        QFETCH(QVariantMap, format);
        QFETCH(QString, caps);
        QCOMPARE(capsForFormat(format), caps);
    }

    void onlyWiredCamerasHaveFormats()
    {
        QVERIFY(cameraHasCaptureFormats(QStringLiteral("cam_0123456789ab"), QStringLiteral("wired")));
        // With no connection type given, the id decides: this one counts as wired, while
        // cam_wireless below does not. An empty id is refused even when the type says wired.
        QVERIFY(cameraHasCaptureFormats(QStringLiteral("cam_0123456789ab"), QString()));
        QVERIFY(!cameraHasCaptureFormats(QString(), QStringLiteral("wired")));
        QVERIFY(!cameraHasCaptureFormats(QStringLiteral("cam_wireless"), QString()));
        QVERIFY(!cameraHasCaptureFormats(QStringLiteral("cam_wireless_0123"), QStringLiteral("wireless")));
    }

    void storedFormatChoosesSourceCaps()
    {
        const QVariantList rows = rowsOf(kTwoMjpegModes);
        QCOMPARE(sourceCapsForStoredFormat(rows, format("image/jpeg", 1920, 1080, 15)),
                 QStringLiteral("image/jpeg,width=1920,height=1080,framerate=15/1"));
        // The stored pixel format is no longer offered at that size and rate: another one is.
        QCOMPARE(sourceCapsForStoredFormat(rows, format("NV12", 640, 480, 30)),
                 QStringLiteral("video/x-raw,format=YUY2,width=640,height=480,framerate=30/1"));
        // Another pixel format may stand in, but not another size: no row has 800x600, so the
        // result is empty. A camera with nothing stored gets the same answer.
        QCOMPARE(sourceCapsForStoredFormat(rows, format("image/jpeg", 800, 600, 30)), QString());
        QCOMPARE(sourceCapsForStoredFormat(rows, QVariantMap()), QString());
    }

    void currentFormatSources()
    {
        const QVariantList rows = rowsOf(kTwoMjpegModes);
        // One object is filled step by step from the weakest source to the strongest, and earlier
        // entries stay set. Each check thus shows which source wins: applied, then the player's,
        // then the stored one, then the first supported row.
        CurrentFormatSources sources;
        QVERIFY(currentFormatFrom(sources).isEmpty());

        sources.supportedFormats = rows;
        QCOMPARE(currentFormatFrom(sources), rows.at(0).toMap());

        sources.storedFormat = format("image/jpeg", 1280, 720, 30);
        QCOMPARE(currentFormatFrom(sources), rows.at(2).toMap());
        // A stored size that is not offered is ignored, and the choice falls back to the first
        // row.
        sources.storedFormat = format("image/jpeg", 800, 600, 30);
        QCOMPARE(currentFormatFrom(sources), rows.at(0).toMap());

        // With a rate of 0 the player's format is incomplete and is passed over. The stored
        // 800x600 is still set and not offered, so the first row is returned again. Once the rate
        // is 30, the player's format wins.
        QVariantMap negotiated = format("MJPEG", 1280, 720, 0);
        negotiated.insert(QStringLiteral("media"), QStringLiteral("image/jpeg"));
        sources.playerSourceFormat = negotiated;
        QCOMPARE(currentFormatFrom(sources), rows.at(0).toMap());
        negotiated.insert(QStringLiteral("fps"), 30);
        sources.playerSourceFormat = negotiated;
        const QVariantMap fromPlayer = currentFormatFrom(sources);
        QCOMPARE(fromPlayer.value(QStringLiteral("media")).toString(), QStringLiteral("image/jpeg"));
        QCOMPARE(fromPlayer.value(QStringLiteral("verified")).toBool(), true);
        QCOMPARE(fromPlayer.value(QStringLiteral("label")).toString(), QString::fromUtf8("1280×720 @ 30fps (MJPEG)"));

        // The applied format comes back exactly as given, with no label or verified key added,
        // although all three other sources are set.
        const QVariantMap applied = format("YUY2", 640, 480, 30);
        sources.appliedFormat = applied;
        QCOMPARE(currentFormatFrom(sources), applied);
    }

    void resolutionOptionsKeepTheCurrentSize()
    {
        const QVariantList rows = rowsOf(kTwoMjpegModes);
        const QVariantList listed = resolutionOptionsWithCurrent(rows, format("image/jpeg", 1280, 720, 30));
        // Four rows make three sizes, because 1920x1080 occurs at two rates. 1280x720 is among
        // them, so nothing is added.
        QCOMPARE(listed.size(), 3);
        QVERIFY(!listed.at(0).toMap().contains(QStringLiteral("retained")));

        // 800x600 is not offered, so it is put in front of the three and marked retained.
        // Otherwise the size in use would be missing from the choices.
        const QVariantList retained = resolutionOptionsWithCurrent(rows, format("MJPEG", 800, 600, 30));
        QCOMPARE(retained.size(), 4);
        const QVariantMap first = retained.at(0).toMap();
        QCOMPARE(first.value(QStringLiteral("label")).toString(), QString::fromUtf8("800×600"));
        QCOMPARE(first.value(QStringLiteral("retained")).toBool(), true);
        QCOMPARE(resolutionOptionsWithCurrent(rows, QVariantMap()).size(), 3);
    }

    void fpsOptionsKeepTheCurrentRate()
    {
        const QVariantList rows = rowsOf(kTwoMjpegModes);
        // Without a valid width there is no size to list rates for.
        QVERIFY(fpsOptionsWithCurrent(rows, 0, 1080, QVariantMap()).isEmpty());
        QCOMPARE(fpsOptionsWithCurrent(rows, 1920, 1080, QVariantMap()).size(), 2);

        QVariantMap current = format("MJPEG", 1920, 1080, 60);
        current.insert(QStringLiteral("verified"), true);
        // The rows offer 30 and 15 at this size. The current 60 is added in front as a third
        // entry, keeping its own pixel format and its verified flag.
        const QVariantList withCurrent = fpsOptionsWithCurrent(rows, 1920, 1080, current);
        QCOMPARE(withCurrent.size(), 3);
        const QVariantMap first = withCurrent.at(0).toMap();
        QCOMPARE(first.value(QStringLiteral("fps")).toInt(), 60);
        QCOMPARE(first.value(QStringLiteral("label")).toString(), QStringLiteral("60 fps"));
        QCOMPARE(first.value(QStringLiteral("pixelFormat")).toString(), QStringLiteral("MJPEG"));
        QCOMPARE(first.value(QStringLiteral("retained")).toBool(), true);
        QCOMPARE(first.value(QStringLiteral("verified")).toBool(), true);

        // A current format of another size, or a listed rate, adds nothing.
        QCOMPARE(fpsOptionsWithCurrent(rows, 1280, 720, current).size(), 1);
        QCOMPARE(fpsOptionsWithCurrent(rows, 1920, 1080, format("image/jpeg", 1920, 1080, 15)).size(), 2);
        // format() sets no verified key, and the option made from it must not claim one.
        const QVariantMap unverified =
            fpsOptionsWithCurrent(rows, 1920, 1080, format("MJPEG", 1920, 1080, 25)).at(0).toMap();
        QVERIFY(!unverified.contains(QStringLiteral("verified")));
    }
};

QTEST_GUILESS_MAIN(TestCaptureFormats)
#include "tst_captureformats.moc"

// The repair of staging files that a run could not finish, on a disk with no
// byte left and on files damaged in ways no recorder writes them: real
// fragmented files by GStreamer's muxer, read back through GStreamer.
#include "FragmentedMp4.h"
#include "Mp4HeaderPlacement.h"
#include "LogCapture.h"
#include "RecordingFileFacts.h"
#include "RecordingRecovery.h"
#include "RecordingStagingClaims.h"
#include "SmallDisk.h"
#include "StagingFileRecording.h"
#include "TestEnvironment.h"
#include "TestMounts.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <optional>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

using mavo::video::Mp4FileFacts;
using mavo::video::RecoveredStagingFile;

namespace {

// Writes a file until the volume takes no byte more, and tells whether it
// refuses even one more byte in a new page then.
bool fillToTheLastByte(const QString& path)
{
    QFile filler(path);
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    for (qint64 block = 1 << 20; block >= 1;) {
        if (filler.write(QByteArray(block, 'f')) != block)
            block /= 2;
    }
    QFile probe(path + QStringLiteral(".probe"));
    const bool refused = probe.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && probe.write("x", 1) != 1;
    probe.remove();
    return refused;
}

// A camera's own stream, copied as it comes, and one the program encodes.
const QString kCameraStream = QStringLiteral("x264enc bframes=0 key-int-max=30 ! video/x-h264,profile=high");
const QString kEncoded = QStringLiteral("openh264enc");

struct TopBox
{
    qint64 offset = 0;
    qint64 size = 0;
    QByteArray type;
};

QList<TopBox> topLevelBoxes(const QByteArray& bytes)
{
    QList<TopBox> boxes;
    for (qint64 at = 0; at + 8 <= bytes.size();) {
        const qint64 size = qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData() + at));
        if (size < 8)
            break;
        boxes.append({at, size, bytes.mid(at + 4, 4)});
        at += size;
    }
    return boxes;
}

void putBe32(QByteArray& bytes, qint64 at, quint32 value)
{
    qToBigEndian<quint32>(value, reinterpret_cast<uchar*>(bytes.data() + at));
}

// Every box of that type inside the top-level box `parent` (one level of
// nesting in "traf").
QList<qint64> innerBoxes(const QByteArray& bytes, const TopBox& parent, const QByteArray& type)
{
    QList<qint64> found;
    const qint64 end = parent.offset + parent.size;
    for (qint64 at = parent.offset + 8; at + 8 <= end;) {
        const qint64 size = qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData() + at));
        if (size < 8 || at + size > end)
            break;
        const QByteArray name = bytes.mid(at + 4, 4);
        if (name == type)
            found.append(at);
        if (name == "traf")
            found += innerBoxes(bytes, {at, size, name}, type);
        at += size;
    }
    return found;
}

// A page boundary inside a fragment's header that follows its media data:
// the fragment's end, and where the file is cut.
std::optional<std::pair<qint64, qint64>> pageBoundaryInAFragmentHeader(const QString& path)
{
    const QList<TopBox> boxes = topLevelBoxes(fileBytes(path));
    constexpr qint64 kPage = 4096;
    for (qsizetype i = 1; i < boxes.size(); ++i) {
        const TopBox& box = boxes.at(i);
        if (box.type != "moof" || boxes.at(i - 1).type != "mdat")
            continue;
        const qint64 boundary = (box.offset / kPage + 1) * kPage;
        if (boundary < box.offset + box.size)
            return std::make_pair(box.offset + box.size, boundary);
    }
    return std::nullopt;
}

// Whether the file plays from a key frame to its end, every frame the
// header gives.
QString playsWhole(const QString& path, qint64 frames)
{
    const RecordingFileFacts facts = readRecordingFile(path);
    if (!facts.playsToEnd || facts.samples != frames || facts.leadingDeltaSamples != 0 || !facts.firstSampleHasIdr
        || qAbs(facts.durationMs - frames * 1000 / 30) > 40)
        return QStringLiteral("plays=%1 samples=%2 of %3 leading=%4 idr=%5 durationMs=%6")
            .arg(facts.playsToEnd)
            .arg(facts.samples)
            .arg(frames)
            .arg(facts.leadingDeltaSamples)
            .arg(facts.firstSampleHasIdr)
            .arg(facts.durationMs);
    return {};
}

// How many frames GStreamer's H.264 decoder makes of the file, played from
// its start to its end; -1 when the demuxer or the decoder fails on the way.
qint64 decodedFrames(const QString& path)
{
    const QString launch =
        QStringLiteral("filesrc location=\"%1\" ! qtdemux ! h264parse ! avdec_h264 ! appsink name=out sync=false").arg(path);
    GstElement* launched = gst_parse_launch(launch.toUtf8().constData(), nullptr);
    if (!launched)
        return -1;
    g_autoptr(GstElement) pipeline = GST_ELEMENT(gst_object_ref_sink(launched));
    g_autoptr(GstElement) sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    qint64 frames = 0;
    while (GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 10 * GST_SECOND)) {
        gst_sample_unref(sample);
        ++frames;
    }
    g_autoptr(GstBus) bus = gst_element_get_bus(pipeline);
    g_autoptr(GstMessage) error = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    const bool ended = gst_app_sink_is_eos(GST_APP_SINK(sink));
    gst_element_set_state(pipeline, GST_STATE_NULL);
    return ended && !error ? frames : -1;
}

// The top-level box of that type, the `nth` one from 0.
std::optional<TopBox> nthBox(const QList<TopBox>& boxes, const QByteArray& type, int nth)
{
    for (const TopBox& box : boxes) {
        if (box.type == type && nth-- == 0)
            return box;
    }
    return std::nullopt;
}

// The sample sizes of a fragment header whose run gives each sample's size.
QList<quint32> runSampleSizes(const QByteArray& bytes, const TopBox& moof)
{
    QList<quint32> sizes;
    for (const qint64 at : innerBoxes(bytes, moof, "trun")) {
        const quint32 flags = qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData() + at + 8)) & 0xFFFFFF;
        const quint32 count = qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData() + at + 12));
        qint64 q = at + 16 + ((flags & 0x001) ? 4 : 0) + ((flags & 0x004) ? 4 : 0);
        const int fields = ((flags & 0x100) ? 1 : 0) + ((flags & 0x200) ? 1 : 0) + ((flags & 0x400) ? 1 : 0)
            + ((flags & 0x800) ? 1 : 0);
        if (!(flags & 0x200))
            return {};
        for (quint32 i = 0; i < count; ++i, q += 4 * fields) {
            const qint64 sizeAt = q + ((flags & 0x100) ? 4 : 0);
            sizes.append(qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData() + sizeAt)));
        }
    }
    return sizes;
}

// Damages one field of a real staging file as a failing disk or a crafted
// file does; false when the file has no such field.
bool damageField(QByteArray& bytes, const QString& damage)
{
    const QList<TopBox> boxes = topLevelBoxes(bytes);
    const std::optional<TopBox> mdat = nthBox(boxes, "mdat", 0);
    const std::optional<TopBox> moov = nthBox(boxes, "moov", 0);
    if (!mdat || !moov)
        return false;
    const quint32 value = damage.section(QLatin1Char('='), 1).toUInt(nullptr, 16);
    const QString field = damage.section(QLatin1Char('='), 0, 0);
    const auto inMoov = [&](const char* type) { return bytes.indexOf(type, moov->offset); };
    if (field == QLatin1String("first-mdat-size")) {
        putBe32(bytes, mdat->offset, value);
    } else if (field == QLatin1String("mdat-largesize")) {
        // The muxer's "free" in front of the mdat is the room of a 64-bit size.
        if (boxes.at(1).type != "free" || boxes.at(1).size != 8)
            return false;
        bytes.replace(boxes.at(1).offset, 16, QByteArray::fromHex("000000016d646174") + QByteArray(7, '\0') + char(value));
    } else if (field == QLatin1String("moov-size")) {
        putBe32(bytes, moov->offset, value);
    } else if (field == QLatin1String("moov-renamed")) {
        bytes.replace(moov->offset + 4, 4, "xoov");
    } else if (field == QLatin1String("second-moof-size") || field == QLatin1String("second-mdat-size")) {
        const std::optional<TopBox> box = nthBox(boxes, field.startsWith(QLatin1String("second-moof")) ? "moof" : "mdat", 1);
        if (!box)
            return false;
        putBe32(bytes, box->offset, value);
    } else if (field == QLatin1String("avcc-length-size")) {
        const qint64 at = inMoov("avcC") + 4 + 4;
        bytes[at] = char((quint8(bytes.at(at)) & 0xfc) | (value - 1));
    } else if (field == QLatin1String("sample-entries")) {
        putBe32(bytes, inMoov("stsd") + 8, value);
    } else if (field == QLatin1String("sample-entry-size")) {
        putBe32(bytes, inMoov("avc1") - 4, value);
    } else if (field == QLatin1String("sample-size-count")) {
        putBe32(bytes, inMoov("stsz") + 12, value);
    } else if (field == QLatin1String("nested-traf")) {
        for (const TopBox& box : boxes) {
            for (const qint64 at : box.type == "moof" ? innerBoxes(bytes, box, "tfdt") : QList<qint64>())
                bytes.replace(at + 4, 4, "traf");
        }
    } else if (field == QLatin1String("chunk-offset")) {
        const qint64 at = inMoov("stco") + 12;
        putBe32(bytes, at, qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData() + at)) + value);
    } else if (field == QLatin1String("free-boxes")) {
        // In front of the media data, which the headers give by its offsets.
        QByteArray boxes;
        for (quint32 i = 0; i < value; ++i)
            boxes.append(QByteArray::fromHex("0000000866726565"));
        bytes.insert(mdat->offset, boxes);
    } else {
        return false;
    }
    return true;
}

} // namespace

class TestRecordingRepair : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_env;

    QTemporaryDir m_recordings;
    QByteArray m_recorded;

    // A staging file of 135 frames: four whole fragments and the media data
    // of none more, recorded once.
    QByteArray recordedStagingFile()
    {
        if (m_recorded.isEmpty()) {
            const QString path = m_recordings.filePath(QStringLiteral("recorded.mp4.part"));
            if (recordStagingFile(path, kCameraStream, 135))
                m_recorded = fileBytes(path);
        }
        return m_recorded;
    }

    QString stagingIn(const QString& base) const
    {
        const QString folder = base + QStringLiteral("/Cam/2024-05-01");
        return QDir().mkpath(folder) ? folder + QStringLiteral("/20240501-120000_wireless.mp4.part") : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_env.applyToCurrentProcess();
        gst_init(nullptr, nullptr);
    }

    // A disk that fills while a fragment's header is written leaves the
    // staging file ending on a page boundary inside that header: any growth
    // needs a page the disk does not have. The header of the cut fragment
    // takes the room of its last frames; the file plays to its end.
    void aStagingFileOnAFullDiskIsMadePlayable_data()
    {
        QTest::addColumn<QString>("encoder");
        QTest::addColumn<bool>("recovered");
        QTest::newRow("a stream copy, completed at its close") << kCameraStream << false;
        QTest::newRow("a re-encoded recording, completed at its close") << kEncoded << false;
        QTest::newRow("a stream copy, recovered at a start") << kCameraStream << true;
    }
    void aStagingFileOnAFullDiskIsMadePlayable()
    {
        QFETCH(QString, encoder);
        QFETCH(bool, recovered);
        QTemporaryDir dir;
        MAVO_SKIP_IF_REFUSED(tmpfsRefusal());
        SmallDisk disk(dir.path(), "16m");
        QVERIFY2(disk.mounted(), qPrintable(disk.error()));
        const QString staging = stagingIn(dir.path());
        QVERIFY(recordStagingFile(staging, encoder, 1200));
        const std::optional<std::pair<qint64, qint64>> cut = pageBoundaryInAFragmentHeader(staging);
        QVERIFY2(cut, "no fragment header crosses a page boundary");
        QFile file(staging);
        QVERIFY(file.resize(cut->first));
        const qint64 whole = mavo::video::inspectMp4File(staging).frames;
        QVERIFY(file.resize(cut->second));
        QVERIFY(mavo::video::inspectMp4File(staging).frames < whole);
        QVERIFY2(fillToTheLastByte(dir.path() + QStringLiteral("/filler")), "the disk still takes a page");

        QString played = staging;
        if (recovered) {
            const RecoveredStagingFile result = mavo::video::recoverStagingFile(staging);
            QCOMPARE(result.outcome, RecoveredStagingFile::Outcome::Published);
            QVERIFY(!QFile::exists(staging));
            played = result.filePath;
        } else {
            QString error;
            QVERIFY2(mavo::video::completeFragmentedMp4(staging, &error, 30), qPrintable(error));
        }
        const qint64 kept = mavo::video::inspectMp4File(played).frames;
        // Never more than a few of the last frames give their room.
        QVERIFY2(kept <= whole && kept >= whole - 5, qPrintable(QStringLiteral("%1 of %2").arg(kept).arg(whole)));
        const QString fault = playsWhole(played, kept);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // Frames so small that no header for them fits in the room the file has
    // on a full disk: the completion says so and leaves the file as it was,
    // the recovery keeps it, and a start with room publishes it.
    void aFileWhoseHeaderCannotFitIsKeptForALaterStart()
    {
        QTemporaryDir source;
        const QString recorded = source.filePath(QStringLiteral("tiny.mp4.part"));
        QVERIFY(recordStagingFile(recorded, kEncoded, 60, 32));
        const QByteArray bytes = fileBytes(recorded);
        const QList<TopBox> boxes = topLevelBoxes(bytes);
        QVERIFY(boxes.size() >= 4 && boxes.at(0).type == "ftyp" && boxes.at(2).type == "mdat");
        // The first fragment's data up to a few bytes into its third frame's
        // slice: the first two frames are whole (the start of the third
        // shows that the second ended).
        const qint64 data = boxes.at(2).offset + 8;
        QList<qint64> slices;
        for (qint64 at = data; at + 5 <= boxes.at(2).offset + boxes.at(2).size && slices.size() < 3;) {
            const int type = quint8(bytes.at(at + 4)) & 0x1f;
            if (type == 1 || type == 5)
                slices.append(at);
            at += 4 + qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData() + at));
        }
        QCOMPARE(slices.size(), 3);
        const QByteArray start = bytes.mid(data, slices.at(2) + 6 - data);
        // Ends on a page boundary: a free box takes the rest of the page.
        QByteArray file = bytes.left(boxes.at(0).size);
        const qint64 freeSize = 4096 - file.size() - 8 - start.size();
        QVERIFY(freeSize >= 8);
        file.append(QByteArray(freeSize, '\0'));
        putBe32(file, boxes.at(0).size, quint32(freeSize));
        file.replace(boxes.at(0).size + 4, 4, "free");
        file.append(QByteArray::fromHex("000000006d646174")); // "mdat" up to the file's end
        file.append(start);
        QCOMPARE(file.size(), qint64(4096));

        QTemporaryDir dir;
        MAVO_SKIP_IF_REFUSED(tmpfsRefusal());
        SmallDisk disk(dir.path(), "4m");
        QVERIFY2(disk.mounted(), qPrintable(disk.error()));
        const QString staging = stagingIn(dir.path());
        QVERIFY(writeFileBytes(staging, file));
        QCOMPARE(mavo::video::inspectMp4File(staging).frames, qint64(2));
        const QString filler = dir.path() + QStringLiteral("/filler");
        QVERIFY2(fillToTheLastByte(filler), "the disk still takes a page");

        QString error;
        QVERIFY(!mavo::video::completeFragmentedMp4(staging, &error, 30));
        QVERIFY(!error.isEmpty());
        QCOMPARE(fileBytes(staging), file);
        LogCapture log;
        const RecoveredStagingFile kept = mavo::video::recoverStagingFile(staging);
        QCOMPARE(kept.outcome, RecoveredStagingFile::Outcome::Kept);
        QCOMPARE(fileBytes(staging), file);
        QVERIFY(!QFile::exists(staging.chopped(5)));
        const QRegularExpression keptLine(
            QStringLiteral("^recording-recovery kept-unplayable staging=%1 ").arg(QRegularExpression::escape(staging)));
        QCOMPARE(log.count(keptLine), 1);
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^recording-recovery published "))), 0);

        QVERIFY(QFile::remove(filler));
        const RecoveredStagingFile published = mavo::video::recoverStagingFile(staging);
        QCOMPARE(published.outcome, RecoveredStagingFile::Outcome::Published);
        const QString fault = playsWhole(published.filePath, 2);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // Damaged staging files: the recovery's work stays within a few seconds
    // whatever the boxes claim, its arithmetic stays defined (the sanitizer
    // build aborts on what is not), a file in which whole frames can be
    // found is never removed, and what cannot be read is kept as it is.
    void aDamagedStagingFileIsRecoveredOrKept_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("first box's size 0x7FFFFFFF") << "ftyp-size-7fffffff" << "published-all";
        QTest::newRow("first box's size 0") << "ftyp-size-0" << "published-all";
        QTest::newRow("first box's size 33") << "ftyp-size-33" << "published-all";
        QTest::newRow("cut inside the first fragment after ftyp, free, free") << "free-free-cut" << "published";
        QTest::newRow("track runs claiming 0xFFFFFFFF samples") << "trun-count" << "not-removed";
        QTest::newRow("a base data offset near INT64_MAX") << "tfhd-base" << "not-removed";
        QTest::newRow("media data without header full of moov box headers") << "moov-headers" << "kept";
        QTest::newRow("media data without header full of movie headers") << "mvhd-headers" << "kept";
        QTest::newRow("ftyp, then no box") << "ftyp-garbage" << "kept";
    }
    void aDamagedStagingFileIsRecoveredOrKept()
    {
        QFETCH(QString, damage);
        QFETCH(QString, outcome);
        QTemporaryDir dir;
        const QString staging = stagingIn(dir.path());
        QVERIFY(recordStagingFile(staging, kCameraStream, 150));
        QByteArray bytes = fileBytes(staging);
        const qint64 frames = mavo::video::inspectMp4File(staging).frames;
        const QList<TopBox> boxes = topLevelBoxes(bytes);
        QVERIFY(frames >= 90 && boxes.size() > 5 && boxes.at(1).type == "free" && boxes.at(2).type == "mdat");
        if (damage.startsWith(QLatin1String("ftyp-size-"))) {
            putBe32(bytes, 0, damage.mid(10).toUInt(nullptr, 16));
        } else if (damage == QLatin1String("free-free-cut")) {
            // Inside the first fragment's data, written "up to the end".
            bytes.truncate(boxes.at(3).offset - 3000);
            putBe32(bytes, boxes.at(2).offset, 0);
            bytes.insert(boxes.at(2).offset, QByteArray::fromHex("0000000866726565"));
        } else if (damage == QLatin1String("trun-count") || damage == QLatin1String("tfhd-base")) {
            int changed = 0;
            for (const TopBox& box : boxes) {
                if (box.type != "moof")
                    continue;
                for (const qint64 at : innerBoxes(bytes, box, damage == QLatin1String("trun-count") ? "trun" : "tfhd")) {
                    if (damage == QLatin1String("trun-count")) {
                        // A data offset and no fields of each sample's own.
                        putBe32(bytes, at + 8, 0x000001);
                        putBe32(bytes, at + 12, 0xFFFFFFFF);
                    } else {
                        QVERIFY(qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData() + at)) >= 24);
                        putBe32(bytes, at + 8, 0x000001);
                        putBe32(bytes, at + 16, 0x7FFFFFFF);
                        putBe32(bytes, at + 20, 0xFFFFFF00);
                    }
                    ++changed;
                }
            }
            QVERIFY(changed >= 3);
        } else if (damage.endsWith(QLatin1String("-headers"))) {
            // 8 MiB of box headers, each claiming the rest of the file.
            constexpr qint64 kBytes = 8 * 1024 * 1024;
            QByteArray data = bytes.left(boxes.at(0).size) + QByteArray::fromHex("000000006d646174");
            const int step = damage == QLatin1String("moov-headers") ? 8 : 16;
            data.reserve(kBytes);
            while (data.size() + step <= kBytes) {
                const qint64 at = data.size();
                data.append(QByteArray(step, '\0'));
                putBe32(data, at, quint32(kBytes - at));
                data.replace(at + 4, 4, "moov");
                if (step == 16) {
                    putBe32(data, at + 8, 8);
                    data.replace(at + 12, 4, "mvhd");
                }
            }
            bytes = data;
        } else if (damage == QLatin1String("ftyp-garbage")) {
            bytes = bytes.left(boxes.at(0).size) + QByteArray(5000, 'x');
        }
        QVERIFY(writeFileBytes(staging, bytes));

        QElapsedTimer took;
        took.start();
        const RecoveredStagingFile result = mavo::video::recoverStagingFile(staging);
        QVERIFY2(took.elapsed() < 5000, qPrintable(QString::number(took.elapsed())));
        if (outcome.startsWith(QLatin1String("published"))) {
            QCOMPARE(result.outcome, RecoveredStagingFile::Outcome::Published);
            const qint64 kept = mavo::video::inspectMp4File(result.filePath).frames;
            // Those of the whole fragments, and of the last one's data.
            if (outcome == QLatin1String("published-all"))
                QVERIFY2(kept >= frames, qPrintable(QStringLiteral("%1 of %2").arg(kept).arg(frames)));
            QVERIFY2(kept >= 20, qPrintable(QString::number(kept)));
            const QString fault = playsWhole(result.filePath, kept);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        } else if (outcome == QLatin1String("not-removed")) {
            QVERIFY(result.outcome != RecoveredStagingFile::Outcome::Removed);
            QVERIFY(QFile::exists(staging) || QFile::exists(result.filePath));
        } else {
            QCOMPARE(result.outcome, RecoveredStagingFile::Outcome::Kept);
            QCOMPARE(fileBytes(staging), bytes);
        }
    }

    // One header of a real staging file damaged, every other byte intact:
    // the recovery reads past it to the next box the muxer wrote and keeps
    // every whole fragment after it. Whatever it publishes as ok decodes to
    // every frame it holds; what it cannot read back as whole it publishes
    // not as ok, or keeps, and never removes.
    void aDamagedHeaderLosesNoWholeFragment_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("whole");
        for (const char* size : {"7", "9", "10", "1000"})
            QTest::newRow(qPrintable(QStringLiteral("first mdat's size 0x%1").arg(size)))
                << QStringLiteral("first-mdat-size=%1").arg(size) << true;
        QTest::newRow("an mdat's 64-bit size 8") << "mdat-largesize=8" << true;
        for (const char* size : {"9", "4", "ffffffff", "1"})
            QTest::newRow(qPrintable(QStringLiteral("moov's size 0x%1").arg(size)))
                << QStringLiteral("moov-size=%1").arg(size) << true;
        QTest::newRow("moov renamed") << "moov-renamed" << true;
        QTest::newRow("second moof's size 7") << "second-moof-size=7" << true;
        QTest::newRow("second moof's size 0x10000") << "second-moof-size=10000" << true;
        QTest::newRow("second mdat's size 9") << "second-mdat-size=9" << true;
        QTest::newRow("second mdat's size 0x100000") << "second-mdat-size=100000" << true;
        QTest::newRow("avcC with NAL unit lengths of 2 bytes") << "avcc-length-size=2" << true;
        QTest::newRow("no sample entry") << "sample-entries=0" << true;
        QTest::newRow("a sample entry of 20 bytes") << "sample-entry-size=14" << true;
        QTest::newRow("a table of sizes claiming 0xFFFFFF00 samples") << "sample-size-count=ffffff00" << true;
        QTest::newRow("track fragments nested in track fragments") << "nested-traf" << true;
        QTest::newRow("the first chunk 4 bytes further on") << "chunk-offset=4" << true;
        QTest::newRow("a million free boxes in front of the media data") << "free-boxes=f4240" << true;
    }
    void aDamagedHeaderLosesNoWholeFragment()
    {
        QFETCH(QString, damage);
        QFETCH(bool, whole);
        if (!gst_element_factory_find("avdec_h264"))
            QSKIP("no H.264 decoder (avdec_h264) to play the files back with");
        const QByteArray recorded = recordedStagingFile();
        QVERIFY(!recorded.isEmpty());
        QTemporaryDir pristineDir;
        const QString pristine = stagingIn(pristineDir.path());
        QVERIFY(writeFileBytes(pristine, recorded));
        const RecoveredStagingFile reference = mavo::video::recoverStagingFile(pristine);
        QCOMPARE(reference.outcome, RecoveredStagingFile::Outcome::Published);
        const qint64 frames = mavo::video::inspectMp4File(reference.filePath).frames;
        QVERIFY2(frames >= 90, qPrintable(QString::number(frames)));

        QTemporaryDir dir;
        const QString staging = stagingIn(dir.path());
        QByteArray bytes = recorded;
        QVERIFY(damageField(bytes, damage));
        QVERIFY(writeFileBytes(staging, bytes));
        LogCapture log;
        const RecoveredStagingFile result = mavo::video::recoverStagingFile(staging);
        QVERIFY(result.outcome != RecoveredStagingFile::Outcome::Removed);
        if (result.outcome == RecoveredStagingFile::Outcome::Kept) {
            QVERIFY(!whole);
            QCOMPARE(fileBytes(staging), bytes);
            return;
        }
        QCOMPARE(result.outcome, RecoveredStagingFile::Outcome::Published);
        const QJsonObject meta = recordingDocumentOf(m_env.appDataDir(), result.filePath);
        QCOMPARE(meta.value(QStringLiteral("ok")).toBool(true), whole);
        const qint64 kept = mavo::video::inspectMp4File(result.filePath).frames;
        if (whole) {
            QCOMPARE(kept, frames);
            const QString fault = playsWhole(result.filePath, kept);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
            QCOMPARE(decodedFrames(result.filePath), kept);
            QCOMPARE(log.count(QRegularExpression(QStringLiteral("^recording-recovery not-whole "))), 0);
        } else {
            QVERIFY2(kept >= 1, qPrintable(QString::number(kept)));
            QCOMPARE(log.count(QRegularExpression(QStringLiteral("^recording-recovery not-whole "))), 1);
        }
    }

    // The repair of a last fragment cut inside a sample, stopped before each
    // of its steps as a process killed there would stop it: the next start
    // completes the file and publishes it, every whole frame playing. The
    // cut sample is longer than the header the repair writes, so that what
    // is left of it would lie behind a header written over it.
    void aRepairStoppedAtAnyStepIsCompletedAtTheNextStart()
    {
        const QByteArray recorded = recordedStagingFile();
        QVERIFY(!recorded.isEmpty());
        const QList<TopBox> boxes = topLevelBoxes(recorded);
        qsizetype last = boxes.size() - 1;
        while (last > 0 && !(boxes.at(last).type == "moof" && boxes.at(last - 1).type == "mdat"))
            --last;
        QVERIFY(last > 4);
        const QList<quint32> sizes = runSampleSizes(recorded, boxes.at(last));
        QVERIFY(sizes.size() > 2);
        const qsizetype cutSample = std::max_element(sizes.cbegin() + 1, sizes.cend()) - sizes.cbegin();
        qint64 cutAt = boxes.at(last - 1).offset + 8;
        for (qsizetype i = 0; i < cutSample; ++i)
            cutAt += sizes.at(i);
        cutAt += sizes.at(cutSample) - 1;
        QVERIFY2(sizes.at(cutSample) - 1 > 8 + 16 + 8 + 24 + 20 + 20 + 12 * cutSample,
                 qPrintable(QString::number(sizes.at(cutSample))));
        const QByteArray cut = recorded.left(cutAt);

        bool stopped = true;
        for (int stopAt = 0; stopped; ++stopAt) {
            QTemporaryDir dir;
            const QString staging = stagingIn(dir.path());
            QVERIFY(writeFileBytes(staging, cut));
            const qint64 expected = mavo::video::inspectMp4File(staging).frames + cutSample;
            int reached = 0;
            mavo::video::mp4::setPlacementStepHook([&reached, stopAt](mavo::video::mp4::PlacementStep) {
                return reached++ < stopAt;
            });
            const RecoveredStagingFile first = mavo::video::recoverStagingFile(staging);
            mavo::video::mp4::setPlacementStepHook({});
            stopped = reached > stopAt;
            QString played = first.filePath;
            if (stopped) {
                QCOMPARE(first.outcome, RecoveredStagingFile::Outcome::Kept);
                const RecoveredStagingFile next = mavo::video::recoverStagingFile(staging);
                QVERIFY2(next.outcome == RecoveredStagingFile::Outcome::Published, qPrintable(QString::number(stopAt)));
                played = next.filePath;
            } else {
                QCOMPARE(first.outcome, RecoveredStagingFile::Outcome::Published);
            }
            const qint64 kept = mavo::video::inspectMp4File(played).frames;
            QVERIFY2(kept == expected, qPrintable(QStringLiteral("stopped before step %1: %2 of %3 frames").arg(stopAt).arg(kept).arg(expected)));
            const QString fault = playsWhole(played, expected);
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("stopped before step %1: %2").arg(stopAt).arg(fault)));
        }
    }

    // A stream copy cut a few frames after its first key frame: smaller than
    // the floor under which the publish takes a file for headers only, yet a
    // recording. It is published once, not repaired again at every start.
    void aRepairedFileUnderThePublishFloorIsPublishedOnce()
    {
        QTemporaryDir dir;
        const QString staging = stagingIn(dir.path());
        QVERIFY(recordStagingFile(staging, kEncoded, 10, 32));
        QVERIFY(mavo::video::inspectMp4File(staging).frames >= 1);
        const QList<RecoveredStagingFile> first = mavo::video::recoverStagingFiles(dir.path());
        QCOMPARE(first.size(), 1);
        QCOMPARE(first.at(0).outcome, RecoveredStagingFile::Outcome::Published);
        QVERIFY2(QFileInfo(first.at(0).filePath).size() < 2048, qPrintable(QString::number(QFileInfo(first.at(0).filePath).size())));
        QVERIFY(!QFile::exists(staging));
        const qint64 frames = mavo::video::inspectMp4File(first.at(0).filePath).frames;
        QVERIFY(frames >= 1);
        const QString fault = playsWhole(first.at(0).filePath, frames);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY(mavo::video::recoverStagingFiles(dir.path()).isEmpty());
    }

    // A second start leaves a file that another process is recovering (it
    // holds the file's lock) alone, and recovers it once the lock is gone
    // with the file still there.
    void aFileAnotherProcessRecoversIsLeftAlone()
    {
        QTemporaryDir dir;
        const QString staging = stagingIn(dir.path());
        QVERIFY(recordStagingFile(staging, kEncoded, 90));
        const QByteArray bytes = fileBytes(staging);
        // A lock of another open file: the same conflict as another process's.
        const int held = ::open(QFile::encodeName(staging).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0 && ::flock(held, LOCK_EX | LOCK_NB) == 0);
        const QList<RecoveredStagingFile> whileHeld = mavo::video::recoverStagingFiles(dir.path());
        ::close(held);
        QVERIFY(whileHeld.isEmpty());
        QCOMPARE(fileBytes(staging), bytes);
        const QList<RecoveredStagingFile> after = mavo::video::recoverStagingFiles(dir.path());
        QCOMPARE(after.size(), 1);
        QCOMPARE(after.at(0).outcome, RecoveredStagingFile::Outcome::Published);
    }
};

QTEST_GUILESS_MAIN(TestRecordingRepair)
#include "tst_recordingrepair.moc"

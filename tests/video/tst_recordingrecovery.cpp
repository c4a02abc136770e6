// The recovery of staging files damaged in every way a failing disk or a
// crafted file damages them: a seeded generator makes damaged copies of a
// real staging file of GStreamer's muxer, each is recovered, and GStreamer's
// own demuxer and decoder judge the result against the intact copy's frames.
//   MAVO_RECOVERY_CASES  how many cases (a few hundred unless set; set,
//                        the test function's time-out is lifted)
//   MAVO_RECOVERY_SEED   the first case's seed (each case's own seed is
//                        printed with its damage when it fails); unset, the
//                        seeds that once found a fault run as well
#include "Mp4FrameIndex.h"
#include "RecordingMetadata.h"
#include "RecordingRecovery.h"
#include "StagingFileRecording.h"
#include "TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <tuple>
#include <random>

using mavo::video::RecoveredStagingFile;

namespace {

// What GStreamer reads of a file: each sample as the demuxer hands it on,
// or each picture the decoder makes of them.
struct Reading
{
    bool read = false; // to the end, with no error
    QList<QByteArray> units;
};

Reading readWithGStreamer(const QString& path, bool decode)
{
    Reading reading;
    const QString launch = QStringLiteral("filesrc location=\"%1\" ! qtdemux ! %2 appsink name=out sync=false")
                               .arg(path, decode ? QStringLiteral("h264parse ! avdec_h264 !") : QString());
    GstElement* launched = gst_parse_launch(launch.toUtf8().constData(), nullptr);
    if (!launched)
        return reading;
    g_autoptr(GstElement) pipeline = GST_ELEMENT(gst_object_ref_sink(launched));
    g_autoptr(GstElement) sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    while (GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 10 * GST_SECOND)) {
        GstMapInfo map;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            reading.units.append(QByteArray(reinterpret_cast<const char*>(map.data), qsizetype(map.size)));
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
    }
    g_autoptr(GstBus) bus = gst_element_get_bus(pipeline);
    g_autoptr(GstMessage) error = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    reading.read = gst_app_sink_is_eos(GST_APP_SINK(sink)) && !error;
    gst_element_set_state(pipeline, GST_STATE_NULL);
    return reading;
}

QByteArray checksum(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

// A frame's picture: its slices (a delimiter or parameter sets in front of
// them may be lost with a damaged frame before it, and change nothing).
QByteArray sliceChecksum(const QByteArray& sample)
{
    QByteArray slices;
    for (qint64 at = 0; at + 5 <= sample.size();) {
        const qint64 length = qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(sample.constData() + at));
        const int type = quint8(sample.at(at + 4)) & 0x1f;
        if (type == 1 || type == 5)
            slices += sample.mid(at, 4 + length);
        at += 4 + length;
    }
    return checksum(slices);
}

// A box header of the intact file, at any level.
struct BoxHeader
{
    qint64 offset = 0;
    qint64 size = 0;
    QByteArray type;
};

quint32 be32(const QByteArray& bytes, qint64 at)
{
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData() + at));
}

void putBe32(QByteArray& bytes, qint64 at, quint32 value)
{
    qToBigEndian<quint32>(value, reinterpret_cast<uchar*>(bytes.data() + at));
}

void collectBoxes(const QByteArray& bytes, qint64 begin, qint64 end, QList<BoxHeader>& boxes)
{
    static const QList<QByteArray> containers{"moov", "trak", "mdia", "minf", "stbl", "mvex",
                                              "moof", "traf", "dinf", "edts"};
    for (qint64 at = begin; at + 8 <= end;) {
        qint64 size = be32(bytes, at);
        if (size == 0)
            size = end - at;
        if (size < 8 || at + size > end)
            break;
        const QByteArray type = bytes.mid(at + 4, 4);
        boxes.append({at, size, type});
        if (containers.contains(type))
            collectBoxes(bytes, at + 8, at + size, boxes);
        at += size;
    }
}

// A damaged copy: what was done, the bytes, and the stretches of the intact
// file that the damage touched.
struct Damage
{
    QString what;
    QByteArray bytes;
    QList<std::pair<qint64, qint64>> touched;
    qint64 cutAt = -1; // where the file was cut, if it was
};

const QList<QByteArray>& boxNames()
{
    static const QList<QByteArray> names{"mdat", "moov", "moof", "free", "skip", "ftyp", "mfra", "hoov", "wide",
                                         "traf", "trun", "tfhd", "tfdt", "mfhd", "mvhd", "trak", "mvex", "xxxx"};
    return names;
}

class DamageMaker
{
public:
    DamageMaker(const QByteArray& intact, const QList<BoxHeader>& boxes, const QList<std::pair<qint64, qint64>>& frames)
        : m_intact(intact), m_boxes(boxes), m_frames(frames)
    {
    }

    Damage make(quint64 seed)
    {
        m_random.seed(seed);
        Damage damage;
        damage.bytes = m_intact;
        const int kind = pick(9);
        if (kind == 8) {
            // Two at once, of the kinds that move no byte.
            const int kinds[] = {0, 2, 4};
            overwrite(damage, kinds[pick(3)]);
            overwrite(damage, kinds[pick(3)]);
        } else if (kind == 1) {
            wideSize(damage);
        } else if (kind == 3) {
            truncate(damage);
        } else if (kind == 5 || kind == 6) {
            const qint64 at = 1 + pick(m_intact.size() - 1);
            if (kind == 5)
                damage.bytes.insert(at, char(pick(256)));
            else
                damage.bytes.remove(at, 1);
            damage.what += QStringLiteral("a byte %1 at %2").arg(kind == 5 ? "inserted" : "removed").arg(at);
            damage.touched.append({at, at + 1});
        } else if (kind == 7) {
            insertHeader(damage);
        } else {
            overwrite(damage, kind);
        }
        return damage;
    }

private:
    const QByteArray& m_intact;
    const QList<BoxHeader>& m_boxes;
    const QList<std::pair<qint64, qint64>>& m_frames;
    std::mt19937_64 m_random;

    qint64 pick(qint64 count) { return qint64(m_random() % quint64(count)); }

    void note(Damage& damage, const QString& what, qint64 at, qint64 length)
    {
        if (!damage.what.isEmpty())
            damage.what += QStringLiteral(", then ");
        damage.what += what;
        damage.touched.append({at, at + length});
    }

    // 0: a box's size; 2: a box's type; 4: a box header over media data.
    void overwrite(Damage& damage, int kind)
    {
        if (kind == 4) {
            const auto& frame = m_frames.at(pick(m_frames.size()));
            // At the frame's start (between NAL units) or anywhere in it.
            const qint64 at = pick(2) ? frame.first : frame.first + pick(frame.second - frame.first - 8);
            const QByteArray type = boxNames().at(pick(4));
            const quint32 size = pick(2) ? quint32(8 + pick(200000)) : quint32(pick(2));
            putBe32(damage.bytes, at, size);
            damage.bytes.replace(at + 4, 4, type);
            note(damage, QStringLiteral("a %1 header of size %2 written at %3").arg(QString::fromLatin1(type)).arg(size).arg(at),
                 at, 8);
            return;
        }
        const BoxHeader& box = m_boxes.at(pick(m_boxes.size()));
        if (kind == 0) {
            const quint32 sizes[] = {0, 1, 7, 9, quint32(box.size - 1), quint32(box.size + 1), 0xFFFFFFFFu};
            const quint32 size = sizes[pick(7)];
            putBe32(damage.bytes, box.offset, size);
            note(damage, QStringLiteral("the size of the %1 at %2 set to %3").arg(QString::fromLatin1(box.type)).arg(box.offset).arg(size),
                 box.offset, 4);
        } else {
            QByteArray type = boxNames().at(pick(boxNames().size()));
            if (type == box.type)
                type = "abcd";
            damage.bytes.replace(box.offset + 4, 4, type);
            note(damage, QStringLiteral("the %1 at %2 renamed %3").arg(QString::fromLatin1(box.type)).arg(box.offset).arg(QString::fromLatin1(type)),
                 box.offset + 4, 4);
        }
    }

    // A box's size in the 64-bit form: the header grows by the 8 bytes of
    // its size, or they take the first 8 bytes of its content.
    void wideSize(Damage& damage)
    {
        const BoxHeader& box = m_boxes.at(pick(m_boxes.size()));
        QByteArray wide(8, '\0');
        const bool grows = pick(2);
        qToBigEndian<quint64>(quint64(box.size + (grows ? 8 : 0)), reinterpret_cast<uchar*>(wide.data()));
        putBe32(damage.bytes, box.offset, 1);
        if (grows)
            damage.bytes.insert(box.offset + 8, wide);
        else
            damage.bytes.replace(box.offset + 8, 8, wide);
        note(damage, QStringLiteral("the %1 at %2 given a 64-bit size%3").arg(QString::fromLatin1(box.type)).arg(box.offset)
                         .arg(grows ? QString() : QStringLiteral(" over its content")),
             box.offset, grows ? 8 : 16);
    }

    void truncate(Damage& damage)
    {
        // Anywhere, or near a frame's end, inside the next one's start.
        qint64 at = 1 + pick(m_intact.size() - 1);
        if (pick(2)) {
            const auto& frame = m_frames.at(pick(m_frames.size()));
            at = qMin<qint64>(frame.second + pick(9), m_intact.size());
        }
        damage.bytes.truncate(at);
        damage.what = QStringLiteral("cut at %1").arg(at);
        damage.cutAt = at;
    }

    // A box header inserted into media data, at a frame's start or in it.
    void insertHeader(Damage& damage)
    {
        const auto& frame = m_frames.at(pick(m_frames.size()));
        const qint64 at = pick(2) ? frame.first : frame.first + 1 + pick(frame.second - frame.first - 1);
        QByteArray header(8, '\0');
        const quint32 size = quint32(8 + pick(200000));
        putBe32(header, 0, size);
        header.replace(4, 4, boxNames().at(pick(4)));
        damage.bytes.insert(at, header);
        note(damage, QStringLiteral("a %1 header of size %2 inserted at %3").arg(QString::fromLatin1(header.mid(4))).arg(size).arg(at),
             at, 1);
    }
};

} // namespace

class TestRecordingRecovery : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_env;
    QTemporaryDir m_work;

    QString stagingIn(const QString& base, const QString& name) const
    {
        const QString folder = base + QStringLiteral("/Cam/2024-05-01");
        return QDir().mkpath(folder) ? folder + QLatin1Char('/') + name + QStringLiteral(".mp4.part") : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_env.applyToCurrentProcess();
        gst_init(nullptr, nullptr);
    }

    // Whatever the damage: a file that still holds a whole frame is never
    // removed, every whole frame the damage did not touch is kept, no frame
    // is invented or reordered, "ok" only for a file that GStreamer reads
    // and decodes to the intact copy's pictures, a second recovery of the
    // result changes nothing, and none takes more than 10 s.
    void everyDamagedCopyKeepsItsUntouchedFrames()
    {
        if (!gst_element_factory_find("avdec_h264") || !gst_element_factory_find("x264enc"))
            QSKIP("no H.264 encoder (x264enc) or decoder (avdec_h264)");
        constexpr int kRecorded = 135;
        const QString recorded = m_work.filePath(QStringLiteral("recorded.mp4.part"));
        QVERIFY(recordStagingFile(recorded, QStringLiteral("x264enc bframes=0 key-int-max=30 ! video/x-h264,profile=high"),
                                  kRecorded, 160, QStringLiteral("ball")));
        const QByteArray intact = fileBytes(recorded);

        // The intact copy's frames, as GStreamer reads its recovery: every
        // frame the muxer was given, each found in the intact file's bytes.
        QTemporaryDir referenceDir;
        const QString referenceStaging = stagingIn(referenceDir.path(), QStringLiteral("reference"));
        QVERIFY(writeFileBytes(referenceStaging, intact));
        const RecoveredStagingFile reference = mavo::video::recoverStagingFile(referenceStaging);
        QCOMPARE(reference.outcome, RecoveredStagingFile::Outcome::Published);
        const Reading samples = readWithGStreamer(reference.filePath, false);
        const Reading pictures = readWithGStreamer(reference.filePath, true);
        QVERIFY(samples.read && pictures.read);
        // The muxer holds back the last frame until the next one gives its
        // length: it never wrote that one.
        QCOMPARE(samples.units.size(), qsizetype(kRecorded - 1));
        QCOMPARE(pictures.units.size(), samples.units.size());
        QList<std::pair<qint64, qint64>> frames;
        QList<QByteArray> sampleSums;
        qint64 from = 0;
        for (const QByteArray& sample : samples.units) {
            const qint64 at = intact.indexOf(sample, from);
            QVERIFY2(at >= 0, "a frame the intact file does not hold");
            frames.append({at, at + sample.size()});
            sampleSums.append(sliceChecksum(sample));
            from = at + sample.size();
        }
        QList<BoxHeader> boxes;
        collectBoxes(intact, 0, intact.size(), boxes);
        QVERIFY(boxes.size() > 20);

        const int cases = qEnvironmentVariableIsSet("MAVO_RECOVERY_CASES") ? qEnvironmentVariableIntValue("MAVO_RECOVERY_CASES")
                                                                          : 250;
        const quint64 firstSeed = qEnvironmentVariableIsSet("MAVO_RECOVERY_SEED")
            ? qEnvironmentVariable("MAVO_RECOVERY_SEED").toULongLong()
            : 6100;
        const int slowdown = qMax(1, qEnvironmentVariableIntValue("MAVO_TEST_SLOWDOWN"));
        QList<quint64> seeds;
        for (int n = 0; n < cases; ++n)
            seeds.append(firstSeed + quint64(n));
        // Damages that larger batches found wrongly recovered once: a byte
        // removed inside the moov, where a length read in its boxes led on
        // to the next fragment's units and took its key frame with it.
        if (!qEnvironmentVariableIsSet("MAVO_RECOVERY_SEED"))
            seeds << 700338;
        DamageMaker maker(intact, boxes, frames);
        QStringList failures;
        for (const quint64 seed : std::as_const(seeds)) {
            const Damage damage = maker.make(seed);
            const QString fault = judge(damage, seed, frames, sampleSums, pictures.units, slowdown);
            if (!fault.isEmpty()) {
                // Past the test's bound on warnings too.
                failures.append(QStringLiteral("seed=%1 damage: %2: %3").arg(seed).arg(damage.what, fault));
                std::fprintf(stderr, "failed case %s\n", qPrintable(failures.last()));
            }
        }
        // A byte removed or inserted at each place of the moov's last boxes
        // and of the headers up to the next fragment's first frame: a length
        // read where the bytes were shifted leads into that frame's units.
        const auto moov = std::find_if(boxes.cbegin(), boxes.cend(), [](const BoxHeader& box) { return box.type == "moov"; });
        QVERIFY(moov != boxes.cend());
        const qint64 moovEnd = moov->offset + moov->size;
        const auto next = std::find_if(frames.cbegin(), frames.cend(), [&](const auto& frame) { return frame.first > moovEnd; });
        QVERIFY(next != frames.cend());
        int shifted = 0;
        for (qint64 at = moovEnd - 64; at < next->first; ++at) {
            for (const bool inserted : {false, true}) {
                Damage damage;
                damage.bytes = intact;
                if (inserted)
                    damage.bytes.insert(at, '\0');
                else
                    damage.bytes.remove(at, 1);
                damage.what = QStringLiteral("a byte %1 at %2").arg(inserted ? "inserted" : "removed").arg(at);
                damage.touched.append({at, at + 1});
                const QString fault = judge(damage, quint64(at) * 2 + inserted, frames, sampleSums, pictures.units, slowdown);
                if (!fault.isEmpty())
                    failures.append(QStringLiteral("damage: %1: %2").arg(damage.what, fault));
                ++shifted;
            }
        }
        QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("%1 of %2 damaged copies recovered wrongly:\n%3")
                                                    .arg(failures.size())
                                                    .arg(seeds.size() + shifted)
                                                    .arg(failures.mid(0, 10).join(QLatin1Char('\n')))));
    }

    // Files crafted to make the recovery's work grow faster than the file
    // (a million boxes, a million units, bytes that look like units at
    // every place): each is done within 10 s, the frames it holds are
    // published, and where it holds none, none is invented.
    void aCraftedFileIsDoneInBoundedTime_data()
    {
        QTest::addColumn<QString>("craft");
        QTest::addColumn<bool>("frames");
        QTest::newRow("a million free boxes after the file type") << "free" << true;
        QTest::newRow("a million fragment headers after the first fragment") << "moof" << true;
        QTest::newRow("a million empty media data boxes after the first fragment") << "mdat" << true;
        QTest::newRow("a million delimiters in front of the first frame") << "delimiters" << true;
        QTest::newRow("8 MiB of units that each lead to the next but one") << "lookalikes" << false;
        QTest::newRow("8 MiB of random bytes in media data") << "random" << false;
    }
    void aCraftedFileIsDoneInBoundedTime()
    {
        QFETCH(QString, craft);
        QFETCH(bool, frames);
        const QString recorded = m_work.filePath(QStringLiteral("crafted-source.mp4.part"));
        QVERIFY(recordStagingFile(recorded, QStringLiteral("x264enc bframes=0 key-int-max=30 ! video/x-h264,profile=high"), 90));
        const QByteArray intact = fileBytes(recorded);
        QList<BoxHeader> boxes;
        collectBoxes(intact, 0, intact.size(), boxes);
        const auto top = [&](const QByteArray& type) {
            for (const BoxHeader& box : std::as_const(boxes)) {
                if (box.type == type)
                    return box;
            }
            return BoxHeader();
        };
        const BoxHeader ftyp = top("ftyp");
        const BoxHeader moov = top("moov");
        const BoxHeader firstData = top("mdat");
        QVERIFY(ftyp.size > 0 && moov.size > 0 && firstData.size > 0);
        constexpr int kMillion = 1000000;
        QByteArray bytes;
        if (craft == QLatin1String("free")) {
            bytes = intact.left(ftyp.size) + QByteArray::fromHex("0000000866726565").repeated(kMillion) + intact.mid(ftyp.size);
        } else if (craft == QLatin1String("moof") || craft == QLatin1String("mdat")) {
            const QByteArray box = craft == QLatin1String("moof")
                ? QByteArray::fromHex("000000186d6f6f66000000106d66686400000000") + QByteArray(4, '\x01')
                : QByteArray::fromHex("000000086d646174");
            const qint64 at = moov.offset + moov.size;
            bytes = intact.left(at) + box.repeated(kMillion) + intact.mid(at);
        } else if (craft == QLatin1String("delimiters")) {
            const qint64 at = firstData.offset + 8;
            bytes = intact.left(at) + QByteArray::fromHex("000000020910").repeated(kMillion) + intact.mid(at);
            putBe32(bytes, firstData.offset, 0);
        } else {
            std::mt19937 random(61);
            QByteArray data(8 * 1024 * 1024, '\0');
            for (qsizetype i = 0; i < data.size(); ++i)
                data[i] = char(random());
            if (craft == QLatin1String("lookalikes")) {
                // A slice of 1 byte every 6 bytes: each leads on to a unit.
                for (qsizetype i = 0; i + 6 <= data.size(); i += 6)
                    data.replace(i, 6, QByteArray::fromHex("000000020188"));
            }
            bytes = intact.left(ftyp.size) + QByteArray::fromHex("000000006d646174") + data;
        }
        QTemporaryDir dir;
        const QString staging = stagingIn(dir.path(), QStringLiteral("crafted-") + craft);
        QVERIFY(writeFileBytes(staging, bytes));
        QElapsedTimer took;
        took.start();
        const RecoveredStagingFile result = mavo::video::recoverStagingFile(staging);
        const int slowdown = qMax(1, qEnvironmentVariableIntValue("MAVO_TEST_SLOWDOWN"));
        QVERIFY2(took.elapsed() < 10000 * slowdown, qPrintable(QString::number(took.elapsed())));
        if (frames) {
            QCOMPARE(result.outcome, RecoveredStagingFile::Outcome::Published);
            QVERIFY(readWithGStreamer(result.filePath, false).units.size() >= 60);
        } else {
            // Nothing there was a frame: none is invented.
            QVERIFY(result.outcome != RecoveredStagingFile::Outcome::Published);
        }
    }

    // A new index written for a damaged file, stopped before each of its
    // writes as a process killed there would stop it: the next start
    // publishes the same file, with one document.
    void anIndexWriteStoppedAtAnyStepEndsInTheSameFile()
    {
        const QString recorded = m_work.filePath(QStringLiteral("stopped-source.mp4.part"));
        QVERIFY(recordStagingFile(recorded, QStringLiteral("x264enc bframes=0 key-int-max=30 ! video/x-h264,profile=high"), 90));
        QByteArray damaged = fileBytes(recorded);
        QList<BoxHeader> boxes;
        collectBoxes(damaged, 0, damaged.size(), boxes);
        // The first moov renamed, and the file cut inside its last frame.
        const auto moov = std::find_if(boxes.cbegin(), boxes.cend(), [](const BoxHeader& box) { return box.type == "moov"; });
        QVERIFY(moov != boxes.cend());
        damaged.replace(moov->offset + 4, 4, "xoov");
        damaged.chop(100);

        const auto recoverCopy = [&](const QString& name, int stopAt, int* reached) {
            auto dir = std::make_unique<QTemporaryDir>();
            const QString staging = stagingIn(dir->path(), name);
            writeFileBytes(staging, damaged);
            mavo::video::mp4::setIndexStepHook([reached, stopAt](mavo::video::mp4::IndexStep) { return (*reached)++ < stopAt; });
            RecoveredStagingFile first = mavo::video::recoverStagingFile(staging);
            mavo::video::mp4::setIndexStepHook({});
            return std::make_tuple(std::move(dir), staging, first);
        };
        int all = 0;
        const auto [referenceDir, referenceStaging, reference] = recoverCopy(QStringLiteral("unstopped"), 1000, &all);
        QCOMPARE(reference.outcome, RecoveredStagingFile::Outcome::Published);
        QCOMPARE(all, 4);
        const QByteArray expected = fileBytes(reference.filePath);
        const bool expectedOk = recordingDocumentOf(m_env.appDataDir(), reference.filePath).value(QStringLiteral("ok")).toBool();
        for (int stopAt = 0; stopAt < all; ++stopAt) {
            int reached = 0;
            const QString name = QStringLiteral("stopped%1").arg(stopAt);
            const auto [dir, staging, first] = recoverCopy(name, stopAt, &reached);
            QCOMPARE(first.outcome, RecoveredStagingFile::Outcome::Kept);
            const RecoveredStagingFile next = mavo::video::recoverStagingFile(staging);
            QVERIFY2(next.outcome == RecoveredStagingFile::Outcome::Published, qPrintable(QString::number(stopAt)));
            QVERIFY2(fileBytes(next.filePath) == expected, qPrintable(QStringLiteral("stopped before write %1").arg(stopAt)));
            QCOMPARE(recordingDocumentOf(m_env.appDataDir(), next.filePath).value(QStringLiteral("ok")).toBool(), expectedOk);
            QVERIFY(!QFile::exists(staging));
            QVERIFY(!QFile::exists(mavo::video::recordingMetadataPathFor(staging)));
            QVERIFY(QFile::exists(mavo::video::recordingMetadataPathFor(next.filePath)));
        }
    }

private:
    // What is wrong with the recovery of one damaged copy; empty when
    // nothing is.
    QString judge(const Damage& damage, quint64 seed, const QList<std::pair<qint64, qint64>>& frames,
                  const QList<QByteArray>& sampleSums, const QList<QByteArray>& pictureSums, int slowdown)
    {
        // A frame is untouched when no damaged byte lies in it or in the
        // start of what follows it (a unit's start or a box header, which
        // shows where it ended).
        constexpr qint64 kStart = 8;
        QList<bool> untouched;
        for (const auto& frame : frames) {
            // A cut right behind a frame leaves it whole: the file ends
            // where it ends.
            const bool cutOff = damage.cutAt >= 0 && damage.cutAt != frame.second && damage.cutAt < frame.second + kStart;
            untouched.append(!cutOff && std::none_of(damage.touched.cbegin(), damage.touched.cend(), [&](const auto& stretch) {
                return stretch.first < frame.second + kStart && stretch.second > frame.first;
            }));
        }
        const qsizetype mustKeep = untouched.count(true);

        QTemporaryDir dir;
        const QString staging = stagingIn(dir.path(), QStringLiteral("case%1").arg(seed));
        if (!writeFileBytes(staging, damage.bytes))
            return QStringLiteral("not written");
        QElapsedTimer took;
        took.start();
        const RecoveredStagingFile result = mavo::video::recoverStagingFile(staging);
        if (took.elapsed() > 10000 * slowdown)
            return QStringLiteral("took %1 ms").arg(took.elapsed());
        if (result.outcome == RecoveredStagingFile::Outcome::Removed)
            return mustKeep > 0 ? QStringLiteral("removed with %1 untouched frames").arg(mustKeep) : QString();
        if (result.outcome == RecoveredStagingFile::Outcome::Kept)
            return mustKeep > 0 ? QStringLiteral("kept unpublished with %1 untouched frames").arg(mustKeep) : QString();
        const bool ok = recordingDocumentOf(m_env.appDataDir(), result.filePath).value(QStringLiteral("ok")).toBool(false);

        // Its frames, in order, each one of the intact copy's, once.
        const Reading read = readWithGStreamer(result.filePath, false);
        if (!read.read && (ok || mustKeep > 0))
            return QStringLiteral("the demuxer cannot read the published file (ok=%1)").arg(ok);
        QList<qsizetype> matched;
        qsizetype from = 0;
        for (const QByteArray& sample : read.units) {
            const qsizetype at = sampleSums.indexOf(sliceChecksum(sample), from);
            if (at < 0)
                return QStringLiteral("frame %1 of %2 is none of the intact copy's after its frame %3")
                    .arg(matched.size()).arg(read.units.size()).arg(from - 1);
            matched.append(at);
            from = at + 1;
        }
        for (qsizetype i = 0; i < untouched.size(); ++i) {
            if (untouched.at(i) && !matched.contains(i))
                return QStringLiteral("untouched frame %1 lost (%2 of %3 kept, ok=%4)").arg(i).arg(matched.size()).arg(frames.size()).arg(ok);
        }
        if (ok) {
            const Reading decoded = readWithGStreamer(result.filePath, true);
            if (!decoded.read || decoded.units.size() != matched.size())
                return QStringLiteral("ok, but %1 of %2 frames decode (read=%3)").arg(decoded.units.size()).arg(matched.size()).arg(decoded.read);
            for (qsizetype i = 0; i < matched.size(); ++i) {
                if (checksum(decoded.units.at(i)) != checksum(pictureSums.at(matched.at(i))))
                    return QStringLiteral("ok, but frame %1 decodes to another picture").arg(i);
            }
        }

        // Recovered once more, the result stays as it is.
        QTemporaryDir againDir;
        const QString again = stagingIn(againDir.path(), QStringLiteral("again%1").arg(seed));
        const QByteArray published = fileBytes(result.filePath);
        if (!writeFileBytes(again, published))
            return QStringLiteral("not written");
        const RecoveredStagingFile second = mavo::video::recoverStagingFile(again);
        if (second.outcome != RecoveredStagingFile::Outcome::Published || fileBytes(second.filePath) != published)
            return QStringLiteral("a second recovery changed the file");
        const bool secondOk = recordingDocumentOf(m_env.appDataDir(), second.filePath).value(QStringLiteral("ok")).toBool(false);
        if (secondOk != ok)
            return QStringLiteral("a second recovery said ok=%1, the first ok=%2").arg(secondOk).arg(ok);
        return {};
    }
};

int main(int argc, char** argv)
{
    // Thousands of cases take longer than a test function is given.
    if (qEnvironmentVariableIsSet("MAVO_RECOVERY_CASES") && !qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "86400000");
    QCoreApplication app(argc, argv);
    TestRecordingRecovery test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_recordingrecovery.moc"

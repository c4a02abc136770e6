#include "FragmentedMp4.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMap>
#include <QtEndian>

#include <cstring>

#include <algorithm>
#include <optional>
#include <utility>

namespace mavo::video {

namespace {

// Header boxes are read whole; anything larger is not a header a recorder
// of this program writes.
constexpr qint64 kMaxHeaderBoxBytes = 64LL * 1024 * 1024;

struct Box
{
    qint64 offset = 0;    // of the box in its buffer or file
    qint64 size = 0;      // whole box
    int headerBytes = 8;
    QByteArray type;
    bool complete = true; // the whole box lies within its container
    bool toEnd = false;   // its size says "up to the end of the file"
};

quint32 be32(const QByteArray& data, qint64 at)
{
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(data.constData() + at));
}

quint64 be64(const QByteArray& data, qint64 at)
{
    return qFromBigEndian<quint64>(reinterpret_cast<const uchar*>(data.constData() + at));
}

// The child boxes of data[begin, end).
QList<Box> childBoxes(const QByteArray& data, qint64 begin, qint64 end)
{
    QList<Box> boxes;
    qint64 at = begin;
    while (at + 8 <= end) {
        Box box;
        box.offset = at;
        box.size = be32(data, at);
        box.type = data.mid(at + 4, 4);
        if (box.size == 1) {
            if (at + 16 > end)
                break;
            box.size = qint64(be64(data, at + 8));
            box.headerBytes = 16;
        } else if (box.size == 0) {
            box.size = end - at;
        }
        if (box.size < box.headerBytes || box.size > end - at)
            break;
        boxes.append(box);
        at += box.size;
    }
    return boxes;
}

std::optional<Box> findChild(const QByteArray& data, const Box& parent, const char* type)
{
    for (const Box& child : childBoxes(data, parent.offset + parent.headerBytes, parent.offset + parent.size)) {
        if (child.type == type)
            return child;
    }
    return std::nullopt;
}

// A duration field of a full box: where it is and how wide.
struct DurationField
{
    qint64 fileOffset = -1;
    bool wide = false;
    quint64 value = 0;
};

// A field after the version and flags of a full box, whose position depends
// on the version: v1 fields are 64-bit where v0 ones are 32-bit.
struct FullBoxLayout
{
    int v0Offset; // from the box's payload start, after version and flags
    int v1Offset;
};

std::optional<DurationField> durationField(const QByteArray& data, const Box& box, qint64 boxFileOffset,
                                           FullBoxLayout layout)
{
    const qint64 payload = box.offset + box.headerBytes;
    if (payload + 4 > box.offset + box.size)
        return std::nullopt;
    const bool v1 = quint8(data.at(payload)) == 1;
    const qint64 at = payload + 4 + (v1 ? layout.v1Offset : layout.v0Offset);
    const int width = v1 ? 8 : 4;
    if (at + width > box.offset + box.size)
        return std::nullopt;
    DurationField field;
    field.fileOffset = boxFileOffset + (at - box.offset);
    field.wide = v1;
    field.value = v1 ? be64(data, at) : be32(data, at);
    return field;
}

struct Track
{
    quint32 id = 0;
    quint32 mediaTimescale = 0;
    quint32 defaultSampleDuration = 0; // trex
    quint64 mediaDuration = 0;         // the playable end in media units
    qint64 frames = 0;
    std::optional<DurationField> tkhd;
    std::optional<DurationField> mdhd;
    std::optional<DurationField> elst; // the only edit's length, when there is exactly one
    int nalLengthSize = 0;             // H.264 in the MP4 form: the width of its NAL unit lengths
};

struct Layout
{
    Mp4FileFacts facts;
    quint32 movieTimescale = 0;
    std::optional<DurationField> mvhd;
    std::optional<DurationField> mehd;
    QMap<quint32, Track> tracks;
    bool sawMoov = false;
    // The top-level box that runs past the file's end.
    std::optional<Box> cutBox;
    // The muxer writes a fragment's media data before its header: the last
    // mdat that no header after it describes (cut short, or whole with its
    // header cut or never written).
    std::optional<Box> orphanMdat;
    // A cut finalisation: the first moov renamed, the mdat header written
    // over the fragmented file, and where that file's first moov lies under it.
    qint64 retiredMoovAt = -1;
    std::optional<Box> coveringMdat;
    qint64 coveredMoovAt = -1;
    // Cut inside its first fragment: the media data, before the muxer wrote
    // any header.
    std::optional<Box> headerlessMdat;
};

void readMoov(const QByteArray& moov, qint64 fileOffset, Layout& layout)
{
    const Box root{0, moov.size(), 8, QByteArrayLiteral("moov"), true};
    for (const Box& child : childBoxes(moov, root.headerBytes, root.size)) {
        if (child.type == "mvhd") {
            // creation, modification, then timescale (32-bit in both versions) and duration
            layout.mvhd = durationField(moov, child, fileOffset + child.offset, {12, 20});
            const qint64 payload = child.offset + child.headerBytes;
            const bool v1 = quint8(moov.at(payload)) == 1;
            const qint64 scaleAt = payload + 4 + (v1 ? 16 : 8);
            if (scaleAt + 4 <= child.offset + child.size)
                layout.movieTimescale = be32(moov, scaleAt);
        } else if (child.type == "mvex") {
            layout.facts.fragmented = true;
            for (const Box& m : childBoxes(moov, child.offset + child.headerBytes, child.offset + child.size)) {
                if (m.type == "mehd") {
                    layout.mehd = durationField(moov, m, fileOffset + m.offset, {0, 0});
                } else if (m.type == "trex" && m.size >= m.headerBytes + 24) {
                    const qint64 p = m.offset + m.headerBytes + 4;
                    Track& track = layout.tracks[be32(moov, p)];
                    track.id = be32(moov, p);
                    track.defaultSampleDuration = be32(moov, p + 8);
                }
            }
        }
    }
    for (const Box& trak : childBoxes(moov, root.headerBytes, root.size)) {
        if (trak.type != "trak")
            continue;
        const std::optional<Box> tkhd = findChild(moov, trak, "tkhd");
        if (!tkhd)
            continue;
        const bool v1 = quint8(moov.at(tkhd->offset + tkhd->headerBytes)) == 1;
        const qint64 idAt = tkhd->offset + tkhd->headerBytes + 4 + (v1 ? 16 : 8);
        if (idAt + 4 > tkhd->offset + tkhd->size)
            continue;
        const quint32 id = be32(moov, idAt);
        Track& track = layout.tracks[id];
        track.id = id;
        // creation, modification, track id, reserved, then duration
        track.tkhd = durationField(moov, *tkhd, fileOffset + tkhd->offset, {16, 24});
        if (const std::optional<Box> edts = findChild(moov, trak, "edts")) {
            if (const std::optional<Box> elst = findChild(moov, *edts, "elst")) {
                const qint64 p = elst->offset + elst->headerBytes;
                if (p + 8 <= elst->offset + elst->size && be32(moov, p + 4) == 1)
                    track.elst = durationField(moov, *elst, fileOffset + elst->offset, {4, 4});
            }
        }
        const std::optional<Box> mdia = findChild(moov, trak, "mdia");
        if (!mdia)
            continue;
        if (const std::optional<Box> mdhd = findChild(moov, *mdia, "mdhd")) {
            track.mdhd = durationField(moov, *mdhd, fileOffset + mdhd->offset, {12, 20});
            const bool mv1 = quint8(moov.at(mdhd->offset + mdhd->headerBytes)) == 1;
            const qint64 scaleAt = mdhd->offset + mdhd->headerBytes + 4 + (mv1 ? 16 : 8);
            if (scaleAt + 4 <= mdhd->offset + mdhd->size)
                track.mediaTimescale = be32(moov, scaleAt);
        }
        const std::optional<Box> minf = findChild(moov, *mdia, "minf");
        const std::optional<Box> stbl = minf ? findChild(moov, *minf, "stbl") : std::nullopt;
        if (!stbl)
            continue;
        if (const std::optional<Box> stts = findChild(moov, *stbl, "stts")) {
            const qint64 p = stts->offset + stts->headerBytes + 4;
            const qint64 end = stts->offset + stts->size;
            const quint32 entries = p + 4 <= end ? be32(moov, p) : 0;
            quint64 total = 0;
            for (quint32 i = 0; i < entries && p + 4 + 8 * (qint64(i) + 1) <= end; ++i)
                total += quint64(be32(moov, p + 4 + 8 * i)) * be32(moov, p + 8 + 8 * i);
            track.mediaDuration = qMax(track.mediaDuration, total);
        }
        if (const std::optional<Box> stsd = findChild(moov, *stbl, "stsd")) {
            // The first sample entry, its fixed visual fields, then its "avcC".
            const qint64 entryAt = stsd->offset + stsd->headerBytes + 8;
            const qint64 end = stsd->offset + stsd->size;
            if (entryAt + 8 <= end && moov.mid(entryAt + 4, 4) == "avc1") {
                const qint64 entryEnd = qMin<qint64>(end, entryAt + be32(moov, entryAt));
                for (const Box& child : childBoxes(moov, entryAt + 86, entryEnd)) {
                    if (child.type == "avcC" && child.size >= child.headerBytes + 5)
                        track.nalLengthSize = (quint8(moov.at(child.offset + child.headerBytes + 4)) & 0x03) + 1;
                }
            }
        }
        if (const std::optional<Box> stsz = findChild(moov, *stbl, "stsz")) {
            const qint64 p = stsz->offset + stsz->headerBytes + 4;
            if (p + 8 <= stsz->offset + stsz->size)
                track.frames += be32(moov, p + 4);
        }
    }
}

// What a track fragment header says: its track, where the data offsets of
// its runs count from and the sample defaults.
struct FragmentDefaults
{
    quint32 trackId = 0;
    qint64 base = 0;
    quint32 duration = 0;
    quint32 size = 0;
};

// Nothing for a header cut short.
std::optional<FragmentDefaults> readTfhd(const QByteArray& moof, const Box& tfhd, qint64 fileOffset,
                                         const Layout& layout)
{
    if (tfhd.size < tfhd.headerBytes + 8)
        return std::nullopt;
    qint64 p = tfhd.offset + tfhd.headerBytes;
    const quint32 flags = be32(moof, p) & 0xFFFFFF;
    FragmentDefaults defaults;
    defaults.trackId = be32(moof, p + 4);
    p += 8;
    defaults.base = fileOffset;
    const qint64 end = tfhd.offset + tfhd.size;
    if (flags & 0x01) {
        if (p + 8 > end)
            return std::nullopt;
        defaults.base = qint64(be64(moof, p));
        p += 8;
    }
    if (flags & 0x02)
        p += 4;
    defaults.duration = layout.tracks.value(defaults.trackId).defaultSampleDuration;
    if (flags & 0x08) {
        if (p + 4 > end)
            return std::nullopt;
        defaults.duration = be32(moof, p);
        p += 4;
    }
    if (flags & 0x10) {
        if (p + 4 > end)
            return std::nullopt;
        defaults.size = be32(moof, p);
    }
    return defaults;
}

std::optional<quint64> readTfdt(const QByteArray& moof, const Box& traf)
{
    const std::optional<Box> tfdt = findChild(moof, traf, "tfdt");
    if (!tfdt)
        return std::nullopt;
    const qint64 q = tfdt->offset + tfdt->headerBytes;
    const bool v1 = q < tfdt->offset + tfdt->size && quint8(moof.at(q)) == 1;
    if (q + 4 + (v1 ? 8 : 4) > tfdt->offset + tfdt->size)
        return std::nullopt;
    return v1 ? be64(moof, q + 4) : quint64(be32(moof, q + 4));
}

// One track run's sample count, with `time` moved on by its durations;
// nothing for a run cut short or one whose media data did not reach the disk.
std::optional<qint64> readTrun(const QByteArray& moof, const Box& trun, const FragmentDefaults& defaults,
                               qint64 fileSize, quint64& time)
{
    qint64 q = trun.offset + trun.headerBytes;
    const qint64 end = trun.offset + trun.size;
    if (q + 8 > end)
        return std::nullopt;
    const quint32 runFlags = be32(moof, q) & 0xFFFFFF;
    const quint32 count = be32(moof, q + 4);
    q += 8;
    qint64 dataOffset = 0;
    if (runFlags & 0x001) {
        if (q + 4 > end)
            return std::nullopt;
        dataOffset = qint32(be32(moof, q));
        q += 4;
    }
    if (runFlags & 0x004)
        q += 4;
    const int fields = ((runFlags & 0x100) ? 1 : 0) + ((runFlags & 0x200) ? 1 : 0) + ((runFlags & 0x400) ? 1 : 0)
        + ((runFlags & 0x800) ? 1 : 0);
    if (q + qint64(count) * fields * 4 > end)
        return std::nullopt;
    qint64 bytes = 0;
    for (quint32 i = 0; i < count; ++i) {
        quint32 duration = defaults.duration;
        quint32 size = defaults.size;
        if (runFlags & 0x100) {
            duration = be32(moof, q);
            q += 4;
        }
        if (runFlags & 0x200) {
            size = be32(moof, q);
            q += 4;
        }
        q += 4 * (((runFlags & 0x400) ? 1 : 0) + ((runFlags & 0x800) ? 1 : 0));
        time += duration;
        bytes += size;
    }
    const qint64 dataStart = defaults.base + dataOffset;
    if (dataStart < 0 || dataStart + bytes > fileSize)
        return std::nullopt;
    return qint64(count);
}

// One fragment header: its samples count only when their data is in the file.
void readMoof(const QByteArray& moof, qint64 fileOffset, qint64 fileSize, Layout& layout)
{
    struct Run
    {
        quint32 trackId;
        quint64 end;
        qint64 frames;
    };
    QList<Run> runs;
    for (const Box& traf : childBoxes(moof, 8, moof.size())) {
        if (traf.type != "traf")
            continue;
        const std::optional<Box> tfhd = findChild(moof, traf, "tfhd");
        const std::optional<FragmentDefaults> defaults =
            tfhd ? readTfhd(moof, *tfhd, fileOffset, layout) : std::optional<FragmentDefaults>();
        if (!defaults)
            return;
        quint64 time = readTfdt(moof, traf).value_or(layout.tracks.value(defaults->trackId).mediaDuration);
        qint64 frames = 0;
        for (const Box& trun : childBoxes(moof, traf.offset + traf.headerBytes, traf.offset + traf.size)) {
            if (trun.type != "trun")
                continue;
            const std::optional<qint64> count = readTrun(moof, trun, *defaults, fileSize, time);
            if (!count)
                return;
            frames += *count;
        }
        runs.append({defaults->trackId, time, frames});
    }
    if (runs.isEmpty())
        return;
    for (const Run& run : runs) {
        Track& track = layout.tracks[run.trackId];
        track.id = run.trackId;
        track.mediaDuration = qMax(track.mediaDuration, run.end);
        track.frames += run.frames;
    }
    ++layout.facts.completeFragments;
}

quint64 toMovieUnits(quint64 media, quint32 mediaScale, quint32 movieScale)
{
    if (mediaScale == 0)
        return 0;
    return quint64((long double)media * movieScale / mediaScale + 0.5L);
}

// A top-level box header read from the file.
std::optional<Box> readBoxHeader(QFile& file, qint64 at, qint64 fileSize)
{
    if (at + 8 > fileSize || !file.seek(at))
        return std::nullopt;
    const QByteArray header = file.read(16);
    if (header.size() < 8)
        return std::nullopt;
    Box box;
    box.offset = at;
    box.size = be32(header, 0);
    box.type = header.mid(4, 4);
    if (box.size == 1) {
        if (header.size() < 16)
            return std::nullopt;
        box.size = qint64(be64(header, 8));
        box.headerBytes = 16;
    } else if (box.size == 0) {
        box.size = fileSize - at;
        box.toEnd = true;
    }
    if (box.size < box.headerBytes)
        return std::nullopt;
    box.complete = box.size <= fileSize - at;
    return box;
}

// The type a finalising muxer gives the first moov once the index at the
// end replaces it.
const QByteArray kRetiredMoov = QByteArrayLiteral("hoov");

// Reads the top-level boxes from `at` on: the first moov and every fragment
// after it. Stops at the first box that runs past the file's end.
void scanBoxes(QFile& file, qint64 at, Layout& layout)
{
    const qint64 fileSize = file.size();
    bool sawMoov = false;
    while (std::optional<Box> box = readBoxHeader(file, at, fileSize)) {
        if (!box->complete) {
            layout.cutBox = *box;
            if (box->type == "mdat")
                layout.orphanMdat = box;
            break;
        }
        if (box->type == "mdat")
            layout.orphanMdat = box;
        if (!sawMoov && box->type == kRetiredMoov) {
            layout.retiredMoovAt = at;
            box->type = QByteArrayLiteral("moov");
        }
        if ((box->type == "moov" || box->type == "moof") && box->size <= kMaxHeaderBoxBytes) {
            if (!file.seek(at))
                break;
            const QByteArray bytes = file.read(box->size);
            if (bytes.size() != box->size)
                break;
            if (box->type == "moov" && !sawMoov) {
                sawMoov = true;
                readMoov(bytes, at, layout);
                layout.orphanMdat.reset();
            } else if (box->type == "moof" && sawMoov) {
                readMoof(bytes, at, fileSize, layout);
                layout.orphanMdat.reset();
            }
        }
        at += box->size;
    }
    layout.sawMoov = sawMoov;
}

// Whether the bytes at `at` start a fragmented file's first moov, retired
// or not: a whole box within the file that begins with its movie header and
// holds "mvex".
bool fragmentedMoovAt(QFile& file, qint64 at, qint64 fileSize)
{
    const std::optional<Box> box = readBoxHeader(file, at, fileSize);
    if (!box || (box->type != "moov" && box->type != kRetiredMoov) || !box->complete
        || box->size > kMaxHeaderBoxBytes || !file.seek(at))
        return false;
    const QByteArray bytes = file.read(box->size);
    const QList<Box> children = childBoxes(bytes, box->headerBytes, bytes.size());
    if (children.isEmpty() || children.first().type != "mvhd")
        return false;
    return std::any_of(children.cbegin(), children.cend(), [](const Box& child) { return child.type == "mvex"; });
}

// The muxer finalises a fragmented file in place: it retires the first moov
// (renamed "hoov"), writes one mdat header over everything after "ftyp",
// then writes the whole index at the end. Cut off before that index is
// whole (a close that ran out of time), the file shows only that mdat, but
// the fragmented file lies whole inside it: its first moov follows the first
// fragment's media data. Its offset, or nothing.
std::optional<qint64> findCoveredMoov(QFile& file, const Box& mdat, qint64 fileSize)
{
    constexpr qint64 kChunk = 1024 * 1024;
    const qint64 end = qMin(mdat.offset + mdat.size, fileSize);
    for (qint64 at = mdat.offset + mdat.headerBytes; at + 8 <= end; at += kChunk) {
        if (!file.seek(at))
            return std::nullopt;
        // Overlapping the next chunk by a box header's length.
        const QByteArray chunk = file.read(qMin(kChunk + 8, end - at));
        for (const QByteArray& type : {QByteArrayLiteral("moov"), kRetiredMoov}) {
            for (qsizetype hit = chunk.indexOf(type, 4); hit >= 4 && hit < kChunk + 4; hit = chunk.indexOf(type, hit + 1)) {
                if (fragmentedMoovAt(file, at + hit - 4, fileSize))
                    return at + hit - 4;
            }
        }
    }
    return std::nullopt;
}

// One H.264 access unit in an mdat.
struct Sample
{
    qint64 offset = 0;
    quint32 size = 0;
    bool sync = false;
};

// The whole access units of H.264 in the MP4 form (each NAL unit behind its
// length) in the file's bytes [begin, end): a new one starts at a parameter
// set, SEI or delimiter after a picture's slices, or at a slice that starts
// a picture (its first macroblock 0). The last one counts only when `whole`
// says that nothing of it is missing.
QList<Sample> accessUnits(QFile& file, qint64 begin, qint64 end, int lengthSize, bool whole)
{
    QList<Sample> samples;
    Sample current;
    current.offset = begin;
    bool hasSlice = false;
    qint64 at = begin;
    while (at + lengthSize + 1 < end && file.seek(at)) {
        const QByteArray head = file.read(lengthSize + 2);
        if (head.size() < lengthSize + 1)
            break;
        qint64 length = 0;
        for (int i = 0; i < lengthSize; ++i)
            length = (length << 8) | quint8(head.at(i));
        if (length < 1 || at + lengthSize + length > end)
            break; // a unit cut short, or no H.264 at all
        const int type = quint8(head.at(lengthSize)) & 0x1f;
        const bool slice = type == 1 || type == 5;
        const bool firstSliceOfPicture = slice && head.size() > lengthSize + 1 && (quint8(head.at(lengthSize + 1)) & 0x80);
        const bool opensUnit = (type >= 6 && type <= 9) || (type >= 14 && type <= 18) || firstSliceOfPicture;
        if (hasSlice && opensUnit) {
            current.size = quint32(at - current.offset);
            samples.append(current);
            current = Sample();
            current.offset = at;
            hasSlice = false;
        }
        hasSlice = hasSlice || slice;
        current.sync = current.sync || type == 5;
        at += lengthSize + length;
    }
    if (whole && hasSlice && at == end) {
        current.size = quint32(at - current.offset);
        samples.append(current);
    }
    return samples;
}

// The muxer writes H.264 in the MP4 form with four-byte NAL unit lengths,
// and the recorder's parser puts the parameter sets in front of every key
// frame.
constexpr int kInBandNalLengthSize = 4;
constexpr int kDefaultFrameRate = 30;

// The media data of a first fragment that has no header yet: its whole
// samples from the first key frame on, and the parameter sets in front of it.
struct HeaderlessStream
{
    QList<Sample> samples;
    QByteArray sps;
    QByteArray pps;
};

HeaderlessStream readHeaderlessStream(QFile& file, const Box& mdat)
{
    HeaderlessStream stream;
    const qint64 fileSize = file.size();
    const bool whole = !mdat.toEnd && mdat.offset + mdat.size <= fileSize;
    const qint64 end = qMin(mdat.offset + mdat.size, fileSize);
    QList<Sample> samples = accessUnits(file, mdat.offset + mdat.headerBytes, end, kInBandNalLengthSize, whole);
    const auto key = std::find_if(samples.cbegin(), samples.cend(), [](const Sample& s) { return s.sync; });
    if (key == samples.cend() || !file.seek(key->offset))
        return stream;
    const QByteArray unit = file.read(key->size);
    for (qint64 at = 0; at + kInBandNalLengthSize < unit.size();) {
        const qint64 length = be32(unit, at);
        if (length < 1 || at + kInBandNalLengthSize + length > unit.size())
            break;
        const int type = quint8(unit.at(at + kInBandNalLengthSize)) & 0x1f;
        if (type == 7 && stream.sps.isEmpty())
            stream.sps = unit.mid(at + kInBandNalLengthSize, length);
        else if (type == 8 && stream.pps.isEmpty())
            stream.pps = unit.mid(at + kInBandNalLengthSize, length);
        at += kInBandNalLengthSize + length;
    }
    if (stream.sps.size() >= 4 && !stream.pps.isEmpty())
        stream.samples = samples.mid(key - samples.cbegin());
    return stream;
}

Layout readLayout(QFile& file)
{
    Layout layout;
    const qint64 fileSize = file.size();
    const std::optional<Box> ftyp = readBoxHeader(file, 0, fileSize);
    if (!ftyp || ftyp->type != "ftyp")
        return layout;
    layout.facts.mp4 = true;
    scanBoxes(file, 0, layout);
    if (!layout.sawMoov) {
        // The first mdat after "ftyp" (and the "free" kept for a wider mdat
        // header) may cover the fragmented file of a cut finalisation.
        qint64 at = ftyp->complete ? ftyp->size : fileSize;
        std::optional<Box> box = readBoxHeader(file, at, fileSize);
        if (box && box->type == "free") {
            at += box->size;
            box = readBoxHeader(file, at, fileSize);
        }
        const std::optional<qint64> moov =
            box && box->type == "mdat" ? findCoveredMoov(file, *box, fileSize) : std::nullopt;
        if (moov) {
            layout = Layout();
            layout.facts.mp4 = true;
            layout.coveringMdat = box;
            layout.coveredMoovAt = *moov;
            scanBoxes(file, *moov, layout);
        } else if (box && box->type == "mdat") {
            layout.headerlessMdat = box;
            layout.facts.frames = readHeaderlessStream(file, *box).samples.size();
            layout.facts.durationMs = layout.facts.frames * 1000 / kDefaultFrameRate;
        }
    }
    quint64 movieDuration = 0;
    for (const Track& track : std::as_const(layout.tracks)) {
        layout.facts.frames += track.frames;
        movieDuration = qMax(movieDuration, toMovieUnits(track.mediaDuration, track.mediaTimescale,
                                                         layout.movieTimescale));
    }
    if (layout.movieTimescale > 0) {
        layout.facts.durationMs = qint64(movieDuration * 1000 / layout.movieTimescale);
        if (layout.mvhd)
            layout.facts.headerDurationMs = qint64(layout.mvhd->value * 1000 / layout.movieTimescale);
    }
    return layout;
}

bool writeDuration(QFile& file, const DurationField& field, quint64 value)
{
    uchar bytes[8];
    if (field.wide)
        qToBigEndian<quint64>(value, bytes);
    else
        qToBigEndian<quint32>(quint32(qMin<quint64>(value, 0xFFFFFFFFu)), bytes);
    const int width = field.wide ? 8 : 4;
    return file.seek(field.fileOffset) && file.write(reinterpret_cast<const char*>(bytes), width) == width;
}

bool writeBoxHeader(QFile& file, qint64 at, qint64 size, const char* type)
{
    if (size < 8 || size > 0xFFFFFFFFLL)
        return false;
    uchar bytes[8];
    qToBigEndian<quint32>(quint32(size), bytes);
    memcpy(bytes + 4, type, 4);
    return file.seek(at) && file.write(reinterpret_cast<const char*>(bytes), 8) == 8;
}

// Undoes a cut finalisation: the first fragment's mdat gets its own header
// back (the "free" in front of it too, where the covering header took its
// room), the first moov its name, and the start of an index that never was
// whole goes. What is left is the fragmented file as it was before the end
// of its stream.
bool restoreFragmentedLayout(QFile& file, const Layout& layout)
{
    bool written = true;
    if (const std::optional<Box>& mdat = layout.coveringMdat) {
        qint64 at = mdat->offset;
        if (mdat->headerBytes == 16) {
            written = writeBoxHeader(file, at, 8, "free");
            at += 8;
        }
        written = written && writeBoxHeader(file, at, layout.coveredMoovAt - at, "mdat");
    }
    if (written && layout.retiredMoovAt >= 0)
        written = file.seek(layout.retiredMoovAt + 4) && file.write("moov", 4) == 4;
    if (written && layout.cutBox && layout.cutBox->type == "moov")
        written = file.flush() && file.resize(layout.cutBox->offset);
    return file.flush() && written;
}

void putBe32(QByteArray& out, quint32 value)
{
    uchar bytes[4];
    qToBigEndian<quint32>(value, bytes);
    out.append(reinterpret_cast<const char*>(bytes), 4);
}

void putBe64(QByteArray& out, quint64 value)
{
    uchar bytes[8];
    qToBigEndian<quint64>(value, bytes);
    out.append(reinterpret_cast<const char*>(bytes), 8);
}

// A fragment header for samples that lie one after another from the first's
// offset on, each `duration` long, decoded from `start` on.
QByteArray fragmentHeader(quint32 sequence, quint32 trackId, quint64 start, quint32 duration,
                          const QList<Sample>& samples)
{
    const quint32 trunSize = 20 + 12 * quint32(samples.size());
    const quint32 trafSize = 8 + 24 + 20 + trunSize;
    QByteArray out;
    putBe32(out, 8 + 16 + trafSize);
    out.append("moof");
    putBe32(out, 16);
    out.append("mfhd");
    putBe32(out, 0);
    putBe32(out, sequence);
    putBe32(out, trafSize);
    out.append("traf");
    putBe32(out, 24);
    out.append("tfhd");
    putBe32(out, 0x000001); // base data offset present
    putBe32(out, trackId);
    putBe64(out, quint64(samples.first().offset));
    putBe32(out, 20);
    out.append("tfdt");
    putBe32(out, 0x01000000); // version 1
    putBe64(out, start);
    putBe32(out, trunSize);
    out.append("trun");
    putBe32(out, 0x000701); // data offset; each sample's duration, size and flags
    putBe32(out, quint32(samples.size()));
    putBe32(out, 0);
    for (const Sample& sample : samples) {
        putBe32(out, duration);
        putBe32(out, sample.size);
        // A sync sample depends on nothing; any other on earlier ones.
        putBe32(out, sample.sync ? 0x02000000 : 0x01010000);
    }
    return out;
}

// Writes the mdat's size for the samples it keeps and their header right
// after them, and cuts the file off behind it.
bool writeCutFragment(QFile& file, const Box& mdat, const QByteArray& header, qint64 dataEnd)
{
    bool written = mdat.headerBytes == 8 ? writeBoxHeader(file, mdat.offset, dataEnd - mdat.offset, "mdat")
                                         : file.seek(mdat.offset + 8);
    if (written && mdat.headerBytes == 16) {
        QByteArray wide;
        putBe64(wide, quint64(dataEnd - mdat.offset));
        written = file.write(wide) == 8;
    }
    written = written && file.seek(dataEnd) && file.write(header) == header.size();
    return file.flush() && written && file.resize(dataEnd + header.size());
}

// Writes the header that `header` builds for the samples after them, which
// lie one after another in the mdat. Where the file cannot grow (a full
// disk), the header takes the place of as few samples at their end as it
// needs room for; with none left, the mdat is cut off.
template <typename BuildHeader>
bool writeHeaderAfterSamples(QFile& file, const Box& mdat, QList<Sample> samples, BuildHeader header)
{
    auto dataEnd = [&samples] { return samples.last().offset + samples.last().size; };
    const qint64 fileSize = file.size();
    if (samples.isEmpty())
        return file.resize(mdat.offset);
    if (writeCutFragment(file, mdat, header(samples), dataEnd()))
        return true;
    if (!file.resize(fileSize))
        return false;
    while (!samples.isEmpty() && dataEnd() + header(samples).size() > fileSize)
        samples.removeLast();
    if (samples.isEmpty())
        return file.resize(mdat.offset);
    return writeCutFragment(file, mdat, header(samples), dataEnd());
}

// Reads the bits of an H.264 parameter set, its emulation prevention bytes
// taken out.
class BitReader
{
public:
    explicit BitReader(const QByteArray& nal)
    {
        int zeros = 0;
        for (const char c : nal) {
            if (zeros >= 2 && quint8(c) == 3) {
                zeros = 0;
                continue;
            }
            zeros = c == 0 ? zeros + 1 : 0;
            m_bytes.append(c);
        }
    }
    bool ok() const { return m_bit <= qint64(m_bytes.size()) * 8; }
    quint32 bits(int count)
    {
        quint32 value = 0;
        for (int i = 0; i < count; ++i, ++m_bit) {
            const bool set = m_bit < qint64(m_bytes.size()) * 8 && (quint8(m_bytes.at(m_bit / 8)) >> (7 - m_bit % 8)) & 1;
            value = (value << 1) | (set ? 1 : 0);
        }
        return value;
    }
    quint32 ue()
    {
        int zeros = 0;
        while (bits(1) == 0 && zeros < 32)
            ++zeros;
        if (!ok() || zeros >= 32) {
            m_bit = qint64(m_bytes.size()) * 8 + 1;
            return 0;
        }
        return ((1u << zeros) - 1) + bits(zeros);
    }
    qint32 se()
    {
        const quint32 code = ue();
        return (code & 1) ? qint32((code + 1) / 2) : -qint32(code / 2);
    }

private:
    QByteArray m_bytes;
    qint64 m_bit = 0;
};

// The picture size a sequence parameter set gives, or nothing.
std::optional<std::pair<quint32, quint32>> pictureSize(const QByteArray& sps)
{
    BitReader r(sps.mid(1));
    const quint32 profile = r.bits(8);
    r.bits(16); // constraint flags and level
    r.ue();     // seq_parameter_set_id
    quint32 chromaFormat = 1;
    bool separateColourPlanes = false;
    if (profile == 100 || profile == 110 || profile == 122 || profile == 244 || profile == 44 || profile == 83
        || profile == 86 || profile == 118 || profile == 128 || profile == 138 || profile == 139 || profile == 134
        || profile == 135) {
        chromaFormat = r.ue();
        if (chromaFormat == 3)
            separateColourPlanes = r.bits(1);
        r.ue(); // bit depth luma
        r.ue(); // bit depth chroma
        r.bits(1);
        if (r.bits(1)) { // scaling matrices
            for (int i = 0; i < (chromaFormat != 3 ? 8 : 12); ++i) {
                if (!r.bits(1))
                    continue;
                const int entries = i < 6 ? 16 : 64;
                int last = 8;
                int next = 8;
                for (int j = 0; j < entries && next != 0; ++j) {
                    next = (last + r.se() + 256) % 256;
                    last = next == 0 ? last : next;
                }
            }
        }
    }
    r.ue(); // log2_max_frame_num
    const quint32 pocType = r.ue();
    if (pocType == 0) {
        r.ue();
    } else if (pocType == 1) {
        r.bits(1);
        r.se();
        r.se();
        const quint32 cycle = r.ue();
        for (quint32 i = 0; i < cycle && i < 256; ++i)
            r.se();
    }
    r.ue();     // max_num_ref_frames
    r.bits(1);  // gaps_in_frame_num_allowed
    const quint32 widthMbs = r.ue() + 1;
    const quint32 heightMapUnits = r.ue() + 1;
    const bool frameMbsOnly = r.bits(1);
    if (!frameMbsOnly)
        r.bits(1);
    r.bits(1); // direct_8x8_inference
    quint32 cropLeft = 0, cropRight = 0, cropTop = 0, cropBottom = 0;
    if (r.bits(1)) {
        cropLeft = r.ue();
        cropRight = r.ue();
        cropTop = r.ue();
        cropBottom = r.ue();
    }
    if (!r.ok())
        return std::nullopt;
    const quint32 chroma = separateColourPlanes ? 0 : chromaFormat;
    const quint32 cropX = chroma == 1 || chroma == 2 ? 2 : 1;
    const quint32 cropY = (chroma == 1 ? 2 : 1) * (frameMbsOnly ? 1 : 2);
    const quint64 width = quint64(widthMbs) * 16;
    const quint64 height = quint64(heightMapUnits) * 16 * (frameMbsOnly ? 1 : 2);
    const quint64 cutX = quint64(cropLeft + cropRight) * cropX;
    const quint64 cutY = quint64(cropTop + cropBottom) * cropY;
    if (cutX >= width || cutY >= height || width > 16384 || height > 16384)
        return std::nullopt;
    return std::make_pair(quint32(width - cutX), quint32(height - cutY));
}

// Appends a box of that type around what `fill` writes.
template <typename Fill>
void putBox(QByteArray& out, const char* type, Fill fill)
{
    const qsizetype at = out.size();
    putBe32(out, 0);
    out.append(type, 4);
    fill(out);
    qToBigEndian<quint32>(quint32(out.size() - at), reinterpret_cast<uchar*>(out.data() + at));
}

void putZeros(QByteArray& out, int count)
{
    out.append(QByteArray(count, '\0'));
}

void putMatrix(QByteArray& out)
{
    for (const quint32 value : {0x00010000u, 0u, 0u, 0u, 0x00010000u, 0u, 0u, 0u, 0x40000000u})
        putBe32(out, value);
}

// A plain movie header for one H.264 track whose samples lie one after
// another from the first's offset on, each one frame long.
QByteArray plainMovieHeader(const HeaderlessStream& stream, const QList<Sample>& samples, quint32 width,
                            quint32 height, int frameRate)
{
    const quint32 timescale = quint32(frameRate) * 1000;
    const quint64 mediaDuration = quint64(samples.size()) * 1000;
    const quint32 movieDuration = quint32(mediaDuration * 1000 / timescale);
    QByteArray out;
    putBox(out, "moov", [&](QByteArray& moov) {
        putBox(moov, "mvhd", [&](QByteArray& b) {
            putZeros(b, 12); // version, flags, creation and modification times
            putBe32(b, 1000);
            putBe32(b, movieDuration);
            putBe32(b, 0x00010000); // rate
            b.append("\x01\x00", 2); // volume
            putZeros(b, 10);
            putMatrix(b);
            putZeros(b, 24);
            putBe32(b, 2); // next track id
        });
        putBox(moov, "trak", [&](QByteArray& trak) {
            putBox(trak, "tkhd", [&](QByteArray& b) {
                putBe32(b, 0x00000003); // enabled, in the movie
                putZeros(b, 8);
                putBe32(b, 1); // track id
                putZeros(b, 4);
                putBe32(b, movieDuration);
                putZeros(b, 16); // reserved, layer, alternate group, volume, reserved
                putMatrix(b);
                putBe32(b, width << 16);
                putBe32(b, height << 16);
            });
            putBox(trak, "mdia", [&](QByteArray& mdia) {
                putBox(mdia, "mdhd", [&](QByteArray& b) {
                    putZeros(b, 12);
                    putBe32(b, timescale);
                    putBe32(b, quint32(mediaDuration));
                    b.append("\x55\xc4\x00\x00", 4); // "und"
                });
                putBox(mdia, "hdlr", [&](QByteArray& b) {
                    putZeros(b, 8);
                    b.append("vide", 4);
                    putZeros(b, 12);
                    b.append("VideoHandler", 13);
                });
                putBox(mdia, "minf", [&](QByteArray& minf) {
                    putBox(minf, "vmhd", [&](QByteArray& b) {
                        putBe32(b, 1);
                        putZeros(b, 8);
                    });
                    putBox(minf, "dinf", [&](QByteArray& dinf) {
                        putBox(dinf, "dref", [&](QByteArray& b) {
                            putBe32(b, 0);
                            putBe32(b, 1);
                            putBox(b, "url ", [](QByteArray& u) { putBe32(u, 1); }); // in this file
                        });
                    });
                    putBox(minf, "stbl", [&](QByteArray& stbl) {
                        putBox(stbl, "stsd", [&](QByteArray& stsd) {
                            putBe32(stsd, 0);
                            putBe32(stsd, 1);
                            putBox(stsd, "avc1", [&](QByteArray& b) {
                                putZeros(b, 6);
                                b.append("\x00\x01", 2); // data reference
                                putZeros(b, 16);
                                b.append(char(width >> 8)).append(char(width));
                                b.append(char(height >> 8)).append(char(height));
                                putBe32(b, 0x00480000); // 72 dpi
                                putBe32(b, 0x00480000);
                                putZeros(b, 4);
                                b.append("\x00\x01", 2); // frames per sample
                                putZeros(b, 32);
                                b.append("\x00\x18\xff\xff", 4); // depth, no colour table
                                putBox(b, "avcC", [&](QByteArray& c) {
                                    c.append(char(1)).append(stream.sps.mid(1, 3));
                                    c.append(char(0xfc | (kInBandNalLengthSize - 1))).append(char(0xe1));
                                    c.append(char(stream.sps.size() >> 8)).append(char(stream.sps.size()));
                                    c.append(stream.sps).append(char(1));
                                    c.append(char(stream.pps.size() >> 8)).append(char(stream.pps.size()));
                                    c.append(stream.pps);
                                });
                            });
                        });
                        putBox(stbl, "stts", [&](QByteArray& b) {
                            putZeros(b, 4);
                            putBe32(b, 1);
                            putBe32(b, quint32(samples.size()));
                            putBe32(b, 1000);
                        });
                        putBox(stbl, "stss", [&](QByteArray& b) {
                            putZeros(b, 4);
                            const qsizetype countAt = b.size();
                            putBe32(b, 0);
                            quint32 count = 0;
                            for (qsizetype i = 0; i < samples.size(); ++i) {
                                if (samples.at(i).sync) {
                                    putBe32(b, quint32(i + 1));
                                    ++count;
                                }
                            }
                            qToBigEndian<quint32>(count, reinterpret_cast<uchar*>(b.data() + countAt));
                        });
                        putBox(stbl, "stsc", [&](QByteArray& b) {
                            putZeros(b, 4);
                            putBe32(b, 1);
                            putBe32(b, 1);
                            putBe32(b, quint32(samples.size()));
                            putBe32(b, 1);
                        });
                        putBox(stbl, "stsz", [&](QByteArray& b) {
                            putZeros(b, 8);
                            putBe32(b, quint32(samples.size()));
                            for (const Sample& sample : samples)
                                putBe32(b, sample.size);
                        });
                        putBox(stbl, "co64", [&](QByteArray& b) {
                            putZeros(b, 4);
                            putBe32(b, 1);
                            putBe64(b, quint64(samples.first().offset));
                        });
                    });
                });
            });
        });
    });
    return out;
}

// Gives the media data of a first fragment cut before the muxer wrote any
// header a plain movie header of its own for its whole samples from the
// first key frame on, built from the parameter sets in front of that frame,
// in the room there is. Data without a key frame and its parameter sets
// holds nothing to play and is cut off.
bool writeHeaderForFirstFragment(QFile& file, const Box& mdat, int frameRate)
{
    const HeaderlessStream stream = readHeaderlessStream(file, mdat);
    const std::optional<std::pair<quint32, quint32>> size =
        stream.samples.isEmpty() ? std::nullopt : pictureSize(stream.sps);
    if (!size)
        return file.resize(mdat.offset);
    const int rate = frameRate >= 1 ? frameRate : kDefaultFrameRate;
    return writeHeaderAfterSamples(file, mdat, stream.samples, [&](const QList<Sample>& samples) {
        return plainMovieHeader(stream, samples, size->first, size->second, rate);
    });
}

// Gives the media data of a fragment whose header is missing (the file was
// cut inside the data, or inside the header that follows it) a header of
// its own for the whole samples it holds, in the room there is. A fragment
// without a whole sample is cut off.
bool trimCutFragment(QFile& file, const Layout& layout)
{
    const Box& mdat = *layout.orphanMdat;
    if (layout.tracks.size() != 1)
        return true;
    const Track& track = layout.tracks.first();
    if (track.nalLengthSize == 0 || track.frames < 1)
        return true;
    const qint64 fileSize = file.size();
    const qint64 begin = mdat.offset + mdat.headerBytes;
    const qint64 end = qMin(mdat.offset + mdat.size, fileSize);
    // The muxer gives an mdat its size once all its data is written.
    const bool whole = !mdat.toEnd && mdat.offset + mdat.size <= fileSize;
    const QList<Sample> samples = accessUnits(file, begin, end, track.nalLengthSize, whole);
    const quint32 duration = quint32(track.mediaDuration / quint64(track.frames));
    if (duration == 0)
        return file.resize(mdat.offset);
    return writeHeaderAfterSamples(file, mdat, samples, [&](const QList<Sample>& kept) {
        return fragmentHeader(quint32(layout.facts.completeFragments + 2), track.id, track.mediaDuration, duration,
                              kept);
    });
}

} // namespace

Mp4FileFacts inspectMp4File(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return readLayout(file).facts;
}

bool completeFragmentedMp4(const QString& path, QString* error, int frameRate)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    Layout layout = readLayout(file);
    if (layout.headerlessMdat) {
        if (!writeHeaderForFirstFragment(file, *layout.headerlessMdat, frameRate)) {
            if (error)
                *error = file.errorString();
            return false;
        }
        return true;
    }
    if (!layout.facts.mp4 || !layout.mvhd || layout.movieTimescale == 0) {
        if (error)
            *error = QStringLiteral("no movie header");
        return false;
    }
    const bool finalisationCut =
        layout.coveringMdat || layout.retiredMoovAt >= 0 || (layout.cutBox && layout.cutBox->type == "moov");
    if (layout.facts.fragmented && finalisationCut) {
        if (!restoreFragmentedLayout(file, layout)) {
            if (error)
                *error = file.errorString();
            return false;
        }
        layout = readLayout(file);
    }
    if (layout.facts.fragmented && layout.orphanMdat) {
        if (!trimCutFragment(file, layout)) {
            if (error)
                *error = file.errorString();
            return false;
        }
        layout = readLayout(file);
    }
    if (!layout.facts.fragmented || layout.facts.durationMs <= layout.facts.headerDurationMs)
        return true;

    quint64 movieDuration = 0;
    bool written = true;
    for (const Track& track : layout.tracks) {
        const quint64 trackMovie = toMovieUnits(track.mediaDuration, track.mediaTimescale, layout.movieTimescale);
        movieDuration = qMax(movieDuration, trackMovie);
        if (track.mdhd && track.mediaDuration > track.mdhd->value)
            written = written && writeDuration(file, *track.mdhd, track.mediaDuration);
        if (track.tkhd && trackMovie > track.tkhd->value) {
            if (track.elst) {
                // The edit keeps whatever it cut from the track's start.
                const quint64 cut = track.tkhd->value > track.elst->value ? track.tkhd->value - track.elst->value : 0;
                written = written && writeDuration(file, *track.elst, trackMovie > cut ? trackMovie - cut : 0);
            }
            written = written && writeDuration(file, *track.tkhd, trackMovie);
        }
    }
    if (layout.mehd)
        written = written && writeDuration(file, *layout.mehd, movieDuration);
    written = written && writeDuration(file, *layout.mvhd, movieDuration);
    written = file.flush() && written;
    if (!written && error)
        *error = file.errorString();
    return written;
}

} // namespace mavo::video

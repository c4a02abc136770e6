#include "FragmentedMp4.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMap>
#include <QtEndian>
#include <QtNumeric>

#include <cerrno>
#include <cstring>

#include <fcntl.h>

#include <algorithm>
#include <cmath>
#include <limits>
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
    // Where the box after "ftyp" begins when the size "ftyp" gives is
    // damaged (it does not lead to a box).
    std::optional<qint64> repairedFtypSize;
};

// What a track's sample table gives: its length, its frames and the width
// of its NAL unit lengths.
void readSampleTable(const QByteArray& moov, const Box& stbl, Track& track)
{
    if (const std::optional<Box> stts = findChild(moov, stbl, "stts")) {
        const qint64 p = stts->offset + stts->headerBytes + 4;
        const qint64 end = stts->offset + stts->size;
        const quint32 entries = p + 4 <= end ? be32(moov, p) : 0;
        quint64 total = 0;
        for (quint32 i = 0; i < entries && p + 4 + 8 * (qint64(i) + 1) <= end; ++i)
            total += quint64(be32(moov, p + 4 + 8 * i)) * be32(moov, p + 8 + 8 * i);
        track.mediaDuration = qMax(track.mediaDuration, total);
    }
    if (const std::optional<Box> stsd = findChild(moov, stbl, "stsd")) {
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
    if (const std::optional<Box> stsz = findChild(moov, stbl, "stsz")) {
        // A table of sizes counts only the entries the box holds.
        const qint64 p = stsz->offset + stsz->headerBytes + 4;
        const qint64 end = stsz->offset + stsz->size;
        if (p + 8 <= end)
            track.frames += be32(moov, p) != 0 ? be32(moov, p + 4) : qMin<qint64>(be32(moov, p + 4), (end - p - 8) / 4);
    }
}

// One track of the moov: its header fields, its edit and its samples.
void readTrak(const QByteArray& moov, const Box& trak, qint64 fileOffset, Layout& layout)
{
    const std::optional<Box> tkhd = findChild(moov, trak, "tkhd");
    if (!tkhd)
        return;
    const bool v1 = quint8(moov.at(tkhd->offset + tkhd->headerBytes)) == 1;
    const qint64 idAt = tkhd->offset + tkhd->headerBytes + 4 + (v1 ? 16 : 8);
    if (idAt + 4 > tkhd->offset + tkhd->size)
        return;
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
        return;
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
        return;
    readSampleTable(moov, *stbl, track);
}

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
        if (trak.type == "trak")
            readTrak(moov, trak, fileOffset, layout);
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
// nothing for a run cut short, one whose media data did not reach the disk,
// or one that claims more samples than the file can hold (each holds a byte
// at least). Its work is bounded by the box's size: samples without fields
// of their own are counted, not walked.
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
    // Sums of at most 2^32 values of 32 bits each fit in 64 bits.
    quint64 duration = quint64(count) * defaults.duration;
    quint64 bytes = quint64(count) * defaults.size;
    if (runFlags & 0x300) {
        duration = 0;
        bytes = 0;
        for (quint32 i = 0; i < count; ++i) {
            duration += (runFlags & 0x100) ? be32(moof, q) : defaults.duration;
            q += (runFlags & 0x100) ? 4 : 0;
            bytes += (runFlags & 0x200) ? be32(moof, q) : defaults.size;
            q += (runFlags & 0x200) ? 4 : 0;
            q += 4 * (((runFlags & 0x400) ? 1 : 0) + ((runFlags & 0x800) ? 1 : 0));
        }
    }
    qint64 dataStart = 0;
    if (bytes < count || qAddOverflow(defaults.base, dataOffset, &dataStart) || dataStart < 0
        || dataStart > fileSize || bytes > quint64(fileSize - dataStart))
        return std::nullopt;
    time += duration;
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
    const long double units = (long double)media * movieScale / mediaScale + 0.5L;
    // A damaged duration may not fit: the conversion of one that does not
    // is undefined.
    return units >= std::ldexp(1.0L, 64) ? std::numeric_limits<quint64>::max() : quint64(units);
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
// holds "mvex". A candidate's whole box is read only when it starts with a
// movie header, and from `budget` bytes on no more: it goes negative.
bool fragmentedMoovAt(QFile& file, qint64 at, qint64 fileSize, qint64& budget)
{
    const std::optional<Box> box = readBoxHeader(file, at, fileSize);
    if (!box || (box->type != "moov" && box->type != kRetiredMoov) || !box->complete
        || box->size > kMaxHeaderBoxBytes)
        return false;
    const std::optional<Box> first = readBoxHeader(file, at + box->headerBytes, at + box->size);
    if (!first || first->type != "mvhd" || !first->complete)
        return false;
    budget -= box->size;
    if (budget < 0 || !file.seek(at))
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
// fragment's media data. Its offset, or nothing; `unread` when the search
// gave up, having read as much as the file holds in candidates.
std::optional<qint64> findCoveredMoov(QFile& file, const Box& mdat, qint64 fileSize, bool& unread)
{
    constexpr qint64 kChunk = 1024 * 1024;
    const qint64 end = qMin(mdat.offset + mdat.size, fileSize);
    qint64 budget = fileSize;
    for (qint64 at = mdat.offset + mdat.headerBytes; at + 8 <= end; at += kChunk) {
        if (!file.seek(at))
            return std::nullopt;
        // Overlapping the next chunk by two box headers' length.
        const QByteArray chunk = file.read(qMin(kChunk + 16, end - at));
        for (const QByteArray& type : {QByteArrayLiteral("moov"), kRetiredMoov}) {
            for (qsizetype hit = chunk.indexOf(type, 4); hit >= 4 && hit < kChunk + 4; hit = chunk.indexOf(type, hit + 1)) {
                // A movie begins with its header: what the chunk shows of
                // a candidate that does not goes no further.
                if (hit + 12 <= chunk.size() && chunk.mid(hit + 8, 4) != "mvhd")
                    continue;
                if (fragmentedMoovAt(file, at + hit - 4, fileSize, budget))
                    return at + hit - 4;
                if (budget < 0) {
                    unread = true;
                    return std::nullopt;
                }
            }
        }
    }
    return std::nullopt;
}

// A file's bytes read a window at a time, for walks over many small units.
class FileWindow
{
public:
    explicit FileWindow(QFile& file) : m_file(file) {}
    // Up to `count` bytes from `at`, fewer at the file's end.
    QByteArray bytes(qint64 at, qint64 count)
    {
        if (at < m_start || at + count > m_start + m_bytes.size()) {
            if (!m_file.seek(at))
                return {};
            m_start = at;
            m_bytes = m_file.read(qMax(count, kWindowBytes));
        }
        return m_bytes.mid(at - m_start, count);
    }

private:
    static constexpr qint64 kWindowBytes = 256 * 1024;
    QFile& m_file;
    qint64 m_start = 0;
    QByteArray m_bytes;
};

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
// says that nothing of it is missing. `foreign` tells whether the walk met
// what a recorder does not write: a unit of no type it writes, or one of no
// length, before the data's end.
QList<Sample> accessUnits(QFile& file, qint64 begin, qint64 end, int lengthSize, bool whole, bool* foreign = nullptr)
{
    QList<Sample> samples;
    Sample current;
    current.offset = begin;
    bool hasSlice = false;
    qint64 at = begin;
    FileWindow window(file);
    while (at + lengthSize + 1 < end) {
        const QByteArray head = window.bytes(at, lengthSize + 2);
        if (head.size() < lengthSize + 1)
            break;
        qint64 length = 0;
        for (int i = 0; i < lengthSize; ++i)
            length = (length << 8) | quint8(head.at(i));
        const quint8 nalHeader = quint8(head.at(lengthSize));
        const int type = nalHeader & 0x1f;
        if (foreign && (length < 1 || (nalHeader & 0x80) || type < 1 || type > 12))
            *foreign = true;
        if (length < 1 || at + lengthSize + length > end)
            break; // a unit cut short, or no H.264 at all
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
    // It holds what a recorder does not write: it is no cut start of one.
    bool foreign = false;
};

HeaderlessStream readHeaderlessStream(QFile& file, const Box& mdat)
{
    HeaderlessStream stream;
    const qint64 fileSize = file.size();
    const bool whole = !mdat.toEnd && mdat.offset + mdat.size <= fileSize;
    const qint64 end = qMin(mdat.offset + mdat.size, fileSize);
    QList<Sample> samples =
        accessUnits(file, mdat.offset + mdat.headerBytes, end, kInBandNalLengthSize, whole, &stream.foreign);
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

// Whether a top-level box of a type the muxer writes begins at `at`.
bool topLevelBoxAt(QFile& file, qint64 at, qint64 fileSize)
{
    static const QList<QByteArray> types{"free", "skip", "wide", "mdat", "moov", "moof", "mfra", kRetiredMoov};
    const std::optional<Box> box = readBoxHeader(file, at, fileSize);
    return box && types.contains(box->type);
}

// Where the box after "ftyp" begins: where its size says, when a box begins
// there (or the file ends), else, its size damaged, the first place after
// its brands where one does; nothing when none does.
std::optional<qint64> fileTypeBoxEnd(QFile& file, const Box& ftyp, qint64 fileSize)
{
    if (ftyp.complete && !ftyp.toEnd && (ftyp.size == fileSize || topLevelBoxAt(file, ftyp.size, fileSize)))
        return ftyp.size;
    constexpr qint64 kMaxFileTypeBytes = 1024;
    for (qint64 at = 16; at + 8 <= qMin(fileSize, kMaxFileTypeBytes); at += 4) {
        if (topLevelBoxAt(file, at, fileSize))
            return at;
    }
    return std::nullopt;
}

// A file without a first moov: the media data after "ftyp" (and the "free"
// boxes kept for a wider mdat header) may cover the fragmented file of a cut
// finalisation, or be a first fragment that has no header yet.
void readUnindexedStart(QFile& file, qint64 at, Layout& layout)
{
    const qint64 fileSize = file.size();
    std::optional<Box> box = readBoxHeader(file, at, fileSize);
    while (box && box->complete && (box->type == "free" || box->type == "skip")) {
        at += box->size;
        box = readBoxHeader(file, at, fileSize);
    }
    if (!box)
        return;
    if (box->type != "mdat") {
        layout.facts.damaged = true;
        return;
    }
    bool unread = false;
    if (const std::optional<qint64> moov = findCoveredMoov(file, *box, fileSize, unread)) {
        const std::optional<qint64> repairedFtypSize = layout.repairedFtypSize;
        layout = Layout();
        layout.facts.mp4 = true;
        layout.repairedFtypSize = repairedFtypSize;
        layout.coveringMdat = box;
        layout.coveredMoovAt = *moov;
        scanBoxes(file, *moov, layout);
        return;
    }
    const HeaderlessStream stream = readHeaderlessStream(file, *box);
    layout.headerlessMdat = box;
    layout.facts.frames = stream.samples.size();
    layout.facts.durationMs = layout.facts.frames * 1000 / kDefaultFrameRate;
    layout.facts.damaged = unread || stream.foreign;
}

Layout readLayout(QFile& file)
{
    Layout layout;
    const qint64 fileSize = file.size();
    const std::optional<Box> ftyp = readBoxHeader(file, 0, fileSize);
    if (!ftyp || ftyp->type != "ftyp")
        return layout;
    layout.facts.mp4 = true;
    const std::optional<qint64> ftypEnd = fileTypeBoxEnd(file, *ftyp, fileSize);
    if (!ftypEnd) {
        layout.facts.damaged = true;
        return layout;
    }
    if (*ftypEnd != ftyp->size || ftyp->toEnd)
        layout.repairedFtypSize = *ftypEnd;
    scanBoxes(file, *ftypEnd, layout);
    if (!layout.sawMoov)
        readUnindexedStart(file, *ftypEnd, layout);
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

qint64 samplesEnd(const QList<Sample>& samples)
{
    return samples.last().offset + samples.last().size;
}

// Reserves the file's room up to `end` without changing its size, so that a
// disk without that room says so before anything is written: empty when
// reserved, the reason otherwise. A file system that cannot reserve lets the
// write tell.
QString reserveRoom(QFile& file, qint64 end)
{
    const qint64 size = file.size();
    if (end <= size)
        return {};
    int result = 0;
    do {
        result = ::fallocate(file.handle(), FALLOC_FL_KEEP_SIZE, size, end - size);
    } while (result != 0 && errno == EINTR);
    return result == 0 || errno == EOPNOTSUPP || errno == ENOSYS ? QString() : qt_error_string(errno);
}

// How many of the first samples keep room for their header within the
// file's size (a header grows with the samples it describes).
template <typename BuildHeader>
qsizetype samplesThatFit(const QList<Sample>& samples, BuildHeader header, qint64 fileSize)
{
    qsizetype fits = 0;
    qsizetype tooMany = samples.size() + 1;
    while (tooMany - fits > 1) {
        const qsizetype middle = fits + (tooMany - fits) / 2;
        const QList<Sample> kept = samples.first(middle);
        if (samplesEnd(kept) + header(kept).size() <= fileSize)
            fits = middle;
        else
            tooMany = middle;
    }
    return fits;
}

// Writes the header that `header` builds for the samples after them, which
// lie one after another in the mdat. Where the file cannot grow (a full
// disk), the header takes the place of as few samples at their end as it
// needs room for; where even the first sample leaves it no room, nothing is
// written. Empty when written, the reason otherwise.
template <typename BuildHeader>
QString writeHeaderAfterSamples(QFile& file, const Box& mdat, const QList<Sample>& samples, BuildHeader header)
{
    if (samples.isEmpty())
        return file.resize(mdat.offset) ? QString() : file.errorString();
    const qint64 fileSize = file.size();
    const QByteArray all = header(samples);
    QString growth = reserveRoom(file, samplesEnd(samples) + all.size());
    if (growth.isEmpty()) {
        if (writeCutFragment(file, mdat, all, samplesEnd(samples)))
            return {};
        growth = file.errorString();
    }
    // A write that failed on the way may have made the file longer.
    if (file.size() > fileSize && !file.resize(fileSize))
        return file.errorString();
    const qsizetype fits = samplesThatFit(samples, header, fileSize);
    if (fits == 0)
        return QStringLiteral("no room for the header of %1 frames (%2)").arg(samples.size()).arg(growth);
    const QList<Sample> kept = samples.first(fits);
    return writeCutFragment(file, mdat, header(kept), samplesEnd(kept)) ? QString() : file.errorString();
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

// The sample table of a plain movie header: one H.264 sample entry, each
// sample one frame long, every sync sample, and all samples in one chunk.
void putSampleTable(QByteArray& stbl, const HeaderlessStream& stream, const QList<Sample>& samples, quint32 width,
                    quint32 height)
{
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
                    putBox(minf, "stbl", [&](QByteArray& stbl) { putSampleTable(stbl, stream, samples, width, height); });
                });
            });
        });
    });
    return out;
}

// Gives the media data of a first fragment cut before the muxer wrote any
// header a plain movie header of its own for its whole samples from the
// first key frame on, built from the parameter sets in front of that frame,
// in the room there is. The start of a recording without a key frame and its
// parameter sets holds nothing to play and is cut off; data that is no such
// start is left as it is.
QString writeHeaderForFirstFragment(QFile& file, const Box& mdat, int frameRate)
{
    const HeaderlessStream stream = readHeaderlessStream(file, mdat);
    if (stream.samples.isEmpty() && !stream.foreign)
        return file.resize(mdat.offset) ? QString() : file.errorString();
    if (stream.samples.isEmpty())
        return QStringLiteral("no whole frame in media data a recorder did not write");
    const std::optional<std::pair<quint32, quint32>> size = pictureSize(stream.sps);
    if (!size)
        return QStringLiteral("no picture size in the stream's parameter set");
    const int rate = frameRate >= 1 ? frameRate : kDefaultFrameRate;
    return writeHeaderAfterSamples(file, mdat, stream.samples, [&](const QList<Sample>& samples) {
        return plainMovieHeader(stream, samples, size->first, size->second, rate);
    });
}

// Gives the media data of a fragment whose header is missing (the file was
// cut inside the data, or inside the header that follows it) a header of
// its own for the whole samples it holds, in the room there is. A fragment
// without a whole sample is cut off.
QString trimCutFragment(QFile& file, const Layout& layout)
{
    const Box& mdat = *layout.orphanMdat;
    if (layout.tracks.size() != 1)
        return {};
    const Track& track = layout.tracks.first();
    if (track.nalLengthSize == 0 || track.frames < 1)
        return {};
    const qint64 fileSize = file.size();
    const qint64 begin = mdat.offset + mdat.headerBytes;
    const qint64 end = qMin(mdat.offset + mdat.size, fileSize);
    // The muxer gives an mdat its size once all its data is written.
    const bool whole = !mdat.toEnd && mdat.offset + mdat.size <= fileSize;
    const QList<Sample> samples = accessUnits(file, begin, end, track.nalLengthSize, whole);
    const quint32 duration = quint32(track.mediaDuration / quint64(track.frames));
    if (duration == 0)
        return file.resize(mdat.offset) ? QString() : file.errorString();
    return writeHeaderAfterSamples(file, mdat, samples, [&](const QList<Sample>& kept) {
        return fragmentHeader(quint32(layout.facts.completeFragments + 2), track.id, track.mediaDuration, duration,
                              kept);
    });
}

// Brings the duration fields up to the playable length.
QString writeDurations(QFile& file, const Layout& layout)
{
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
    return written ? QString() : file.errorString();
}

// Why a file does not play whole to its end; empty when it does.
QString unplayableReason(const Layout& layout)
{
    if (!layout.facts.mp4)
        return QStringLiteral("no MP4");
    if (layout.facts.damaged || layout.repairedFtypSize || layout.headerlessMdat)
        return QStringLiteral("box headers that lead to no box");
    if (layout.cutBox)
        return QStringLiteral("a box runs past the file's end");
    if (layout.facts.frames < 1)
        return QStringLiteral("no whole frame");
    if (layout.facts.fragmented && layout.facts.durationMs > layout.facts.headerDurationMs)
        return QStringLiteral("the header gives %1 ms of %2").arg(layout.facts.headerDurationMs).arg(layout.facts.durationMs);
    return {};
}

// Each step of the completion, on the layout as the one before left it.
QString completeFile(QFile& file, int frameRate)
{
    Layout layout = readLayout(file);
    if (layout.repairedFtypSize) {
        if (!writeBoxHeader(file, 0, *layout.repairedFtypSize, "ftyp"))
            return file.errorString();
        layout = readLayout(file);
    }
    if (layout.headerlessMdat) {
        const bool hadFrames = layout.facts.frames > 0;
        if (const QString error = writeHeaderForFirstFragment(file, *layout.headerlessMdat, frameRate); !error.isEmpty())
            return error;
        if (!hadFrames)
            return {}; // a start without a whole frame, cut off
        layout = readLayout(file);
    }
    if (!layout.facts.mp4 || !layout.mvhd || layout.movieTimescale == 0)
        return QStringLiteral("no movie header");
    const bool finalisationCut =
        layout.coveringMdat || layout.retiredMoovAt >= 0 || (layout.cutBox && layout.cutBox->type == "moov");
    if (layout.facts.fragmented && finalisationCut) {
        if (!restoreFragmentedLayout(file, layout))
            return file.errorString();
        layout = readLayout(file);
    }
    if (layout.facts.fragmented && layout.orphanMdat) {
        if (const QString error = trimCutFragment(file, layout); !error.isEmpty())
            return error;
        layout = readLayout(file);
    }
    if (layout.facts.fragmented && layout.facts.durationMs > layout.facts.headerDurationMs) {
        if (const QString error = writeDurations(file, layout); !error.isEmpty())
            return error;
        layout = readLayout(file);
    }
    return unplayableReason(layout);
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
    // Unbuffered: a write the disk refuses fails where it is made, and leaves
    // nothing behind that a later step would write.
    QString reason = file.open(QIODevice::ReadWrite | QIODevice::Unbuffered) ? completeFile(file, frameRate)
                                                                              : file.errorString();
    if (!reason.isEmpty() && error)
        *error = reason;
    return reason.isEmpty();
}

} // namespace mavo::video

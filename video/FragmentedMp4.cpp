#include "FragmentedMp4.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMap>
#include <QtEndian>

#include <optional>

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
};

struct Layout
{
    Mp4FileFacts facts;
    quint32 movieTimescale = 0;
    std::optional<DurationField> mvhd;
    std::optional<DurationField> mehd;
    QMap<quint32, Track> tracks;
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

Layout readLayout(QFile& file)
{
    Layout layout;
    const qint64 fileSize = file.size();
    qint64 at = 0;
    bool first = true;
    bool sawMoov = false;
    while (at + 8 <= fileSize) {
        if (!file.seek(at))
            break;
        QByteArray header = file.read(16);
        if (header.size() < 8)
            break;
        qint64 size = be32(header, 0);
        const QByteArray type = header.mid(4, 4);
        int headerBytes = 8;
        if (size == 1) {
            if (header.size() < 16)
                break;
            size = qint64(be64(header, 8));
            headerBytes = 16;
        } else if (size == 0) {
            size = fileSize - at;
        }
        if (first) {
            if (type != "ftyp")
                return layout;
            layout.facts.mp4 = true;
            first = false;
        }
        if (size < headerBytes)
            break;
        const bool complete = size <= fileSize - at;
        if ((type == "moov" || type == "moof") && complete && size <= kMaxHeaderBoxBytes) {
            if (!file.seek(at))
                break;
            const QByteArray box = file.read(size);
            if (box.size() != size)
                break;
            if (type == "moov" && !sawMoov) {
                sawMoov = true;
                readMoov(box, at, layout);
            } else if (type == "moof" && sawMoov) {
                readMoof(box, at, fileSize, layout);
            }
        }
        if (!complete)
            break;
        at += size;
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

} // namespace

Mp4FileFacts inspectMp4File(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return readLayout(file).facts;
}

bool completeFragmentedMp4(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const Layout layout = readLayout(file);
    if (!layout.facts.mp4 || !layout.mvhd || layout.movieTimescale == 0) {
        if (error)
            *error = QStringLiteral("no movie header");
        return false;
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

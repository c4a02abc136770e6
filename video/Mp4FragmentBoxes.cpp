#include "Mp4FragmentBoxes.h"

#include <QtNumeric>

namespace mavo::video::mp4 {

namespace {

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
// nothing for a run cut short, one whose samples do not lie within the media
// data [dataBegin, dataEnd) (a run whose data did not reach the disk), or
// one that claims more samples than that data can hold (each holds a byte at
// least). Its work is bounded by the box's size: samples without fields
// of their own are counted, not walked.
std::optional<qint64> readTrun(const QByteArray& moof, const Box& trun, const FragmentDefaults& defaults,
                               qint64 dataBegin, qint64 dataEnd, quint64& time)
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
    if (bytes < count || qAddOverflow(defaults.base, dataOffset, &dataStart) || dataStart < dataBegin
        || dataStart > dataEnd || bytes > quint64(dataEnd - dataStart))
        return std::nullopt;
    time += duration;
    return qint64(count);
}

} // namespace

bool readMoof(const QByteArray& moof, qint64 fileOffset, const Box& mdat, Layout& layout)
{
    struct Run
    {
        quint32 trackId;
        quint64 end;
        qint64 frames;
    };
    const qint64 dataBegin = mdat.offset + mdat.headerBytes;
    const qint64 dataEnd = mdat.offset + mdat.size;
    QList<Run> runs;
    for (const Box& traf : childBoxes(moof, 8, moof.size())) {
        if (traf.type != "traf")
            continue;
        const std::optional<Box> tfhd = findChild(moof, traf, "tfhd");
        const std::optional<FragmentDefaults> defaults =
            tfhd ? readTfhd(moof, *tfhd, fileOffset, layout) : std::optional<FragmentDefaults>();
        if (!defaults || findChild(moof, traf, "traf"))
            return false;
        quint64 time = readTfdt(moof, traf).value_or(layout.tracks.value(defaults->trackId).mediaDuration);
        qint64 frames = 0;
        for (const Box& trun : childBoxes(moof, traf.offset + traf.headerBytes, traf.offset + traf.size)) {
            if (trun.type != "trun")
                continue;
            const std::optional<qint64> count = readTrun(moof, trun, *defaults, dataBegin, dataEnd, time);
            if (!count)
                return false;
            frames += *count;
        }
        runs.append({defaults->trackId, time, frames});
    }
    if (runs.isEmpty())
        return true; // it describes nothing
    for (const Run& run : runs) {
        Track& track = layout.tracks[run.trackId];
        track.id = run.trackId;
        track.mediaDuration = qMax(track.mediaDuration, run.end);
        track.frames += run.frames;
    }
    ++layout.facts.completeFragments;
    return true;
}

} // namespace mavo::video::mp4

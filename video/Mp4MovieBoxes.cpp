/*
 * Turns the bytes of a moov into the layout's movie and track fields. The movie header and
 * fragment defaults are read in a first pass over the children, the tracks in a second, and both
 * passes fill the same track entry, found by track id. Positions are indexes into the moov's
 * bytes; the moov's file offset is added only for the duration fields, which record where they lie
 * in the file. Counts are checked against the end of their box, and one that overruns it clears
 * the track's `sampleTableWhole` flag.
 */
#include "Mp4MovieBoxes.h"

#include "Mp4MediaData.h"

#include <cmath>
#include <limits>

namespace mavo::video::mp4 {

namespace {

// Whether an "avcC" at `at` of `size` bytes is whole: version 1, the NAL
// unit lengths the recorder writes, and at least one sequence and one
// picture parameter set, each within the box.
bool avcConfigWhole(const QByteArray& data, qint64 at, qint64 size)
{
    const qint64 end = at + size;
    // The size is tested first because the same condition reads the byte at `at + 4`. Its low two
    // bits hold the length width minus one, so 3 stands for four bytes.
    if (size < 7 || quint8(data.at(at)) != 1 || (quint8(data.at(at + 4)) & 0x03) + 1 != kInBandNalLengthSize)
        return false;
    qint64 p = at + 5;
    // The sequence set count shares its byte with three reserved bits, hence the mask; the picture
    // set count fills its byte. With one set of 10 bytes and one of 4, `p` goes from 5 to 6, 18,
    // 19 and 25 past `at`, so a size of 25 passes and 24 fails.
    for (const quint8 mask : {quint8(0x1f), quint8(0xff)}) {
        if (p + 1 > end)
            return false;
        const int sets = quint8(data.at(p)) & mask;
        ++p;
        if (sets < 1)
            return false;
        for (int i = 0; i < sets; ++i) {
            if (p + 2 > end)
                return false;
            const qint64 length = (quint8(data.at(p)) << 8) | quint8(data.at(p + 1));
            if (length < 1 || p + 2 + length > end)
                return false;
            p += 2 + length;
        }
    }
    return true;
}

// The first sample entry, its fixed visual fields, then its "avcC".
void readSampleEntry(const QByteArray& moov, const Box& stsd, Track& track)
{
    // Skips version, flags and entry count, four bytes each for the first two together and for the
    // count.
    const qint64 entryAt = stsd.offset + stsd.headerBytes + 8;
    const qint64 end = stsd.offset + stsd.size;
    if (entryAt + 8 > end || moov.mid(entryAt + 4, 4) != "avc1")
        return;
    const qint64 entrySize = be32(moov, entryAt);
    const qint64 entryEnd = qMin<qint64>(end, entryAt + entrySize);
    // The first 86 bytes are the entry's 8-byte header and 78 bytes of fixed fields; 8 more leave
    // room for one child's header.
    const bool entryWhole = be32(moov, stsd.offset + stsd.headerBytes + 4) >= 1 && entrySize >= 86 + 8
        && entryAt + entrySize <= end;
    // `entryEnd` is clamped to the box, so an entry with an overlong size can still give its NAL
    // length width, though it does not count as whole.
    for (const Box& child : childBoxes(moov, entryAt + 86, entryEnd)) {
        if (child.type == "avcC" && child.size >= child.headerBytes + 5) {
            track.nalLengthSize = (quint8(moov.at(child.offset + child.headerBytes + 4)) & 0x03) + 1;
            track.sampleEntryWhole =
                entryWhole && avcConfigWhole(moov, child.offset + child.headerBytes, child.size - child.headerBytes);
        }
    }
}

// Where the chunks of the table's "stco" or "co64" begin.
void readChunkOffsets(const QByteArray& moov, const Box& stbl, Track& track)
{
    const std::optional<Box> stco = findChild(moov, stbl, "stco");
    const std::optional<Box> co64 = stco ? std::nullopt : findChild(moov, stbl, "co64");
    const std::optional<Box>& table = stco ? stco : co64;
    if (!table)
        return;
    const int width = stco ? 4 : 8;
    const qint64 p = table->offset + table->headerBytes + 4;
    const qint64 end = table->offset + table->size;
    const quint32 entries = p + 4 <= end ? be32(moov, p) : 0;
    // An overrunning count leaves the offsets empty instead of partly filled. In a 24-byte "stco"
    // with an 8-byte header the entries start at 16, so two fit; a count of three would need 28
    // bytes. The product is taken in 64 bits so that a huge count cannot wrap past this test.
    if (p + 4 > end || p + 4 + width * qint64(entries) > end) {
        track.sampleTableWhole = false;
        return;
    }
    for (quint32 i = 0; i < entries; ++i) {
        const qint64 at = p + 4 + width * qint64(i);
        track.chunkOffsets.append(stco ? qint64(be32(moov, at)) : qint64(be64(moov, at)));
    }
}

// What a track's sample table gives: its length, its frames and the width
// of its NAL unit lengths; whether its counts lie within their boxes.
void readSampleTable(const QByteArray& moov, const Box& stbl, Track& track)
{
    if (const std::optional<Box> stts = findChild(moov, stbl, "stts")) {
        const qint64 p = stts->offset + stts->headerBytes + 4;
        const qint64 end = stts->offset + stts->size;
        const quint32 entries = p + 4 <= end ? be32(moov, p) : 0;
        quint64 total = 0;
        // Each entry is a sample count and a duration per sample: (100, 3000) and (1, 1500) add up
        // to 301500. The sum stops at the box's end even if the count goes on, and the flag below
        // records that overrun.
        for (quint32 i = 0; i < entries && p + 4 + 8 * (qint64(i) + 1) <= end; ++i)
            total += quint64(be32(moov, p + 4 + 8 * i)) * be32(moov, p + 8 + 8 * i);
        track.mediaDuration = qMax(track.mediaDuration, total);
        track.tableDuration = total;
        track.sampleTableWhole = track.sampleTableWhole && p + 4 + 8 * qint64(entries) <= end;
    }
    if (const std::optional<Box> stsd = findChild(moov, stbl, "stsd"))
        readSampleEntry(moov, *stsd, track);
    if (const std::optional<Box> stsz = findChild(moov, stbl, "stsz")) {
        // A table of sizes counts only the entries the box holds.
        const qint64 p = stsz->offset + stsz->headerBytes + 4;
        const qint64 end = stsz->offset + stsz->size;
        if (p + 8 <= end) {
            // A nonzero first field is one size shared by all samples, with no table behind it, so
            // the count is taken as it stands. Otherwise a 32-byte box with an 8-byte header has
            // room for (32 - 12 - 8) / 4 = 3 sizes, and a count of 5 gives 3 frames.
            track.tableFrames = be32(moov, p) != 0 ? be32(moov, p + 4) : qMin<qint64>(be32(moov, p + 4), (end - p - 8) / 4);
            track.frames += track.tableFrames;
        }
        track.sampleTableWhole =
            track.sampleTableWhole && p + 8 <= end && (be32(moov, p) != 0 || p + 8 + 4 * qint64(be32(moov, p + 4)) <= end);
        // Zero, as for an empty table, makes the check in readLayout skip this track's media data.
        if (p + 8 <= end)
            track.firstSampleSize = be32(moov, p) != 0 ? be32(moov, p) : (p + 12 <= end ? be32(moov, p + 8) : 0);
    }
    readChunkOffsets(moov, stbl, track);
}

// One track of the moov: its header fields, its edit and its samples.
void readTrak(const QByteArray& moov, const Box& trak, qint64 fileOffset, Layout& layout)
{
    const std::optional<Box> tkhd = findChild(moov, trak, "tkhd");
    if (!tkhd)
        return;
    const bool v1 = quint8(moov.at(tkhd->offset + tkhd->headerBytes)) == 1;
    // Two times precede the id, 64 bits each in version 1 and 32 bits each otherwise.
    const qint64 idAt = tkhd->offset + tkhd->headerBytes + 4 + (v1 ? 16 : 8);
    if (idAt + 4 > tkhd->offset + tkhd->size)
        return;
    const quint32 id = be32(moov, idAt);
    // Reuses the entry that a "trex" with this id has already made, keeping its default sample
    // duration.
    Track& track = layout.tracks[id];
    track.id = id;
    // creation, modification, track id, reserved, then duration
    track.tkhd = durationField(moov, *tkhd, fileOffset + tkhd->offset, {16, 24});
    if (const std::optional<Box> edts = findChild(moov, trak, "edts")) {
        if (const std::optional<Box> elst = findChild(moov, *edts, "elst")) {
            // Only an edit list of exactly one entry is recorded; its duration follows the
            // four-byte count in both versions.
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

} // namespace

// Gives nothing when the field would run past its box. `box.offset` counts within `data`, while
// `boxFileOffset` is the same box's place in the file. For a version 0 "tkhd" at file offset 1000
// with an 8-byte header, the field lies 8 + 4 + 16 = 28 bytes in, so at 1028, and is 32 bits wide.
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
                    // Track id, sample description index and default duration follow version and
                    // flags, so the duration is eight bytes past the id.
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

quint64 toMovieUnits(quint64 media, quint32 mediaScale, quint32 movieScale)
{
    // Prevents a division by zero; such a track adds nothing to the movie's duration.
    if (mediaScale == 0)
        return 0;
    // Adding a half before the cut to an integer rounds halves up: 45045 units at 90000 per second
    // are 500.5 at 1000, giving 501.
    const long double units = (long double)media * movieScale / mediaScale + 0.5L;
    // A damaged duration may not fit: the conversion of one that does not
    // is undefined.
    return units >= std::ldexp(1.0L, 64) ? std::numeric_limits<quint64>::max() : quint64(units);
}

} // namespace mavo::video::mp4

#include "Mp4LayoutReading.h"

#include "Mp4BoxResync.h"
#include "Mp4FragmentBoxes.h"
#include "Mp4MediaData.h"
#include "Mp4MovieBoxes.h"

#include <algorithm>
#include <utility>

namespace mavo::video::mp4 {

namespace {

// Whether the box at `at`, of a type the muxer gives no movie header, begins
// with a movie header all the same: a first moov whose name was damaged.
bool renamedMoovAt(QFile& file, const Box& box, qint64 fileSize)
{
    if (box.type == "moov" || box.type == kRetiredMoov || box.type == "mdat" || box.type == "moof")
        return false;
    const std::optional<Box> first = readBoxHeader(file, box.offset + box.headerBytes, box.offset + box.size);
    return first && first->type == "mvhd" && first->complete && box.size <= qMin(fileSize, kMaxHeaderBoxBytes);
}

// The media data a fragment header at `moof` describes: the mdat in front
// of it that no header described yet (the muxer writes it first), else the
// one right after it.
std::optional<Box> fragmentData(QFile& file, const Box& moof, const Layout& layout, qint64 fileSize)
{
    if (layout.orphanMdat)
        return layout.orphanMdat;
    std::optional<Box> after = readBoxHeader(file, moof.offset + moof.size, fileSize);
    if (!after || after->type != "mdat")
        return std::nullopt;
    after->size = qMin(after->size, fileSize - after->offset); // what of it is on the disk
    return after;
}

// The box at `at` as its header says, or, where that leads to no box, as
// the header that leads to the next box the muxer wrote makes it (noted in
// the layout for the completion to write). `searched` tells that no box is
// left to find after a search that found none.
std::optional<Box> boxLeadingOn(QFile& file, qint64 at, qint64 fileSize, bool& searched, Layout& layout)
{
    std::optional<Box> box = readBoxHeader(file, at, fileSize);
    if (searched || leadsToNextBox(file, box, fileSize))
        return box;
    const std::optional<qint64> next = nextTopLevelBox(file, at + headerBytesAt(file, at), fileSize);
    searched = !next;
    if (const std::optional<Box> header = next ? headerLeadingTo(file, at, *next) : std::nullopt) {
        layout.repairedHeaders.append(*header);
        return header;
    }
    return box;
}

// Reads the top-level boxes from `at` on: the first moov and every fragment
// after it, past any box whose header leads to no box. Stops at the first
// box that runs past the file's end.
void scanBoxes(QFile& file, qint64 at, Layout& layout)
{
    const qint64 fileSize = file.size();
    bool sawMoov = false;
    bool searched = false;
    while (std::optional<Box> box = boxLeadingOn(file, at, fileSize, searched, layout)) {
        if (!box->complete) {
            layout.cutBox = *box;
            if (box->type == "mdat")
                layout.orphanMdat = box;
            break;
        }
        if (box->type == "mdat") {
            layout.orphanMdat = box;
            layout.mediaData.append({at + box->headerBytes, at + box->size});
        }
        if (!sawMoov && box->type == kRetiredMoov) {
            layout.retiredMoovAt = at;
            box->type = QByteArrayLiteral("moov");
        }
        if (!sawMoov && renamedMoovAt(file, *box, fileSize)) {
            box->type = QByteArrayLiteral("moov");
            layout.repairedHeaders.append(*box);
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
                const std::optional<Box> data = fragmentData(file, *box, layout, fileSize);
                if (!data || !readMoof(bytes, at, *data, layout))
                    layout.brokenFragment = true;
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

// Where the box after "ftyp" begins: where its size says, when a box begins
// there (or the file ends), else, its size damaged, the first place after
// its brands where one does; nothing when none does.
std::optional<qint64> fileTypeBoxEnd(QFile& file, const Box& ftyp, qint64 fileSize)
{
    if (!ftyp.toEnd && leadsToNextBox(file, ftyp, fileSize))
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

// Whether `at` lies within the payload of one of the file's whole mdats.
bool inMediaData(const Layout& layout, qint64 at)
{
    const auto after = std::upper_bound(layout.mediaData.cbegin(), layout.mediaData.cend(), at,
                                        [](qint64 offset, const std::pair<qint64, qint64>& data) {
                                            return offset < data.first;
                                        });
    return after != layout.mediaData.cbegin() && at < std::prev(after)->second;
}

// Whether the track's chunks begin within media data and its first sample
// there is H.264 with the NAL unit lengths its sample entry gives, each
// unit whole, up to the sample's end.
bool trackDataWhole(QFile& file, const Layout& layout, const Track& track)
{
    if (!std::all_of(track.chunkOffsets.cbegin(), track.chunkOffsets.cend(),
                     [&layout](qint64 at) { return inMediaData(layout, at); }))
        return false;
    if (track.chunkOffsets.isEmpty() || track.firstSampleSize == 0)
        return true; // its samples are all in the fragments
    const qint64 begin = track.chunkOffsets.first();
    const qint64 end = begin + track.firstSampleSize;
    bool foreign = false;
    const QList<Sample> units = accessUnits(file, begin, end, track.nalLengthSize, true, &foreign);
    return !foreign && !units.isEmpty() && units.last().offset + units.last().size == end;
}

// Whether the file reads back as whole, as a recorder of this program
// writes it.
bool readsWhole(QFile& file, const Layout& layout)
{
    const bool tracksWhole = std::all_of(layout.tracks.cbegin(), layout.tracks.cend(), [&](const Track& track) {
        return track.sampleEntryWhole && track.sampleTableWhole && trackDataWhole(file, layout, track);
    });
    return layout.facts.mp4 && layout.sawMoov && !layout.facts.damaged && !layout.repairedFtypSize
        && layout.repairedHeaders.isEmpty() && !layout.cutBox && !layout.orphanMdat && !layout.coveringMdat
        && layout.retiredMoovAt < 0 && !layout.headerlessMdat && !layout.brokenFragment && layout.movieTimescale > 0
        && !layout.tracks.isEmpty() && tracksWhole && layout.facts.frames > 0;
}

} // namespace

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
    layout.facts.whole = readsWhole(file, layout);
    return layout;
}

} // namespace mavo::video::mp4

/*
 * Turns the frames a walk has located into a playable file by writing boxes around them, leaving
 * the frames where they are. The timing is taken from the old sample table beforehand. The index
 * writer then prepares everything in memory first: the movie header from the frames and parameter
 * sets, and a plan for the bytes in front of the first frame. Only then does it change the file,
 * in four steps, each announced to an optional process-wide hook and flushed before the next.
 */
#include "Mp4FrameIndex.h"

#include "H264PictureSize.h"
#include "Mp4HeaderBuilding.h"
#include "Mp4HeaderPlacement.h"

#include <QtEndian>

#include <utility>

namespace mavo::video::mp4 {

namespace {

IndexStepHook& stepHook()
{
    // One hook for the whole process, without a lock: set it while no index is being written. An
    // empty one lets every step pass.
    static IndexStepHook hook;
    return hook;
}

bool reachesStep(IndexStep step)
{
    return !stepHook() || stepHook()(step);
}

// What goes in front of the first frame: the file type box (the file's own
// when it is intact), a "free" box up to the media data header, and that
// header.
struct Head
{
    QByteArray fileType; // empty: the file's own stays
    // -1 when the file type box ends right where the media data header begins.
    qint64 freeAt = -1;
    qint64 freeSize = 0;
    qint64 mediaHeaderAt = 0;
    QByteArray mediaHeader;
};

// The file's own "ftyp" size when it is intact: within the file, its brands
// whole.
qint64 intactFileType(QFile& file)
{
    if (!file.seek(0))
        return 0;
    const QByteArray head = file.read(8);
    if (head.size() < 8 || head.mid(4, 4) != "ftyp")
        return 0;
    // Sixteen bytes hold the box header, major brand and minor version; further brands take 4
    // bytes each.
    const qint64 size = be32(head, 0);
    return size >= 16 && size <= 1024 && size % 4 == 0 ? size : 0;
}

// A file type box of `size` bytes (16 and more, a multiple of 4).
QByteArray freshFileType(qint64 size)
{
    QByteArray box;
    putBe32(box, quint32(size));
    box.append("ftypisom", 8);
    putBe32(box, 0x200);
    static const char* const kBrands[] = {"isom", "iso2", "avc1", "mp41"};
    // The fixed part takes 16 bytes, so a size of 32 gets each brand once, 20 only "isom" and 16
    // none.
    for (qint64 i = 0; box.size() < size; ++i)
        box.append(kBrands[i % 4], 4);
    return box;
}

std::optional<Head> planHead(qint64 ownFileType, qint64 firstFrame, qint64 lastEnd)
{
    // The short header is tried first; the long one serves when the span, header included, exceeds
    // 32 bits or the short one leaves a gap that cannot be filled.
    for (const int headerBytes : {8, 16}) {
        const qint64 at = firstFrame - headerBytes;
        const qint64 span = lastEnd - at;
        if (headerBytes == 8 && span > 0xFFFFFFFFLL)
            continue;
        Head head;
        head.mediaHeaderAt = at;
        if (headerBytes == 8) {
            putBe32(head.mediaHeader, quint32(span));
            head.mediaHeader.append("mdat", 4);
        } else {
            // A size field of 1 announces the 64-bit size behind the type.
            putBe32(head.mediaHeader, 1);
            head.mediaHeader.append("mdat", 4);
            putBe64(head.mediaHeader, quint64(span));
        }
        qint64 typeEnd = -1;
        // A gap must be zero or at least 8 bytes, as a "free" box needs a whole header.
        if (ownFileType > 0 && (at - ownFileType == 0 || at - ownFileType >= 8)) {
            typeEnd = ownFileType;
        } else if (at >= 16) {
            // With the header at 28, the type box gets 20 bytes and "free" 8; at 20, the type box
            // takes all 20.
            const qint64 size = at - 16 >= 8 ? qMin<qint64>(32, at - 8) / 4 * 4 : at;
            if (size >= 16 && size % 4 == 0 && (at - size == 0 || at - size >= 8)) {
                head.fileType = freshFileType(size);
                typeEnd = size;
            }
        }
        if (typeEnd < 0 || at - typeEnd > 0xFFFFFFFFLL)
            continue;
        if (at > typeEnd) {
            head.freeAt = typeEnd;
            head.freeSize = at - typeEnd;
        }
        return head;
    }
    return std::nullopt;
}

bool writeAt(QFile& file, qint64 at, const QByteArray& bytes)
{
    return file.seek(at) && file.write(bytes) == bytes.size();
}

} // namespace

FrameTiming frameTiming(const Layout& layout)
{
    FrameTiming timing;
    // With several tracks the frames cannot be tied to one table, so the default rate stays.
    if (layout.tracks.size() != 1)
        return timing;
    const Track& track = layout.tracks.first();
    if (track.mediaTimescale == 0 || track.tableFrames < 1 || track.tableDuration == 0)
        return timing;
    // The average, rounded down: 90 frames over 90000 units give 1000. At a timescale of 30000,
    // 125 to 30000 units pass the check below.
    const quint64 duration = track.tableDuration / quint64(track.tableFrames);
    // From 1 to 240 frames a second.
    if (duration == 0 || duration > track.mediaTimescale || duration * 240 < track.mediaTimescale)
        return timing;
    timing.timescale = track.mediaTimescale;
    timing.sampleDuration = quint32(duration);
    return timing;
}

void setIndexStepHook(IndexStepHook hook)
{
    stepHook() = std::move(hook);
}

QString writeFrameIndex(QFile& file, const FrameWalk& walk, const FrameTiming& timing)
{
    if (walk.frames.isEmpty())
        return QStringLiteral("no whole frame");
    const std::optional<std::pair<quint32, quint32>> size = pictureSize(walk.sps);
    if (walk.pps.isEmpty() || !size)
        return QStringLiteral("no parameter sets for the frames");
    HeaderlessStream stream;
    stream.sps = walk.sps;
    stream.pps = walk.pps;
    const QByteArray movie =
        plainMovieHeader(stream, walk.frames, size->first, size->second, timing.timescale, timing.sampleDuration);
    // Relies on the frames being in file order: the first and last bound the whole span.
    const qint64 firstFrame = walk.frames.first().offset;
    const qint64 lastEnd = walk.frames.last().offset + walk.frames.last().size;
    const std::optional<Head> head = planHead(intactFileType(file), firstFrame, lastEnd);
    if (!head)
        return QStringLiteral("no room for a media data header in front of the first frame");
    if (const QString refused = reserveRoom(file, lastEnd + movie.size()); !refused.isEmpty())
        return refused;
    // Behind the last frame lies nothing of a frame: a cut unit, or boxes.
    if (!reachesStep(IndexStep::CutOffTail))
        return QStringLiteral("stopped");
    // Cut before the index is written, so that no remains of a longer tail can follow it.
    if (file.size() != lastEnd && !(file.flush() && file.resize(lastEnd)))
        return file.errorString();
    if (!reachesStep(IndexStep::MovieHeader))
        return QStringLiteral("stopped");
    // The index starts exactly where the "mdat" span ends, so that box's size leads to it.
    if (!writeAt(file, lastEnd, movie) || !file.flush())
        return file.errorString();
    if (!reachesStep(IndexStep::MediaDataHeader))
        return QStringLiteral("stopped");
    if (!writeAt(file, head->mediaHeaderAt, head->mediaHeader) || !file.flush())
        return file.errorString();
    if (!reachesStep(IndexStep::FileType))
        return QStringLiteral("stopped");
    QByteArray free;
    if (head->freeAt >= 0) {
        // Only the 8 header bytes are written; the old bytes behind them stay as the box's ignored
        // content.
        putBe32(free, head->freeSize <= 0xFFFFFFFFLL ? quint32(head->freeSize) : 0);
        free.append("free", 4);
    }
    if ((!head->fileType.isEmpty() && !writeAt(file, 0, head->fileType))
        || (head->freeAt >= 0 && !writeAt(file, head->freeAt, free)) || !file.flush())
        return file.errorString();
    return {};
}

} // namespace mavo::video::mp4

#include "Mp4FrameRecovery.h"

#include "Mp4FrameIndex.h"
#include "Mp4FrameWalk.h"
#include "Mp4LayoutReading.h"
#include "Mp4MediaData.h"
#include "Mp4MovieBoxes.h"

#include <QFile>

#include <algorithm>

namespace mavo::video {

using namespace mp4;

namespace {

QList<qint64> frameSizes(const FrameWalk& walk)
{
    QList<qint64> sizes;
    sizes.reserve(walk.frames.size());
    for (const Sample& frame : walk.frames)
        sizes.append(frame.size);
    return sizes;
}

FoundFrames found(const FrameWalk& walk)
{
    FoundFrames frames{walk.frames.size(), frameSizes(walk), {}, walk.boxes, walk.clean};
    frames.offsets.reserve(walk.frames.size());
    for (const Sample& frame : walk.frames)
        frames.offsets.append(frame.offset);
    return frames;
}

// The tracks of the first movie header that the chain of top-level boxes
// reaches from the file's start, read without walking the rest of the file.
Layout firstMovieHeader(QFile& file)
{
    Layout layout;
    const qint64 fileSize = file.size();
    qint64 at = 0;
    for (int boxes = 0; boxes < 64; ++boxes) {
        const std::optional<Box> box = readBoxHeader(file, at, fileSize);
        if (!box || !box->complete)
            break;
        if ((box->type == "moov" || box->type == kRetiredMoov) && box->size <= kMaxHeaderBoxBytes && file.seek(at)) {
            const QByteArray bytes = file.read(box->size);
            if (bytes.size() == box->size)
                readMoov(bytes, at, layout);
            break;
        }
        at += box->size;
    }
    return layout;
}

} // namespace

FoundFrames findMp4Frames(const QString& path)
{
    QFile file(path);
    // The walk keeps windows of its own.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return found(walkFrames(file));
}

bool mp4AsItsWriterLeftIt(const QString& path, const FoundFrames& frames)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const Layout layout = readLayout(file);
    // The muxer gives a fragment's media data a header of 8 bytes.
    const auto narrow = [](const std::optional<Box>& mdat) { return !mdat || mdat->headerBytes == 8; };
    if (!layout.facts.mp4 || layout.facts.damaged || layout.repairedFtypSize || !layout.repairedHeaders.isEmpty()
        || layout.brokenFragment || !narrow(layout.orphanMdat) || !narrow(layout.headerlessMdat) || layout.coveringMdat
        || (!layout.headerlessMdat && (!layout.mvhd || layout.movieTimescale == 0))
        || !std::all_of(layout.tracks.cbegin(), layout.tracks.cend(),
                        [](const Track& track) { return track.sampleEntryWhole && track.sampleTableWhole; }))
        return false;
    // What the completion keeps: the frames the headers give, and those of
    // the last fragment's media data up to the first unit that is not whole,
    // the very frames the walk found there.
    qint64 kept = layout.facts.frames;
    if (layout.facts.fragmented && layout.orphanMdat && layout.tracks.size() == 1) {
        const Box& mdat = *layout.orphanMdat;
        const qint64 begin = mdat.offset + mdat.headerBytes;
        const qint64 end = qMin(mdat.offset + mdat.size, file.size());
        const QList<Sample> last = accessUnits(file, begin, end, layout.tracks.first().nalLengthSize, true);
        const qsizetype first = std::lower_bound(frames.offsets.cbegin(), frames.offsets.cend(), begin) - frames.offsets.cbegin();
        if (frames.offsets.size() - first != last.size())
            return false;
        for (qsizetype i = 0; i < last.size(); ++i) {
            if (frames.offsets.at(first + i) != last.at(i).offset || frames.sizes.at(first + i) != last.at(i).size)
                return false;
        }
        kept += last.size();
    }
    return kept == frames.frames;
}

RebuiltIndex rebuildMp4IndexFromFrames(const QString& path)
{
    RebuiltIndex result;
    QFile file(path);
    // Unbuffered: a write the disk refuses fails where it is made.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        result.error = file.errorString();
        return result;
    }
    const FrameTiming timing = frameTiming(firstMovieHeader(file));
    const FrameWalk walk = walkFrames(file);
    result.error = writeFrameIndex(file, walk, timing);
    result.frames = walk.frames.size();
    result.sizes = frameSizes(walk);
    result.clean = walk.clean;
    result.durationMs = qint64(quint64(walk.frames.size()) * timing.sampleDuration * 1000 / timing.timescale);
    return result;
}

} // namespace mavo::video

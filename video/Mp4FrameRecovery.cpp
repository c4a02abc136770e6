#include "Mp4FrameRecovery.h"

#include "Mp4FrameIndex.h"
#include "Mp4FrameWalk.h"
#include "Mp4LayoutReading.h"
#include "Mp4MediaData.h"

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
    return {walk.frames.size(), frameSizes(walk), walk.clean};
}

} // namespace

FoundFrames findMp4Frames(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return found(walkFrames(file));
}

bool mp4AsItsWriterLeftIt(const QString& path, qint64 frames)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const Layout layout = readLayout(file);
    // The muxer gives a fragment's media data a header of 8 bytes.
    const auto narrow = [](const std::optional<Box>& mdat) { return !mdat || mdat->headerBytes == 8; };
    if (!layout.facts.mp4 || layout.facts.damaged || layout.repairedFtypSize || !layout.repairedHeaders.isEmpty()
        || layout.brokenFragment || !narrow(layout.orphanMdat) || !narrow(layout.headerlessMdat) || layout.coveringMdat
        || !std::all_of(layout.tracks.cbegin(), layout.tracks.cend(),
                        [](const Track& track) { return track.sampleEntryWhole && track.sampleTableWhole; }))
        return false;
    // What the completion keeps: the frames the headers give, and those of
    // the last fragment's media data up to the first unit that is not whole.
    qint64 kept = layout.facts.frames;
    if (layout.facts.fragmented && layout.orphanMdat && layout.tracks.size() == 1) {
        const Box& mdat = *layout.orphanMdat;
        const qint64 end = qMin(mdat.offset + mdat.size, file.size());
        kept += accessUnits(file, mdat.offset + mdat.headerBytes, end, layout.tracks.first().nalLengthSize, true).size();
    }
    return kept == frames;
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
    const FrameTiming timing = frameTiming(readLayout(file));
    const FrameWalk walk = walkFrames(file);
    result.error = writeFrameIndex(file, walk, timing);
    result.frames = walk.frames.size();
    result.sizes = frameSizes(walk);
    result.clean = walk.clean;
    result.durationMs = qint64(quint64(walk.frames.size()) * timing.sampleDuration * 1000 / timing.timescale);
    return result;
}

} // namespace mavo::video

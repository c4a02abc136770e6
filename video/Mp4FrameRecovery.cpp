#include "Mp4FrameRecovery.h"

#include "Mp4FrameIndex.h"
#include "Mp4FrameWalk.h"
#include "Mp4LayoutReading.h"

#include <QFile>

#include <algorithm>

namespace mavo::video {

using namespace mp4;

FoundFrames findMp4Frames(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const FrameWalk walk = walkFrames(file);
    return {walk.frames.size(), walk.clean};
}

bool mp4AsItsWriterLeftIt(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const Layout layout = readLayout(file);
    // The muxer gives a fragment's media data a header of 8 bytes.
    const auto narrow = [](const std::optional<Box>& mdat) { return !mdat || mdat->headerBytes == 8; };
    return layout.facts.mp4 && !layout.facts.damaged && !layout.repairedFtypSize && layout.repairedHeaders.isEmpty()
        && !layout.brokenFragment && narrow(layout.orphanMdat) && narrow(layout.headerlessMdat)
        && std::all_of(layout.tracks.cbegin(), layout.tracks.cend(),
                       [](const Track& track) { return track.sampleEntryWhole && track.sampleTableWhole; });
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
    result.clean = walk.clean;
    result.durationMs = qint64(quint64(walk.frames.size()) * timing.sampleDuration * 1000 / timing.timescale);
    return result;
}

} // namespace mavo::video

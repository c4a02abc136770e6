/*
 * Repairs an unfinished MP4 file in place, working from a layout or box the caller has already
 * read. Media data that lacks a header gets one through writeHeaderAfterSamples, which is given a
 * callback that builds the header from a list of samples. The functions that return a string give
 * an empty one for success or nothing to do, and a reason otherwise. Steps here resize the file
 * and rewrite headers, so the layout passed in no longer describes the file afterwards.
 */
#include "Mp4CompletionSteps.h"

#include "H264PictureSize.h"
#include "Mp4HeaderBuilding.h"
#include "Mp4HeaderPlacement.h"
#include "Mp4MediaData.h"
#include "Mp4MovieBoxes.h"

namespace mavo::video::mp4 {

namespace {

// A value too long for a 32-bit field is written as 0xFFFFFFFF instead of wrapping round to a
// short duration.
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

bool restoreFragmentedLayout(QFile& file, const Layout& layout)
{
    bool written = true;
    if (const std::optional<Box>& mdat = layout.coveringMdat) {
        qint64 at = mdat->offset;
        // A 16-byte header fills the room of two 8-byte ones. With the mdat at 40 and the covered
        // moov at 1000, "free" goes to 40 with size 8 and "mdat" to 48 with size 952.
        if (mdat->headerBytes == 16) {
            written = writeBoxHeader(file, at, 8, "free");
            at += 8;
        }
        written = written && writeBoxHeader(file, at, layout.coveredMoovAt - at, "mdat");
    }
    if (written && layout.retiredMoovAt >= 0)
        written = file.seek(layout.retiredMoovAt + 4) && file.write("moov", 4) == 4;
    // Cutting the file cannot be undone, so it comes last and only once the restored headers are
    // written and flushed.
    if (written && layout.cutBox && layout.cutBox->type == "moov")
        written = file.flush() && file.resize(layout.cutBox->offset);
    return file.flush() && written;
}

QString writeHeaderForFirstFragment(QFile& file, const Box& mdat, int frameRate)
{
    const HeaderlessStream stream = readHeaderlessStream(file, mdat);
    // Data without samples is cut off only when it is not marked foreign; foreign data stays
    // untouched and is reported.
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
    // The last sample counts where the file or the mdat ends with it: the
    // muxer writes whole samples.
    const QList<Sample> samples = accessUnits(file, begin, end, track.nalLengthSize, true);
    // The mean frame length in the track's timescale: 90000 units over 30 frames give 3000. With
    // fewer units than frames the division gives 0, no usable length, and the fragment is cut off.
    const quint32 duration = quint32(track.mediaDuration / quint64(track.frames));
    if (duration == 0)
        return file.resize(mdat.offset) ? QString() : file.errorString();
    return writeHeaderAfterSamples(file, mdat, samples, [&](const QList<Sample>& kept) {
        return fragmentHeader(quint32(layout.facts.completeFragments + 2), track.id, track.mediaDuration, duration,
                              kept);
    });
}

QString writeDurations(QFile& file, const Layout& layout)
{
    quint64 movieDuration = 0;
    bool written = true;
    for (const Track& track : layout.tracks) {
        // mdhd counts in the track's own timescale, while tkhd, elst and the movie's fields use
        // the movie's, hence the two values per track.
        const quint64 trackMovie = toMovieUnits(track.mediaDuration, track.mediaTimescale, layout.movieTimescale);
        movieDuration = qMax(movieDuration, trackMovie);
        // Track durations are only ever raised; a field that already holds as much or more is left
        // alone.
        if (track.mdhd && track.mediaDuration > track.mdhd->value)
            written = written && writeDuration(file, *track.mdhd, track.mediaDuration);
        if (track.tkhd && trackMovie > track.tkhd->value) {
            if (track.elst) {
                // The edit keeps whatever it cut from the track's start.
                const quint64 cut = track.tkhd->value > track.elst->value ? track.tkhd->value - track.elst->value : 0;
                // With tkhd at 1000 and elst at 900, the cut is 100, so a new track length of 5000
                // gives an edit of 4900.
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

} // namespace mavo::video::mp4

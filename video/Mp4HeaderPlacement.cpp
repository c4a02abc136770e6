#include "Mp4HeaderPlacement.h"

#include "Mp4Boxes.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>

namespace mavo::video::mp4 {

namespace {

PlacementStepHook& stepHook()
{
    static PlacementStepHook hook;
    return hook;
}

// Whether the write goes on to the step `step`.
bool reachesStep(PlacementStep step)
{
    return !stepHook() || stepHook()(step);
}

// Writes the mdat's size for the samples it keeps, cuts the file off behind
// them and writes their header right after them. Stopped after any step, the
// file ends in whole media data that no header describes (with what is left
// of the old tail behind it, which then reads as no box), which the next
// completion gives its header again, every sample it keeps whole.
bool writeCutFragment(QFile& file, const Box& mdat, const QByteArray& header, qint64 dataEnd)
{
    if (!reachesStep(PlacementStep::DataSize))
        return false;
    bool written = mdat.headerBytes == 8 ? writeBoxHeader(file, mdat.offset, dataEnd - mdat.offset, "mdat")
                                         : file.seek(mdat.offset + 8);
    if (written && mdat.headerBytes == 16) {
        QByteArray wide;
        putBe64(wide, quint64(dataEnd - mdat.offset));
        written = file.write(wide) == 8;
    }
    if (!written || !reachesStep(PlacementStep::CutOffTail) || !file.resize(dataEnd))
        return false;
    if (!reachesStep(PlacementStep::Header))
        return false;
    written = file.seek(dataEnd) && file.write(header) == header.size();
    return file.flush() && written;
}

qint64 samplesEnd(const QList<Sample>& samples)
{
    return samples.last().offset + samples.last().size;
}

// How many of the first samples keep room for their header within the
// file's size (a header grows with the samples it describes).
qsizetype samplesThatFit(const QList<Sample>& samples, const HeaderBuilder& header, qint64 fileSize)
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

} // namespace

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

void setPlacementStepHook(PlacementStepHook hook)
{
    stepHook() = std::move(hook);
}

QString writeHeaderAfterSamples(QFile& file, const Box& mdat, const QList<Sample>& samples, const HeaderBuilder& header)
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

} // namespace mavo::video::mp4

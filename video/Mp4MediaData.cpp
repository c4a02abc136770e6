/*
 * Cuts a byte range of length-prefixed H.264 into samples without an index, reading the length and
 * first bytes of a NAL unit and jumping to the next. For an mdat without a header, that walk runs
 * over its payload, and the first key sample is then read back and walked again for its parameter
 * sets. Samples are handed out only when both kinds of set turn up, so a stream lacking either
 * counts no frames.
 */
#include "Mp4MediaData.h"

#include "FileWindow.h"

#include <algorithm>

namespace mavo::video::mp4 {

QList<Sample> accessUnits(QFile& file, qint64 begin, qint64 end, int lengthSize, bool whole, bool* foreign)
{
    QList<Sample> samples;
    Sample current;
    current.offset = begin;
    bool hasSlice = false;
    qint64 at = begin;
    FileWindow window(file);
    while (at + lengthSize + 1 < end) {
        const QByteArray head = window.bytes(at, lengthSize + 2);
        if (head.size() < lengthSize + 1)
            break;
        qint64 length = 0;
        for (int i = 0; i < lengthSize; ++i)
            length = (length << 8) | quint8(head.at(i));
        const quint8 nalHeader = quint8(head.at(lengthSize));
        const int type = nalHeader & 0x1f;
        if (foreign && (length < 1 || (nalHeader & 0x80) || type < 1 || type > 12))
            *foreign = true;
        const bool slice = type == 1 || type == 5;
        // A slice header opens with its first macroblock number in Exp-Golomb code, where 0 is the
        // single bit 1: a set top bit starts a picture, a clear one continues it.
        const bool firstSliceOfPicture = slice && head.size() > lengthSize + 1 && (quint8(head.at(lengthSize + 1)) & 0x80);
        const bool opensUnit = (type >= 6 && type <= 9) || (type >= 14 && type <= 18) || firstSliceOfPicture;
        if (length < 1 || at + lengthSize + length > end) {
            // A unit cut short whose start shows that the picture in front
            // of it ended: that picture is whole.
            if (length >= 1 && !(nalHeader & 0x80) && hasSlice && opensUnit && (!slice || head.size() > lengthSize + 1)) {
                current.size = quint32(at - current.offset);
                samples.append(current);
            }
            return samples; // a unit cut short, or no H.264 at all
        }
        // Without the `hasSlice` test, parameter sets would be split from the picture they
        // precede. Types 7, 8, 5 and then a 1 with first macroblock 0 give one sample of the first
        // three units, and the next begins at the 1.
        if (hasSlice && opensUnit) {
            current.size = quint32(at - current.offset);
            samples.append(current);
            current = Sample();
            current.offset = at;
            hasSlice = false;
        }
        hasSlice = hasSlice || slice;
        current.sync = current.sync || type == 5;
        at += lengthSize + length;
    }
    // If the walk stopped short of `end`, the last picture may lack bytes and is not counted.
    if (whole && hasSlice && at == end) {
        current.size = quint32(at - current.offset);
        samples.append(current);
    }
    return samples;
}

HeaderlessStream readHeaderlessStream(QFile& file, const Box& mdat)
{
    HeaderlessStream stream;
    const qint64 fileSize = file.size();
    const qint64 end = qMin(mdat.offset + mdat.size, fileSize);
    // The last sample counts where the file or the mdat ends with it: the
    // muxer writes whole samples.
    QList<Sample> samples =
        accessUnits(file, mdat.offset + mdat.headerBytes, end, kInBandNalLengthSize, true, &stream.foreign);
    const auto key = std::find_if(samples.cbegin(), samples.cend(), [](const Sample& s) { return s.sync; });
    if (key == samples.cend() || !file.seek(key->offset))
        return stream;
    const QByteArray unit = file.read(key->size);
    for (qint64 at = 0; at + kInBandNalLengthSize < unit.size();) {
        const qint64 length = be32(unit, at);
        if (length < 1 || at + kInBandNalLengthSize + length > unit.size())
            break;
        const int type = quint8(unit.at(at + kInBandNalLengthSize)) & 0x1f;
        // The first set of each kind wins, and it is kept without its length prefix.
        if (type == 7 && stream.sps.isEmpty())
            stream.sps = unit.mid(at + kInBandNalLengthSize, length);
        else if (type == 8 && stream.pps.isEmpty())
            stream.pps = unit.mid(at + kInBandNalLengthSize, length);
        at += kInBandNalLengthSize + length;
    }
    // A usable SPS holds at least its NAL header and the profile, compatibility and level bytes.
    if (stream.sps.size() >= 4 && !stream.pps.isEmpty())
        stream.samples = samples.mid(key - samples.cbegin());
    return stream;
}

} // namespace mavo::video::mp4

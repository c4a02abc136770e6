#pragma once

#include "Mp4Boxes.h"

#include <QByteArray>
#include <QFile>
#include <QList>

// The H.264 samples in an mdat, found by walking its NAL units.
namespace mavo::video::mp4 {

// One H.264 access unit in an mdat.
struct Sample
{
    qint64 offset = 0;
    quint32 size = 0;
    bool sync = false;
};

// The muxer writes H.264 in the MP4 form with four-byte NAL unit lengths,
// and the recorder's parser puts the parameter sets in front of every key
// frame.
inline constexpr int kInBandNalLengthSize = 4;
inline constexpr int kDefaultFrameRate = 30;

// The media data of a first fragment that has no header yet: its whole
// samples from the first key frame on, and the parameter sets in front of it.
struct HeaderlessStream
{
    QList<Sample> samples;
    QByteArray sps;
    QByteArray pps;
    // It holds what a recorder does not write: it is no cut start of one.
    bool foreign = false;
};

// The whole access units of H.264 in the MP4 form (each NAL unit behind its
// length) in the file's bytes [begin, end): a new one starts at a parameter
// set, SEI or delimiter after a picture's slices, or at a slice that starts
// a picture (its first macroblock 0). The last one counts only when `whole`
// says that nothing of it is missing, or when the start of a unit cut short
// after it shows that it ended. `foreign` tells whether the walk met
// what a recorder does not write: a unit of no type it writes, or one of no
// length, before the data's end.
QList<Sample> accessUnits(QFile& file, qint64 begin, qint64 end, int lengthSize, bool whole, bool* foreign = nullptr);

// The whole samples from the first key frame on of an mdat without header,
// and the parameter sets in front of that frame.
HeaderlessStream readHeaderlessStream(QFile& file, const Box& mdat);

} // namespace mavo::video::mp4

#pragma once

#include "Mp4Layout.h"

// The first moov of a file: its header fields, tracks and sample tables.
namespace mavo::video::mp4 {

// A field after the version and flags of a full box, whose position depends
// on the version: v1 fields are 64-bit where v0 ones are 32-bit.
struct FullBoxLayout
{
    int v0Offset; // from the box's payload start, after version and flags
    int v1Offset;
};

std::optional<DurationField> durationField(const QByteArray& data, const Box& box, qint64 boxFileOffset,
                                           FullBoxLayout layout);

// Reads the moov whole in `moov`, which lies at `fileOffset` in the file.
void readMoov(const QByteArray& moov, qint64 fileOffset, Layout& layout);

// Media units in movie units, rounded.
quint64 toMovieUnits(quint64 media, quint32 mediaScale, quint32 movieScale);

} // namespace mavo::video::mp4

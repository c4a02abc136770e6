#pragma once

#include "Mp4Boxes.h"
#include "Mp4FileFacts.h"

#include <QMap>
#include <QtGlobal>

#include <optional>

// What the reading of a recording's file finds in its boxes: the duration
// fields and where they lie, the tracks, and what is cut or left over; the
// completion's steps work from it.
namespace mavo::video::mp4 {

// A duration field of a full box: where it is and how wide.
struct DurationField
{
    qint64 fileOffset = -1;
    bool wide = false;
    quint64 value = 0;
};

// One track, from its entries in the first moov and the fragments after it.
struct Track
{
    quint32 id = 0;
    quint32 mediaTimescale = 0;
    quint32 defaultSampleDuration = 0; // trex
    quint64 mediaDuration = 0;         // the playable end in media units
    qint64 frames = 0;
    std::optional<DurationField> tkhd;
    std::optional<DurationField> mdhd;
    std::optional<DurationField> elst; // the only edit's length, when there is exactly one
    int nalLengthSize = 0;             // H.264 in the MP4 form: the width of its NAL unit lengths
    // Its sample entry is H.264 with a whole "avcC" that gives parameter
    // sets and the lengths the recorder writes; its sample table's counts
    // lie within their boxes.
    bool sampleEntryWhole = false;
    bool sampleTableWhole = true;
    // Where its sample table's chunks begin in the file, and the first
    // sample's size.
    QList<qint64> chunkOffsets;
    quint32 firstSampleSize = 0;
    // What the moov's own sample table gives: its samples' length in media
    // units and their count.
    quint64 tableDuration = 0;
    qint64 tableFrames = 0;
};

// The whole file as read.
struct Layout
{
    Mp4FileFacts facts;
    quint32 movieTimescale = 0;
    std::optional<DurationField> mvhd;
    std::optional<DurationField> mehd;
    QMap<quint32, Track> tracks;
    bool sawMoov = false;
    // The top-level box that runs past the file's end.
    std::optional<Box> cutBox;
    // The muxer writes a fragment's media data before its header: the last
    // mdat that no header after it describes (cut short, or whole with its
    // header cut or never written).
    std::optional<Box> orphanMdat;
    // A cut finalisation: the first moov renamed, the mdat header written
    // over the fragmented file, and where that file's first moov lies under it.
    qint64 retiredMoovAt = -1;
    std::optional<Box> coveringMdat;
    qint64 coveredMoovAt = -1;
    // Cut inside its first fragment: the media data, before the muxer wrote
    // any header.
    std::optional<Box> headerlessMdat;
    // Where the box after "ftyp" begins when the size "ftyp" gives is
    // damaged (it does not lead to a box).
    std::optional<qint64> repairedFtypSize;
    // Top-level boxes whose header leads to no box (a damaged size, a
    // renamed movie header), each with the header that leads to the box
    // after it.
    QList<Box> repairedHeaders;
    // The payloads of the whole mdats, in the file's order.
    QList<std::pair<qint64, qint64>> mediaData;
    // A fragment header that does not describe whole samples of the media
    // data next to it.
    bool brokenFragment = false;
};

} // namespace mavo::video::mp4

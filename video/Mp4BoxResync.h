#pragma once

#include "Mp4Boxes.h"

#include <QFile>

#include <optional>

// Where the chain of top-level boxes goes on past a box whose header leads
// to no box (its size damaged, its type renamed): the box the muxer wrote
// next, found by its header, and the header that makes the damaged box lead
// to it.
namespace mavo::video::mp4 {

// Whether a top-level box of a type the muxer writes begins at `at`.
bool topLevelBoxAt(QFile& file, qint64 at, qint64 fileSize);

// Whether the box is whole and leads to the file's end or to the header of
// a box the muxer writes (whose size may be damaged).
bool leadsToNextBox(QFile& file, const std::optional<Box>& box, qint64 fileSize);

// The width of the header at `at` as its size field gives it: 16 bytes
// where that says 64 bits, else 8.
int headerBytesAt(QFile& file, qint64 at);

// The first place from `from` on where a box the muxer writes begins and the
// chain goes on from it: its size leads to the file's end or to another such
// box, or it is a movie or fragment header (its first child where the muxer
// puts it) that runs past the end. Nothing when there is none. Reads each of
// the file's bytes from `from` on once, and a few header bytes at each place
// its type's name appears.
std::optional<qint64> nextTopLevelBox(QFile& file, qint64 from, qint64 fileSize);

// The header that makes the box at `at` end where `next` begins: its type
// as written, and its header's width where that tells where its content
// starts (a movie or fragment header, whose first child shows it, keeps
// eight bytes even when its size field says 64 bits). Nothing when none fits.
std::optional<Box> headerLeadingTo(QFile& file, qint64 at, qint64 next);

// Writes that header.
bool writeRepairedHeader(QFile& file, const Box& header);

} // namespace mavo::video::mp4

#pragma once

#include "Mp4MediaData.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <functional>

namespace mavo::video::mp4 {

// Builds the header for the samples it is given.
using HeaderBuilder = std::function<QByteArray(const QList<Sample>&)>;

// Writes the header that `header` builds for the samples after them, which
// lie one after another in the mdat. Where the file cannot grow (a full
// disk), the header takes the place of as few samples at their end as it
// needs room for; where even the first sample leaves it no room, nothing is
// written. Empty when written, the reason otherwise.
// The steps of that write, in their order.
enum class PlacementStep
{
    DataSize,   // the mdat's size written for the samples kept
    CutOffTail, // the file cut off behind them
    Header,     // their header written after them
};

// Called before each step; false stops the write there, as a process killed
// at that point would stop it. Tests set it; nothing else does.
using PlacementStepHook = std::function<bool(PlacementStep)>;
void setPlacementStepHook(PlacementStepHook hook);

// Reserves the file's room up to `end` without changing its size, so that a
// disk without that room says so before anything is written: empty when
// reserved, the reason otherwise. A file system that cannot reserve lets the
// write tell.
QString reserveRoom(QFile& file, qint64 end);

QString writeHeaderAfterSamples(QFile& file, const Box& mdat, const QList<Sample>& samples, const HeaderBuilder& header);

} // namespace mavo::video::mp4

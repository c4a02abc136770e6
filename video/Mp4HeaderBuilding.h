#pragma once

#include "Mp4MediaData.h"

#include <QByteArray>
#include <QList>

// The headers a completion writes for samples that have none: a fragment
// header, and a plain movie header for a first fragment cut before any.
namespace mavo::video::mp4 {

// A fragment header for samples that lie one after another from the first's
// offset on, each `duration` long, decoded from `start` on.
QByteArray fragmentHeader(quint32 sequence, quint32 trackId, quint64 start, quint32 duration,
                          const QList<Sample>& samples);

// A plain movie header for one H.264 track whose samples lie one after
// another from the first's offset on, each one frame at `frameRate`.
QByteArray plainMovieHeader(const HeaderlessStream& stream, const QList<Sample>& samples, quint32 width,
                            quint32 height, int frameRate);

// The same for samples anywhere in the file (a chunk for each run of them
// that lie one after another), each `sampleDuration` long in `timescale`.
QByteArray plainMovieHeader(const HeaderlessStream& stream, const QList<Sample>& samples, quint32 width,
                            quint32 height, quint32 timescale, quint32 sampleDuration);

} // namespace mavo::video::mp4

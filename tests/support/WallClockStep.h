#pragma once

#include <QtGlobal>

// Sets this process's time of day back or forward, as a time service or an
// administrator stepping the system clock would, without touching the
// machine's clock: every reading of the wall clock in the process
// (clock_gettime with CLOCK_REALTIME, gettimeofday) is shifted by the offset
// from then on. The monotonic clocks, which timers and GStreamer run on, are
// left alone. Link the library only into a test that needs it.
class WallClockStep
{
public:
    static void setOffsetMs(qint64 offsetMs);
    static qint64 offsetMs();
};

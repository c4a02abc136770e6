/*
 * Replaces clock_gettime() and gettimeofday() for the process. Each replacement calls the C
 * library's function first and then, if that succeeded and the clock is a wall clock, adds the
 * offset held in one atomic. With an offset of 0 the results pass through unchanged.
 */
#include "WallClockStep.h"

#include <atomic>

#include <dlfcn.h>
#include <sys/time.h>
#include <time.h>

namespace {

std::atomic<qint64> g_offsetMs{0};

using ClockGettime = int (*)(clockid_t, struct timespec*);
using Gettimeofday = int (*)(struct timeval*, void*);

ClockGettime realClockGettime()
{
    // RTLD_NEXT finds the definition after this one in the lookup order; calling clock_gettime by
    // name would recurse without end. The static keeps the lookup to one per process.
    static const auto real = reinterpret_cast<ClockGettime>(dlsym(RTLD_NEXT, "clock_gettime"));
    return real;
}

Gettimeofday realGettimeofday()
{
    static const auto real = reinterpret_cast<Gettimeofday>(dlsym(RTLD_NEXT, "gettimeofday"));
    return real;
}

bool isWallClock(clockid_t clock)
{
    return clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE;
}

void shift(struct timespec* ts, qint64 offsetMs)
{
    // Division and remainder both round toward zero, so a negative offset gives two negative
    // parts. With -1500 ms, 10.2 s becomes 9 s and -300000000 ns, and the borrow below turns that
    // into 8.7 s. The remainder is under a second, so one carry is enough.
    qint64 ns = qint64(ts->tv_nsec) + (offsetMs % 1000) * 1000000;
    qint64 s = qint64(ts->tv_sec) + offsetMs / 1000;
    if (ns < 0) {
        ns += 1000000000;
        --s;
    } else if (ns >= 1000000000) {
        ns -= 1000000000;
        ++s;
    }
    ts->tv_sec = time_t(s);
    ts->tv_nsec = long(ns);
}

} // namespace

void WallClockStep::setOffsetMs(qint64 offsetMs) { g_offsetMs.store(offsetMs); }
qint64 WallClockStep::offsetMs() { return g_offsetMs.load(); }

// The test program's own definitions come first in the dynamic symbol lookup,
// so the libraries it loads read the wall clock through them.
extern "C" int clock_gettime(clockid_t clock, struct timespec* ts) noexcept
{
    const int result = realClockGettime()(clock, ts);
    const qint64 offset = g_offsetMs.load(std::memory_order_relaxed);
    if (result == 0 && offset != 0 && isWallClock(clock))
        shift(ts, offset);
    return result;
}

extern "C" int gettimeofday(struct timeval* tv, void* tz) noexcept
{
    const int result = realGettimeofday()(tv, tz);
    const qint64 offset = g_offsetMs.load(std::memory_order_relaxed);
    if (result == 0 && offset != 0) {
        // Goes through nanoseconds to share shift(). The offset is in whole milliseconds, so
        // dividing back loses no microseconds.
        struct timespec ts{tv->tv_sec, long(tv->tv_usec) * 1000};
        shift(&ts, offset);
        tv->tv_sec = ts.tv_sec;
        tv->tv_usec = ts.tv_nsec / 1000;
    }
    return result;
}

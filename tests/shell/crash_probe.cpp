// Installs the crash filter and then faults as its argument says:
// "read" (null read), "write" (write through a bad pointer), "threads" (two
// threads fault at once), "overflow" (stack overflow), "abort".
#include "shell/CrashBacktrace.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <sys/resource.h>

namespace {

std::atomic_int g_ready{0};

// Kept out of line and exported so the report can name it.
extern "C" __attribute__((noinline, visibility("default"))) int mavoProbeRead(volatile int* p)
{
    return *p;
}

extern "C" __attribute__((noinline, visibility("default"))) void mavoProbeWrite(volatile int* p)
{
    *p = 42;
}

// The depth limit is far beyond any stack; it only keeps the compiler quiet.
extern "C" __attribute__((noinline, visibility("default"))) int mavoProbeRecurse(volatile char* previous, long depth)
{
    volatile char frame[4096];
    frame[0] = previous ? previous[0] : 1;
    if (depth > (1L << 40))
        return 0;
    return mavoProbeRecurse(frame, depth + 1) + frame[0];
}

void faultTogether()
{
    g_ready.fetch_add(1);
    while (g_ready.load() < 2) {
    }
    mavoProbeRead(nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    // No core files from a test.
    struct rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    mavo::app::installCrashBacktraceFilter();
    const char* mode = argc > 1 ? argv[1] : "read";
    if (std::strcmp(mode, "read") == 0)
        return mavoProbeRead(nullptr);
    if (std::strcmp(mode, "write") == 0) {
        mavoProbeWrite(reinterpret_cast<volatile int*>(0x10));
        return 0;
    }
    if (std::strcmp(mode, "threads") == 0) {
        std::thread first(faultTogether);
        std::thread second(faultTogether);
        first.join();
        second.join();
        return 0;
    }
    if (std::strcmp(mode, "overflow") == 0)
        return mavoProbeRecurse(nullptr, 0);
    if (std::strcmp(mode, "abort") == 0)
        std::abort();
    return 2;
}

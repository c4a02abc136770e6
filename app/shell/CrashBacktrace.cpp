/*
 * Writes one report when a fatal signal arrives, then lets that signal end the process.
 * Installation prepares what the handler relies on: the log path in static buffers, a loaded
 * unwinder and an alternate stack, and only then are the handlers set. When a signal comes, an
 * atomic flag picks the one reporting thread, which opens the log and sends each finished line to
 * both stderr and the file. A thread that faults meanwhile waits, then dies by its own signal. If
 * no log can be opened, the report still goes to stderr.
 */
#include "shell/CrashBacktrace.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

namespace mavo::app {

namespace {

constexpr int kMaxFrames = 48;
constexpr int kPathCapacity = 4096;
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

std::atomic_bool g_reporting{false};
char g_logPath[kPathCapacity] = {};
// The three folders above the file, created at crash time like the session log does.
char g_folders[3][kPathCapacity] = {};
// Static, so that it exists even when the thread's own stack is used up, which is when the handler
// needs it.
alignas(16) char g_altStack[64 * 1024];

// A fixed line buffer with async-signal-safe formatting (no malloc, no stdio).
struct Line
{
    char text[1024];
    int size = 0;

    // Text past the 1024 bytes is dropped and a null pointer adds nothing. The text carries no
    // terminating zero, so it must be written by size.
    void add(const char* s)
    {
        while (s && *s && size < int(sizeof(text)))
            text[size++] = *s++;
    }
    // Digits are produced lowest first, padded with zeros and then copied in reverse. Signal 11
    // with minDigits 8 yields "B", then seven zeros, and reads "0000000B".
    void addHex(unsigned long long value, int minDigits)
    {
        char digits[32];
        int n = 0;
        do {
            digits[n++] = "0123456789ABCDEF"[value & 0xF];
            value >>= 4;
        } while (value != 0 && n < 32);
        while (n < minDigits && n < 32)
            digits[n++] = '0';
        while (n > 0 && size < int(sizeof(text)))
            text[size++] = digits[--n];
    }
    // Works like addHex in base ten: frame index 3 with minDigits 2 reads "03".
    void addDec(unsigned long long value, int minDigits = 1)
    {
        char digits[32];
        int n = 0;
        do {
            digits[n++] = char('0' + value % 10);
            value /= 10;
        } while (value != 0 && n < 32);
        while (n < minDigits && n < 32)
            digits[n++] = '0';
        while (n > 0 && size < int(sizeof(text)))
            text[size++] = digits[--n];
    }
    // %p as glibc prints it: 0x followed by lower-case hex, "(nil)" for null.
    void addPointer(const void* p)
    {
        if (!p) {
            add("(nil)");
            return;
        }
        add("0x");
        char digits[32];
        int n = 0;
        auto value = reinterpret_cast<std::uintptr_t>(p);
        while (value != 0 && n < 32) {
            digits[n++] = "0123456789abcdef"[value & 0xF];
            value >>= 4;
        }
        while (n > 0 && size < int(sizeof(text)))
            text[size++] = digits[--n];
    }
};

// A negative descriptor writes nothing, which lets emit pass on a log that failed to open. A short
// write continues with the rest and an interrupted one is repeated; another error gives up on this
// piece without stopping the report.
void writeAll(int fd, const char* data, int size)
{
    while (fd >= 0 && size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        size -= int(written);
    }
}

void emit(const Line& line, int fileFd)
{
    writeAll(STDERR_FILENO, line.text, line.size);
    writeAll(fileFd, line.text, line.size);
}

bool joinPath(char* out, const char* base, const char* tail)
{
    const size_t baseLength = std::strlen(base);
    const size_t tailLength = std::strlen(tail);
    // The extra 1 is the terminating zero, which the second memcpy copies along with the tail.
    // When the result would not fit, out is left untouched.
    if (baseLength + tailLength + 1 > size_t(kPathCapacity))
        return false;
    std::memcpy(out, base, baseLength);
    std::memcpy(out + baseLength, tail, tailLength + 1);
    return true;
}

const char* baseName(const char* path)
{
    const char* last = path;
    // Moves past each slash in turn, so "/usr/lib/libm.so" ends at "libm.so" and a path without a
    // slash is returned whole.
    for (const char* p = path; *p; ++p) {
        if (*p == '/')
            last = p + 1;
    }
    return last;
}

// Reads the program counter saved in the signal context. On other processors it returns null,
// which the header prints as "(nil)" and firstReportedFrame treats as not found.
void* faultingInstruction(void* context)
{
#if defined(__x86_64__)
    if (context)
        return reinterpret_cast<void*>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    if (context)
        return reinterpret_cast<void*>(static_cast<ucontext_t*>(context)->uc_mcontext.pc);
#else
    (void)context;
#endif
    return nullptr;
}

bool faultWasWrite(void* context)
{
#if defined(__x86_64__)
    // Bit 1 of the page-fault error code is set for a write access.
    if (context)
        return (static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_ERR] & 0x2) != 0;
#else
    (void)context;
#endif
    return false;
}

int openCrashLog()
{
    int fd = -1;
    if (g_logPath[0] != '\0') {
        // The folders are stored parent first, and mkdir makes one level at a time, so this order
        // matters. Results are ignored because the folders usually exist already; a real failure
        // shows when the open below fails and the working folder is tried.
        for (const char* folder : g_folders)
            ::mkdir(folder, 0755);
        fd = ::open(g_logPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
    if (fd < 0)
        fd = ::open("crash_backtrace.log", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    return fd;
}

// Sleeps 1000 times 10 ms, about ten seconds. If the process is still alive after that, the caller
// goes on to end it itself.
void waitForTheReportingThread()
{
    // Another thread is writing the one report and will end the process; give
    // it the time it needs rather than cutting its report short.
    for (int i = 0; i < 1000; ++i) {
        struct timespec pause{0, 10 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
}

// The default action has to be restored before raising, otherwise the signal would enter
// crashBacktraceFilter again.
void dieBySignal(int signalNumber)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signalNumber, &action, nullptr);
    // Pending until the handler returns; a hardware fault also repeats when
    // the faulting instruction runs again.
    ::raise(signalNumber);
}

void writeHeader(int signalNumber, void* pc, int fd)
{
    Line header;
    header.add("\n=== CRASH code=0x");
    header.addHex(static_cast<unsigned long>(signalNumber), 8);
    header.add(" addr=");
    // This is the address of the instruction, not of the memory it touched; writeAccessViolation
    // reports the latter.
    header.addPointer(pc);
    header.add(" tid=");
    header.addDec(static_cast<unsigned long>(::syscall(SYS_gettid)));
    header.add(" ===\n");
    emit(header, fd);
}

void writeAccessViolation(const siginfo_t* info, void* context, int fd)
{
    Line detail;
    detail.add("  access-violation ");
    detail.add(faultWasWrite(context) ? "write" : "read");
    detail.add(" at 0x");
    detail.addHex(reinterpret_cast<std::uintptr_t>(info->si_addr), 1);
    detail.add("\n");
    emit(detail, fd);
}

// Skips the handler's own frames by looking for the faulting instruction. When pc is null or the
// walk missed it, index 0 is returned and the report shows the whole walk, handler frames
// included.
int firstReportedFrame(void* const* frames, int count, const void* pc)
{
    for (int i = 0; i < count; ++i) {
        if (pc && frames[i] == pc)
            return i;
    }
    return 0;
}

void writeFrame(int index, void* frame, int fd)
{
    const auto address = reinterpret_cast<std::uintptr_t>(frame);
    const char* module = "?";
    const char* symbol = "??";
    unsigned long long offset = 0;
    Dl_info where{};
    // dladdr may find the module but no symbol, so the two are filled in separately and keep their
    // placeholders otherwise. A frame at 0x401136 in a symbol starting at 0x401130 is written as
    // +0x6; the absolute address follows in either case.
    if (::dladdr(frame, &where) != 0) {
        if (where.dli_fname && where.dli_fname[0])
            module = baseName(where.dli_fname);
        if (where.dli_sname && where.dli_saddr) {
            symbol = where.dli_sname;
            offset = address - reinterpret_cast<std::uintptr_t>(where.dli_saddr);
        }
    }
    Line line;
    line.add("  #");
    line.addDec(static_cast<unsigned long long>(index), 2);
    line.add(" ");
    line.add(module);
    line.add("!");
    line.add(symbol);
    line.add(" +0x");
    line.addHex(offset, 1);
    line.add("  [0x");
    line.addHex(address, 1);
    line.add("]\n");
    emit(line, fd);
}

void writeFooterAndClose(int fd)
{
    Line footer;
    footer.add("=== END CRASH ===\n");
    emit(footer, fd);
    // The sync comes before the process dies, so the report is handed to the disk first.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void crashBacktraceFilter(int signalNumber, siginfo_t* info, void* context)
{
    // exchange both sets the flag and tells whether it was set, so of two threads faulting
    // together exactly one sees false. The flag is never cleared, as the process is about to end.
    if (g_reporting.exchange(true)) {
        waitForTheReportingThread();
        dieBySignal(signalNumber);
        return;
    }

    const int fd = openCrashLog();
    void* pc = faultingInstruction(context);
    writeHeader(signalNumber, pc, fd);
    if ((signalNumber == SIGSEGV || signalNumber == SIGBUS) && info)
        writeAccessViolation(info, context, fd);

    // Walked here, not in a helper, so that the frames above the fault are
    // only this handler and the signal trampoline; the report starts at the
    // faulting instruction when the walk finds it.
    void* frames[kMaxFrames + 16];
    // Up to 64 entries are taken for at most 48 printed, which leaves 16 for the frames skipped
    // above the fault.
    const int count = ::backtrace(frames, kMaxFrames + 16);
    for (int i = firstReportedFrame(frames, count, pc), index = 0; i < count && index < kMaxFrames; ++i, ++index) {
        if (!frames[i])
            break;
        writeFrame(index, frames[i], fd);
    }

    writeFooterAndClose(fd);
    dieBySignal(signalNumber);
}

// With HOME=/home/u and no XDG_DATA_HOME the log becomes
// /home/u/.local/share/MAVO/CameraManager/logs/crash_backtrace.log. A relative XDG_DATA_HOME is
// passed over in favour of HOME.
void installCrashBacktraceFilter()
{
    // The data folder as the session log finds it: $XDG_DATA_HOME, else
    // $HOME/.local/share, then MAVO/CameraManager/logs.
    char dataHome[kPathCapacity] = {};
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    bool haveBase = false;
    if (xdg && xdg[0] == '/')
        haveBase = joinPath(dataHome, xdg, "");
    else if (home && home[0])
        haveBase = joinPath(dataHome, home, "/.local/share");
    g_logPath[0] = '\0';
    // Each folder is built on the one before, and the chain stops at the first that does not fit.
    // The log path then stays empty, which openCrashLog takes as a sign to use the working folder.
    if (haveBase && joinPath(g_folders[0], dataHome, "/MAVO")
        && joinPath(g_folders[1], g_folders[0], "/CameraManager")
        && joinPath(g_folders[2], g_folders[1], "/logs")) {
        if (!joinPath(g_logPath, g_folders[2], "/crash_backtrace.log"))
            g_logPath[0] = '\0';
    }

    // backtrace() loads its unwinder on first use; do that now, not inside
    // the handler.
    void* warmUp[2];
    ::backtrace(warmUp, 2);

    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof(g_altStack);
    stack.ss_flags = 0;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = &crashBacktraceFilter;
    // SA_SIGINFO selects the three-argument handler and SA_ONSTACK moves it to the alternate
    // stack. SA_NODEFER is left out, so the signal stays blocked while its handler runs, as
    // dieBySignal expects.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : kFatalSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

} // namespace mavo::app

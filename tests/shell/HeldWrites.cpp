// Preloaded into the real program (LD_PRELOAD): a disk whose writes a test
// holds. MAVO_TEST_HELD_WRITES="<folder>|<hold file>[|renames]": while the
// hold file exists, every write, flush, truncation, rename and link of a
// file under the folder waits until the test removes it (with "renames",
// only the renames and links: a file is written, but not moved into place);
// without the hold file every call goes straight through. The C library's
// own functions do the work.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// An empty holdFile means that nothing is held; this is what hold() returns when the variable is
// missing or has no bar.
struct Hold
{
    std::string folder;
    std::string holdFile;
    bool renamesOnly = false;
};

const Hold& hold()
{
    // Parsed once, on first use, and kept; a later change of the variable has no effect.
    // "/d|/h|renames" gives the folder "/d/", the hold file "/h" and renamesOnly true.
    static const Hold parsed = [] {
        Hold h;
        const char* value = std::getenv("MAVO_TEST_HELD_WRITES");
        if (!value)
            return h;
        const char* bar = std::strchr(value, '|');
        if (!bar)
            return h;
        h.folder.assign(value, bar);
        const char* mode = std::strchr(bar + 1, '|');
        h.holdFile.assign(bar + 1, mode ? mode : bar + 1 + std::strlen(bar + 1));
        h.renamesOnly = mode && std::strcmp(mode + 1, "renames") == 0;
        // The closing slash keeps the prefix test in underFolder from also matching a neighbour:
        // "/d/" does not match "/dx/file", while "/d" would.
        if (!h.folder.empty() && h.folder.back() != '/')
            h.folder += '/';
        return h;
    }();
    return parsed;
}

bool held()
{
    const Hold& h = hold();
    return !h.holdFile.empty() && ::access(h.holdFile.c_str(), F_OK) == 0;
}

// Compares text only, so folder and path must be written the same way to match. A null path does
// not match.
bool underFolder(const char* path)
{
    return path && std::strncmp(path, hold().folder.c_str(), hold().folder.size()) == 0;
}

// Linux shows the open file's path as the target of this link. Pipes and sockets have targets such
// as "pipe:[7]", which do not start with an absolute folder.
bool fdUnderFolder(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length <= 0)
        return false;
    target[length] = '\0';
    return underFolder(target);
}

// Waits while the hold is on; the errno the caller's call leaves is its own.
void waitWhileHeld(bool concerned)
{
    if (!concerned)
        return;
    const int saved = errno;
    const timespec pause{0, 20 * 1000 * 1000};
    while (held())
        ::nanosleep(&pause, nullptr);
    errno = saved;
}

void waitForFd(int fd)
{
    // held() is asked before the descriptor is looked up, so that lookup happens only during a
    // hold. With renamesOnly set, calls on descriptors go straight through.
    if (!hold().renamesOnly && held())
        waitWhileHeld(fdUnderFolder(fd));
}

void waitForPath(const char* path)
{
    if (held())
        waitWhileHeld(underFolder(path));
}

// RTLD_NEXT finds the definition after this library, normally the C library's. Calling the
// function by its plain name would enter the wrapper again without end.
template<typename Fn>
Fn next(const char* name)
{
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

// The wrappers below follow this pattern too: look the real function up once, wait if the target
// is held, then forward the arguments unchanged and return the real result.
ssize_t write(int fd, const void* buffer, size_t count)
{
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    waitForFd(fd);
    return real(fd, buffer, count);
}

ssize_t writev(int fd, const struct iovec* vector, int count)
{
    static const auto real = next<ssize_t (*)(int, const struct iovec*, int)>("writev");
    waitForFd(fd);
    return real(fd, vector, count);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset)
{
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    waitForFd(fd);
    return real(fd, buffer, count, offset);
}

// A name of its own in the C library, so a program built for 64-bit offsets may call this one and
// would get past the pwrite wrapper.
ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset)
{
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    waitForFd(fd);
    return real(fd, buffer, count, offset);
}

ssize_t pwritev(int fd, const struct iovec* vector, int count, off_t offset)
{
    static const auto real = next<ssize_t (*)(int, const struct iovec*, int, off_t)>("pwritev");
    waitForFd(fd);
    return real(fd, vector, count, offset);
}

int ftruncate(int fd, off_t length)
{
    static const auto real = next<int (*)(int, off_t)>("ftruncate");
    waitForFd(fd);
    return real(fd, length);
}

int ftruncate64(int fd, off64_t length)
{
    static const auto real = next<int (*)(int, off64_t)>("ftruncate64");
    waitForFd(fd);
    return real(fd, length);
}

int fsync(int fd)
{
    static const auto real = next<int (*)(int)>("fsync");
    waitForFd(fd);
    return real(fd);
}

int fdatasync(int fd)
{
    static const auto real = next<int (*)(int)>("fdatasync");
    waitForFd(fd);
    return real(fd);
}

// Only the destination counts: moving a file into the folder waits, moving one out of it does not.
int rename(const char* from, const char* to)
{
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    waitForPath(to);
    return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    waitForPath(to);
    return real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    static const auto real = next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    waitForPath(to);
    return real(fromDir, from, toDir, to, flags);
}

int link(const char* from, const char* to)
{
    static const auto real = next<int (*)(const char*, const char*)>("link");
    waitForPath(to);
    return real(from, to);
}

// Can give a name to a file opened without one, which also puts a finished file into place, so it
// waits like a rename.
int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    static const auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
    waitForPath(to);
    return real(fromDir, from, toDir, to, flags);
}

} // extern "C"

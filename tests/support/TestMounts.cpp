/*
 * Moves the test process into its own mount namespace during static initialisation and keeps the
 * outcome in g_namespace. The refusal functions only read that outcome, so a test can ask at any
 * time without changing anything. fillDisk() is independent of it and works on whatever volume
 * holds the given path.
 */
#include "TestMounts.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

struct MountNamespace
{
    bool mounts = false;
    bool realRoot = false;
    // Stays empty on success; otherwise it is the text a skipped or failed test shows.
    QString refusal;
};

bool writeProcFile(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The kernel takes an id map in a single write, so a short write counts as failure instead of
    // being continued.
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return written;
}

QString errnoText(const char* what)
{
    return QStringLiteral("%1: %2").arg(QString::fromUtf8(what), QString::fromLocal8Bit(std::strerror(errno)));
}

MountNamespace makeMountNamespace()
{
    MountNamespace ns;
    // Read before unshare(): inside a new user namespace without a map, these calls return the
    // overflow ids. For user 1000 the map becomes "1000 1000 1", one id mapped to itself.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    // Root that may not unshare, as in a restricted container, falls through to the user namespace
    // attempt, and realRoot stays false.
    if (uid == 0 && ::unshare(CLONE_NEWNS) == 0) {
        ns.realRoot = true;
    } else if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
        // The same ids inside as outside: what the process and its children
        // ask about themselves (their user, a socket peer's credentials,
        // their files' owners) stays as it was.
        if (!writeProcFile("/proc/self/setgroups", "deny")
            || !writeProcFile("/proc/self/uid_map", std::to_string(uid) + ' ' + std::to_string(uid) + " 1")
            || !writeProcFile("/proc/self/gid_map", std::to_string(gid) + ' ' + std::to_string(gid) + " 1")) {
            ns.refusal = QStringLiteral("a tmpfs needs a user namespace of the test's own, whose ids could not be "
                                        "set (%1)")
                             .arg(errnoText("/proc/self/uid_map"));
            return ns;
        }
    } else {
        // Some systems restrict unprivileged user namespaces.
        ns.refusal = QStringLiteral("a tmpfs needs root or an unprivileged user and mount namespace, which this system "
                                    "refuses (%1; see the sysctls kernel.unprivileged_userns_clone, "
                                    "user.max_user_namespaces)")
                         .arg(errnoText("unshare"));
        return ns;
    }
    // A new namespace inherits the propagation of its mounts, and many systems share "/". Without
    // this, the tests' mounts could spread to the outside.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        ns.refusal = QStringLiteral("a tmpfs needs a mount namespace of the test's own, whose mounts could not be "
                                    "made private (%1)")
                         .arg(errnoText("mount"));
        return ns;
    }
    ns.mounts = true;
    return ns;
}

// Made at start-up: a namespace holds only for the threads made after it,
// and a user namespace is refused to a process that has more than one.
const MountNamespace g_namespace = makeMountNamespace();

} // namespace

QString tmpfsRefusal()
{
    return g_namespace.refusal;
}

QString loopDeviceRefusal()
{
    if (!g_namespace.refusal.isEmpty())
        return g_namespace.refusal;
    return g_namespace.realRoot ? QString() : QStringLiteral("a loop device needs real root");
}

bool mountsRequired()
{
    // A variable set to an empty string counts as not set.
    return !qEnvironmentVariableIsEmpty("MAVO_TEST_REQUIRE_MOUNTS");
}

bool fillDisk(const QString& path, qint64 leave)
{
    QFile filler(path);
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(64 * 1024, 'f');
    for (;;) {
        // Asked again in each round, since the file system's own bookkeeping also takes space.
        const qint64 free = QStorageInfo(QFileInfo(path).absolutePath()).bytesAvailable();
        if (leave > 0 && free <= leave)
            break;
        // The last chunk is cut to fit: with 10000 bytes more free than leave, only 10000 are
        // written instead of a full 64 KiB block.
        const QByteArray chunk = leave > 0 && free - leave < block.size() ? block.left(free - leave) : block;
        // QFile buffers, so without the flush a full disk could go unnoticed here and the next
        // free count would be stale. A refused write ends the loop normally.
        if (filler.write(chunk) != chunk.size() || !filler.flush())
            break;
    }
    return true;
}

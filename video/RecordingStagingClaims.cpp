/*
 * Keeps two users off one staging file, with a mutex-guarded set of paths inside the process and a
 * flock between processes. The recovery claims the path first and then locks the file, and undoes
 * both in reverse order. A claim touches nothing on disk, while the lock lasts as long as its
 * descriptor stays open.
 */
#include "RecordingStagingClaims.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mavo::video {

namespace {

QMutex& claimsMutex()
{
    static QMutex mutex;
    return mutex;
}

QSet<QString>& claims()
{
    // Built on first use; read or change it only while holding claimsMutex().
    static QSet<QString> set;
    return set;
}

QString claimKey(const QString& path)
{
    // Purely textual: "/a/./b" and "/a//b" share a key, but symbolic links are not resolved.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

bool claimStagingFile(const QString& path)
{
    if (path.trimmed().isEmpty())
        return false;
    const QString key = claimKey(path);
    QMutexLocker lock(&claimsMutex());
    // Test and insert happen under one lock, so of two racing callers just one gets true.
    if (claims().contains(key))
        return false;
    claims().insert(key);
    return true;
}

void releaseStagingFile(const QString& path)
{
    if (path.trimmed().isEmpty())
        return;
    const QString key = claimKey(path);
    QMutexLocker lock(&claimsMutex());
    claims().remove(key);
}

int lockStagingFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // O_CLOEXEC keeps a started child program from inheriting the descriptor and with it the lock;
    // O_NOFOLLOW refuses a symbolic link as the last path component.
    const int descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0)
        return -1;
    struct stat opened = {};
    struct stat named = {};
    // Locked, the path must still name the file opened: the holder of the
    // lock may have moved it to its final name before letting go.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0 || ::fstat(descriptor, &opened) != 0
        || ::stat(name.constData(), &named) != 0 || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

void unlockStagingFile(int descriptor)
{
    // Closing the descriptor drops the lock. A negative value is accepted, so callers may pass on
    // a failed lock's result.
    if (descriptor >= 0)
        ::close(descriptor);
}

} // namespace mavo::video

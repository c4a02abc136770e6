/*
 * Moves a finished recording from its staging name to its final name, and answers questions about
 * the volume it lies on. publishRecordingFile drives the first part: it checks the staging file,
 * tries a rename that will not replace anything, falls back to a copy, and flushes the result to
 * storage. The space check resolves a path to its folder, the folder to a volume, and compares the
 * free bytes with the limit. Nothing is kept between calls; the one outside setting is an
 * environment variable that can make the disk count as low.
 */
#include "settings/RecordingPresets.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace mavo::app {

namespace {

// The path need not exist yet: anything that is not an existing folder is taken as a file name and
// yields its parent, so a recording still to be written at /v/a.mp4 gives /v. Relative paths are
// resolved against the working directory.
QString folderOf(const QString& trimmedPath)
{
    const QFileInfo info(trimmedPath);
    if (info.isDir())
        return info.absoluteFilePath();
    return info.absolutePath();
}

// A rename that refuses to replace an existing final file, so a recording that
// appeared at the final name in the meantime is never overwritten. File systems
// that cannot refuse (EINVAL) get a plain rename after a fresh check.
bool renameWithoutReplacing(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
#ifdef RENAME_NOREPLACE
    // The kernel does the existence check and the rename in one step, so no other process can
    // create the target in between.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE)
        == 0)
        return true;
    // Other errors are final for this attempt, above all an existing target; ENOSYS means the
    // running kernel lacks the call and takes the same fallback as EINVAL.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    if (QFileInfo::exists(to))
        return false;
    return std::rename(source.constData(), target.constData()) == 0;
}

// Flushes a file or a folder, depending on the flags. A folder has to be opened with O_DIRECTORY;
// its flush makes the name entry durable, which flushing the file alone does not promise.
bool syncPath(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

bool isDiskFullMessage(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t.isEmpty())
        return false;
    // The text is already in lower case, so the needles must be too. A match anywhere counts:
    // "Write failed: No space left on device" contains the first one.
    for (const char* needle : {"no space left", "not enough space", "disk full", "enospc"}) {
        if (t.contains(QLatin1String(needle)))
            return true;
    }
    return false;
}

// The suffix goes after the whole name, so /v/a.mp4 is staged as /v/a.mp4.part in the same folder
// and the later rename normally stays within one file system. A blank path gives a null string.
QString stagingPathFor(const QString& finalPath)
{
    if (finalPath.trimmed().isEmpty())
        return QString();
    return finalPath + QStringLiteral(".part");
}

bool recordingFileUsable(const QString& path)
{
    if (path.trimmed().isEmpty())
        return false;
    const QFileInfo info(path);
    // Folders are ruled out, and a file of exactly the minimum size still counts as usable.
    return info.exists() && info.isFile() && info.size() >= kUsableRecordingMinBytes;
}

// Returns true only with a usable file at the final name. An existing final file makes it fail at
// once, so the caller has to pick a free name first. Blocks the calling thread while it retries.
bool publishRecordingFile(const QString& stagingPath, const QString& finalPath)
{
    if (!recordingFileUsable(stagingPath) || finalPath.trimmed().isEmpty()
        || QFileInfo::exists(finalPath))
        return false;

    // A failed rename is tried again after 50 ms, so ten failures cost about half a second before
    // the copy is tried.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (renameWithoutReplacing(stagingPath, finalPath)) {
            if (!recordingFileUsable(finalPath))
                return false;
            // A failed flush is logged but does not undo the success here, because the rename has
            // already moved the data and no staging file is left to go back to.
            flushFileToStorage(finalPath);
            return true;
        }
        QThread::msleep(50);
    }

    // A copy also works where a rename cannot, such as across file systems. QFile::copy does not
    // overwrite an existing file. The staging file is removed only after the copy has proved
    // usable and has been flushed, so until then the data still exists under its staging name.
    if (QFile::copy(stagingPath, finalPath) && recordingFileUsable(finalPath) && flushFileToStorage(finalPath)) {
        QFile::remove(stagingPath);
        return true;
    }
    // A final file below the minimum size would keep the name occupied and make the next call fail
    // at its first check. The staging file stays in place on this path.
    const QFileInfo leftOver(finalPath);
    if (leftOver.exists() && leftOver.isFile() && !recordingFileUsable(finalPath))
        QFile::remove(finalPath);
    return false;
}

QString freeRecordingPathFor(const QString& path)
{
    if (!QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    // Only the last suffix is split off, so a.b.mp4 becomes a.b-1.mp4, then a.b-2.mp4.
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    for (int i = 1; i < 1000; ++i) {
        const QString candidate = info.dir().filePath(QStringLiteral("%1-%2%3").arg(base).arg(i).arg(suffix));
        // A candidate whose staging name is taken is skipped as well, since another recording may
        // still be writing there. After 999 taken numbers the result is a null string, which
        // callers must handle.
        if (!QFileInfo::exists(candidate) && !QFileInfo::exists(stagingPathFor(candidate)))
            return candidate;
    }
    return QString();
}

bool flushFileToStorage(const QString& path)
{
    const QFileInfo info(path);
    const bool file = syncPath(info.absoluteFilePath(), O_RDONLY);
    // Both flushes are tried even if the first fails; the result is true only when both succeed.
    const bool folder = syncPath(info.absolutePath(), O_RDONLY | O_DIRECTORY);
    if (!file || !folder) {
        qWarning().noquote() << QStringLiteral("storage flush failed path=%1 error=%2")
                                    .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    }
    return file && folder;
}

QStorageInfo storageVolumeFor(const QString& path)
{
    const QString t = path.trimmed();
    if (t.isEmpty())
        return QStorageInfo();
    const QString folder = folderOf(t);
    if (folder.isEmpty())
        return QStorageInfo();
    return QStorageInfo(folder);
}

QString storageRootFor(const QString& path)
{
    const QStorageInfo volume = storageVolumeFor(path);
    if (volume.isValid() && !volume.rootPath().isEmpty())
        return QDir::cleanPath(volume.rootPath());
    return QDir::cleanPath(folderOf(path.trimmed()));
}

bool storageSpaceLow(const QString& path)
{
    if (recordingDiskLowSimulated())
        return true;
    const QStorageInfo volume = storageVolumeFor(path);
    // A volume that cannot be queried counts as not low, so an unknown state does not hold up a
    // recording.
    if (!volume.isValid() || !volume.isReady())
        return false;
    // An unknown (negative) figure reads as a huge one and never counts as low.
    return quint64(volume.bytesAvailable()) < quint64(kRecordingDiskLowBytes);
}

QString recordingDiskLowMode()
{
    return QString::fromLatin1(qgetenv("MAVO_RECORDING_DISK_LOW")).trimmed().toLower();
}

// The forced-failure modes count as low too, so whenever recordingDiskLowFailForced is true this
// is true as well; the reverse does not hold, for example with "salvage".
bool recordingDiskLowSimulated()
{
    const QString mode = recordingDiskLowMode();
    return mode == QLatin1String("1") || mode == QLatin1String("true") || mode == QLatin1String("yes")
        || mode == QLatin1String("on") || mode == QLatin1String("salvage")
        || recordingDiskLowFailForced();
}

bool recordingDiskLowFailForced()
{
    const QString mode = recordingDiskLowMode();
    return mode == QLatin1String("fail") || mode == QLatin1String("failed")
        || mode == QLatin1String("nosave");
}

} // namespace mavo::app

/*
 * Puts a finished recording under its final name in three layers. The rename helper refuses a
 * taken name, publishRecordingFile adds retries, a copy as last resort and the flush, and
 * publishRecordingWithMetadata wraps that in writing and taking back the document. Nothing is
 * shared between calls; the file system is the only state, so names are checked again right before
 * they are used.
 */
#include "RecordingFilePublish.h"

#include "RecordingDiskRules.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace mavo::video {

namespace {

// A rename that refuses to replace an existing final file, so a recording that
// appeared at the final name in the meantime is never overwritten. File systems
// that cannot refuse (EINVAL) get a plain rename after a fresh check.
bool renameWithoutReplacing(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE)
        == 0)
        return true;
    // Only "flag not supported" (EINVAL) and "call not known to the kernel" (ENOSYS) go on to the
    // plain rename; an error such as EEXIST means the name is taken and must end here.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    if (QFileInfo::exists(to))
        return false;
    return std::rename(source.constData(), target.constData()) == 0;
}

bool syncPath(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    // On Linux fsync works on a descriptor opened read-only, which is also the only way to open a
    // folder.
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool worthPublishing(const QString& path, PublishCheck check)
{
    return check == PublishCheck::FramesFound ? QFileInfo(path).size() > 0 : recordingFileUsable(path);
}

} // namespace

bool publishRecordingFile(const QString& stagingPath, const QString& finalPath, bool* flushed, PublishCheck check)
{
    // Cleared first so that each early return leaves it false.
    if (flushed)
        *flushed = false;
    const auto usable = [check](const QString& path) { return worthPublishing(path, check); };
    if (!usable(stagingPath) || finalPath.trimmed().isEmpty() || QFileInfo::exists(finalPath))
        return false;

    // Ten tries with 50 ms after each failed one make the half second.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (renameWithoutReplacing(stagingPath, finalPath)) {
            if (!usable(finalPath))
                return false;
            // The move has already happened, so a failed flush still counts as published and is
            // told through flushed alone.
            const bool stored = flushFileToStorage(finalPath);
            if (flushed)
                *flushed = stored;
            return true;
        }
        QThread::msleep(50);
    }

    // QFile::copy refuses an existing target. Here the flush decides success, because the staging
    // file, the only other copy, is deleted next.
    if (QFile::copy(stagingPath, finalPath) && usable(finalPath) && flushFileToStorage(finalPath)) {
        QFile::remove(stagingPath);
        if (flushed)
            *flushed = true;
        return true;
    }
    const QFileInfo leftOver(finalPath);
    if (leftOver.exists() && leftOver.isFile() && !usable(finalPath))
        QFile::remove(finalPath);
    return false;
}

bool publishRecordingWithMetadata(const QString& stagingPath, const QString& finalPath, RecordingMetadata metadata,
                                  bool* flushed, PublishCheck check)
{
    if (flushed)
        *flushed = false;
    if (!worthPublishing(stagingPath, check) || finalPath.trimmed().isEmpty() || QFileInfo::exists(finalPath))
        return false;
    metadata.filePath = finalPath;
    // Taken from the staging file because nothing exists at the final path yet.
    metadata.fileSizeBytes = QFileInfo(stagingPath).size();
    // A document that cannot be written is logged by its writer; the file
    // is published all the same.
    const bool documented = writeRecordingMetadataFile(metadata);
    bool stored = false;
    if (!publishRecordingFile(stagingPath, finalPath, &stored, check)) {
        if (documented)
            QFile::remove(recordingMetadataPathFor(finalPath));
        return false;
    }
    // The document was written before the flush result was known; one that already says false
    // needs no second write.
    if (!stored && metadata.ok) {
        metadata.ok = false;
        writeRecordingMetadataFile(metadata);
    }
    if (flushed)
        *flushed = stored;
    return true;
}

QString freeRecordingPathFor(const QString& path)
{
    if (!QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    // completeBaseName keeps inner dots: a taken "a.b.mp4" gives "a.b-1.mp4", then "a.b-2.mp4", up
    // to 999.
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    for (int i = 1; i < 1000; ++i) {
        const QString candidate = info.dir().filePath(QStringLiteral("%1-%2%3").arg(base).arg(i).arg(suffix));
        if (!QFileInfo::exists(candidate) && !QFileInfo::exists(stagingPathFor(candidate)))
            return candidate;
    }
    return QString();
}

bool flushFileToStorage(const QString& path)
{
    const QFileInfo info(path);
    const bool file = syncPath(info.absoluteFilePath(), O_RDONLY);
    // The folder is synced even when the file's sync failed; without it a new name could be lost
    // in a power cut although the data is stored.
    const bool folder = syncPath(info.absolutePath(), O_RDONLY | O_DIRECTORY);
    if (!file || !folder) {
        qWarning().noquote() << QStringLiteral("storage flush failed path=%1 error=%2")
                                    .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    }
    return file && folder;
}

} // namespace mavo::video

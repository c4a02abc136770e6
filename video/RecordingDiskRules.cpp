/*
 * Answers the disk questions of a recording: the name it is staged under, whether a file is big
 * enough to use, which volume a path lands on and whether that volume runs short. The volume
 * lookups first reduce a path to its folder, so the file itself need not exist yet. An environment
 * variable, read afresh on each call, can force the low-space answer ahead of any real
 * measurement.
 */
#include "RecordingDiskRules.h"

#include <QDir>
#include <QFileInfo>

namespace mavo::video {

namespace {

// Whatever is not an existing directory is treated as a file name: "/v/a.mp4" gives "/v" even
// before the file is there.
QString folderOf(const QString& trimmedPath)
{
    const QFileInfo info(trimmedPath);
    if (info.isDir())
        return info.absoluteFilePath();
    return info.absolutePath();
}

} // namespace

bool isDiskFullMessage(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t.isEmpty())
        return false;
    // Substrings of the lowercased text, so "Write failed: No space left on device" matches; a
    // translated message without these words does not.
    for (const char* needle : {"no space left", "not enough space", "disk full", "enospc"}) {
        if (t.contains(QLatin1String(needle)))
            return true;
    }
    return false;
}

QString stagingPathFor(const QString& finalPath)
{
    if (finalPath.trimmed().isEmpty())
        return QString();
    // Appended after the extension, "clip.mp4" becoming "clip.mp4.part" in the same folder.
    return finalPath + QStringLiteral(".part");
}

bool recordingFileUsable(const QString& path)
{
    if (path.trimmed().isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.isFile() && info.size() >= kUsableRecordingMinBytes;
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
    // A volume that cannot be queried counts as not low.
    if (!volume.isValid() || !volume.isReady())
        return false;
    // An unknown (negative) figure reads as a huge one and never counts as low.
    return quint64(volume.bytesAvailable()) < quint64(kRecordingDiskLowBytes);
}

QString recordingDiskLowMode()
{
    return QString::fromLatin1(qgetenv("MAVO_RECORDING_DISK_LOW")).trimmed().toLower();
}

bool recordingDiskLowSimulated()
{
    const QString mode = recordingDiskLowMode();
    return mode == QLatin1String("1") || mode == QLatin1String("true") || mode == QLatin1String("yes")
        || mode == QLatin1String("on") || mode == QLatin1String("salvage")
        || recordingDiskLowFailForced();
}

bool recordingDiskLowFailForced()
{
    // These values also make recordingDiskLowSimulated() true, so a forced failure implies low
    // space.
    const QString mode = recordingDiskLowMode();
    return mode == QLatin1String("fail") || mode == QLatin1String("failed")
        || mode == QLatin1String("nosave");
}

} // namespace mavo::video

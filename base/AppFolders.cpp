/*
 * Builds paths under the generic data location and carries entries over from the older folder name
 * on the way. Each appDataDir() call tries the move before it returns, and recordingMetaPathFor()
 * goes through it too. Once an old folder is gone, its move ends at the existence check.
 */
#include "AppFolders.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace mavo::base {
namespace {

constexpr auto kDataSubPath = "MAVO/CameraManager";
constexpr auto kLegacyDataSubPath = "MAVO/MAVO Camera Manager";

} // namespace

QString appDataDir()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    migrateLegacyDataFolder(base);
    migrateLegacyDataFolder(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    return QDir(base).filePath(QLatin1String(kDataSubPath));
}

void migrateLegacyDataFolder(const QString& baseFolder)
{
    // An empty base would make QDir mean the current directory.
    if (baseFolder.isEmpty())
        return;
    const QDir base(baseFolder);
    moveLegacyFolderContents(base.filePath(QLatin1String(kDataSubPath)), base.filePath(QLatin1String(kLegacyDataSubPath)));
}

void moveLegacyFolderContents(const QString& targetFolder, const QString& sourceFolder)
{
    QDir source(sourceFolder);
    if (!source.exists())
        return;
    if (sourceFolder == targetFolder)
        return;
    QDir().mkpath(targetFolder);
    const QDir target(targetFolder);
    const QStringList names =
        source.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : names) {
        const QString to = target.filePath(name);
        // The target's entry wins and folders are not merged. exists() follows links, so a
        // dangling link needs the second test.
        if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
            continue;
        QDir().rename(source.filePath(name), to);
    }
    source.refresh();
    // A skipped or unmoved entry, even a hidden one, keeps the old folder for the next call.
    if (source.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        QDir().rmdir(sourceFolder);
}

QString recordingMetaPathFor(const QString& recordingFilePath)
{
    static const QRegularExpression dayPattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QFileInfo info(recordingFilePath);
    QString day = info.dir().dirName();
    if (!dayPattern.match(day).hasMatch())
        day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString folder = QDir(appDataDir()).filePath(QStringLiteral("recording-meta/%1").arg(day));
    QDir().mkpath(folder);
    // The extension stays: "2024-05-01/a.mp4" gives "recording-meta/2024-05-01/a.mp4.json".
    return QDir(folder).filePath(info.fileName() + QStringLiteral(".json"));
}

} // namespace mavo::base

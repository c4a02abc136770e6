/*
 * Read-only file checks for QML tests, each opening or listing the path afresh, with failures
 * reported as an empty list, -1, false or an empty string.
 */
#include "TestFiles.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

TestFiles::TestFiles(QObject* parent)
    : QObject(parent)
{
}

QStringList TestFiles::filesBelow(const QString& folder, const QString& suffix) const
{
    QStringList found;
    if (folder.isEmpty())
        return found;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(suffix))
            found.append(QFileInfo(path).absoluteFilePath());
    }
    // QDirIterator promises no order, so sorting keeps results comparable between runs.
    found.sort();
    return found;
}

qint64 TestFiles::sizeOf(const QString& path) const
{
    const QFileInfo info(path);
    // A folder gives -1 as well, while an empty file gives 0.
    return info.isFile() && info.isReadable() ? info.size() : -1;
}

bool TestFiles::contains(const QString& path, const QString& needle) const
{
    QFile file(path);
    if (needle.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    return file.readAll().contains(needle.toLatin1());
}

QString TestFiles::bytesAt(const QString& path, qint64 offset, qint64 length) const
{
    QFile file(path);
    if (offset < 0 || length <= 0 || !file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return {};
    // Latin-1 maps each byte to one character, so the string is as long as the number of bytes
    // read, fewer than length near the end of the file.
    return QString::fromLatin1(file.read(length));
}

#include "RecordingStagingClaims.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace mavo::video {

namespace {

QMutex& claimsMutex()
{
    static QMutex mutex;
    return mutex;
}

QSet<QString>& claims()
{
    static QSet<QString> set;
    return set;
}

QString claimKey(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

bool claimStagingFile(const QString& path)
{
    if (path.trimmed().isEmpty())
        return false;
    const QString key = claimKey(path);
    QMutexLocker lock(&claimsMutex());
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

} // namespace mavo::video

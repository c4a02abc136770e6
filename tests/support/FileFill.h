#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A file of `size` bytes of `fill`, for tests whose subject only looks at a
// file's size; false when it cannot be written whole.
inline bool writeBytes(const QString& path, int size, char fill = 'x')
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    return f.write(QByteArray(size, fill)) == size;
}

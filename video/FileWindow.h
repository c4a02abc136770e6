#pragma once

#include <QByteArray>
#include <QFile>

namespace mavo::video::mp4 {

// A file's bytes read a window at a time, for walks over many small units.
class FileWindow
{
public:
    explicit FileWindow(QFile& file) : m_file(file) {}
    // Up to `count` bytes from `at`, fewer at the file's end.
    QByteArray bytes(qint64 at, qint64 count);

private:
    static constexpr qint64 kWindowBytes = 256 * 1024;
    QFile& m_file;
    qint64 m_start = 0;
    QByteArray m_bytes;
};

} // namespace mavo::video::mp4

/*
 * Mounts in the constructor and unmounts in the destructor, with an empty error text as the mark
 * of a successful mount.
 */
#include "SmallDisk.h"

#include "TestMounts.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>

SmallDisk::SmallDisk(const QString& folder, const QByteArray& size) : m_folder(QFile::encodeName(folder))
{
    m_error = tmpfsRefusal();
    if (m_error.isEmpty()
        && ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, QByteArray("size=" + size).constData()) != 0)
        m_error = QStringLiteral("mount tmpfs on %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH lets the unmount succeed even while files there are still open.
    if (m_error.isEmpty())
        ::umount2(m_folder.constData(), MNT_DETACH);
}

/*
 * Creates an image file, formats it and mounts it by running the system's own tools. Each step
 * returns an error text that is empty on success, and m_error carries the first failure past the
 * remaining steps. Whether the folder is mounted is tracked apart from the error, so that only a
 * mount made here is undone.
 */
#include "LoopDisk.h"

#include "TestMounts.h"

#include <QFile>
#include <QProcess>

#include <sys/mount.h>

LoopDisk::LoopDisk(const QString& folder, const QString& image, qint64 bytes, const QString& type)
    : m_folder(folder), m_type(type)
{
    QFile file(image);
    m_error = loopDeviceRefusal();
    if (m_error.isEmpty())
        m_error = !file.open(QIODevice::WriteOnly) || !file.resize(bytes) ? QStringLiteral("no image file")
                                                                          : run("mkfs." + type, {"-q", "-F", image});
    if (m_error.isEmpty())
        mountImage(image);
}

LoopDisk::~LoopDisk()
{
    unmount();
}

bool LoopDisk::copyImage(const QString& image, const QString& copy) const
{
    return run("cp", {"--sparse=always", image, copy}).isEmpty();
}

bool LoopDisk::remount(const QString& image)
{
    unmount();
    mountImage(image);
    return m_error.isEmpty();
}

QString LoopDisk::run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + QStringLiteral(": ") + process.errorString() + QLatin1Char(' ')
            + QString::fromLocal8Bit(process.readAll());
    return QString();
}

void LoopDisk::mountImage(const QString& image)
{
    // The loop device goes with the last unmount (mount's autoclear).
    m_error = run("mount", {"-t", m_type, "-o", "loop", image, m_folder});
    m_mounted = m_error.isEmpty();
}

void LoopDisk::unmount()
{
    // MNT_DETACH takes the folder out of the tree at once even if files on it are still open,
    // where a plain unmount would fail as busy.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    m_mounted = false;
}

#pragma once

#include <QString>
#include <QStringList>

// A file system ("ext4", "ext2") in an image file, mounted over an empty
// folder through a loop device, in the test process's own mount namespace
// (TestMounts.h, real root only), and unmounted again on destruction. What
// the loop device has been given is what the image file holds: a copy of it
// is the disk as a power cut leaves it, with only what the kernel wrote
// back; an image on a full volume is a disk whose writes fail.
class LoopDisk
{
public:
    LoopDisk(const QString& folder, const QString& image, qint64 bytes, const QString& type = QStringLiteral("ext4"));
    ~LoopDisk();
    LoopDisk(const LoopDisk&) = delete;
    LoopDisk& operator=(const LoopDisk&) = delete;

    // Empty when the file system is mounted.
    QString error() const { return m_error; }
    // The image as it stands, copied to `copy`.
    bool copyImage(const QString& image, const QString& copy) const;
    // Another image over the same folder.
    bool remount(const QString& image);

private:
    static QString run(const QString& program, const QStringList& args);
    void mountImage(const QString& image);
    void unmount();

    QString m_folder;
    QString m_type;
    QString m_error;
    bool m_mounted = false;
};

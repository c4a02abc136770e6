#pragma once

#include <QByteArray>
#include <QString>

// A tmpfs of that size ("72m") over an empty folder, in the test process's
// own mount namespace (TestMounts.h), unmounted again on destruction.
class SmallDisk
{
public:
    SmallDisk(const QString& folder, const QByteArray& size);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_error.isEmpty(); }
    // Empty when the tmpfs is mounted; else why not.
    QString error() const { return m_error; }

private:
    QByteArray m_folder;
    QString m_error;
};

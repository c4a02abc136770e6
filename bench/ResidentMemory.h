#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

// Resident memory in MB as the kernel counts it (VmRSS), of this process
// (pid 0) or of another one; -1 when it cannot be read.
inline long residentMbOfProcess(qint64 pid = 0)
{
    QFile status(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong() / 1024;
    }
    return -1;
}

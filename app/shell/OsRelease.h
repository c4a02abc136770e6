#pragma once

#include <QHash>
#include <QString>

// The os-release file that names this Linux system (ID, VERSION_ID, NAME, ...).
namespace mavo::app {

// Parses the KEY=value lines of an os-release file: comments and malformed
// lines are skipped, values may be quoted with " or ' and use backslash escapes.
QHash<QString, QString> parseOsRelease(const QByteArray& text);

// The file to read: MAVO_OS_RELEASE_FILE when set (for diagnosis and tests),
// else /etc/os-release, else /usr/lib/os-release.
QString osReleasePath();

// Reads and parses osReleasePath(). `ok` tells whether a file was read.
QHash<QString, QString> readOsRelease(bool* ok = nullptr, QString* path = nullptr);

} // namespace mavo::app

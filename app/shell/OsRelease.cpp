/*
 * Turns the system's os-release file into a hash of its fields. readOsRelease asks osReleasePath
 * for the file, reads it and hands the bytes to parseOsRelease, which strips the quoting from each
 * value through unquote. Nothing is cached, so every call looks at the environment and the disk
 * again.
 */
#include "shell/OsRelease.h"

#include <QFile>
#include <QFileInfo>

namespace mavo::app {

namespace {

// Quotes come off only as a matching pair, so a lone quote stays. Single-quoted text is taken
// literally, while in double quotes a backslash gives way to the character after it: "a\"b"
// becomes a"b.
QString unquote(QString value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first) {
            value = value.mid(1, value.size() - 2);
            if (first == QLatin1Char('\''))
                return value;
            QString plain;
            plain.reserve(value.size());
            for (int i = 0; i < value.size(); ++i) {
                if (value.at(i) == QLatin1Char('\\') && i + 1 < value.size())
                    ++i;
                plain.append(value.at(i));
            }
            return plain;
        }
    }
    return value;
}

} // namespace

QHash<QString, QString> parseOsRelease(const QByteArray& text)
{
    QHash<QString, QString> fields;
    for (const QByteArray& rawLine : text.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        bool validKey = true;
        for (const QChar c : key) {
            if (!(c.isLetterOrNumber() || c == QLatin1Char('_')) || c.unicode() > 127)
                validKey = false;
        }
        if (!validKey)
            continue;
        // Only the first equals sign separates, so A=b=c gives A the value b=c. A repeated key
        // keeps its last value.
        fields.insert(key, unquote(line.mid(eq + 1).trimmed()));
    }
    return fields;
}

QString osReleasePath()
{
    const QString overridden = qEnvironmentVariable("MAVO_OS_RELEASE_FILE").trimmed();
    if (!overridden.isEmpty())
        return overridden;
    if (QFileInfo::exists(QStringLiteral("/etc/os-release")))
        return QStringLiteral("/etc/os-release");
    return QStringLiteral("/usr/lib/os-release");
}

QHash<QString, QString> readOsRelease(bool* ok, QString* path)
{
    const QString file = osReleasePath();
    // Set before the open is tried, so a caller can name the file that failed.
    if (path)
        *path = file;
    QFile in(file);
    // os-release is a few hundred bytes; a larger file is not one.
    if (!in.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return {};
    }
    const QByteArray text = in.read(64 * 1024);
    if (ok)
        *ok = true;
    return parseOsRelease(text);
}

} // namespace mavo::app

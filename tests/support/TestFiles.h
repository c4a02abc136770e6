#pragma once

#include <QObject>
#include <QStringList>

// What a QML test needs to look at files the program wrote: the files below
// a folder with a given ending, and whether a file holds a byte sequence.
class TestFiles : public QObject
{
    Q_OBJECT

public:
    explicit TestFiles(QObject* parent = nullptr);

    // Absolute paths of the files below folder (any depth) whose names end
    // with suffix, sorted.
    Q_INVOKABLE QStringList filesBelow(const QString& folder, const QString& suffix) const;
    // The file's size in bytes, -1 when it cannot be read.
    Q_INVOKABLE qint64 sizeOf(const QString& path) const;
    // Whether the file's bytes contain the Latin-1 text needle.
    Q_INVOKABLE bool contains(const QString& path, const QString& needle) const;
    // The Latin-1 text of the bytes from offset, at most length of them.
    Q_INVOKABLE QString bytesAt(const QString& path, qint64 offset, qint64 length) const;
};

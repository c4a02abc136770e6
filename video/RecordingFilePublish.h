#pragma once

#include <QString>

// A finished recording put in its place: the staging file moved to a free
// final name and files brought to storage. Blocking file work (a slow disk
// may hold it up), on the GUI thread at a recording's end or on the
// recovery's pool worker.
namespace mavo::video {

// Moves a usable staging file to a free final name (rename, else copy);
// never overwrites the final name and never drops the staging file unless a
// usable copy exists. Blocks for up to about half a second on failed renames.
// A published file and the folder entry naming it are flushed to storage
// before this returns true.
bool publishRecordingFile(const QString& stagingPath, const QString& finalPath);

// "name-1.mp4", "name-2.mp4", ... beside a taken path (the path itself when
// free); a name whose staging file exists counts as taken. Empty when none.
QString freeRecordingPathFor(const QString& path);

// fsync of the file and of the folder that holds it; false (with a warning
// in the log) when storage reports an error.
bool flushFileToStorage(const QString& path);

} // namespace mavo::video

#pragma once

#include "RecordingMetadata.h"

#include <QString>

// A finished recording put in its place: the staging file moved to a free
// final name and files brought to storage. Blocking file work (a slow disk
// may hold it up), for pool workers: the one a recording's end starts and
// the recovery's.
namespace mavo::video {

// What makes a staging file worth publishing: its size over the floor below
// which a file holds at most the container headers, or, for a file whose
// frames the caller has found and completed, any content at all (a stream
// copy cut after its first key frame is under the floor).
enum class PublishCheck { SizeFloor, FramesFound };

// Moves a usable staging file to a free final name (rename, else copy);
// never overwrites the final name and never drops the staging file unless a
// usable copy exists. Blocks for up to about half a second on failed renames.
// A published file and the folder entry naming it are flushed to storage
// before this returns true; `flushed` tells whether storage took them.
bool publishRecordingFile(const QString& stagingPath, const QString& finalPath, bool* flushed = nullptr,
                          PublishCheck check = PublishCheck::SizeFloor);

// The same with the recording's metadata document written for the final
// name before the file moves there, so that a process that dies on the way
// leaves the staging file for the next start's recovery or the published
// file with its document, never a file without one. A move that fails takes
// the document back; a flush that fails rewrites it with ok false.
bool publishRecordingWithMetadata(const QString& stagingPath, const QString& finalPath, RecordingMetadata metadata,
                                  bool* flushed = nullptr, PublishCheck check = PublishCheck::SizeFloor);

// "name-1.mp4", "name-2.mp4", ... beside a taken path (the path itself when
// free); a name whose staging file exists counts as taken. Empty when none.
QString freeRecordingPathFor(const QString& path);

// fsync of the file and of the folder that holds it; false (with a warning
// in the log) when storage reports an error.
bool flushFileToStorage(const QString& path);

} // namespace mavo::video

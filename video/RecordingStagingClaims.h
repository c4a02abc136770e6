#pragma once

#include <QString>

// The staging files this process is writing or recovering, so that the
// recovery of files left by an earlier run never touches one that a
// recording of this run writes. Thread-safe (the recovery runs on a pool
// worker); paths are compared in their clean absolute form.
namespace mavo::video {

// False when the path is already claimed.
bool claimStagingFile(const QString& path);
void releaseStagingFile(const QString& path);

// An advisory lock (flock) on the staging file itself, which every process's
// recovery takes before it touches a file, so that a second start leaves a
// file the first is still recovering alone. The descriptor that holds it;
// -1 when another process holds it or the path no longer names a file (the
// first published it meanwhile).
int lockStagingFile(const QString& path);
void unlockStagingFile(int descriptor);

} // namespace mavo::video

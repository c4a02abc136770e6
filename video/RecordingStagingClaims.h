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

} // namespace mavo::video

#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// The staging files that an earlier run of the program left behind when it
// ended mid-recording (a crash, a kill, a power cut), or that a failing disk
// damaged. Each file's whole frames are found in its media data; one left as
// its writer stopped is completed in place, any other gets a new index for
// exactly those frames, written over none of them. It is then published under
// its final name (the next free one when taken) with a metadata document whose
// stop reason is "recovered", ok only when GStreamer's demuxer reads exactly
// those frames and none was lost or given up; one that holds no frame is
// removed; one that cannot be read, or whose completion or index cannot be
// written, is kept for a later start. Blocking file work linear in the file's
// size (and GStreamer's reading of it), meant for a pool worker.
namespace mavo::video {

struct RecoveredStagingFile
{
    enum class Outcome {
        Published,
        Removed, // held no frame
        Kept,    // unreadable, not completed or not publishable: left where it is
    };
    QString stagingPath;
    Outcome outcome = Outcome::Kept;
    QString filePath; // the published file
    qint64 durationMs = 0;
};

// Looks in the day folders of the base folder (<base>/<camera>/<day>/, where
// recordings are written) and skips every staging file this process claimed
// or another process's recovery holds.
QList<RecoveredStagingFile> recoverStagingFiles(const QString& basePath);

// One staging file; the caller has made sure it is not being written.
RecoveredStagingFile recoverStagingFile(const QString& stagingPath);

} // namespace mavo::video

#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// The staging files that an earlier run of the program left behind when it
// ended mid-recording (a crash, a kill, a power cut). Each is a fragmented
// MP4 that plays up to its last complete fragment: once completed, it is
// published under its final name (the next free one when taken) with a
// metadata document whose stop reason is "recovered"; one that holds no frame
// is removed; one that cannot be read, or whose completion fails, is kept for
// a later start. Blocking file work bounded by the file's size, meant for a
// pool worker.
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

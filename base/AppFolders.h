#pragma once

#include <QString>

// The program's data folder (logs, recording metadata) and the move of the
// older folders into it. The settings store, the session log and the recorder
// all find their files from here.
namespace mavo::base {

// The data folder; the first call of a process moves older folders' contents.
QString appDataDir();
void migrateLegacyDataFolder(const QString& baseFolder);
void moveLegacyFolderContents(const QString& targetFolder, const QString& sourceFolder);
// Where the metadata file of a recording goes: "recording-meta/<day>" in the
// data folder, the day taken from the recording's folder (today otherwise).
QString recordingMetaPathFor(const QString& recordingFilePath);

} // namespace mavo::base

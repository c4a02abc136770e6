#pragma once

#include <QStorageInfo>
#include <QString>

// The disk rules of a recording: its staging name, which file is usable, a
// full or low volume. Stateless; what moves and flushes recording files is
// RecordingFilePublish.h.
namespace mavo::video {

// Below this many available bytes a volume counts as low.
inline constexpr qint64 kRecordingDiskLowBytes = 64LL * 1024 * 1024;
// Smaller files hold at most the container headers.
inline constexpr qint64 kUsableRecordingMinBytes = 2048;

bool isDiskFullMessage(const QString& text);
QString stagingPathFor(const QString& finalPath);
bool recordingFileUsable(const QString& path);
QStorageInfo storageVolumeFor(const QString& path);
QString storageRootFor(const QString& path);
bool storageSpaceLow(const QString& path);
// MAVO_RECORDING_DISK_LOW, trimmed and lower-cased.
QString recordingDiskLowMode();
bool recordingDiskLowSimulated();
bool recordingDiskLowFailForced();

} // namespace mavo::video

#pragma once

#include "manager/ManagerText.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <optional>

// Where recordings go: the global base folder (its default, its checks, its
// load and change rules), the folder per camera and day, and the file name
// made of the start time, the connection type and the image-settings tag.
// Status and reason texts belong to the camera manager's catalogue context.
namespace mavo::app {

inline constexpr char kRecordingBasePathKey[] = "recording/basePath";

// "MAVO/Recordings" under the movies folder, else under the application's
// local data folder, else under the home folder.
QString defaultRecordingBasePath();
// The folder the global setting names, or the default one when it is empty.
QString effectiveRecordingBasePath(const QString& basePath);

// Creates the folder when needed and writes and removes a probe file in it.
// On failure `reason` gets a translated text.
bool checkRecordingFolder(const QString& path, QString* reason = nullptr);

// A folder path as the file system reads it (a leading ':' is part of a name,
// never Qt's resource system), made absolute against the working folder and
// cleaned. Empty for an empty path.
QString absoluteRecordingFolder(const QString& path);
// A folder path typed or picked by the user: trimmed, a file URL turned into
// its local path, then made an absolute, clean folder as above. Empty for
// blank text.
QString recordingFolderFromUserText(const QString& text);
// A folder picked in a folder dialog: the URL's local path as it is (a
// folder's name may end in a blank), made an absolute, clean folder. Empty for
// a URL that names no local file.
QString recordingFolderFromChosenUrl(const QUrl& url);

// The value the settings keep for a base folder: empty for the default folder,
// so that a moved home or movies folder is followed.
QString storedRecordingBasePathValue(const QString& basePath);

// QSettings fallback of the base folder (organisation "MAVO", application
// "CameraManager", then the older application "MAVO Camera Manager"): the first
// non-blank value, trimmed.
QString readFallbackRecordingBasePath();
// Writes the value to the current fallback location, or removes the key for an
// empty value.
void writeFallbackRecordingBasePath(const QString& value);

// What loading the base folder at start-up does.
struct RecordingBasePathLoad
{
    QString basePath;                  // the folder RecordingFolders adopts, never empty
    std::optional<QString> storeValue; // when set: give the settings store this value
    bool removeFallbackKey = false;    // remove the QSettings fallback key
};
// `storeValue` is the store's recordingBasePath (ignored without a store);
// `fallbackValue` is readFallbackRecordingBasePath(). An unusable folder is
// forgotten and the default used instead.
RecordingBasePathLoad planRecordingBasePathLoad(bool hasStore, const QString& storeValue,
                                                const QString& fallbackValue);

// What a change of the global folder or of a slot's override does.
struct RecordingFolderChange
{
    bool ok = false;            // the setter's result
    bool write = false;         // adopt and persist `cleanPath` (slot: store it as the override)
    bool clearOverride = false; // slot: clear the stored override
    QString cleanPath;
    QString failureReason;          // translated, for the warning log
    const char* statusText = nullptr; // untranslated source text in kCameraManagerContext; null: none
    int statusSlot = 0;              // the %1 of the slot texts, 0 when the text has none
};
RecordingFolderChange planRecordingBasePathChange(const QString& requested, const QString& currentBasePath);
// The same for a folder picked in a folder dialog, taken as it is.
RecordingFolderChange planChosenRecordingBasePathChange(const QUrl& chosen, const QString& currentBasePath);
RecordingFolderChange planRecordingSlotPathChange(int slotIndex, const QString& requested, bool hasStore,
                                                  const QString& currentOverride);
// The status source text of resetting a slot's override ("%1": slot number).
const char* recordingSlotPathResetText();

// The URLs the user interface opens.
QUrl recordingFolderUrl(const QString& folder);
QUrl recordingSlotFolderUrl(const QString& slotOverride, const QString& basePath);

// Camera name to folder name: no control characters or \ / : * ? " < > |, no
// trailing dots or blanks, at most 48 characters, "camera" when nothing is left.
QString sanitizeRecordingFolderName(const QString& name);
QString onOffText(bool on);
// "Flip-Off_Mirror-On_FocusAssist-Off_Shading-5_Sense-3" ("ShowGrid" in place
// of "FocusAssist" for a wireless camera); empty unless all five settings are known.
QString recordingImageSettingsTag(const QString& connectionType, const QVariantMap& imageSettings);
// "<yyyyMMdd-HHmmss>_<type>" plus "_<tag>" when there is a tag.
QString recordingBaseFileName(const QDateTime& start, const QString& connectionType, const QString& tag);
// "<base>.mp4", else "<base>-2.mp4" ... "<base>-9999.mp4", else "<base>-<ms>.mp4".
// A name whose staging file exists counts as taken: that recording has not
// been published yet.
QString uniqueRecordingFilePath(const QString& folder, const QString& baseName);

// The camera a new recording belongs to.
struct RecordingTarget
{
    QString connectionType; // "wired" or "wireless"
    QString cameraName;     // the name the camera folder is made from
    QString registeredCameraId;
};
// From the camera's active-camera entry (empty map: none).
RecordingTarget recordingTargetFor(const QString& cameraId, const QVariantMap& activeEntry);

// The image-settings sources of the camera manager; unset ones are missing.
struct RecordingImageSettingsLookup
{
    // The settings store's wiredImageSettingsFor.
    std::function<QVariantMap(const QString& id)> storedWired;
    // The settings service's imageSettingsFor(cameraId, registeredCameraId).
    std::function<QVariantMap(const QString& cameraId, const QString& registeredCameraId)> known;
};
// A wired camera's stored settings under its registration, then under its
// camera id, then what the settings service knows; a wireless camera's only
// from the settings service.
QVariantMap recordingImageSettingsFor(const QString& cameraId, const RecordingTarget& target,
                                      const RecordingImageSettingsLookup& lookup);

// "<base>/<camera folder>/<yyyy-MM-dd>/<stamp>_<type>[_<tag>].mp4", free in its
// folder; creates the day folder (a failure shows when the recording starts).
QString recordingFilePathFor(const QString& basePath, const RecordingTarget& target,
                             const QVariantMap& imageSettings, const QDateTime& start);

} // namespace mavo::app

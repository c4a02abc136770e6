/*
 * Decides where recordings go and what they are called, keeping no state between calls. Folder
 * requests are made absolute, tested on disk and answered with a plan that the caller must carry
 * out; the planners do not write settings, but testing a folder may create it and writes a
 * short-lived probe file. For a new recording, the camera's entry becomes a target, the target
 * selects the image settings, and both go with the start time into the folder and file name. An
 * empty base path stands for the default folder throughout.
 */
#include "manager/recording/RecordingPaths.h"
#include "manager/core/ShownCameras.h"

#include "camerasettings/ImageSettings.h"
#include "settings/RecordingPresets.h"
#include "settings/SettingsValues.h"
#include "settings/ShownCameraLimit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

namespace mavo::app {

namespace {

// These three are failure reasons, translated by fail() when used; the status texts below stay
// source pointers in the plans.
const char* const kPathEmptyReason = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "경로가 비어 있습니다");
const char* const kCannotCreateReason = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "폴더를 만들 수 없습니다");
const char* const kNoWriteReason = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "쓰기 권한이 없습니다");

const char* const kRecordingPathEmpty = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "녹화 경로가 비어 있습니다");
const char* const kRecordingPathFailed = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "녹화 경로 변경 실패");
const char* const kRecordingPathAlreadySet =
    QT_TRANSLATE_NOOP("mavo::app::CameraManager", "녹화 경로가 설정되어 있습니다");
const char* const kRecordingPathChanged = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "녹화 경로가 변경되었습니다");
const char* const kInvalidSlot = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "잘못된 슬롯입니다");
const char* const kSlotPathReset =
    QT_TRANSLATE_NOOP("mavo::app::CameraManager", "슬롯 %1 녹화 경로를 기본값으로 되돌렸습니다");
const char* const kSlotPathChanged =
    QT_TRANSLATE_NOOP("mavo::app::CameraManager", "슬롯 %1 녹화 경로가 변경되었습니다");

// Counted in UTF-16 code units, as QString::size() does.
constexpr int kMaxFolderNameLength = 48;
constexpr int kMaxNameSuffix = 9999;

QString translated(const char* source)
{
    return QCoreApplication::translate(kCameraManagerContext, source);
}

// Always returns false, so a check can report and leave in one statement. A null reason means the
// caller wants only the verdict.
bool fail(QString* reason, const char* source)
{
    if (reason)
        *reason = translated(source);
    return false;
}

// QSettings cannot be copied; returning it by value works because the temporary is constructed
// directly in the caller's object, so keep this a single return of a temporary.
QSettings fallbackSettings(const QString& application)
{
    return QSettings(QSettings::defaultFormat(), QSettings::UserScope, QStringLiteral("MAVO"), application);
}

// QFileInfo and QDir take a leading ':' for Qt's resource system; a folder
// the user or the settings name is on the file system, where ':' is part of
// a relative name.
QString fileSystemForm(const QString& path)
{
    return path.startsWith(QLatin1Char(':')) ? QStringLiteral("./") + path : path;
}

// Control characters below 0x20 and the characters Windows reserves in file names; both slashes
// are among them, so a camera name cannot add a folder level.
bool isForbiddenFolderChar(QChar c)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    return c.unicode() < 0x20 || forbidden.contains(c);
}

// Windows drops trailing dots and blanks from names, which would make the folder on disk differ
// from the path built here. "Gate. ." becomes "Gate", and a name of dots only becomes empty.
QString withoutTrailingDotsAndBlanks(QString text)
{
    while (!text.isEmpty() && (text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char(' '))))
        text.chop(1);
    return text;
}

// The staging path counts too: a recording not yet published has no file under its final name, and
// a second one must not pick that name.
bool nameTaken(const QString& path)
{
    return QFileInfo::exists(path) || QFileInfo::exists(stagingPathFor(path));
}

// For requests turned down before a folder was tested: failureReason stays empty, so the caller
// shows the status without logging a folder error.
RecordingFolderChange refusedChange(const char* status)
{
    RecordingFolderChange change;
    change.statusText = status;
    return change;
}

// The global folder's change to a folder already made absolute and clean.
RecordingFolderChange baseFolderChangeTo(const QString& folder, const QString& currentBasePath)
{
    RecordingFolderChange change;
    change.cleanPath = folder;
    // Tested before the comparison with the current folder, so choosing the current folder again
    // still fails once it has become unwritable.
    if (!checkRecordingFolder(change.cleanPath, &change.failureReason)) {
        change.statusText = kRecordingPathFailed;
        return change;
    }
    change.ok = true;
    // The comparison is case-sensitive, so a path differing only in case is treated as a new
    // folder.
    if (change.cleanPath == QDir::cleanPath(currentBasePath)) {
        change.statusText = kRecordingPathAlreadySet;
        return change;
    }
    change.write = true;
    change.statusText = kRecordingPathChanged;
    return change;
}

} // namespace

// Falls from the movies folder to the application's data folder and then to the home folder, as
// writableLocation gives an empty string where the platform has no such place. Only builds the
// path; nothing is created.
QString defaultRecordingBasePath()
{
    QString root = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (root.isEmpty())
        root = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (root.isEmpty())
        root = QDir::homePath();
    return QDir(root).filePath(QStringLiteral("MAVO/Recordings"));
}

QString effectiveRecordingBasePath(const QString& basePath)
{
    return basePath.isEmpty() ? defaultRecordingBasePath() : basePath;
}

// Tests by doing: creates the folder if needed, then writes and commits a small file. Permission
// flags alone would not show a full disk or a share that refuses writes. A folder created here
// stays even if the write then fails.
bool checkRecordingFolder(const QString& path, QString* reason)
{
    if (path.isEmpty())
        return fail(reason, kPathEmptyReason);
    QDir folder(path);
    // A regular file with this name also ends here: QDir does not see it as a folder, and mkpath
    // cannot create one over it.
    if (!folder.exists() && !QDir().mkpath(path))
        return fail(reason, kCannotCreateReason);

    const QString probePath =
        folder.filePath(QStringLiteral(".mavo_write_probe_%1").arg(QDateTime::currentMSecsSinceEpoch()));
    QSaveFile probe(probePath);
    if (!probe.open(QIODevice::WriteOnly))
        return fail(reason, kNoWriteReason);
    // QSaveFile writes to a temporary file and renames it on commit, so success means that
    // creating, writing and renaming all work in this folder.
    const bool written = probe.write("ok", 2) == 2;
    const bool committed = written && probe.commit();
    if (!committed)
        probe.cancelWriting();
    // A committed probe is an ordinary file by now and would otherwise stay among the recordings.
    QFile::remove(probePath);
    return committed || fail(reason, kNoWriteReason);
}

// Relative paths are resolved against the current directory, and cleaning gives one spelling for
// comparisons: "D:/a/../b/" becomes "D:/b". Empty stays empty, so that no choice does not turn
// into the current directory.
QString absoluteRecordingFolder(const QString& path)
{
    if (path.isEmpty())
        return QString();
    return QDir::cleanPath(QFileInfo(fileSystemForm(path)).absoluteFilePath());
}

QString recordingFolderFromUserText(const QString& text)
{
    QString path = text.trimmed();
    if (path.isEmpty())
        return QString();
    const QUrl url(path, QUrl::TolerantMode);
    if (url.isValid() && url.isLocalFile())
        path = url.toLocalFile();
    return absoluteRecordingFolder(path);
}

// Unlike typed text the path is not trimmed, since blanks can be a real part of a picked folder's
// name. A URL that is not a local file gives an empty string, which the planner refuses.
QString recordingFolderFromChosenUrl(const QUrl& url)
{
    return url.isValid() && url.isLocalFile() ? absoluteRecordingFolder(url.toLocalFile()) : QString();
}

// Inverse of effectiveRecordingBasePath: the default folder maps to an empty value, so it is not
// pinned in the settings and can follow a moved movies folder.
QString storedRecordingBasePathValue(const QString& basePath)
{
    if (basePath.isEmpty() || QDir::cleanPath(basePath) == QDir::cleanPath(defaultRecordingBasePath()))
        return QString();
    return basePath;
}

// Two application names are tried, and the second counts only while the first is blank;
// writeFallbackRecordingBasePath writes under the first, so its value takes precedence.
QString readFallbackRecordingBasePath()
{
    const QString key = QLatin1String(kRecordingBasePathKey);
    QString value = fallbackSettings(QStringLiteral("CameraManager")).value(key).toString().trimmed();
    if (value.isEmpty())
        value = fallbackSettings(QStringLiteral("MAVO Camera Manager")).value(key).toString().trimmed();
    return value;
}

void writeFallbackRecordingBasePath(const QString& value)
{
    QSettings settings = fallbackSettings(QStringLiteral("CameraManager"));
    if (value.isEmpty())
        settings.remove(QLatin1String(kRecordingBasePathKey));
    else
        settings.setValue(QLatin1String(kRecordingBasePathKey), value);
    settings.sync();
}

// Chooses the base folder at load: the store's value first, then the fallback, then the default.
// With an empty store and the fallback "D:/Rec/", a usable folder gives basePath "D:/Rec" and the
// same text as storeValue, which moves the setting into the store.
RecordingBasePathLoad planRecordingBasePathLoad(bool hasStore, const QString& storeValue,
                                                const QString& fallbackValue)
{
    RecordingBasePathLoad load;
    QString candidate = hasStore ? keptFolderPath(storeValue) : QString();
    if (candidate.isEmpty())
        candidate = fallbackValue.trimmed();
    // Nothing was chosen, so nothing is written back and the default folder is not tested here.
    if (candidate.isEmpty()) {
        load.basePath = defaultRecordingBasePath();
        return load;
    }

    const QString clean = absoluteRecordingFolder(candidate);
    if (checkRecordingFolder(clean)) {
        load.basePath = clean;
        // Also rewrites a stored path whose spelling differs from the clean form; an equal one
        // causes no write.
        if (hasStore && storeValue != clean)
            load.storeValue = clean;
        return load;
    }
    // A folder that went away or turned read-only must not keep every later
    // recording failing; the default folder takes over silently.
    if (hasStore)
        load.storeValue = QString();
    else
        load.removeFallbackKey = true;
    load.basePath = defaultRecordingBasePath();
    return load;
}

// Blank text is refused here, while planRecordingSlotPathChange takes it as a reset: a slot has
// the base folder to fall back to.
RecordingFolderChange planRecordingBasePathChange(const QString& requested, const QString& currentBasePath)
{
    if (requested.trimmed().isEmpty())
        return refusedChange(kRecordingPathEmpty);
    return baseFolderChangeTo(recordingFolderFromUserText(requested), currentBasePath);
}

RecordingFolderChange planChosenRecordingBasePathChange(const QUrl& chosen, const QString& currentBasePath)
{
    const QString folder = recordingFolderFromChosenUrl(chosen);
    if (folder.isEmpty())
        return refusedChange(kRecordingPathEmpty);
    return baseFolderChangeTo(folder, currentBasePath);
}

RecordingFolderChange planRecordingSlotPathChange(int slotIndex, const QString& requested, bool hasStore,
                                                  const QString& currentOverride)
{
    if (slotIndex < 1 || slotIndex > kMaxShownCameras)
        return refusedChange(kInvalidSlot);

    RecordingFolderChange change;
    // Clearing succeeds even when there is nothing to clear; the plan then carries no status text,
    // so the user sees no message.
    if (requested.trimmed().isEmpty()) {
        change.ok = true;
        if (hasStore && !currentOverride.trimmed().isEmpty()) {
            change.clearOverride = true;
            change.statusText = kSlotPathReset;
            change.statusSlot = slotIndex;
        }
        return change;
    }

    change.cleanPath = recordingFolderFromUserText(requested);
    if (!checkRecordingFolder(change.cleanPath, &change.failureReason)) {
        change.statusText = kRecordingPathFailed;
        return change;
    }
    // A slot folder can live only in the store, so without one the plan ends with ok unset and no
    // write.
    if (!hasStore)
        return change;
    change.ok = true;
    // Compares with the slot's own folder, not with the base folder. Choosing the current base
    // folder for a slot is therefore stored as an override, and the slot stops following later
    // base folder changes.
    if (change.cleanPath == QDir::cleanPath(currentOverride)) {
        change.statusText = kRecordingPathAlreadySet;
        return change;
    }
    change.write = true;
    change.statusText = kSlotPathChanged;
    change.statusSlot = slotIndex;
    return change;
}

// Gives RecordingFolders the same text the planner uses for a reset; the caller must fill in %1
// with the slot number.
const char* recordingSlotPathResetText()
{
    return kSlotPathReset;
}

QUrl recordingFolderUrl(const QString& folder)
{
    const QString trimmed = keptFolderPath(folder);
    if (trimmed.isEmpty())
        return QUrl();
    const QFileInfo info(fileSystemForm(trimmed));
    // A relative path is made absolute only if it exists under the current directory; otherwise it
    // is passed on as it stands. A blank folder has already given an empty URL.
    if (info.exists() || !info.isRelative())
        return QUrl::fromLocalFile(info.absoluteFilePath());
    return QUrl::fromLocalFile(trimmed);
}

QUrl recordingSlotFolderUrl(const QString& slotOverride, const QString& basePath)
{
    const QString trimmed = slotOverride.trimmed();
    return QUrl::fromLocalFile(trimmed.isEmpty() ? effectiveRecordingBasePath(basePath)
                                                 : absoluteRecordingFolder(trimmed));
}

// Turns a camera name into one folder name: "Lobby: A/B" becomes "Lobby AB", and "..." becomes
// "camera". Different names can end up the same, as "A/B" and "AB" do; such cameras share a
// folder, and uniqueRecordingFilePath keeps their files apart.
QString sanitizeRecordingFolderName(const QString& name)
{
    QString safe;
    for (const QChar c : name.trimmed()) {
        if (!isForbiddenFolderChar(c))
            safe.append(c);
    }
    // Trailing dots and blanks also stop a name of dots from naming the
    // parent folder, whatever the registry let through.
    safe = withoutTrailingDotsAndBlanks(safe);
    // The cut can leave a dot or blank at the new end, so trimming is repeated.
    if (safe.size() > kMaxFolderNameLength)
        safe = withoutTrailingDotsAndBlanks(safe.left(kMaxFolderNameLength));
    return safe.isEmpty() ? QStringLiteral("camera") : safe;
}

QString onOffText(bool on)
{
    return on ? QStringLiteral("On") : QStringLiteral("Off");
}

// Builds the settings part of the file name. A wired camera with flip 1, mirror 0, focus 1,
// shading 50 and sense 3 gives "Flip-On_Mirror-Off_FocusAssist-On_Shading-50_Sense-3". An
// incomplete map gives no tag at all, so missing values do not show up as Off or 0.
QString recordingImageSettingsTag(const QString& connectionType, const QVariantMap& imageSettings)
{
    if (!isCompleteImageSettings(imageSettings))
        return QString();
    const auto flag = [&](const char* key) { return onOffText(imageSettings.value(QLatin1String(key)).toInt() != 0); };
    const bool wireless = connectionType == QLatin1String("wireless");
    return QStringLiteral("Flip-%1_Mirror-%2_%3-%4_Shading-%5_Sense-%6")
        .arg(flag("flip"), flag("mirror"),
             wireless ? QStringLiteral("ShowGrid") : QStringLiteral("FocusAssist"), flag("focus"),
             QString::number(imageSettings.value(QStringLiteral("shading")).toInt()),
             QString::number(imageSettings.value(QStringLiteral("sense")).toInt()));
}

// The time has a resolution of one second, so two starts within the same second can give equal
// names; uniqueRecordingFilePath settles that.
QString recordingBaseFileName(const QDateTime& start, const QString& connectionType, const QString& tag)
{
    QString name = QStringLiteral("%1_%2").arg(start.toString(QStringLiteral("yyyyMMdd-HHmmss")), connectionType);
    if (!tag.isEmpty())
        name += QLatin1Char('_') + tag;
    return name;
}

// Tries the plain name, then the suffixes -2 to -9999: if "x.mp4" is taken, "x-2.mp4" comes next.
// It reserves nothing on disk, so the answer holds only until another writer takes the name.
QString uniqueRecordingFilePath(const QString& folder, const QString& baseName)
{
    const QDir dir(folder);
    const QString first = dir.filePath(baseName + QStringLiteral(".mp4"));
    if (!nameTaken(first))
        return first;
    for (int n = 2; n <= kMaxNameSuffix; ++n) {
        const QString candidate = dir.filePath(QStringLiteral("%1-%2.mp4").arg(baseName).arg(n));
        if (!nameTaken(candidate))
            return candidate;
    }
    return dir.filePath(
        QStringLiteral("%1-%2.mp4").arg(baseName, QTime::currentTime().toString(QStringLiteral("zzz"))));
}

RecordingTarget recordingTargetFor(const QString& cameraId, const QVariantMap& activeEntry)
{
    RecordingTarget target;
    target.connectionType = QStringLiteral("wired");
    target.cameraName = cameraId;
    // Without an entry the id is all there is to go by: "cam_wireless" is wireless, other ids
    // count as wired, and the registered id stays empty.
    if (activeEntry.isEmpty()) {
        if (cameraId == QLatin1String("cam_wireless"))
            target.connectionType = QStringLiteral("wireless");
        return target;
    }
    if (activeEntry.value(shownkey::kType).toString() == QLatin1String("wireless"))
        target.connectionType = QStringLiteral("wireless");
    const QString name = activeEntry.value(shownkey::kName).toString().trimmed();
    // A blank name keeps the camera id set above, so the folder still identifies the camera.
    if (!name.isEmpty())
        target.cameraName = name;
    target.registeredCameraId = activeEntry.value(shownkey::kRegisteredCameraId).toString().trimmed();
    return target;
}

// Looks for settings in order of preference and stops at the first complete map. Each later source
// replaces the earlier result as a whole; values from two sources are not mixed. The result may
// still be incomplete, which leaves the file name without a tag.
QVariantMap recordingImageSettingsFor(const QString& cameraId, const RecordingTarget& target,
                                      const RecordingImageSettingsLookup& lookup)
{
    QVariantMap settings;
    // The stored settings are for wired cameras only, so a wireless camera has just this one
    // source.
    if (target.connectionType == QLatin1String("wireless")) {
        if (lookup.known)
            settings = lookup.known(cameraId, target.registeredCameraId);
        return settings;
    }
    if (lookup.storedWired && !target.registeredCameraId.isEmpty())
        settings = lookup.storedWired(target.registeredCameraId);
    // The camera id is tried only when it differs from the registered id, as the same key would
    // give the same answer again.
    if (lookup.storedWired && !isCompleteImageSettings(settings) && !cameraId.isEmpty()
        && cameraId != target.registeredCameraId)
        settings = lookup.storedWired(cameraId);
    if (!isCompleteImageSettings(settings) && lookup.known)
        settings = lookup.known(cameraId, target.registeredCameraId);
    return settings;
}

// Joins base folder, cleaned camera name, day and file name, as in "D:/Rec/Lobby/" followed by the
// day folder and the file. The day comes from the same start time as the file name.
QString recordingFilePathFor(const QString& basePath, const RecordingTarget& target,
                             const QVariantMap& imageSettings, const QDateTime& start)
{
    const QString tag = recordingImageSettingsTag(target.connectionType, imageSettings);
    const QString baseName = recordingBaseFileName(start, target.connectionType, tag);
    const QString cameraFolder =
        QDir(effectiveRecordingBasePath(basePath)).filePath(sanitizeRecordingFolderName(target.cameraName));
    const QString dayFolder = QDir(cameraFolder).filePath(start.toString(QStringLiteral("yyyy-MM-dd")));
    // The result is not checked: a path is returned even if the folder could not be created, and
    // the failure shows only when the file is opened.
    QDir().mkpath(dayFolder);
    return uniqueRecordingFilePath(dayFolder, baseName);
}

} // namespace mavo::app

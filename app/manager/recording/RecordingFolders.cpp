/*
 * Holds the global base folder in m_basePath and turns requests to load, change, open or recover
 * folders into calls on the planning functions of RecordingPaths, then carries out the plan they
 * return. A plan says what to write, which status text to show and whether the request succeeded;
 * the writes to the settings store or its QSettings substitute, the log lines and the signals
 * happen here. load() has to run before the other calls can see a chosen folder, since until then
 * m_basePath is empty and basePath() answers with the default. Loading and a changed base folder
 * both end in a recovery pass over the folder then in force.
 */
#include "manager/recording/RecordingFolders.h"
#include "manager/ManagerLog.h"
#include "manager/core/ShownCameras.h"
#include "manager/core/StatusLine.h"

#include "camerasettings/CameraSettingsService.h"
#include "manager/recording/RecordingPaths.h"
#include "manager/core/ManagerServices.h"
#include "settings/LocalSettingsStore.h"
#include "settings/SettingsValues.h"

#include "RecordingRecovery.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QPointer>
#include <QThreadPool>

namespace mavo::app {

namespace {

// QT_TRANSLATE_NOOP only marks these texts for the translation tools; the pointers still hold the
// source text when they reach the status line.
const char* const kCannotOpenFolder = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "녹화 폴더를 열 수 없습니다");
const char* const kFolderOpened = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "녹화 폴더를 열었습니다");
const char* const kExplorerFailed = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "탐색기를 열지 못했습니다");

} // namespace

RecordingFolders::RecordingFolders(const ManagerServices& services, const ShownCameras& shown, StatusLine& status, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_shown(shown)
    , m_status(status)
{
}

// ---- base folder ----

void RecordingFolders::load()
{
    // The store pointer can be null, and load() then works from the QSettings value alone.
    LocalSettingsStore* store = m_services.settingsStore.data();
    const bool hasStore = store != nullptr;
    const QString storeValue = hasStore ? store->recordingBasePath() : QString();
    // The older QSettings places count only while the store holds nothing.
    const QString fallback = storeValue.trimmed().isEmpty() ? readFallbackRecordingBasePath() : QString();
    const RecordingBasePathLoad plan = planRecordingBasePathLoad(hasStore, storeValue, fallback);
    m_basePath = plan.basePath;
    // storeValue is optional: unset means leave the store alone, while a set but empty string is
    // written and stands for the default folder. That is how a folder that can no longer be used
    // is forgotten.
    if (hasStore && plan.storeValue)
        store->setRecordingBasePathAsIs(*plan.storeValue);
    // Writing an empty value removes the key instead of storing an empty entry.
    if (plan.removeFallbackKey)
        writeFallbackRecordingBasePath(QString());
    recoverInterruptedRecordings();
}

// The folder is copied into the worker, so a later change of m_basePath does not affect a pass
// already running. Passes are not serialized here: a folder change during one starts another, and
// the signal's basePath argument tells which folder a result belongs to.
void RecordingFolders::recoverInterruptedRecordings()
{
    const QString base = basePath();
    const QPointer<RecordingFolders> guard(this);
    QThreadPool::globalInstance()->start([guard, base] {
        QStringList published;
        for (const mavo::video::RecoveredStagingFile& file : mavo::video::recoverStagingFiles(base)) {
            // Files with another outcome are left out of the list, so the signal can arrive with
            // an empty list; it marks the end of the pass, not a success.
            if (file.outcome == mavo::video::RecoveredStagingFile::Outcome::Published)
                published.append(file.filePath);
        }
        // The guard is read on the GUI thread only.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, base, published] {
                // This object may have been destroyed while the worker ran. The call is queued to
                // the application object, which lives on the GUI thread, so the test and the emit
                // cannot interleave with a deletion there.
                if (guard)
                    Q_EMIT guard->interruptedRecordingsRecovered(base, published);
            },
            Qt::QueuedConnection);
    });
}

// Reads m_basePath, so the member must be updated first. The default folder is stored as an empty
// value, which lets a later run work out the default anew instead of being tied to today's path.
void RecordingFolders::persistBasePath()
{
    const QString value = storedRecordingBasePathValue(m_basePath);
    if (LocalSettingsStore* store = m_services.settingsStore.data())
        store->setRecordingBasePathAsIs(value);
    else
        writeFallbackRecordingBasePath(value);
}

QString RecordingFolders::basePath() const
{
    return effectiveRecordingBasePath(m_basePath);
}

QUrl RecordingFolders::basePathUrl() const
{
    return recordingFolderUrl(basePath());
}

// Gives the stored text untrimmed, and an empty string for an invalid slot or a missing store, so
// callers can treat both like a slot without its own folder.
QString RecordingFolders::storedSlotPath(int slotIndex) const
{
    LocalSettingsStore* store = m_services.settingsStore.data();
    return isSlotNumber(slotIndex) && store ? store->recordingSlotBasePath(slotIndex) : QString();
}

// A slot without its own folder follows the base folder, including later changes of it. A stored
// relative path is resolved against the current directory.
QString RecordingFolders::basePathForSlot(int slotIndex) const
{
    const QString slotPath = storedSlotPath(slotIndex).trimmed();
    return slotPath.isEmpty() ? basePath() : absoluteRecordingFolder(slotPath);
}

QUrl RecordingFolders::basePathUrlForSlot(int slotIndex) const
{
    return recordingSlotFolderUrl(storedSlotPath(slotIndex), m_basePath);
}

// The comparison uses the effective basePath(), so choosing the default folder while it is already
// in force counts as no change.
bool RecordingFolders::setBasePath(const QString& path)
{
    return applyBasePathChange(planRecordingBasePathChange(path, basePath()));
}

bool RecordingFolders::setChosenBasePath(const QUrl& folder)
{
    return applyBasePathChange(planChosenRecordingBasePathChange(folder, basePath()));
}

// Shared end of both base folder setters. A request for the folder already in use comes back ok
// without write: it shows its status text and returns true, but saves nothing and emits nothing.
bool RecordingFolders::applyBasePathChange(const RecordingFolderChange& change)
{
    // failureReason is filled only when the folder check fails, so a blank request is shown to the
    // user but not logged.
    if (!change.ok && !change.failureReason.isEmpty())
        qCWarning(lcCameraManager).noquote() << "set-recording-base-path failed path="
                                             << QDir::toNativeSeparators(change.cleanPath)
                                             << "error=" << change.failureReason;
    if (change.write) {
        // The order matters: persistBasePath() reads the member, and listeners of basePathChanged
        // that ask basePath() must get the new folder.
        m_basePath = change.cleanPath;
        persistBasePath();
        Q_EMIT basePathChanged();
        qCInfo(lcCameraManager).noquote() << "recording-base-path=" << QDir::toNativeSeparators(change.cleanPath);
        recoverInterruptedRecordings();
    }
    if (change.statusText)
        m_status.show(change.statusText, {});
    return change.ok;
}

// Blank text means going back to the base folder, not an error. With "  " for slot 2 and a folder
// stored, the plan sets clearOverride, the stored value is cleared and the status shows the reset
// text with 2 filled in. Without a store a usable folder is still not accepted, and the result is
// false.
bool RecordingFolders::setBasePathForSlot(int slotIndex, const QString& path)
{
    LocalSettingsStore* store = m_services.settingsStore.data();
    const RecordingFolderChange change =
        planRecordingSlotPathChange(slotIndex, path, store != nullptr, storedSlotPath(slotIndex));
    if (!change.ok && !change.failureReason.isEmpty())
        qCWarning(lcCameraManager).noquote() << "set-recording-slot-path failed slot=" << slotIndex << "path="
                                             << QDir::toNativeSeparators(change.cleanPath)
                                             << "error=" << change.failureReason;
    if (change.clearOverride && store)
        store->clearRecordingSlotBasePath(slotIndex);
    if (change.write && store) {
        store->setRecordingSlotBasePath(slotIndex, change.cleanPath);
        qCInfo(lcCameraManager).noquote() << "recording-slot-base-path slot=" << slotIndex
                                          << "path=" << QDir::toNativeSeparators(change.cleanPath);
    }
    // Texts with a %1 placeholder come with a statusSlot above 0; the others get an empty argument
    // list.
    if (change.statusText)
        m_status.show(change.statusText, change.statusSlot > 0
                                                            ? QStringList{QString::number(change.statusSlot)}
                                                            : QStringList{});
    return change.ok;
}

void RecordingFolders::clearBasePathForSlot(int slotIndex)
{
    if (storedSlotPath(slotIndex).isEmpty())
        return;
    // A non-empty stored path implies a valid slot and an existing store, hence no second null
    // check.
    m_services.settingsStore.data()->clearRecordingSlotBasePath(slotIndex);
    m_status.show(recordingSlotPathResetText(), {QString::number(slotIndex)});
}

// ---- opening folders ----

bool RecordingFolders::openFolderPath(const QString& folder)
{
    const bool opened = QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    m_status.show(opened ? kFolderOpened : kExplorerFailed, {});
    return opened;
}

void RecordingFolders::openBaseFolder()
{
    const QString folder = basePath();
    QString reason;
    // The check creates a missing folder and tries a write, so opening also works before the first
    // recording, while a folder that exists but cannot be written to is refused.
    if (!checkRecordingFolder(folder, &reason)) {
        qCWarning(lcCameraManager).noquote() << "open-recording-folder failed path="
                                             << QDir::toNativeSeparators(folder) << "error=" << reason;
        m_status.show(kCannotOpenFolder, {});
        return;
    }
    if (openFolderPath(folder))
        qCInfo(lcCameraManager).noquote() << "open-recording-folder path=" << QDir::toNativeSeparators(folder);
    else
        qCWarning(lcCameraManager).noquote() << "open-recording-folder explorer-failed path="
                                             << QDir::toNativeSeparators(folder);
}

void RecordingFolders::openSlotFolder(int slotIndex)
{
    // For a slot without its own folder this opens the base folder.
    const QString folder = basePathForSlot(slotIndex);
    QString reason;
    if (!checkRecordingFolder(folder, &reason)) {
        qCWarning(lcCameraManager).noquote() << "open-recording-slot-folder failed slot=" << slotIndex
                                             << "path=" << QDir::toNativeSeparators(folder) << "error=" << reason;
        m_status.show(kCannotOpenFolder, {});
        return;
    }
    openFolderPath(folder);
}

// ---- file path ----

QString RecordingFolders::filePathFor(const QString& cameraId) const
{
    // Taken once, before the lookups, and used for both the day folder and the file name, so the
    // two agree even when midnight passes meanwhile.
    const QDateTime start = QDateTime::currentDateTime();
    const int index = m_shown.indexOf(cameraId);
    // A camera that is not shown gives an empty entry, and recordingTargetFor then falls back to
    // the camera id alone.
    const QVariantMap entry = index < 0 ? QVariantMap() : m_shown.at(index).toVariantMap();
    const RecordingTarget target = recordingTargetFor(cameraId, entry);

    // A missing service leaves its function unset, which recordingImageSettingsFor takes as a
    // source to skip. The QPointers make a call after the service's deletion yield an empty map.
    RecordingImageSettingsLookup lookup;
    if (LocalSettingsStore* settings = m_services.settingsStore.data()) {
        QPointer<LocalSettingsStore> store = settings;
        lookup.storedWired = [store](const QString& id) {
            return store ? store->wiredImageSettingsFor(id) : QVariantMap();
        };
    }
    if (CameraSettingsService* settingsService = m_services.cameraSettings.data()) {
        QPointer<CameraSettingsService> service = settingsService;
        lookup.known = [service](const QString& id, const QString& regId) {
            return service ? service->imageSettingsFor(id, regId) : QVariantMap();
        };
    }
    const QVariantMap imageSettings = recordingImageSettingsFor(cameraId, target, lookup);
    // Despite being const, this call creates the camera's day folder on disk.
    return recordingFilePathFor(m_basePath, target, imageSettings, start);
}

} // namespace mavo::app

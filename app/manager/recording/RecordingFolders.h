#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace mavo::app {

struct ManagerServices;
class ShownCameras;
class StatusLine;
struct RecordingFolderChange;

// Where recordings go: the global base folder (kept in the settings store,
// or in the older QSettings place without one), the slots' own folders, the
// file path of a recording about to start, opening those folders, and the
// recovery of the recordings an earlier run left unfinished there. The rules
// live in RecordingPaths; this class feeds them the stored state. GUI thread;
// the recovery's file work runs on Qt's global pool.
class RecordingFolders : public QObject
{
    Q_OBJECT

public:
    RecordingFolders(const ManagerServices& services, const ShownCameras& shown, StatusLine& status, QObject* parent = nullptr);

    // Reads the base folder from the settings store (or the older
    // place), then recovers what the folder holds.
    void load();

    // Absolute and clean; the default folder while none is chosen.
    QString basePath() const;
    QUrl basePathUrl() const;
    // The folder as held: since load() the chosen one or the default
    // folder's path, empty only before.
    QString chosenBasePath() const { return m_basePath; }
    QString basePathForSlot(int slotIndex) const;
    QUrl basePathUrlForSlot(int slotIndex) const;
    // Folder text as typed (trimmed) or a file URL in text form.
    bool setBasePath(const QString& path);
    // A folder picked in a folder dialog, taken as it is.
    bool setChosenBasePath(const QUrl& folder);
    bool setBasePathForSlot(int slotIndex, const QString& path);
    void clearBasePathForSlot(int slotIndex);

    void openBaseFolder();
    void openSlotFolder(int slotIndex);

    // The unique path a recording of this camera started now would write.
    QString filePathFor(const QString& cameraId) const;

    // Publishes on a pool worker what an earlier run left unfinished in the
    // base folder; ends with interruptedRecordingsRecovered.
    void recoverInterruptedRecordings();

Q_SIGNALS:
    void basePathChanged();
    void interruptedRecordingsRecovered(const QString& basePath, const QStringList& files);

private:
    void persistBasePath();
    bool applyBasePathChange(const RecordingFolderChange& change);
    bool openFolderPath(const QString& folder);
    // The slot's own folder as stored (slots 1 and 2), else empty.
    QString storedSlotPath(int slotIndex) const;

    const ManagerServices& m_services;
    const ShownCameras& m_shown;
    StatusLine& m_status;
    // The global base folder, absolute and clean; since load() never empty
    // (the default folder's path when none is chosen), while the stored
    // value is empty for the default (storedRecordingBasePathValue).
    QString m_basePath;
};

} // namespace mavo::app

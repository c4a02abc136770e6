// The players' recording signals turned into the entries' recording fields
// and status texts, a full disk stopping every recording on its volume with
// one dialog for all of them, and opening the recording folders.
#include "manager/CameraManager.h"

#include "manager/RecordingPaths.h"
#include "registry/CameraRegistry.h"
#include "settings/LocalSettingsStore.h"
#include "settings/RecordingPresets.h"

#include "CameraPreviewPlayer.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

namespace mavo::app {

namespace {

// QT_TRANSLATE_NOOP only marks a literal for extraction under the CameraManager context and yields
// it unchanged, so these constants hold source text, not a translation. Where a text has %1, its
// value goes to setTranslatableStatus as a separate argument.
const char* const kFramesDropped =
    QT_TRANSLATE_NOOP("mavo::app::CameraManager", "%1: 녹화 중 일부 프레임이 누락되었습니다");
const char* const kRecordingSaved = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "녹화 저장 완료: %1");
const char* const kRecordingEnded = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "녹화 종료: %1");
const char* const kCannotOpenFolder = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "녹화 폴더를 열 수 없습니다");
const char* const kFolderOpened = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "녹화 폴더를 열었습니다");
const char* const kExplorerFailed = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "탐색기를 열지 못했습니다");

// Handed to stopRecording and compared with both the requested stop reason and the player's last
// one. The spellings have to agree, or a full-disk finish would be reported like an ordinary one.
const QString kDiskFull = QStringLiteral("disk_full");

} // namespace

// To be called once per player: plain connects do not filter duplicates, so a second call would
// run each handler twice per signal.
void CameraManager::wireRecordingSignals(mavo::video::CameraPreviewPlayer* player)
{
    using Player = mavo::video::CameraPreviewPlayer;
    connect(player, &Player::recordingChanged, this, &CameraManager::onPlayerRecordingChanged);
    connect(player, &Player::recordingStatusChanged, this, &CameraManager::onPlayerRecordingStatusChanged);
    connect(player, &Player::recordingReady, this, &CameraManager::onPlayerRecordingReady);
    connect(player, &Player::recordingFinished, this, &CameraManager::onPlayerRecordingFinished);
    connect(player, &Player::recordingBusyChanged, this, &CameraManager::onPlayerRecordingBusyChanged);
    connect(player, &Player::recordingStopRequested, this, &CameraManager::onPlayerRecordingStopRequested);
}

// ---- player signals ----

mavo::video::CameraPreviewPlayer* CameraManager::recordingSignalPlayer(const QString& cameraId) const
{
    // Prefers the emitting player over the one in the map, as the map may hold another player, or
    // none, for this id. sender() is null outside a signal's delivery, and an emitter with a
    // different camera id is not used either; both cases fall back to playerFor.
    auto* player = qobject_cast<mavo::video::CameraPreviewPlayer*>(sender());
    return player && player->cameraId() == cameraId ? player : playerFor(cameraId);
}

void CameraManager::onPlayerRecordingBusyChanged(const QString& cameraId, bool busy)
{
    setRecordingPending(cameraId, busy);
}

void CameraManager::onPlayerRecordingChanged(const QString& cameraId, bool recording)
{
    const auto* player = recordingSignalPlayer(cameraId);
    // Without a player the status is derived from the flag alone, "recording" or "idle".
    const QString status = player ? player->recordingStatus()
                                  : (recording ? QStringLiteral("recording") : QStringLiteral("idle"));
    // Only a stop updates the pending mark here. On a start it is left as it is, for
    // onPlayerRecordingReady or a busy change to clear.
    if (!recording)
        setRecordingPending(cameraId, player && player->isRecordingBusy());
    setCameraRecordingState(cameraId, recording, status);
}

void CameraManager::onPlayerRecordingReady(const QString& cameraId, qulonglong session)
{
    const auto* player = recordingSignalPlayer(cameraId);
    // Drops a ready signal that no longer fits the player: if session 4 reports ready while the
    // player is already on session 5, or is stopping, the entry must not be switched to
    // "recording".
    if (!player || player->recordingSession() != session || !player->isRecording() || player->isRecordingStopping())
        return;
    setRecordingPending(cameraId, false);
    setCameraRecordingState(cameraId, true, QStringLiteral("recording"));
}

void CameraManager::onPlayerRecordingStatusChanged(const QString& cameraId, const QString& status)
{
    // A camera without an active entry has nothing to update, and the index is used unchecked
    // below.
    const int index = activeIndexOf(cameraId);
    if (index < 0)
        return;
    if (status == QLatin1String("starting"))
        setRecordingPending(cameraId, true);
    // A status change does not start or stop anything, so the entry's own recording flag is read
    // back and written again with the new status.
    setCameraRecordingState(cameraId, m_activeCameras.at(index).toMap().value(QStringLiteral("recording")).toBool(),
                            status);
    if (status == QLatin1String("warning"))
        setTranslatableStatus(kFramesDropped, {displayNameOf(cameraId)});
}

void CameraManager::onPlayerRecordingFinished(const QString& cameraId, const QString& filePath, bool ok,
                                              const QString& message)
{
    const auto* player = recordingSignalPlayer(cameraId);
    // The player may still be busy after the finish, so the pending mark follows its state instead
    // of simply being cleared.
    setRecordingPending(cameraId, player && player->isRecordingBusy());
    setCameraRecordingState(cameraId, false, ok ? QStringLiteral("idle") : QStringLiteral("error"));
    // The entry is already reset at this point. A full-disk finish then leaves the status text
    // alone, as it is reported through the shared dialog.
    if (player && player->lastStopReason() == kDiskFull) {
        makeDiskFullSalvageRow(cameraId, filePath, ok);
        return;
    }
    if (ok) {
        qCInfo(lcCameraManager).noquote() << "recording-finished cameraId=" << cameraId
                                          << "path=" << QDir::toNativeSeparators(filePath);
        setTranslatableStatus(kRecordingSaved, {QFileInfo(filePath).fileName()});
        return;
    }
    qCWarning(lcCameraManager).noquote() << "recording-finished-error cameraId=" << cameraId << "message=" << message;
    setTranslatableStatus(kRecordingEnded, {message});
}

void CameraManager::onPlayerRecordingStopRequested(const QString& cameraId, const QString& reason)
{
    if (reason != kDiskFull)
        return;
    // Marked before the other cameras are stopped, so that one finishing first still finds this
    // camera pending and the dialog waits for both.
    m_diskFullPendingCameras.insert(cameraId);
    stopRecordingsOnSameVolume(cameraId);
}

// ---- full disk ----

void CameraManager::stopRecordingsOnSameVolume(const QString& cameraId)
{
    const auto* failing = recordingSignalPlayer(cameraId);
    if (!failing)
        return;
    // An empty root means the volume is unknown. Going on would match every other recording whose
    // root is also empty.
    const QString root = storageRootFor(failing->recordingFilePath());
    if (root.isEmpty())
        return;
    // A copy: each stop request comes back here at once and may change the map.
    const QMap<QString, mavo::video::CameraPreviewPlayer*> players = m_players;
    for (auto it = players.cbegin(); it != players.cend(); ++it) {
        if (it.key() == cameraId)
            continue;
        // Looked up again: a nested stop may have changed the map.
        auto* other = playerFor(it.key());
        // Skipping players that are already stopping also ends the mutual calls: a camera stopped
        // here raises its own stop request, which runs this loop again for its neighbours.
        if (!other || !other->isRecording() || other->isRecordingStopping())
            continue;
        if (storageRootFor(other->recordingFilePath()) == root)
            other->stopRecording(kDiskFull);
    }
}

void CameraManager::makeDiskFullSalvageRow(const QString& cameraId, const QString& filePath, bool ok)
{
    // Taken out first, so the check at the end sees only the cameras still awaited. With A and B
    // stopped together, A's finish leaves B pending and starts the timer; B's finish empties the
    // set and the dialog goes out with two rows.
    m_diskFullPendingCameras.remove(cameraId);
    // One row per camera: a repeated finish adds nothing but still reaches the dialog check below.
    const bool known = std::any_of(m_diskFullRows.cbegin(), m_diskFullRows.cend(), [&](const QVariant& row) {
        return row.toMap().value(QStringLiteral("cameraId")).toString() == cameraId;
    });
    if (!known) {
        // A successful finish is not enough, the file itself must be usable too. Otherwise the row
        // carries an empty file name and folder.
        const bool salvaged = ok && recordingFileUsable(filePath);
        QString name;
        const QString regId = registeredIdForCamera(cameraId);
        if (m_registry && !regId.isEmpty())
            name = m_registry->displayNameForUiOf(regId).trimmed();
        if (name.isEmpty())
            name = displayNameOf(cameraId);
        const QFileInfo file(filePath);
        const QString folder = salvaged ? file.absolutePath() : QString();
        m_diskFullRows.append(QVariantMap{{QStringLiteral("cameraId"), cameraId},
                                          {QStringLiteral("slotIndex"), slotIndexForCameraId(cameraId)},
                                          {QStringLiteral("cameraName"), name},
                                          {QStringLiteral("salvaged"), salvaged},
                                          {QStringLiteral("fileName"), salvaged ? file.fileName() : QString()},
                                          {QStringLiteral("folderPath"), folder}});
        // The first salvaged folder is kept; later rows do not replace it.
        if (salvaged && m_diskFullSalvageFolder.isEmpty())
            m_diskFullSalvageFolder = folder;
        qCInfo(lcCameraManager).noquote() << "recording-disk-full cameraId=" << cameraId
                                          << "salvaged=" << (salvaged ? "true" : "false")
                                          << "path=" << QDir::toNativeSeparators(filePath);
    }
    // Starting a running QTimer restarts its interval, so each finish with others still pending
    // renews the wait.
    if (!m_diskFullPendingCameras.isEmpty())
        m_diskFullDialogTimer->start();
    else
        emitDiskFullDialog();
}

void CameraManager::emitDiskFullDialog()
{
    m_diskFullDialogTimer->stop();
    // Without rows there is nothing to show, and leftover pending marks must not hold back the
    // next dialog.
    if (m_diskFullRows.isEmpty()) {
        m_diskFullPendingCameras.clear();
        return;
    }
    QVariantList rows = m_diskFullRows;
    // Rows arrive in finishing order and are shown by slot: slots 2, 1 become 1, 2. The stable
    // sort keeps the finishing order for equal slot numbers.
    std::stable_sort(rows.begin(), rows.end(), [](const QVariant& a, const QVariant& b) {
        return a.toMap().value(QStringLiteral("slotIndex")).toInt() < b.toMap().value(QStringLiteral("slotIndex")).toInt();
    });
    bool anySalvaged = false;
    QString folder = m_diskFullSalvageFolder;
    for (const QVariant& value : std::as_const(rows)) {
        const QVariantMap row = value.toMap();
        if (!row.value(QStringLiteral("salvaged")).toBool())
            continue;
        anySalvaged = true;
        // The remembered folder can be empty despite a salvaged row, when an earlier dialog was
        // acknowledged while rows were gathering. The first salvaged row in slot order then
        // supplies it.
        if (folder.isEmpty())
            folder = row.value(QStringLiteral("folderPath")).toString();
    }
    m_diskFullSalvageFolder = folder;
    // Cleared before the signal, so a directly connected handler that comes back here starts with
    // an empty batch. A camera finishing after this gets a dialog of its own.
    m_diskFullRows.clear();
    m_diskFullPendingCameras.clear();
    Q_EMIT diskFullDialogRequested(QVariantMap{{QStringLiteral("anySalvaged"), anySalvaged},
                                               {QStringLiteral("folderPath"), folder},
                                               {QStringLiteral("rows"), rows}});
}

void CameraManager::acknowledgeDiskFullDialog()
{
    qCInfo(lcCameraManager).noquote() << "disk-full-dialog-acknowledged salvageFolder="
                                      << QDir::toNativeSeparators(m_diskFullSalvageFolder);
    // From here on openDiskFullSalvageFolder does nothing, so the folder has to be opened before
    // the dialog is acknowledged.
    m_diskFullSalvageFolder.clear();
}

void CameraManager::openDiskFullSalvageFolder()
{
    const QString folder = m_diskFullSalvageFolder.trimmed();
    if (!folder.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// ---- opening folders ----

bool CameraManager::openRecordingFolderPath(const QString& folder)
{
    const bool opened = QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    setTranslatableStatus(opened ? kFolderOpened : kExplorerFailed);
    return opened;
}

void CameraManager::openRecordingFolder()
{
    const QString folder = recordingBasePath();
    QString reason;
    // The reason goes only to the log; the user sees one general text whatever the cause.
    if (!checkRecordingFolder(folder, &reason)) {
        qCWarning(lcCameraManager).noquote() << "open-recording-folder failed path="
                                             << QDir::toNativeSeparators(folder) << "error=" << reason;
        setTranslatableStatus(kCannotOpenFolder);
        return;
    }
    if (openRecordingFolderPath(folder))
        qCInfo(lcCameraManager).noquote() << "open-recording-folder path=" << QDir::toNativeSeparators(folder);
    else
        qCWarning(lcCameraManager).noquote() << "open-recording-folder explorer-failed path="
                                             << QDir::toNativeSeparators(folder);
}

void CameraManager::openRecordingFolderForSlot(int slotIndex)
{
    QString folder;
    // Only slots 1 and 2 can have a folder of their own. Another number, such as 0 or 3, a missing
    // store or a blank setting leads to the common base folder.
    if ((slotIndex == 1 || slotIndex == 2) && m_settingsStore)
        folder = m_settingsStore->recordingSlotBasePath(slotIndex).trimmed();
    if (folder.isEmpty())
        folder = recordingBasePath();
    QString reason;
    if (!checkRecordingFolder(folder, &reason)) {
        qCWarning(lcCameraManager).noquote() << "open-recording-slot-folder failed slot=" << slotIndex
                                             << "path=" << QDir::toNativeSeparators(folder) << "error=" << reason;
        setTranslatableStatus(kCannotOpenFolder);
        return;
    }
    // The result can be dropped, as the call has already set the status text for success and
    // failure.
    openRecordingFolderPath(folder);
}

} // namespace mavo::app

/*
 * Collects the ends of recordings stopped by a full disk and emits one payload describing them
 * all. addPending notes who is still expected, and addEnded turns an end into a row, then either
 * restarts the timer or emits at once. emitDialog sorts the rows, empties the batch and sends the
 * signal. The salvage folder outlives the batch, because openSalvageFolder needs it until
 * acknowledgeDialog clears it.
 */
#include "manager/recording/DiskFullBatch.h"
#include "FlagText.h"
#include "manager/ManagerLog.h"
#include "manager/core/ShownCameras.h"

#include "manager/core/ManagerServices.h"
#include "registry/CameraRegistry.h"
#include "settings/RecordingPresets.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include <algorithm>

using mavo::base::boolText;

namespace mavo::app {

namespace {
// The other cameras' recordings are given this long after the latest end to
// end as well and join the one dialog.
constexpr int kDialogDelayMs = 2500;
} // namespace

DiskFullBatch::DiskFullBatch(const ManagerServices& services, const ShownCameras& shown, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_shown(shown)
    , m_dialogTimer(new QTimer(this))
{
    // Single shot, so a batch whose cameras never all end is still reported once and the timer
    // then rests until the next end.
    m_dialogTimer->setSingleShot(true);
    m_dialogTimer->setInterval(kDialogDelayMs);
    // The whole delay is given; a coarse timer may fire early.
    m_dialogTimer->setTimerType(Qt::PreciseTimer);
    connect(m_dialogTimer, &QTimer::timeout, this, &DiskFullBatch::emitDialog);
}

void DiskFullBatch::addPending(const QString& cameraId)
{
    m_pendingCameras.insert(cameraId);
}

void DiskFullBatch::addEnded(const QString& cameraId, const QString& filePath, bool ok)
{
    m_pendingCameras.remove(cameraId);
    // A second end for the same camera adds no row, so the first outcome stands. It still goes on
    // to the pending check below and can release the dialog.
    const bool known = std::any_of(m_rows.cbegin(), m_rows.cend(), [&](const QVariant& row) {
        return row.toMap().value(QStringLiteral("cameraId")).toString() == cameraId;
    });
    if (!known)
        appendRow(cameraId, filePath, ok);
    // start() on a running timer begins the delay again. With ends at 0 ms and 1000 ms and a third
    // camera still pending, the dialog comes at 3500 ms.
    if (!m_pendingCameras.isEmpty())
        m_dialogTimer->start();
    else
        emitDialog();
}

void DiskFullBatch::appendRow(const QString& cameraId, const QString& filePath, bool ok)
{
    // Success reported by the player is not enough: the file must also pass recordingFileUsable.
    // Otherwise the row carries an empty file name and folder.
    const bool salvaged = ok && recordingFileUsable(filePath);
    QString name;
    const QString regId = m_shown.registrationOf(cameraId);
    if (const CameraRegistry* registry = m_services.registry.data(); registry && !regId.isEmpty())
        name = registry->displayNameForUiOf(regId).trimmed();
    if (name.isEmpty())
        name = m_shown.displayNameOf(cameraId);
    const QFileInfo file(filePath);
    const QString folder = salvaged ? file.absolutePath() : QString();
    m_rows.append(QVariantMap{{QStringLiteral("cameraId"), cameraId},
                              {QStringLiteral("slotIndex"), m_services.slotNumberOf(m_shown.registrationOf(cameraId))},
                              {QStringLiteral("cameraName"), name},
                              {QStringLiteral("salvaged"), salvaged},
                              {QStringLiteral("fileName"), salvaged ? file.fileName() : QString()},
                              {QStringLiteral("folderPath"), folder}});
    // The first salvaged file decides the folder; later ones in other folders do not replace it.
    if (salvaged && m_salvageFolder.isEmpty())
        m_salvageFolder = folder;
    qCInfo(lcCameraManager).noquote() << "recording-disk-full cameraId=" << cameraId
                                      << "salvaged=" << boolText(salvaged)
                                      << "path=" << QDir::toNativeSeparators(filePath);
}

void DiskFullBatch::emitDialog()
{
    // addEnded can call this while the delay is still running. A leftover timeout would later cut
    // short the wait of the next batch.
    m_dialogTimer->stop();
    if (m_rows.isEmpty()) {
        m_pendingCameras.clear();
        return;
    }
    QVariantList rows = m_rows;
    // Rows arrive in the order the recordings ended. The stable sort puts lower slots first and
    // keeps that order among equals: slots 2, 1, 1 become 1, 1, 2.
    std::stable_sort(rows.begin(), rows.end(), [](const QVariant& a, const QVariant& b) {
        return a.toMap().value(QStringLiteral("slotIndex")).toInt() < b.toMap().value(QStringLiteral("slotIndex")).toInt();
    });
    bool anySalvaged = false;
    QString folder = m_salvageFolder;
    for (const QVariant& value : std::as_const(rows)) {
        const QVariantMap row = value.toMap();
        if (!row.value(QStringLiteral("salvaged")).toBool())
            continue;
        anySalvaged = true;
        // An acknowledgement between two ends clears the member although salvaged rows are
        // waiting, so the folder is taken from the first such row after sorting.
        if (folder.isEmpty())
            folder = row.value(QStringLiteral("folderPath")).toString();
    }
    m_salvageFolder = folder;
    // Emptied before the signal, so a receiver that reacts at once meets a fresh batch. A camera
    // still pending is forgotten here; its late end then starts a new batch with its own dialog.
    m_rows.clear();
    m_pendingCameras.clear();
    Q_EMIT dialogRequested(QVariantMap{{QStringLiteral("anySalvaged"), anySalvaged},
                                       {QStringLiteral("folderPath"), folder},
                                       {QStringLiteral("rows"), rows}});
}

void DiskFullBatch::acknowledgeDialog()
{
    qCInfo(lcCameraManager).noquote() << "disk-full-dialog-acknowledged salvageFolder="
                                      << QDir::toNativeSeparators(m_salvageFolder);
    m_salvageFolder.clear();
}

void DiskFullBatch::openSalvageFolder()
{
    const QString folder = m_salvageFolder.trimmed();
    // fromLocalFile is needed because a plain Windows path would have its drive letter read as a
    // URL scheme.
    if (!folder.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

} // namespace mavo::app

#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class QTimer;

namespace mavo::app {

struct ManagerServices;
class ShownCameras;

// The recordings a full disk stopped, gathered into one dialog: each camera
// asked to stop waits for its end, which becomes a row (salvaged or not,
// with the camera's name and slot); the dialog is asked for once the last
// waiting camera ended, or 2500 ms after the latest end. Keeps the folder of
// the salvaged files for the dialog's button until it is acknowledged. GUI
// thread only.
class DiskFullBatch : public QObject
{
    Q_OBJECT

public:
    DiskFullBatch(const ManagerServices& services, const ShownCameras& shown, QObject* parent = nullptr);

    // The camera's recording was asked to stop for a full disk.
    void addPending(const QString& cameraId);
    // A disk-full stop of the camera ended with that file.
    void addEnded(const QString& cameraId, const QString& filePath, bool ok);
    void acknowledgeDialog();
    void openSalvageFolder();

Q_SIGNALS:
    void dialogRequested(const QVariantMap& payload);

private:
    void appendRow(const QString& cameraId, const QString& filePath, bool ok);
    void emitDialog();

    const ManagerServices& m_services;
    const ShownCameras& m_shown;
    QTimer* m_dialogTimer = nullptr;
    QSet<QString> m_pendingCameras;
    QVariantList m_rows;
    QString m_salvageFolder;
};

} // namespace mavo::app

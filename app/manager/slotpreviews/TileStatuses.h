#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace mavo::app {

class DeviceDiscovery;
class FirstConnectGraces;
class ShownCameras;
class SlotPreviews;
class WirelessCameras;
struct ManagerServices;

// What the tiles and the status dots show, as QML binds to it: the status
// and the connection type of every slot of the layout, and the dot and link of every registered camera,
// computed from the shown cameras, the layout, the registry, the Wi-Fi
// connect state, the slot previews' deferral of a first error and the
// wireless cameras' connect and link. Each map is computed again whenever
// one of those inputs tells of a change (the listed devices included), and
// its signal goes out only when the map changed. Made after the concerns it
// asks. GUI thread.
class TileStatuses : public QObject
{
    Q_OBJECT
    // Slot id to "streaming", "connecting" or "error".
    Q_PROPERTY(QVariantMap slotStatuses READ slotStatuses NOTIFY slotStatusesChanged)
    // Slot id to "wired" or "wireless", what the slot holds.
    Q_PROPERTY(QVariantMap slotConnectionTypes READ slotConnectionTypes NOTIFY slotConnectionTypesChanged)
    // Registered camera id to its dot: "streaming", "online" or "error".
    Q_PROPERTY(QVariantMap registeredCameraStatuses READ registeredCameraStatuses
                   NOTIFY registeredCameraStatusesChanged)
    // Registered camera id to whether its device or link is present.
    Q_PROPERTY(QVariantMap registeredCameraLinks READ registeredCameraLinks NOTIFY registeredCameraLinksChanged)

public:
    TileStatuses(const ManagerServices& services, const ShownCameras& shown, const FirstConnectGraces& graces,
                 const DeviceDiscovery& discovery, const SlotPreviews& previews, const WirelessCameras& wireless,
                 QObject* parent = nullptr);

    QVariantMap slotStatuses() const { return m_slotStatuses; }
    QVariantMap slotConnectionTypes() const { return m_slotConnectionTypes; }
    QVariantMap registeredCameraStatuses() const { return m_registeredCameraStatuses; }
    QVariantMap registeredCameraLinks() const { return m_registeredCameraLinks; }

    // The dot of a tile from what its host feeds it.
    Q_INVOKABLE QString statusDot(const QString& cameraType, const QString& cameraStatus, bool linkOk) const;

    // Follows the signals of the services set now (registry, layout, Wi-Fi
    // connect) and computes again; for every change of one of them.
    void watchServices();
    // Asks nothing any more: the concerns it asks are going.
    void shutDown();

public Q_SLOTS:
    // Computes now and once more after the current event, when whoever else
    // listens to the same change has acted on it.
    void refresh();

Q_SIGNALS:
    void slotStatusesChanged();
    void slotConnectionTypesChanged();
    void registeredCameraStatusesChanged();
    void registeredCameraLinksChanged();

private:
    void compute();
    // The status and the connection type of every slot of the layout.
    void computeSlots(QVariantMap& statuses, QVariantMap& types) const;

    const ManagerServices& m_services;
    const ShownCameras& m_shown;
    const SlotPreviews& m_previews;
    const WirelessCameras& m_wireless;
    QList<QMetaObject::Connection> m_serviceConnections;
    bool m_settlePending = false;
    bool m_shutDown = false;
    QVariantMap m_slotStatuses;
    QVariantMap m_slotConnectionTypes;
    QVariantMap m_registeredCameraStatuses;
    QVariantMap m_registeredCameraLinks;
};

} // namespace mavo::app

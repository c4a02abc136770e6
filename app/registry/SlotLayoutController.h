/*
 * Offers the slot layout to the UI through Qt properties and invokable calls. Reads come from the
 * members, and writes go through setters that announce changes with the signal named in the
 * property. Loading and the two camera handlers are plain methods for C++ callers.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace mavo::app {

class CameraRegistry;
class LocalSettingsStore;

// Which registered camera the live grid shows in which cell. There are
// always two slots, "slot-1" and "slot-2"; the layout mode only decides how
// many are visible. Assignments, mode and selection are written through to
// the settings store; the zoom lives in memory.
class SlotLayoutController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString layoutMode READ layoutMode WRITE setLayoutMode NOTIFY layoutChanged)
    Q_PROPERTY(int layoutModeInt READ layoutModeInt NOTIFY layoutChanged)
    Q_PROPERTY(QVariantList layoutSlots READ layoutSlots NOTIFY layoutChanged)
    Q_PROPERTY(QString selectedSlotId READ selectedSlotId WRITE setSelectedSlotId NOTIFY selectionChanged)
    Q_PROPERTY(QString zoomedCameraId READ zoomedCameraId NOTIFY zoomedChanged)
    Q_PROPERTY(int slotCount READ slotCount NOTIFY layoutChanged)

public:
    // slotCount() uses the mode's number as a count of slots, which fits Single and Dual but not
    // Quad.
    enum LayoutModeInt { Empty = 0, Single = 1, Dual = 2, Quad = 3 };
    Q_ENUM(LayoutModeInt)

    SlotLayoutController(LocalSettingsStore* store, CameraRegistry* registry, QObject* parent = nullptr);
    ~SlotLayoutController() override;

    QString layoutMode() const { return m_layoutMode; }
    int layoutModeInt() const;
    QVariantList layoutSlots() const;
    QString selectedSlotId() const { return m_selectedSlotId; }
    QString zoomedCameraId() const { return m_zoomedCameraId; }
    int slotCount() const;

    Q_INVOKABLE void setLayoutMode(const QString& mode);
    Q_INVOKABLE void setSelectedSlotId(const QString& slotId);
    // False for an unknown slot or camera; a blank camera id clears the slot.
    Q_INVOKABLE bool assignCamera(const QString& slotId, const QString& registeredCameraId);
    Q_INVOKABLE bool clearSlot(const QString& slotId);
    Q_INVOKABLE QString registeredCameraIdInSlot(const QString& slotId) const;
    // The number (1 or 2) of the shown slot holding the registration, else 0.
    int slotNumberOf(const QString& registeredCameraId) const;
    Q_INVOKABLE QVariantMap slotAt(int index) const;
    Q_INVOKABLE QVariantList enrichedSlots() const;
    // Takes a preview camera id, not a registered one.
    Q_INVOKABLE void toggleZoom(const QString& cameraId);
    Q_INVOKABLE void clearZoom();
    Q_INVOKABLE bool swapSlots();
    Q_INVOKABLE QString firstEmptySlotId() const;

    // Announces the loaded state without saving it again.
    void loadFromSettings();
    void onCameraRegistered(const QString& registeredCameraId);
    void onCameraUnregistered(const QString& registeredCameraId);

Q_SIGNALS:
    void layoutChanged();
    void selectionChanged();
    void zoomedChanged();
    // Follows the write to the store, whereas layoutChanged precedes it in commit().
    void assignmentsChanged();
    // Sent once the slot list holds the camera, but before the layout is saved.
    void cameraAssignedToSlot(const QString& slotId, const QString& registeredCameraId);

private:
    int indexOfSlot(const QString& slotId) const;
    QString connectionTypeOf(const QString& registeredCameraId) const;
    void updateSlotConnectionType(QVariantMap& slot, const QString& registeredCameraId) const;
    void rebuildSlots();
    bool clearUnregisteredSlots();
    void commit();

    // Neither pointer is deleted here. Without a store nothing is saved or loaded; without a
    // registry no camera can be assigned.
    LocalSettingsStore* m_store = nullptr;
    CameraRegistry* m_registry = nullptr;
    QString m_layoutMode;
    // Maps with slotId, registeredCameraId ("" when empty) and, if known, connectionType; hidden
    // slots are included.
    QVariantList m_slotList;
    QString m_selectedSlotId;
    // Empty while nothing is zoomed.
    QString m_zoomedCameraId;
};

} // namespace mavo::app

/*
 * Keeps which registered camera sits in which grid slot, as a list of maps that holds the hidden
 * slots as well as the visible ones. Loading takes the list from the settings store, rebuilds it
 * in slot order and empties slots whose camera the registry does not know. Edits change the
 * members first and then go through commit(), which signals the views and hands mode, list and
 * selection to the store. The registry supplies connection types and display data, and decides
 * whether two registrations are one physical unit. Zoom is separate state, held as a preview
 * camera id.
 */
#include "registry/SlotLayoutController.h"

#include "registry/CameraRegistry.h"
#include "settings/LocalSettingsStore.h"
#include "settings/SettingsValues.h"
#include "settings/ShownCameraLimit.h"

#include <QHash>

namespace mavo::app {
namespace {

// Keys of a slot record. The settings store reads "slotId" and "registeredCameraId" from the same
// maps, so a key changed here alone would lose the assignments there.
const QString kSlotId = QStringLiteral("slotId");
const QString kRegId = QStringLiteral("registeredCameraId");
const QString kConnectionType = QStringLiteral("connectionType");

} // namespace

SlotLayoutController::SlotLayoutController(LocalSettingsStore* store, CameraRegistry* registry, QObject* parent)
    : QObject(parent),
      m_store(store),
      m_registry(registry),
      m_layoutMode(QStringLiteral("single")),
      m_slotList(slotListForLayoutMode(QStringLiteral("dual"))),
      m_selectedSlotId(QStringLiteral("slot-1"))
{
    // Brings the starting list into the form the other methods expect: one record per slot number,
    // in order.
    rebuildSlots();
}

SlotLayoutController::~SlotLayoutController() = default;

int SlotLayoutController::layoutModeInt() const
{
    // Anything but "dual" counts as Single; Empty and Quad are not returned.
    return m_layoutMode == QLatin1String("dual") ? Dual : Single;
}

int SlotLayoutController::slotCount() const
{
    // The number of the mode doubles as the count of visible slots, so single has to map to 1 and
    // dual to 2.
    return layoutModeIntFor(m_layoutMode);
}

QVariantList SlotLayoutController::layoutSlots() const
{
    // Cuts the full list down to the visible slots. In single mode a camera in slot-2 stays in
    // m_slotList but is absent here, and it reappears when the mode goes back to dual.
    return m_slotList.mid(0, qMin(slotCount(), int(m_slotList.size())));
}

int SlotLayoutController::indexOfSlot(const QString& slotId) const
{
    for (int i = 0; i < m_slotList.size(); ++i) {
        if (m_slotList.at(i).toMap().value(kSlotId).toString() == slotId)
            return i;
    }
    return -1;
}

// The record's own "type" wins. Without one, only a stable key starting with "wireless:" reveals
// the type; a wired type is not inferred, so the result may be "" for a known camera.
QString SlotLayoutController::connectionTypeOf(const QString& registeredCameraId) const
{
    if (registeredCameraId.isEmpty() || !m_registry)
        return {};
    const QVariantMap record = m_registry->cameraById(registeredCameraId);
    if (record.isEmpty())
        return {};
    const QString type = record.value(QStringLiteral("type")).toString();
    if (!type.isEmpty())
        return type;
    return record.value(QStringLiteral("stableKey")).toString().startsWith(QLatin1String("wireless:"))
        ? QStringLiteral("wireless")
        : QString();
}

void SlotLayoutController::updateSlotConnectionType(QVariantMap& slot, const QString& registeredCameraId) const
{
    // An unknown type removes the key instead of storing "", so a type left by the previous camera
    // cannot stay behind.
    const QString type = connectionTypeOf(registeredCameraId);
    if (type.isEmpty())
        slot.remove(kConnectionType);
    else
        slot.insert(kConnectionType, type);
}

void SlotLayoutController::rebuildSlots()
{
    // Remembers what each slot held by its id, since the incoming list may be short, unordered or
    // contain a slot twice; the later record of a duplicate wins.
    QHash<QString, QString> ids;
    QHash<QString, QString> types;
    for (const QVariant& v : std::as_const(m_slotList)) {
        const QVariantMap slot = v.toMap();
        const QString slotId = slot.value(kSlotId).toString();
        ids.insert(slotId, slot.value(kRegId).toString());
        types.insert(slotId, slot.value(kConnectionType).toString());
    }
    QVariantList rebuilt;
    QString firstKept;
    for (int number = 1; number <= kMaxShownCameras; ++number) {
        const QString slotId = slotIdForNumber(number);
        QString id = ids.value(slotId);
        // One camera, through either of its registrations, shows in one slot only.
        if (!id.isEmpty() && number == 2
            && (id == firstKept || (m_registry && m_registry->samePhysicalUnit(id, firstKept))))
            id.clear();
        // Slot 1 is handled first and its camera remembered, so the check on slot 2 can compare
        // against it. With A in both slots, slot-1 keeps A and slot-2 becomes empty.
        if (number == 1)
            firstKept = id;
        QVariantMap slot{{kSlotId, slotId}, {kRegId, id}};
        if (!id.isEmpty()) {
            // The registry's answer is preferred; the type held before fills in when the registry
            // has none.
            QString type = connectionTypeOf(id);
            if (type.isEmpty())
                type = types.value(slotId);
            if (!type.isEmpty())
                slot.insert(kConnectionType, type);
        }
        rebuilt.append(slot);
    }
    m_slotList = rebuilt;
}

// Empties slots whose camera the registry no longer has and tells whether any changed. It neither
// signals nor saves: the caller decides whether to commit(). Without a registry nothing can be
// judged, so the slots stay as they are.
bool SlotLayoutController::clearUnregisteredSlots()
{
    if (!m_registry || m_slotList.isEmpty())
        return false;
    bool changed = false;
    for (int i = 0; i < m_slotList.size(); ++i) {
        QVariantMap slot = m_slotList.at(i).toMap();
        const QString id = slot.value(kRegId).toString();
        if (id.isEmpty() || !m_registry->cameraById(id).isEmpty())
            continue;
        slot.insert(kRegId, QString());
        slot.remove(kConnectionType);
        m_slotList[i] = slot;
        changed = true;
    }
    return changed;
}

// The layout goes to the store before the selection, because setLayout() may move the store's
// selection to slot-1 and the second call puts this object's choice back. assignmentsChanged comes
// last, so its listeners find the store already updated.
void SlotLayoutController::commit()
{
    Q_EMIT layoutChanged();
    if (m_store) {
        m_store->setLayout(m_layoutMode, m_slotList);
        m_store->setSelectedSlotId(m_selectedSlotId);
    }
    Q_EMIT assignmentsChanged();
}

// Replaces mode, slots and selection with the stored ones. The signals wait until all three are in
// place, so no listener sees a mix of old and new, and nothing is written back to the store here.
void SlotLayoutController::loadFromSettings()
{
    if (!m_store)
        return;
    m_layoutMode = normalizeLayoutMode(m_store->layoutMode());
    m_slotList = m_store->layoutSlots();
    if (m_slotList.isEmpty())
        m_slotList = slotListForLayoutMode(m_layoutMode);
    rebuildSlots();
    clearUnregisteredSlots();
    const QString selected = m_store->selectedSlotId();
    m_selectedSlotId = selected.isEmpty() ? QStringLiteral("slot-1") : selected;
    Q_EMIT layoutChanged();
    Q_EMIT selectionChanged();
    Q_EMIT assignmentsChanged();
}

// Puts a camera in a slot, taking it out of any other slot first. With A in slot-1, assigning A to
// slot-2 moves it and leaves slot-1 empty. A blank id clears the slot; an unknown slot or camera
// returns false and changes nothing.
bool SlotLayoutController::assignCamera(const QString& slotId, const QString& registeredCameraId)
{
    const int target = indexOfSlot(slotId);
    if (target < 0)
        return false;
    const QString id = registeredCameraId.trimmed();
    if (id.isEmpty())
        return clearSlot(slotId);
    if (!m_registry || m_registry->cameraById(id).isEmpty())
        return false;
    for (int i = 0; i < m_slotList.size(); ++i) {
        if (i == target)
            continue;
        QVariantMap slot = m_slotList.at(i).toMap();
        const QString other = slot.value(kRegId).toString();
        // Another registration of the same physical unit counts as the same camera, so it has to
        // give up its slot too.
        if (other.isEmpty() || (other != id && !m_registry->samePhysicalUnit(id, other)))
            continue;
        slot.insert(kRegId, QString());
        m_slotList[i] = slot;
    }
    QVariantMap slot = m_slotList.at(target).toMap();
    slot.insert(kRegId, id);
    updateSlotConnectionType(slot, id);
    m_slotList[target] = slot;
    // The list must hold the new id by now, because setSelectedSlotId() reads the slot's camera
    // back from it.
    setSelectedSlotId(slotId);
    // Needed as well when the slot was selected before: setSelectedSlotId() then returns early and
    // would leave the store with the previous camera.
    if (m_store)
        m_store->setSelectedRegisteredCameraId(id);
    Q_EMIT cameraAssignedToSlot(slotId, id);
    commit();
    return true;
}

bool SlotLayoutController::clearSlot(const QString& slotId)
{
    const int index = indexOfSlot(slotId);
    if (index < 0)
        return false;
    QVariantMap slot = m_slotList.at(index).toMap();
    // A slot that is already empty counts as success, without signals or a save.
    if (slot.value(kRegId).toString().isEmpty())
        return true;
    slot.insert(kRegId, QString());
    slot.remove(kConnectionType);
    m_slotList[index] = slot;
    commit();
    return true;
}

// Exchanges the cameras while the slot ids stay where they are. One empty slot is allowed: A and
// "" become "" and A. Two empty slots, or a mode other than dual, give false.
bool SlotLayoutController::swapSlots()
{
    if (m_layoutMode != QLatin1String("dual") || m_slotList.size() < 2)
        return false;
    QVariantMap first = m_slotList.at(0).toMap();
    QVariantMap second = m_slotList.at(1).toMap();
    const QString a = first.value(kRegId).toString();
    const QString b = second.value(kRegId).toString();
    if (a.isEmpty() && b.isEmpty())
        return false;
    first.insert(kRegId, b);
    second.insert(kRegId, a);
    // The types are looked up again for the new cameras, since each map still carries the type of
    // the one it had.
    updateSlotConnectionType(first, b);
    updateSlotConnectionType(second, a);
    m_slotList[0] = first;
    m_slotList[1] = second;
    commit();
    return true;
}

void SlotLayoutController::setLayoutMode(const QString& mode)
{
    const QString normalized = normalizeLayoutMode(mode);
    if (normalized == m_layoutMode)
        return;
    m_layoutMode = normalized;
    // A selection that the new mode hides falls back to slot-1. Going from dual to single with
    // slot-2 selected, the count 1 is below the number 2, so it moves. commit() passes the new
    // selection to the store.
    if (indexOfSlot(m_selectedSlotId) < 0 || slotCount() < slotNumberOfId(m_selectedSlotId)) {
        m_selectedSlotId = QStringLiteral("slot-1");
        Q_EMIT selectionChanged();
    }
    if (!m_zoomedCameraId.isEmpty()) {
        bool keep = false;
        // The zoom survives only a change to dual in which a visible slot previews the zoomed
        // camera. Registered ids are translated first, because m_zoomedCameraId holds a preview
        // id.
        if (m_layoutMode == QLatin1String("dual") && m_registry) {
            for (const QVariant& v : layoutSlots()) {
                const QString id = v.toMap().value(kRegId).toString();
                keep = keep || (!id.isEmpty() && m_registry->previewCameraId(id) == m_zoomedCameraId);
            }
        }
        if (!keep) {
            m_zoomedCameraId.clear();
            Q_EMIT zoomedChanged();
        }
    }
    commit();
}

// Takes the id as given, without checking that such a slot exists; for an unknown one the store
// receives "" as the selected camera.
void SlotLayoutController::setSelectedSlotId(const QString& slotId)
{
    if (slotId == m_selectedSlotId)
        return;
    m_selectedSlotId = slotId;
    Q_EMIT selectionChanged();
    if (m_store) {
        m_store->setSelectedSlotId(slotId);
        m_store->setSelectedRegisteredCameraId(registeredCameraIdInSlot(slotId));
    }
}

QString SlotLayoutController::registeredCameraIdInSlot(const QString& slotId) const
{
    // Looks through the whole list, so a hidden slot answers as well.
    const int index = indexOfSlot(slotId);
    return index < 0 ? QString() : m_slotList.at(index).toMap().value(kRegId).toString();
}

int SlotLayoutController::slotNumberOf(const QString& registeredCameraId) const
{
    if (registeredCameraId.isEmpty())
        return 0;
    // Searches visible slots only: in single mode a camera held by slot-2 gives 0.
    for (const QVariant& value : layoutSlots()) {
        const QVariantMap slot = value.toMap();
        if (slot.value(kRegId).toString() != registeredCameraId)
            continue;
        const int number = shownSlotNumberOfId(slot.value(kSlotId).toString());
        if (number != 0)
            return number;
    }
    return 0;
}

QVariantMap SlotLayoutController::slotAt(int index) const
{
    // The index starts at 0, so 0 is slot-1. Hidden slots are reachable, and an index out of range
    // gives an empty map.
    return index >= 0 && index < kMaxShownCameras && index < m_slotList.size() ? m_slotList.at(index).toMap() : QVariantMap();
}

// Builds one display row per visible slot from copies, leaving the stored slots untouched. An
// empty slot or a missing registry leaves both lookup maps empty, so the text fields become "" and
// "online" false, and the row keeps its full set of keys.
QVariantList SlotLayoutController::enrichedSlots() const
{
    QVariantList rows;
    for (const QVariant& v : layoutSlots()) {
        QVariantMap row = v.toMap();
        const QString id = row.value(kRegId).toString();
        QVariantMap record;
        QVariantMap info;
        if (m_registry && !id.isEmpty()) {
            record = m_registry->cameraById(id);
            info = m_registry->cameraDisplayInfo(id);
        }
        // The UI name wins whenever its key exists, even with an empty value; only a missing key
        // leads to the record's own name.
        const QString shown = info.contains(QStringLiteral("displayNameForUi"))
            ? info.value(QStringLiteral("displayNameForUi")).toString()
            : record.value(QStringLiteral("displayName")).toString();
        const QString type = id.isEmpty() ? QString() : connectionTypeOf(id);
        row.insert(QStringLiteral("displayName"), shown);
        row.insert(QStringLiteral("nameUnresolved"), info.value(QStringLiteral("nameUnresolved")).toBool());
        row.insert(QStringLiteral("type"), type.isEmpty() ? row.value(kConnectionType).toString() : type);
        row.insert(QStringLiteral("online"), record.value(QStringLiteral("online")).toBool());
        row.insert(QStringLiteral("previewCameraId"),
                   m_registry && !id.isEmpty() ? m_registry->previewCameraId(id) : QString());
        row.insert(QStringLiteral("empty"), id.isEmpty());
        row.insert(QStringLiteral("shortId"), info.value(QStringLiteral("shortId")).toString());
        row.insert(QStringLiteral("nameDuplicated"), info.value(QStringLiteral("nameDuplicated")).toBool());
        rows.append(row);
    }
    return rows;
}

void SlotLayoutController::toggleZoom(const QString& cameraId)
{
    // Asking for the camera already zoomed ends the zoom; another id replaces it directly.
    if (cameraId == m_zoomedCameraId)
        m_zoomedCameraId.clear();
    else
        m_zoomedCameraId = cameraId;
    Q_EMIT zoomedChanged();
}

void SlotLayoutController::clearZoom()
{
    if (m_zoomedCameraId.isEmpty())
        return;
    m_zoomedCameraId.clear();
    Q_EMIT zoomedChanged();
}

// Counts hidden slots too, so single mode can return "slot-2" while slot-1 is taken. The result is
// "" when no slot is free.
QString SlotLayoutController::firstEmptySlotId() const
{
    for (const QVariant& v : m_slotList) {
        const QVariantMap slot = v.toMap();
        if (slot.value(kRegId).toString().isEmpty())
            return slot.value(kSlotId).toString();
    }
    return {};
}

// Does not place the new camera in a slot; it only uses the moment to drop assignments the
// registry no longer knows.
void SlotLayoutController::onCameraRegistered(const QString& registeredCameraId)
{
    if (registeredCameraId.trimmed().isEmpty())
        return;
    if (clearUnregisteredSlots())
        commit();
}

void SlotLayoutController::onCameraUnregistered(const QString& registeredCameraId)
{
    bool changed = false;
    // Clears by id without asking the registry, so the result does not depend on whether the
    // record is already gone from it. The check below catches other stale slots, and one commit()
    // covers both passes.
    for (int i = 0; i < m_slotList.size(); ++i) {
        QVariantMap slot = m_slotList.at(i).toMap();
        if (slot.value(kRegId).toString() != registeredCameraId)
            continue;
        slot.insert(kRegId, QString());
        slot.remove(kConnectionType);
        m_slotList[i] = slot;
        changed = true;
    }
    if (clearUnregisteredSlots())
        changed = true;
    if (changed)
        commit();
}

} // namespace mavo::app

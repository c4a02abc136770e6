/*
 * Checks SlotLayoutController against a real LocalSettingsStore and CameraRegistry. init() opens
 * this trio on a fresh SettingsHome and registers three cameras, two of which are one physical
 * unit reached by wire and wirelessly. Tests change the layout and then look at the controller,
 * its signals and the store; closing and reopening the trio stands for a program restart. The
 * order of opening and closing matters, since the controller works on the registry and both work
 * on the store.
 */
#include "registry/CameraRegistry.h"
#include "settings/LocalSettingsStore.h"
#include "RegistryFixture.h"
#include "registry/SlotLayoutController.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace mavo::app;

namespace {

// The least a stored slot needs. The connection type is left out, so whatever a test sees of it
// was filled in by the controller.
QVariantMap slotRecord(const QString& slotId, const QString& id)
{
    return {{"slotId", slotId}, {"registeredCameraId", id}};
}

} // namespace

class TestSlotLayout : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsHome> m_home;
    // Store, registry and controller are declared in the order they depend on each other, so they
    // are also destroyed in the reverse order.
    std::unique_ptr<LocalSettingsStore> m_store;
    std::unique_ptr<CameraRegistry> m_registry;
    std::unique_ptr<SlotLayoutController> m_layout;
    QString m_wired;    // "A": a wired registration
    QString m_wireless; // the wireless registration of A's physical unit
    QString m_other;    // "B": another wired camera

    // Starts like the program does: store, registry, layout, then the
    // registry's registration signals.
    void openProgram()
    {
        m_store = std::make_unique<LocalSettingsStore>();
        m_store->load();
        m_registry = std::make_unique<CameraRegistry>(m_store.get());
        m_layout = std::make_unique<SlotLayoutController>(m_store.get(), m_registry.get());
        // The registry loads ahead of the layout, because loading the layout checks each slot's
        // camera against the known registrations. The other way round, valid slots would look like
        // unknown cameras and be emptied.
        m_registry->loadFromSettings();
        m_layout->loadFromSettings();
        // Connected after both loads, so the controller hears only of registrations that come and
        // go while running.
        connect(m_registry.get(), &CameraRegistry::cameraRegistered, m_layout.get(),
                &SlotLayoutController::onCameraRegistered);
        connect(m_registry.get(), &CameraRegistry::cameraUnregistered, m_layout.get(),
                &SlotLayoutController::onCameraUnregistered);
    }

    void closeProgram()
    {
        // Users go before what they use. Resetting an empty pointer does nothing, so closing twice
        // in a row is fine.
        m_layout.reset();
        m_registry.reset();
        m_store.reset();
    }

    // Writes a stored layout the way an earlier run left it.
    void storeLayout(const QString& mode, const QVariantList& slots, const QString& selected)
    {
        // The running objects are closed first, so they cannot write over the new layout. The
        // inner block then ends the temporary store before openProgram reads the files.
        closeProgram();
        {
            LocalSettingsStore store;
            store.load();
            store.setLayout(mode, slots);
            store.setSelectedSlotId(selected);
        }
        openProgram();
    }

private Q_SLOTS:
    void init()
    {
        // The home must exist before the store is opened, and cleanup() removes it last for the
        // same reason.
        m_home = std::make_unique<SettingsHome>();
        openProgram();
        m_wired = m_registry->registerWired("/dev/video0", "RKA510", "cam_000000000000", "RKA510", "1");
        // Passing the wired camera's unit id to registerWireless is what makes the two
        // registrations one physical camera.
        const QString unit = m_registry->cameraById(m_wired).value("physicalUnitId").toString();
        m_wireless = m_registry->registerWireless("2", "", "", unit, "RKA510", "NOLT_Cam01");
        // No device id, so this camera is offline, and it has a name of its own, "Side".
        // enrichedRows relies on both.
        m_other = m_registry->registerWired("/dev/video1", "RKA510", "", "RKA510", "3", QString(), 0, QString(), "Side");
    }
    void cleanup()
    {
        closeProgram();
        m_home.reset();
    }

    // Without store and registry the controller must still answer with its defaults, and refuse to
    // assign a camera.
    void construction()
    {
        SlotLayoutController fresh(nullptr, nullptr);
        QCOMPARE(fresh.layoutMode(), QStringLiteral("single"));
        QCOMPARE(fresh.selectedSlotId(), QStringLiteral("slot-1"));
        QCOMPARE(fresh.slotAt(0).value("slotId").toString(), QStringLiteral("slot-1"));
        // The second slot exists in single mode too. slotAt reaches it, while layoutSlots lists
        // only the visible one; an index past both gives an empty map.
        QCOMPARE(fresh.slotAt(1).value("slotId").toString(), QStringLiteral("slot-2"));
        QVERIFY(fresh.slotAt(2).isEmpty());
        QCOMPARE(fresh.layoutSlots().size(), 1);
        QVERIFY(!fresh.assignCamera("slot-1", "reg_x"));
        const QVariantMap row = fresh.enrichedSlots().constFirst().toMap();
        QVERIFY(row.value("empty").toBool());
        QCOMPARE(row.value("previewCameraId").toString(), QString());
    }

    // Assigning a camera that is already shown elsewhere moves it: slot-1 is emptied, slot-2
    // filled and selected.
    void assignMovesCameraBetweenSlots()
    {
        m_layout->setLayoutMode("dual");
        QVERIFY(m_layout->assignCamera("slot-1", m_wired));
        SignalLog log;
        log.watch(m_layout.get(), &SlotLayoutController::cameraAssignedToSlot, "cameraAssignedToSlot");
        log.watch(m_layout.get(), &SlotLayoutController::layoutChanged, "layoutChanged");
        log.watch(m_layout.get(), &SlotLayoutController::assignmentsChanged, "assignmentsChanged");
        log.watch(m_layout.get(), &SlotLayoutController::selectionChanged, "selectionChanged");
        // Copies the stored slots at the moment of the signal, which proves that the store is
        // written before assignmentsChanged goes out. A listener may therefore read the store.
        QVariantList storedAtAssignments;
        connect(m_layout.get(), &SlotLayoutController::assignmentsChanged, this,
                [&] { storedAtAssignments = m_store->layoutSlots(); });

        QVERIFY(m_layout->assignCamera("slot-2", " " + m_wired + " "));
        // The selection is announced first, as it moves from slot-1 to slot-2 with the assignment.
        QCOMPARE(log.events,
                 QStringList({"selectionChanged", "cameraAssignedToSlot", "layoutChanged", "assignmentsChanged"}));
        QCOMPARE(m_layout->registeredCameraIdInSlot("slot-1"), QString());
        QCOMPARE(m_layout->registeredCameraIdInSlot("slot-2"), m_wired);
        QCOMPARE(m_layout->slotAt(1).value("connectionType").toString(), QStringLiteral("wired"));
        QCOMPARE(m_layout->selectedSlotId(), QStringLiteral("slot-2"));
        QCOMPARE(m_store->selectedSlotId(), QStringLiteral("slot-2"));
        // The store keeps the selected camera next to the selected slot, and both must follow the
        // move.
        QCOMPARE(m_store->selectedRegisteredCameraId(), m_wired);
        QCOMPARE(storedAtAssignments.at(1).toMap().value("registeredCameraId").toString(), m_wired);
        QCOMPARE(storedAtAssignments.at(0).toMap().value("registeredCameraId").toString(), QString());
    }

    // The two registrations have different ids but share a physical unit, so showing the wireless
    // one takes the wired one out of slot-1.
    void oneCameraOccupiesOneSlot()
    {
        m_layout->setLayoutMode("dual");
        QVERIFY(m_layout->assignCamera("slot-1", m_wired));
        QVERIFY(m_layout->assignCamera("slot-2", m_wireless));
        QCOMPARE(m_layout->registeredCameraIdInSlot("slot-1"), QString());
        QCOMPARE(m_layout->slotAt(1).value("connectionType").toString(), QStringLiteral("wireless"));
        QCOMPARE(m_layout->firstEmptySlotId(), QStringLiteral("slot-1"));
    }

    // Covers calls that must leave the layout alone. Some return false for bad input, others
    // return true since the wanted state already holds; neither kind may emit a signal.
    void refusedAssignments()
    {
        QSignalSpy layout(m_layout.get(), &SlotLayoutController::layoutChanged);
        QSignalSpy assigned(m_layout.get(), &SlotLayoutController::cameraAssignedToSlot);
        // Slot ids are case-sensitive.
        QVERIFY(!m_layout->assignCamera("Slot-1", m_wired));
        QVERIFY(!m_layout->assignCamera("slot-1", "reg_unknown"));
        // A blank camera id means "empty this slot", which slot-1 already is, so the call succeeds
        // without a change.
        QVERIFY(m_layout->assignCamera("slot-1", "  "));
        QVERIFY(m_layout->clearSlot("slot-1"));
        QVERIFY(!m_layout->clearSlot("slot-3"));
        QCOMPARE(layout.count(), 0);
        QCOMPARE(assigned.count(), 0);
    }

    void loadEmptiesSecondRegistrationOfOneCamera()
    {
        storeLayout("dual", {slotRecord("slot-1", m_wired), slotRecord("slot-2", m_wireless)}, "slot-2");
        closeProgram();
        // Read after closing, so anything written on the way out is included and the comparison
        // covers reopening alone.
        const QByteArray files = m_home->storedFiles();
        openProgram();
        QCOMPARE(m_layout->registeredCameraIdInSlot("slot-1"), m_wired);
        QCOMPARE(m_layout->registeredCameraIdInSlot("slot-2"), QString());
        // The duplicate is emptied in memory only; loading must not rewrite the files.
        QCOMPARE(m_home->storedFiles(), files);
    }

    void loadHidesAndDropsSlots()
    {
        // The records are stored in reverse order and one names an unregistered camera. Loading
        // goes by slotId, so m_other still lands in slot-2, and slot-1 ends up empty.
        storeLayout("single", {slotRecord("slot-2", m_other), slotRecord("slot-1", "reg_gone")}, "slot-1");
        QCOMPARE(m_layout->layoutSlots().size(), 1);
        QCOMPARE(m_layout->registeredCameraIdInSlot("slot-1"), QString());
        // Single mode hides slot-2 but does not clear it.
        QCOMPARE(m_layout->slotAt(1).value("registeredCameraId").toString(), m_other);
        QCOMPARE(m_layout->firstEmptySlotId(), QStringLiteral("slot-1"));
        const QVariantList rows = m_layout->enrichedSlots();
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows.constFirst().toMap().value("empty").toBool());
    }

    // Compares the row of an online camera without a given name to that of an offline one with a
    // name.
    void enrichedRows()
    {
        m_layout->setLayoutMode("dual");
        m_layout->assignCamera("slot-1", m_wired);
        m_layout->assignCamera("slot-2", m_other);
        const QVariantList rows = m_layout->enrichedSlots();
        const QVariantMap first = rows.at(0).toMap();
        // No name was given at registration, so the registry's generated one appears.
        QCOMPARE(first.value("displayName").toString(), QStringLiteral("유선 카메라 1"));
        QVERIFY(first.value("online").toBool());
        QCOMPARE(first.value("previewCameraId").toString(), QStringLiteral("cam_000000000000"));
        QCOMPARE(first.value("type").toString(), QStringLiteral("wired"));
        QVERIFY(!first.contains("displayNameForUi"));
        const QVariantMap second = rows.at(1).toMap();
        QCOMPARE(second.value("displayName").toString(), QStringLiteral("Side"));
        // An offline camera has no live device id, so the row carries cam_pending_ plus the
        // registration id in its place.
        QCOMPARE(second.value("previewCameraId").toString(), "cam_pending_" + m_other);
        QVERIFY(!second.value("online").toBool());
    }

    // Follows one sequence: swapping is refused in single mode and with two empty slots, and works
    // once one slot is filled.
    void swapAndModes()
    {
        QVERIFY(!m_layout->swapSlots());
        QSignalSpy layout(m_layout.get(), &SlotLayoutController::layoutChanged);
        // "2x2" ends up as dual. "DUAL" below is then the same mode again and emits nothing.
        m_layout->setLayoutMode("2x2");
        QCOMPARE(m_layout->layoutMode(), QStringLiteral("dual"));
        QCOMPARE(m_layout->layoutModeInt(), 2);
        QCOMPARE(layout.count(), 1);
        m_layout->setLayoutMode("DUAL");
        QCOMPARE(layout.count(), 1);
        QVERIFY(!m_layout->swapSlots());
        m_layout->assignCamera("slot-1", m_wired);
        QVERIFY(m_layout->swapSlots());
        QCOMPARE(m_layout->registeredCameraIdInSlot("slot-2"), m_wired);
        // The slot emptied by the swap must drop its connection type together with its camera.
        QVERIFY(!m_layout->slotAt(0).contains("connectionType"));
        // The selection stays with the slot and does not travel with the camera.
        QCOMPARE(m_layout->selectedSlotId(), QStringLiteral("slot-1"));
        QCOMPARE(m_store->layoutSlots().at(1).toMap().value("registeredCameraId").toString(), m_wired);
    }

    // Numbers start at 1, and 0 means that the camera is not shown.
    void slotNumbers()
    {
        m_layout->setLayoutMode("dual");
        m_layout->assignCamera("slot-2", m_wired);
        m_layout->assignCamera("slot-1", m_other);
        QCOMPARE(m_layout->slotNumberOf(m_other), 1);
        QCOMPARE(m_layout->slotNumberOf(m_wired), 2);
        // The lookup goes by registration id: the wireless registration gets 0 although its
        // physical unit is in slot-2 through the wired one.
        QCOMPARE(m_layout->slotNumberOf(m_wireless), 0);
        QCOMPARE(m_layout->slotNumberOf(QString()), 0);
        // A hidden slot shows nothing.
        m_layout->setLayoutMode("single");
        QCOMPARE(m_layout->slotNumberOf(m_wired), 0);
        QCOMPARE(m_layout->slotNumberOf(m_other), 1);
    }

    void singleModeSelectionAndZoom()
    {
        m_layout->setLayoutMode("dual");
        // This also selects slot-2, so the switch to single mode has both a selection and a zoom
        // to take back.
        m_layout->assignCamera("slot-2", m_wired);
        m_layout->toggleZoom("cam_000000000000");
        SignalLog log;
        log.watch(m_layout.get(), &SlotLayoutController::selectionChanged, "selectionChanged");
        log.watch(m_layout.get(), &SlotLayoutController::zoomedChanged, "zoomedChanged");
        log.watch(m_layout.get(), &SlotLayoutController::layoutChanged, "layoutChanged");
        m_layout->setLayoutMode("single");
        // Slot-2 held the selected and zoomed camera. Both are put right before layoutChanged, so
        // its listeners do not find a hidden slot selected or zoomed.
        QCOMPARE(log.events, QStringList({"selectionChanged", "zoomedChanged", "layoutChanged"}));
        QCOMPARE(m_layout->selectedSlotId(), QStringLiteral("slot-1"));
        QCOMPARE(m_layout->zoomedCameraId(), QString());
        // Slot 2 keeps its camera while hidden.
        QCOMPARE(m_layout->slotAt(1).value("registeredCameraId").toString(), m_wired);

        // Returning to dual keeps a zoom whose camera sits in a slot, here slot-2. The unknown id
        // tried next is accepted by toggleZoom but dropped at the same switch, as no slot shows
        // it.
        m_layout->toggleZoom("cam_000000000000");
        m_layout->setLayoutMode("dual");
        QCOMPARE(m_layout->zoomedCameraId(), QStringLiteral("cam_000000000000"));
        m_layout->setLayoutMode("single");
        m_layout->toggleZoom("cam_unknown");
        m_layout->setLayoutMode("dual");
        QCOMPARE(m_layout->zoomedCameraId(), QString());

        QSignalSpy zoomed(m_layout.get(), &SlotLayoutController::zoomedChanged);
        m_layout->toggleZoom("cam_x");
        // The same id a second time ends the zoom. clearZoom then finds nothing to clear and stays
        // silent, so the count remains 2.
        m_layout->toggleZoom("cam_x");
        QCOMPARE(zoomed.count(), 2);
        QCOMPARE(m_layout->zoomedCameraId(), QString());
        m_layout->clearZoom();
        QCOMPARE(zoomed.count(), 2);
    }

    // Relies on the connections made in openProgram: the controller learns of the removal through
    // the registry's signal, not through a call from the test.
    void registryAnnouncements()
    {
        m_layout->setLayoutMode("dual");
        m_layout->assignCamera("slot-1", m_other);
        QSignalSpy assignments(m_layout.get(), &SlotLayoutController::assignmentsChanged);
        const QString added = m_registry->registerWired("/dev/video7", "RKA510", "", "RKA510", "7");
        QVERIFY(!added.isEmpty());
        // A new registration is not placed in a slot by itself, even with slot-2 free.
        QCOMPARE(assignments.count(), 0);
        QVERIFY(m_registry->unregisterCamera(m_other));
        QCOMPARE(assignments.count(), 1);
        QCOMPARE(m_layout->registeredCameraIdInSlot("slot-1"), QString());
        // The emptied slot is stored too, so the removed id does not come back at the next start.
        QCOMPARE(m_store->layoutSlots().constFirst().toMap().value("registeredCameraId").toString(), QString());
    }

    void layoutSurvivesRestart()
    {
        m_layout->setLayoutMode("dual");
        m_layout->assignCamera("slot-1", m_other);
        m_layout->assignCamera("slot-2", m_wireless);
        // The last assignment had selected slot-2. Choosing slot-1 shows that the explicit choice
        // is stored and not just the result of an assignment.
        m_layout->setSelectedSlotId("slot-1");
        closeProgram();
        openProgram();
        QCOMPARE(m_layout->layoutMode(), QStringLiteral("dual"));
        QCOMPARE(m_layout->registeredCameraIdInSlot("slot-1"), m_other);
        QCOMPARE(m_layout->registeredCameraIdInSlot("slot-2"), m_wireless);
        QCOMPARE(m_layout->slotAt(1).value("connectionType").toString(), QStringLiteral("wireless"));
        QCOMPARE(m_layout->selectedSlotId(), QStringLiteral("slot-1"));
        // The stored camera follows the selected slot, so it is the one in slot-1.
        QCOMPARE(m_store->selectedRegisteredCameraId(), m_other);
    }
};

QTEST_GUILESS_MAIN(TestSlotLayout)
#include "tst_slotlayout.moc"

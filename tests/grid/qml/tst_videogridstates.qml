import QtQuick
import QtQuick.Controls
import QtTest
import MAVOCameraManager
import "../../controls/qml/helpers.js" as Helpers

// Slot states and placeholders that follow the camera manager's deferral,
// link, Wi-Fi and recording queries. The manager below answers them from tables the tests
// fill; it shadows the real `camera` for this file only. The registry and
// the slot layout are the real ones.
TestCase {
    id: testCase
    name: "VideoGridStates"
    width: 1100
    height: 700
    visible: true
    when: windowShown

    QtObject {
        id: camera

        property var activeCameras: []
        property var devices: []
        property int firstConnectDeferEpoch: 0
        property var frameTicks: ({})
        property string selectedCameraId: ""

        property var deferred: ({})
        property var linkOk: ({})
        property var wifiPending: ({})

        function shouldDeferFirstConnectError(id) { return !!deferred[id] }
        function registeredCameraLinkOk(id) { return !!linkOk[id] }
        function wirelessWifiConnectPending(id) { return !!wifiPending[id] }

        // What the real manager publishes for the tiles, made from the
        // tables above the way it makes it from its services.
        property int layoutRevision: 0
        readonly property QtObject tileStatuses: QtObject {
            readonly property var slotStatuses: {
                camera.layoutRevision
                camera.firstConnectDeferEpoch
                registry.cameras
                const statuses = {}
                const slots = layout.enrichedSlots()
                for (let i = 0; i < slots.length; ++i)
                    statuses[slots[i].slotId] = camera.slotStatus(slots[i])
                return statuses
            }
            readonly property var slotConnectionTypes: {
                camera.layoutRevision
                registry.cameras
                const types = {}
                const slots = layout.enrichedSlots()
                for (let i = 0; i < slots.length; ++i)
                    types[slots[i].slotId] = camera.slotHoldsWireless(slots[i]) ? "wireless" : "wired"
                return types
            }
            readonly property var registeredCameraLinks: camera.linkOk
            function statusDot(type, status, online) {
                if (type === "wireless")
                    return online ? "online" : "error"
                return status === "streaming" || status === "error" ? status : (online ? "online" : "error")
            }
        }
        function slotHoldsWireless(slot) {
            const rec = slot.registeredCameraId ? registry.cameraById(slot.registeredCameraId) : null
            return rec && rec.type ? rec.type === "wireless"
                                   : slot.type === "wireless" || slot.connectionType === "wireless"
        }
        function slotStatus(slot) {
            const reg = slot.registeredCameraId
            if (!reg)
                return "error"
            const wireless = slotHoldsWireless(slot)
            const live = CameraRows.byRegisteredId(activeCameras, reg)
                         || CameraRows.byId(activeCameras, slot.previewCameraId)
            let status = live && live.status ? String(live.status) : ""
            if (status === "error" && (deferred[reg] || (wireless && wifiPending[reg])))
                status = "connecting"
            if (status === "")
                status = deferred[reg] || (wireless && linkOk[reg]) ? "connecting" : "error"
            return wireless && wifiPending[reg] && status !== "streaming" ? "connecting" : status
        }

        function records(row) {
            return row.recording || ["starting", "recording", "warning"].indexOf(row.recordingStatus) >= 0
        }
        function activeRecordingCount() {
            return activeCameras.filter(function(r) { return r.id && records(r) }).length
        }
        function eligibleRecordingStartCount() {
            return activeCameras.filter(function(r) {
                return r.id && r.status === "streaming" && !r.recording && !r.recordingPending
            }).length
        }
        function canStopRecordingAll() {
            const recording = activeCameras.filter(function(r) { return r.id && records(r) })
            return recording.length > 0 && recording.every(function(r) {
                return r.status === "streaming" && !r.recordingPending
            })
        }
        function reset() {
            deferred = {}
            linkOk = {}
            wifiPending = {}
            activeCameras = []
            frameTicks = {}
            firstConnectDeferEpoch += 1
        }
    }

    Connections {
        target: layout
        function onLayoutChanged() { camera.layoutRevision += 1 }
        function onAssignmentsChanged() { camera.layoutRevision += 1 }
    }

    GridTestRig {
        id: rig
        testCase: testCase
    }

    Component {
        id: hostComponent
        Item {
            width: 1016
            height: 616
            property alias grid: videoGrid
            VideoGrid {
                id: videoGrid
                activeCameras: camera.activeCameras
                layoutMode: layout.layoutModeInt
                zoomedCameraId: layout.zoomedCameraId
                selectedCameraId: camera.selectedCameraId
                frameTicks: camera.frameTicks
                onAssignRequested: function(slotId, regId) { layout.assignCamera(slotId, regId) }
                onClearSlotRequested: function(slotId) { layout.clearSlot(slotId) }
            }
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function init() {
        camera.reset()
        rig.reset()
    }

    function cleanup() {
        camera.reset()
        rig.reset()
    }

    function makeHost() {
        const host = createTemporaryObject(hostComponent, testCase)
        verify(host)
        return host
    }

    // Waits a little: a tile's parts come with its delegate, which a loaded
    // machine may create a few frames later.
    function child(root, name) {
        let found = null
        tryVerify(function() { found = Helpers.findChild(root, name); return found !== null }, 3000, name)
        return found
    }

    function cell(host, slotId) {
        return child(host.grid, "slotCell_" + slotId)
    }

    function spy(target, signalName) {
        return createTemporaryObject(spyComponent, testCase, { target: target, signalName: signalName })
    }

    function row(id, regId, status, extra) {
        const r = { id: id, name: "Live " + id, type: "wired", status: status, registeredCameraId: regId,
                    recording: false, recordingPending: false, recordingStatus: "idle", recordingStartedAtMs: 0 }
        for (const key in (extra || {}))
            r[key] = extra[key]
        return r
    }

    function bumpEpoch() { camera.firstConnectDeferEpoch += 1 }

    function doubleTap(item) {
        // A press the machine holds back beyond the long-press threshold
        // would make a long press of a tap.
        const tap = Helpers.findChild(item, "videoTap")
        verify(tap, "videoTap")
        tap.longPressThreshold = 60
        for (let i = 0; i < 2; ++i) {
            touchEvent(item).press(0, item, item.width / 2, item.height / 2).commit()
            touchEvent(item).release(0, item, item.width / 2, item.height / 2).commit()
        }
    }

    // The picker of slot 1 once its wired camera shows the failure
    // placeholder.
    function failurePicker(host) {
        let picker = null
        tryVerify(function() {
            const c = Helpers.findChild(host.grid, "slotCell_slot-1")
            const failure = c ? Helpers.findChild(c, "offlineFailureLabel") : null
            picker = failure && failure.visible ? Helpers.findChild(c, "slotPicker") : null
            return picker !== null
        })
        return picker
    }

    function openPicker(picker) {
        mouseClick(picker)
        tryCompare(picker.popup, "opened", true)
    }

    function pickerRow(picker, index) {
        const row = picker.popup.contentItem.itemAtIndex(index)
        verify(row, "row " + index)
        return row
    }

    // ---- placeholders and the picker ----

    function test_picking_assigns_clears_and_repicks() {
        const regA = rig.registerWired("/dev/video40", "Front")
        const host = makeHost()
        const assign = spy(host.grid, "assignRequested")
        const clear = spy(host.grid, "clearSlotRequested")
        let picker = child(cell(host, "slot-1"), "slotPicker")
        compare(picker.count, 2)
        openPicker(picker)
        mouseClick(pickerRow(picker, 1))
        compare(assign.count, 1)
        compare(assign.signalArguments[0][0], "slot-1")
        compare(assign.signalArguments[0][1], regA)
        compare(layout.registeredCameraIdInSlot("slot-1"), regA)
        // No live row: the wired camera's failure shows once any grace ends.
        picker = failurePicker(host)
        compare(picker.currentIndex, 1)
        // The current row again: the request is sent again.
        openPicker(picker)
        mouseClick(pickerRow(picker, 1))
        compare(assign.count, 2)
        compare(assign.signalArguments[1][1], regA)
        picker = failurePicker(host)
        openPicker(picker)
        mouseClick(pickerRow(picker, 0))
        compare(clear.count, 1)
        compare(clear.signalArguments[0][0], "slot-1")
        compare(layout.registeredCameraIdInSlot("slot-1"), "")
        tryVerify(function() {
            const c = Helpers.findChild(host.grid, "slotCell_slot-1")
            return c && Helpers.findChild(c, "emptySlotTitleLabel") && Helpers.findChild(c, "emptySlotTitleLabel").visible
        }, 2000)
    }

    function test_keyboard_pick_assigns() {
        const regA = rig.registerWired("/dev/video40", "Front")
        const host = makeHost()
        const assign = spy(host.grid, "assignRequested")
        const picker = child(cell(host, "slot-1"), "slotPicker")
        openPicker(picker)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return)
        compare(assign.count, 1)
        compare(assign.signalArguments[0][1], regA)
        compare(layout.registeredCameraIdInSlot("slot-1"), regA)
    }

    function test_wired_failure_placeholder() {
        const reg = rig.registerWired("/dev/video40", "Front")
        layout.assignCamera("slot-1", reg)
        const host = makeHost()
        tryVerify(function() {
            const c = Helpers.findChild(host.grid, "slotCell_slot-1")
            return c && c.effectiveStatus === "error" && !c.tileVisible
        }, 6000)
        const c = cell(host, "slot-1")
        const failure = child(c, "offlineFailureLabel")
        verify(failure.visible)
        compare(failure.text, "연결 실패")
        verify(Qt.colorEqual(failure.color, "#FF6F6F"))
        const hint = child(c, "offlineConnectionHintLabel")
        verify(hint.visible)
        compare(hint.text, "카메라 연결 상태를 확인하세요")
        verify(!child(c, "emptySlotTitleLabel").visible)
        verify(Qt.colorEqual(child(c, "cellBackground").color, "transparent"))
        const picker = child(c, "slotPicker")
        compare(picker.model[picker.currentIndex].registeredCameraId, reg)
        compare(child(c, "offlineGroup").width, Math.min(c.width - 16, Math.max(170, hint.implicitWidth)))
    }

    function test_wireless_failure_shows_tile_not_placeholder() {
        const reg = rig.registerWireless("Air")
        layout.assignCamera("slot-1", reg)
        const host = makeHost()
        const reconnect = spy(host.grid, "tileWifiReconnect")
        const c = cell(host, "slot-1")
        tryCompare(c, "effectiveStatus", "error", 12000)
        verify(c.tileVisible)
        verify(!child(c, "offlineGroup").visible)
        compare(Helpers.findChild(c, "slotPicker"), null)
        const tile = child(c, "slotTile")
        compare(tile.cameraType, "wireless")
        compare(tile.cameraName, "Air")
        verify(!tile.settingsEnabled)
        const button = child(tile, "wirelessWifiReconnectButton")
        verify(button.visible)
        waitForRendering(tile)
        mouseClick(button)
        compare(reconnect.count, 1)
        compare(reconnect.signalArguments[0][0], reg)
    }

    function test_language_change_rebuilds_picker_rows() {
        const regA = rig.registerWired("/dev/video40", "Front")
        layout.assignCamera("slot-1", regA)
        const host = makeHost()
        tryVerify(function() {
            const c = Helpers.findChild(host.grid, "slotCell_slot-1")
            return c && !c.tileVisible
        }, 6000)
        verify(settingsStore.setLanguageAndRetranslate("en"))
        tryCompare(host.grid, "i18nRev", 1)
        const picker = child(cell(host, "slot-1"), "slotPicker")
        compare(picker.model[0].displayName, "(Empty)")
        compare(picker.displayText, "Front")
        compare(picker.model[picker.currentIndex].registeredCameraId, regA)
        compare(child(cell(host, "slot-1"), "offlineFailureLabel").text, "Connection failed")
    }

    // ---- effective status ----

    function test_wired_error_deferred_then_failed() {
        const reg = rig.registerWired("/dev/video40", "Front")
        layout.assignCamera("slot-1", reg)
        camera.deferred = { [reg]: true }
        camera.activeCameras = [row("cam_0123456789ab", reg, "error")]
        const host = makeHost()
        const c = cell(host, "slot-1")
        compare(c.effectiveStatus, "connecting")
        const tile = child(c, "slotTile")
        verify(tile.visible)
        verify(tile.compactConnecting)
        compare(child(tile, "connectionStatusLabel").text, "연결 중…")
        camera.deferred = {}
        bumpEpoch()
        compare(c.effectiveStatus, "error")
        // A live row keeps the tile even in error.
        verify(tile.visible)
        compare(child(tile, "connectionStatusLabel").text, "연결 실패")
    }

    function test_wired_without_row_deferred_shows_tile_then_placeholder() {
        const reg = rig.registerWired("/dev/video40", "Front")
        layout.assignCamera("slot-1", reg)
        camera.deferred = { [reg]: true }
        bumpEpoch()
        const host = makeHost()
        const c = cell(host, "slot-1")
        compare(c.effectiveStatus, "connecting")
        verify(c.tileVisible)
        compare(Helpers.findChild(c, "slotPicker"), null)
        const tile = child(c, "slotTile")
        compare(tile.cameraName, "Front")
        compare(tile.cameraId, "cam_pending_" + reg)
        verify(!tile.settingsEnabled)
        camera.deferred = {}
        bumpEpoch()
        verify(!c.tileVisible)
        verify(child(c, "offlineFailureLabel").visible)
    }

    function test_wireless_without_row_link_up_is_connecting() {
        const reg = rig.registerWireless("Air")
        layout.assignCamera("slot-1", reg)
        camera.linkOk = { [reg]: true }
        bumpEpoch()
        const host = makeHost()
        const c = cell(host, "slot-1")
        compare(c.effectiveStatus, "connecting")
        const tile = child(c, "slotTile")
        verify(tile.visible)
        verify(tile.registryOnline)
        compare(tile.effectiveStatus, "online")
        camera.linkOk = {}
        bumpEpoch()
        compare(c.effectiveStatus, "error")
        verify(child(tile, "wirelessWifiReconnectButton").visible)
        compare(tile.effectiveStatus, "error")
    }

    function test_wireless_error_row_turns_connecting_while_wifi_connect_pending() {
        const reg = rig.registerWireless("Air")
        layout.assignCamera("slot-1", reg)
        camera.activeCameras = [row("cam_wireless_0123456789ab", reg, "error", { type: "wireless" })]
        const host = makeHost()
        const c = cell(host, "slot-1")
        compare(c.effectiveStatus, "error")
        camera.wifiPending = { [reg]: true }
        bumpEpoch()
        compare(c.effectiveStatus, "connecting")
    }

    function test_streaming_row_is_never_overridden() {
        const reg = rig.registerWireless("Air")
        layout.assignCamera("slot-1", reg)
        camera.deferred = { [reg]: true }
        camera.wifiPending = { [reg]: true }
        camera.activeCameras = [row("cam_wireless_0123456789ab", reg, "streaming", { type: "wireless" })]
        const host = makeHost()
        compare(cell(host, "slot-1").effectiveStatus, "streaming")
        verify(child(cell(host, "slot-1"), "slotTile").settingsEnabled)
    }

    function test_live_row_found_by_registration_first() {
        const reg = rig.registerWired("/dev/video40", "Front")
        layout.assignCamera("slot-1", reg)
        camera.activeCameras = [row("cam_0123456789ab", reg, "streaming")]
        const host = makeHost()
        const c = cell(host, "slot-1")
        compare(c.previewId, "cam_pending_" + reg)
        compare(c.liveCam.id, "cam_0123456789ab")
        compare(child(c, "slotTile").cameraName, "Live cam_0123456789ab")
    }

    function test_streaming_tile_requests_its_frames() {
        const reg = rig.registerWired("/dev/video40", "Front")
        layout.assignCamera("slot-1", reg)
        camera.activeCameras = [row("cam_0123456789ab", reg, "streaming")]
        camera.frameTicks = { "cam_0123456789ab": 7 }
        const host = makeHost()
        const image = child(child(cell(host, "slot-1"), "slotTile"), "videoImage")
        compare(String(image.source), "image://preview/cam_0123456789ab?7")
        camera.frameTicks = { "cam_0123456789ab": 8 }
        compare(String(image.source), "image://preview/cam_0123456789ab?8")
    }

    function test_tile_signals_become_grid_signals() {
        layout.setLayoutMode("dual")
        const reg = rig.registerWired("/dev/video40", "Front")
        layout.assignCamera("slot-2", reg)
        camera.activeCameras = [row("cam_0123456789ab", reg, "streaming")]
        const host = makeHost()
        waitForRendering(host)
        const tile = child(cell(host, "slot-2"), "slotTile")
        const close = spy(host.grid, "tileClose")
        const rec = spy(host.grid, "tileRecord")
        const settings = spy(host.grid, "tileSettings")
        const clicked = spy(host.grid, "tileClicked")
        const zoom = spy(host.grid, "tileZoom")
        waitForRendering(tile)
        mouseClick(child(tile, "closeButton"))
        compare(close.signalArguments[0][0], "slot-2")
        mouseClick(child(tile, "recordButton"))
        compare(rec.signalArguments[0][0], "cam_0123456789ab")
        mouseClick(child(tile, "settingsButton"))
        compare(settings.signalArguments[0][0], "cam_0123456789ab")
        compare(settings.signalArguments[0][1], "slot-2")
        doubleTap(child(tile, "videoArea"))
        compare(clicked.count, 2)
        compare(clicked.signalArguments[0][0], "cam_0123456789ab")
        compare(zoom.count, 1)
        compare(zoom.signalArguments[0][0], "cam_0123456789ab")
    }

    function test_settings_highlight_follows_target_slot() {
        layout.setLayoutMode("dual")
        const reg = rig.registerWired("/dev/video40", "Front")
        layout.assignCamera("slot-1", reg)
        camera.activeCameras = [row("cam_0123456789ab", reg, "streaming")]
        const host = makeHost()
        host.grid.settingsTargetCameraId = "cam_0123456789ab"
        host.grid.settingsTargetSlotId = "slot-1"
        verify(child(cell(host, "slot-1"), "slotTile").settingsHighlighted)
        host.grid.settingsTargetSlotId = "zoom"
        verify(!child(cell(host, "slot-1"), "slotTile").settingsHighlighted)
    }

    // ---- digital zoom through the single-layout tile ----

    function test_wheel_on_single_tile_steps_grid_zoom() {
        const reg = rig.registerWired("/dev/video40", "Front")
        layout.assignCamera("slot-1", reg)
        camera.activeCameras = [row("cam_0123456789ab", reg, "streaming")]
        const host = makeHost()
        // Look the tile up once the grid has settled: a slot change while it
        // loads replaces the tile's delegate.
        waitForRendering(host)
        const tile = child(cell(host, "slot-1"), "slotTile")
        const area = child(tile, "videoArea")
        waitForRendering(tile)
        mouseWheel(area, area.width / 2, area.height / 2, 0, 120)
        compare(host.grid.zoomScale, 1.25)
        compare(tile.viewScale, 1.25)
        compare(child(host.grid, "zoomResetButton").text, "125%")
        host.grid.changeZoom(1)
        mouseWheel(area, area.width / 2, area.height / 2, 0, 120)
        compare(host.grid.zoomScale, 2.0)
    }

    // A language switch makes the slots again; the single view keeps its
    // zoom and the pan the user dragged it to.
    function test_language_switch_keeps_the_single_views_pan() {
        const reg = rig.registerWired("/dev/video40", "Front")
        layout.assignCamera("slot-1", reg)
        camera.activeCameras = [row("cam_0123456789ab", reg, "streaming")]
        const host = makeHost()
        waitForRendering(host)
        host.grid.changeZoom(1)
        compare(host.grid.zoomScale, 2.0)
        const before = cell(host, "slot-1")
        let tile = child(before, "slotTile")
        verify(tile.panEnabled)
        const area = child(tile, "videoArea")
        waitForRendering(tile)
        mousePress(area, area.width / 2, area.height / 2)
        for (let i = 1; i <= 6; ++i)
            mouseMove(area, area.width / 2 + i * 12, area.height / 2 + i * 7)
        mouseRelease(area, area.width / 2 + 72, area.height / 2 + 42)
        const panX = tile.panX
        const panY = tile.panY
        verify(panX > 0 && panY > 0, panX + "," + panY)

        verify(settingsStore.setLanguageAndRetranslate("en"))
        tryCompare(host.grid, "i18nRev", 1)
        let after = null
        tryVerify(function() {
            after = Helpers.findChild(host.grid, "slotCell_slot-1")
            return after !== null && after !== before
        }, 3000, "the slots are made again")
        tile = child(after, "slotTile")
        compare(tile.viewScale, 2.0)
        compare(tile.panX, panX)
        compare(tile.panY, panY)
        waitForRendering(tile)
        compare(tile.panX, panX)
        compare(tile.panY, panY)
    }

    function test_dual_tile_keeps_scale_one() {
        layout.setLayoutMode("dual")
        const reg = rig.registerWired("/dev/video40", "Front")
        layout.assignCamera("slot-1", reg)
        camera.activeCameras = [row("cam_0123456789ab", reg, "streaming")]
        const host = makeHost()
        host.grid.changeZoom(0.5)
        const tile = child(cell(host, "slot-1"), "slotTile")
        compare(tile.viewScale, 1.0)
        verify(!tile.digitalZoomEnabled)
    }

    // ---- layout zoom ----

    function test_layout_zoom_fills_area() {
        layout.setLayoutMode("dual")
        const reg = rig.registerWired("/dev/video40", "Front")
        layout.assignCamera("slot-1", reg)
        camera.activeCameras = [row("cam_0123456789ab", reg, "streaming", { recording: true,
                                                                           recordingStartedAtMs: Date.now() - 5000 })]
        const host = makeHost()
        host.grid.changeZoom(0.5)
        layout.toggleZoom("cam_0123456789ab")
        verify(host.grid.zoomActive)
        compare(host.grid.zoomScale, 1.0)
        const zoomTile = child(host.grid, "zoomTile")
        const wrap = child(host.grid, "gridWrap")
        verify(zoomTile.visible)
        compare(zoomTile.width, wrap.width)
        compare(zoomTile.height, wrap.height)
        compare(Helpers.findChild(host.grid, "slotCell_slot-1"), null)
        verify(!child(host.grid, "swapButton").visible)
        verify(child(host.grid, "zoomControls").visible)
        verify(zoomTile.recording)
        verify(!child(zoomTile, "closeButton").visible)
        compare(child(zoomTile, "fullscreenButton").Accessible.name, "전체화면 해제")
        const settings = spy(host.grid, "tileSettings")
        const zoom = spy(host.grid, "tileZoom")
        waitForRendering(zoomTile)
        mouseClick(child(zoomTile, "settingsButton"))
        compare(settings.signalArguments[0][0], "cam_0123456789ab")
        compare(settings.signalArguments[0][1], "zoom")
        mouseClick(child(zoomTile, "fullscreenButton"))
        compare(zoom.signalArguments[0][0], "cam_0123456789ab")
        host.grid.settingsTargetCameraId = "cam_0123456789ab"
        verify(zoomTile.settingsHighlighted)
        host.grid.settingsTargetSlotId = "slot-1"
        verify(!zoomTile.settingsHighlighted)
        // Leaving resets the digital zoom as well.
        host.grid.changeZoom(0.25)
        layout.toggleZoom("cam_0123456789ab")
        verify(!host.grid.zoomActive)
        compare(host.grid.zoomScale, 1.0)
        tryVerify(function() { return Helpers.findChild(host.grid, "slotCell_slot-1") !== null })
    }

    function test_zoomed_wireless_not_streaming_has_no_settings() {
        const reg = rig.registerWireless("Air")
        camera.activeCameras = [row("cam_wireless_0123456789ab", reg, "connecting", { type: "wireless" })]
        layout.toggleZoom("cam_wireless_0123456789ab")
        const host = makeHost()
        const zoomTile = child(host.grid, "zoomTile")
        verify(!zoomTile.settingsEnabled)
        compare(zoomTile.tick, 0)
    }

    // ---- bulk record button ----

    function bulkHost(rows) {
        layout.setLayoutMode("dual")
        const regA = rig.registerWired("/dev/video40", "Front")
        const regB = rig.registerWired("/dev/video41", "Back")
        layout.assignCamera("slot-1", regA)
        layout.assignCamera("slot-2", regB)
        camera.activeCameras = rows(regA, regB)
        const host = makeHost()
        const bulk = child(host.grid, "bulkRecordButton")
        verify(bulk.visible)
        return { host: host, bulk: bulk }
    }

    function test_bulk_button_starts_when_a_camera_can() {
        const h = bulkHost(function(a, b) {
            return [row("cam_aaaaaaaaaaaa", a, "streaming"), row("cam_bbbbbbbbbbbb", b, "connecting")]
        })
        const toggled = spy(h.host.grid, "bulkRecordToggled")
        verify(h.bulk.enabled)
        compare(h.bulk.Accessible.name, "전체 녹화 시작")
        const glyph = child(h.bulk, "bulkRecordGlyph")
        compare(glyph.width, 14)
        verify(Qt.colorEqual(glyph.color, Theme.danger))
        mouseMove(h.bulk, 16, 16)
        const tip = h.bulk.ToolTip.toolTip
        tryCompare(tip, "visible", true, 1500)
        compare(tip.text, "녹화 가능한 슬롯 전부 시작")
        mouseClick(h.bulk)
        compare(toggled.count, 1)
    }

    function test_bulk_button_stops_recording_cameras() {
        const h = bulkHost(function(a, b) {
            return [row("cam_aaaaaaaaaaaa", a, "streaming", { recording: true, recordingStatus: "recording" }),
                    row("cam_bbbbbbbbbbbb", b, "streaming")]
        })
        verify(h.bulk.enabled)
        compare(h.bulk.Accessible.name, "전체 녹화 종료")
        const glyph = child(h.bulk, "bulkRecordGlyph")
        compare(glyph.width, 12)
        compare(glyph.radius, 2)
        verify(Qt.colorEqual(child(h.bulk, "bulkRecordBackground").color, Theme.danger))
    }

    function test_bulk_button_disabled_while_a_start_is_in_flight() {
        const h = bulkHost(function(a, b) {
            return [row("cam_aaaaaaaaaaaa", a, "streaming", { recording: true, recordingStatus: "recording" }),
                    row("cam_bbbbbbbbbbbb", b, "starting", { recordingStatus: "starting", recordingPending: true })]
        })
        const toggled = spy(h.host.grid, "bulkRecordToggled")
        verify(!h.bulk.enabled)
        compare(h.bulk.Accessible.name, "전체 녹화 종료")
        const glyph = child(h.bulk, "bulkRecordGlyph")
        compare(glyph.width, 12)
        verify(Qt.colorEqual(glyph.color, Theme.disabled))
        compare(child(h.bulk, "bulkRecordBackground").opacity, 0.55)
        mouseClick(h.bulk)
        compare(toggled.count, 0)
        // The next republish of the rows re-evaluates the button.
        camera.activeCameras = [row("cam_aaaaaaaaaaaa", camera.activeCameras[0].registeredCameraId, "streaming",
                                    { recording: true, recordingStatus: "recording" })]
        verify(h.bulk.enabled)
    }
}

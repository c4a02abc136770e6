import QtQuick
import QtQuick.Controls
import QtTest
import MAVOCameraManager
import GlyphTest
import "../../controls/qml/helpers.js" as Helpers

// The grid on the real services: the slot layout and the registry decide
// the cells, the pickers' rows, the zoom and the gutter buttons. The test
// registrations name devices that do not exist, so none of them streams.
TestCase {
    id: testCase
    name: "VideoGrid"
    width: 1100
    height: 700
    visible: true
    when: windowShown

    // Hosted like the main page does: the inputs bound to the services and
    // the picker's requests turned into slot-layout calls.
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

    // The same in the program's window, which lends its controls the font of
    // the interface language: the embedded family, borrowing no glyphs.
    Component {
        id: windowHostComponent
        ApplicationWindow {
            width: 1016
            height: 616
            visible: true
            font: AppFonts.fontForLanguage(settingsStore.language, Theme.fontSizeBody)
            property alias grid: windowGrid
            VideoGrid {
                id: windowGrid
                anchors.fill: parent
                activeCameras: camera.activeCameras
                layoutMode: layout.layoutModeInt
                zoomedCameraId: layout.zoomedCameraId
                selectedCameraId: camera.selectedCameraId
                frameTicks: camera.frameTicks
            }
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    GridTestRig {
        id: rig
        testCase: testCase
    }

    function registerWiredCam(key, name) { return rig.registerWired(key, name) }
    function registerWirelessCam(name) { return rig.registerWireless(name) }
    function resetServices() { rig.reset() }

    function init() { resetServices() }
    function cleanup() { resetServices() }

    function makeHost(rows) {
        const host = createTemporaryObject(hostComponent, testCase)
        verify(host)
        if (rows !== undefined)
            host.grid.activeCameras = rows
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

    // ---- geometry ----

    function test_single_layout_has_one_full_cell() {
        const host = makeHost()
        const wrap = child(host.grid, "gridWrap")
        compare(wrap.width, 1000)
        compare(wrap.height, 600)
        const c = cell(host, "slot-1")
        compare(c.width, 1000)
        compare(c.height, 600)
        verify(!child(c, "cellBorder").visible)
        compare(Helpers.findChild(host.grid, "slotCell_slot-2"), null)
    }

    function test_dual_layout_cells_and_borders() {
        layout.setLayoutMode("dual")
        const host = makeHost()
        const one = cell(host, "slot-1")
        const two = cell(host, "slot-2")
        compare(one.width, 496)
        compare(two.width, 496)
        compare(one.x, 0)
        tryCompare(two, "x", 504)
        waitForRendering(host)
        // grabImage crops by the item's own x and y: grab the host and map.
        const outline = grabImage(host)
        const edge = one.mapToItem(host, 1, 300)
        verify(Qt.colorEqual(outline.pixel(edge.x, edge.y), "#272A2D"), "outline " + outline.pixel(edge.x, edge.y))
        const inside = two.mapToItem(host, 1, 300)
        verify(Qt.colorEqual(outline.pixel(inside.x, inside.y), "#272A2D"))
        for (const c of [one, two]) {
            const border = child(c, "cellBorder")
            verify(border.visible)
            compare(border.border.width, 2)
            verify(Qt.colorEqual(border.border.color, "#272A2D"))
        }
    }

    // ---- placeholders and the picker ----

    function test_empty_slot_placeholder() {
        const host = makeHost()
        const c = cell(host, "slot-1")
        verify(child(c, "offlineGroup").visible)
        verify(!child(c, "slotTile").visible)
        compare(child(c, "emptySlotTitleLabel").text, "빈 슬롯")
        compare(child(c, "emptySlotCaptionLabel").text, "카메라를 배정하세요")
        verify(!child(c, "offlineFailureLabel").visible)
        verify(Qt.colorEqual(child(c, "cellBackground").color, "#272A2D"))
        const picker = child(c, "slotPicker")
        compare(picker.currentIndex, 0)
        compare(picker.displayText, "(비어 있음)")
        verify(Qt.colorEqual(child(picker, "comboFieldLabel").labelColor, "#B3FFFFFF"))
        compare(child(c, "offlineGroup").width, 170)
        // As drawn: the slot surface around the stack.
        waitForRendering(host)
        const shot = grabImage(host)
        const corner = c.mapToItem(host, 20, 20)
        verify(Qt.colorEqual(shot.pixel(corner.x, corner.y), "#272A2D"), "slot surface")
    }

    function test_other_slot_camera_is_not_offered() {
        layout.setLayoutMode("dual")
        const regA = registerWiredCam("/dev/video40", "Front")
        const regB = registerWiredCam("/dev/video41", "Back")
        layout.assignCamera("slot-2", regB)
        const host = makeHost([])
        const rows = host.grid.pickerModel("slot-1")
        compare(rows.length, 2)
        compare(rows[0].displayName, "(비어 있음)")
        compare(rows[1].registeredCameraId, regA)
        compare(rows[1].displayName, "Front")
        const own = host.grid.pickerModel("slot-2").map(function(r) { return r.registeredCameraId })
        compare(own, ["", regA, regB])
    }

    // ---- zoom ----

    function zoomButtons(host) {
        return {
            out: child(host.grid, "zoomOutButton"),
            reset: child(host.grid, "zoomResetButton"),
            zin: child(host.grid, "zoomInButton")
        }
    }

    function test_zoom_buttons_step_and_limit() {
        const reg = registerWiredCam("/dev/video40", "Front")
        layout.assignCamera("slot-1", reg)
        const host = makeHost([])
        verify(child(host.grid, "zoomControls").visible)
        const b = zoomButtons(host)
        verify(!b.out.enabled)
        verify(!b.reset.enabled)
        verify(b.zin.enabled)
        compare(b.reset.text, "100%")
        verify(Qt.colorEqual(child(b.reset, "zoomResetButtonLabel").color, Theme.disabled))
        const shown = []
        for (let i = 0; i < 4; ++i) {
            mouseClick(b.zin)
            shown.push(b.reset.text)
        }
        compare(shown, ["125%", "150%", "175%", "200%"])
        verify(!b.zin.enabled)
        compare(b.out.width, b.reset.width)
        compare(b.zin.width, b.reset.width)
        verify(b.reset.width >= Theme.tileFabSize)
        compare(b.reset.Accessible.name, "화면 확대/축소 초기화")
        mouseClick(b.out)
        compare(host.grid.zoomScale, 1.75)
        mouseClick(b.reset)
        compare(host.grid.zoomScale, 1.0)
        verify(!b.out.enabled)
        const scrim = child(host.grid, "zoomControlsScrim")
        verify(!scrim.visible)
        host.grid.settingsOpen = true
        verify(scrim.visible)
        const row = child(host.grid, "zoomControls")
        compare(Qt.rect(scrim.x, scrim.y, scrim.width, scrim.height), Qt.rect(row.x, row.y, row.width, row.height))
        host.grid.settingsOpen = false
        host.grid.changeZoom(5)
        compare(host.grid.zoomScale, 2.0)
        host.grid.changeZoom(-5)
        compare(host.grid.zoomScale, 1.0)
    }

    function test_zoom_labels_draw_every_glyph_data() {
        return [ { tag: "ko", language: "ko" }, { tag: "en", language: "en" }, { tag: "ja", language: "ja" } ]
    }

    // Each caption of the zoom row, the minus sign among them, is drawn with
    // glyphs in every interface language, as is every other text of the grid
    // around it. The language is switched under the live grid, as the user
    // switches it.
    function test_zoom_labels_draw_every_glyph(data) {
        const reg = registerWiredCam("/dev/video40", "Front")
        layout.assignCamera("slot-1", reg)
        const window = createTemporaryObject(windowHostComponent, testCase)
        verify(window)
        if (data.language !== "ko")
            verify(settingsStore.setLanguageAndRetranslate(data.language))
        verify(child(window.grid, "zoomControls").visible)
        const out = child(window.grid, "zoomOutButtonLabel")
        compare(out.text, "\u2212")
        mouseClick(child(window.grid, "zoomInButton"))
        compare(child(window.grid, "zoomResetButtonLabel").text, "125%")
        for (const name of ["zoomOutButtonLabel", "zoomResetButtonLabel", "zoomInButtonLabel"]) {
            const label = child(window.grid, name)
            compare(label.font.pixelSize, Theme.fontSizeCaption, name)
            compare(label.font.weight, Font.Bold, name)
            compare(GlyphProbe.missingGlyphs(label), "", name + " without a glyph")
        }
        const missing = []
        const walk = function(item) {
            if (!item)
                return
            // Text items (labels among them) draw their own text in their font.
            const drawsText = item.textFormat !== undefined && item.lineCount !== undefined
            if (drawsText && typeof item.text === "string" && item.text !== "") {
                const gaps = GlyphProbe.missingGlyphs(item)
                if (gaps !== "")
                    missing.push((item.objectName || String(item)) + ": " + gaps)
            }
            const kids = item.children || []
            for (let i = 0; i < kids.length; ++i)
                walk(kids[i])
        }
        walk(window.contentItem)
        compare(missing.join("; "), "", "texts of the grid without a glyph")
    }

    function test_zoom_resets_data() {
        return [ { tag: "assign another camera" }, { tag: "switch layout" }, { tag: "clear slot" } ]
    }

    function test_zoom_resets(data) {
        const regA = registerWiredCam("/dev/video40", "Front")
        const regB = registerWiredCam("/dev/video41", "Back")
        layout.assignCamera("slot-1", regA)
        const host = makeHost([])
        host.grid.changeZoom(0.5)
        compare(host.grid.zoomScale, 1.5)
        if (data.tag === "assign another camera")
            layout.assignCamera("slot-1", regB)
        else if (data.tag === "switch layout")
            layout.setLayoutMode("dual")
        else
            layout.clearSlot("slot-1")
        compare(host.grid.zoomScale, 1.0)
    }

    function test_zoom_row_hidden_for_empty_single_and_dual() {
        const host = makeHost([])
        verify(!child(host.grid, "zoomControls").visible)
        const regA = registerWiredCam("/dev/video40", "Front")
        const regB = registerWiredCam("/dev/video41", "Back")
        layout.setLayoutMode("dual")
        layout.assignCamera("slot-1", regA)
        layout.assignCamera("slot-2", regB)
        verify(!child(host.grid, "zoomControls").visible)
    }

    // A zoom target without a live row shows no zoom tile.
    function test_zoom_target_without_live_row() {
        layout.setLayoutMode("dual")
        layout.toggleZoom("cam_000000000000")
        const host = makeHost([])
        compare(host.grid.zoomedCameraId, "cam_000000000000")
        verify(!host.grid.zoomActive)
        compare(host.grid.cols, 2)
        verify(!child(host.grid, "zoomTile").visible)
        verify(child(host.grid, "slotGrid").visible)
    }

    // ---- gutter ----

    function test_gutter_buttons_placement_and_swap() {
        layout.setLayoutMode("dual")
        const regA = registerWiredCam("/dev/video40", "Front")
        layout.assignCamera("slot-1", regA)
        const host = makeHost([])
        const swap = child(host.grid, "swapButton")
        const bulk = child(host.grid, "bulkRecordButton")
        verify(swap.visible)
        verify(!bulk.visible)
        compare(swap.x, 484)
        compare(swap.y, 284)
        compare(swap.width, 32)
        compare(swap.Accessible.name, "슬롯 위치 바꾸기")
        mouseClick(swap)
        compare(layout.registeredCameraIdInSlot("slot-1"), "")
        compare(layout.registeredCameraIdInSlot("slot-2"), regA)
        verify(child(host.grid, "swapButton").visible)
        const regB = registerWiredCam("/dev/video41", "Back")
        layout.assignCamera("slot-1", regB)
        verify(bulk.visible)
        compare(bulk.x, 484)
        compare(bulk.y, 244)
        // Nothing streams: nothing can start.
        verify(!bulk.enabled)
        compare(bulk.Accessible.name, "전체 녹화 시작")
        compare(child(bulk, "bulkRecordGlyph").radius, 7)
        verify(Qt.colorEqual(child(bulk, "bulkRecordGlyph").color, Theme.disabled))
        compare(child(bulk, "bulkRecordBackground").opacity, 0.55)
    }

    function test_gutter_hidden_in_single_layout() {
        const regA = registerWiredCam("/dev/video40", "Front")
        layout.assignCamera("slot-1", regA)
        const host = makeHost([])
        verify(!child(host.grid, "swapButton").visible)
        verify(!child(host.grid, "bulkRecordButton").visible)
        compare(host.grid.dualAssignedCount, 0)
    }

    function test_settings_open_dims_placeholder_and_gutter() {
        layout.setLayoutMode("dual")
        const regA = registerWiredCam("/dev/video40", "Front")
        layout.assignCamera("slot-1", regA)
        const host = makeHost([])
        host.grid.settingsOpen = true
        verify(child(cell(host, "slot-2"), "cellDim").visible)
        verify(child(host.grid, "swapScrim").visible)
        verify(child(host.grid, "gridAreaDim").visible)
        verify(child(host.grid, "gridRootDim").visible)
    }
}

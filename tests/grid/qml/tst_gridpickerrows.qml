import QtQuick
import QtTest
import MAVOCameraManager
import "../../controls/qml/helpers.js" as Helpers

// Picker rows of cameras whose names collide. The registry refuses a name
// that is taken, so the registry below lists the real registrations under
// one shared name; it shadows the real `registry` for the grid of this file.
// The slot layout is the real one.
TestCase {
    id: testCase
    name: "GridPickerRows"
    width: 1100
    height: 700
    visible: true
    when: windowShown

    QtObject {
        id: registry

        property var cameras: []
        property string statusMessage: ""

        function cameraById(id) {
            for (let i = 0; i < cameras.length; ++i) {
                if (cameras[i].registeredCameraId === id)
                    return cameras[i]
            }
            return {}
        }
        function displayNameForUiOf(id) { return cameraById(id).displayNameForUi || "" }
    }

    Component {
        id: hostComponent
        Item {
            width: 1016
            height: 616
            property alias grid: videoGrid
            VideoGrid {
                id: videoGrid
                activeCameras: []
                layoutMode: layout.layoutModeInt
            }
        }
    }

    function cleanup() {
        registry.cameras = []
        layout.setLayoutMode("single")
        if (settingsStore.language !== "ko")
            settingsStore.setLanguageAndRetranslate("ko")
    }

    function child(root, name) {
        const found = Helpers.findChild(root, name)
        verify(found, name)
        return found
    }

    function test_duplicate_names_carry_type_and_short_id() {
        layout.setLayoutMode("dual")
        const slots = [
            { slotId: "slot-1", registeredCameraId: "reg_aaaa1111", previewCameraId: "cam_pending_reg_aaaa1111",
              displayName: "Cam", type: "wired" },
            { slotId: "slot-2", registeredCameraId: "reg_bbbb2222", previewCameraId: "cam_pending_reg_bbbb2222",
              displayName: "Cam", type: "wired" }
        ]
        registry.cameras = [
            { registeredCameraId: "reg_aaaa1111", type: "wired", displayName: "Cam", displayNameForUi: "Cam",
              nameDuplicated: true, shortId: "aaaa11" },
            { registeredCameraId: "reg_bbbb2222", type: "wired", displayName: "Cam", displayNameForUi: "Cam",
              nameDuplicated: true, shortId: "bbbb22" },
            { registeredCameraId: "reg_cccc3333", type: "wireless", displayName: "Cam", displayNameForUi: "Cam",
              nameDuplicated: true, shortId: "" }
        ]
        const host = createTemporaryObject(hostComponent, testCase)
        verify(host)
        host.grid.slotModel = slots
        const rows = host.grid.pickerModel("slot-1").map(function(r) { return r.displayName })
        compare(rows, ["(비어 있음)", "Cam · 유선 · aaaa11", "Cam · 무선 · "])
        const ids = host.grid.pickerModel("slot-1").map(function(r) { return r.registeredCameraId })
        verify(ids.indexOf("reg_bbbb2222") < 0)
        // Every key of the registry row is copied.
        compare(host.grid.pickerModel("slot-1")[1].shortId, "aaaa11")

        // The picker in slot 1's failure placeholder, across a language change.
        const cell = child(host.grid, "slotCell_slot-1")
        const picker = child(cell, "slotPicker")
        tryCompare(cell, "effectiveStatus", "error")
        compare(picker.displayText, "Cam · 유선 · aaaa11")
        // The language change rebuilds the rows; the slot rows the real
        // layout then hands over are replaced by these slots again.
        verify(settingsStore.setLanguageAndRetranslate("en"))
        compare(host.grid.i18nRev, 1)
        host.grid.slotModel = slots
        const cellEn = child(host.grid, "slotCell_slot-1")
        const pickerEn = child(cellEn, "slotPicker")
        const rowsEn = pickerEn.model.map(function(r) { return r.displayName })
        compare(rowsEn, ["(Empty)", "Cam · Wired · aaaa11", "Cam · Wireless · "])
        compare(pickerEn.displayText, "Cam · Wired · aaaa11")
        compare(pickerEn.model[pickerEn.currentIndex].registeredCameraId, "reg_aaaa1111")
        verify(settingsStore.setLanguageAndRetranslate("ko"))
    }
}

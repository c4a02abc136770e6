import QtQuick
import QtTest
import MAVOCameraManager

TestCase {
    name: "CameraRows"

    // Only the member the shown name asks of the registry.
    QtObject {
        id: namingRegistry
        function displayNameForUiOf(registeredCameraId) { return "registry:" + registeredCameraId }
    }

    readonly property var rows: [
        { id: "cam_a", registeredCameraId: "reg_1" },
        null,
        { id: "reg_2", registeredCameraId: "" },
        { id: "cam_b", registeredCameraId: "reg_2" },
        { id: "cam_a", registeredCameraId: "reg_3" },
    ]

    function test_by_id_data() {
        return [
            { tag: "first of two rows with the id", rows: rows, id: "cam_a", want: "reg_1" },
            { tag: "past a hole", rows: rows, id: "cam_b", want: "reg_2" },
            { tag: "unknown id", rows: rows, id: "cam_x", want: null },
            { tag: "empty id", rows: rows, id: "", want: null },
            { tag: "no list", rows: undefined, id: "cam_a", want: null },
        ]
    }

    function test_by_id(data) {
        const row = CameraRows.byId(data.rows, data.id)
        compare(row ? row.registeredCameraId : null, data.want)
    }

    function test_by_registered_id_data() {
        return [
            // A row whose live id is the registration id is not its row.
            { tag: "by registration only", rows: rows, regId: "reg_2", want: "cam_b" },
            { tag: "unknown registration", rows: rows, regId: "reg_9", want: null },
            { tag: "empty registration", rows: rows, regId: "", want: null },
            { tag: "no list", rows: null, regId: "reg_1", want: null },
        ]
    }

    function test_by_registered_id(data) {
        const row = CameraRows.byRegisteredId(data.rows, data.regId)
        compare(row ? row.id : null, data.want)
    }

    function test_first_matching_takes_the_list_order() {
        const row = CameraRows.firstMatching(rows, row => row.registeredCameraId === "reg_2" || row.id === "reg_2")
        compare(row.id, "reg_2")
    }

    function test_shown_name_data() {
        return [
            { tag: "its own shown name", entry: { displayNameForUi: "Desk", registeredCameraId: "reg_1", displayName: "Old" },
              registry: namingRegistry, want: "Desk" },
            { tag: "the registry's for its registration", entry: { displayNameForUi: "", registeredCameraId: "reg_1", displayName: "Old" },
              registry: namingRegistry, want: "registry:reg_1" },
            { tag: "the stored name without a registration", entry: { registeredCameraId: "", displayName: "Old" },
              registry: namingRegistry, want: "Old" },
            { tag: "the stored name without a registry", entry: { registeredCameraId: "reg_1", displayName: "Old" },
              registry: null, want: "Old" },
            { tag: "nothing to show", entry: { registeredCameraId: "" }, registry: namingRegistry, want: "" },
            { tag: "no entry", entry: null, registry: namingRegistry, want: "" },
        ]
    }

    function test_shown_name(data) {
        compare(CameraRows.shownName(data.entry, data.registry), data.want)
    }
}

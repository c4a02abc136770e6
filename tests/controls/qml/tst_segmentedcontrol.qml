import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtTest
import MAVOCameraManager
import "helpers.js" as Helpers

TestCase {
    id: testCase
    name: "SegmentedControl"
    width: 400
    height: 200
    visible: true
    when: windowShown

    Component {
        id: hostComponent
        ColumnLayout {
            width: 303
            property alias control: segmented
            SegmentedControl {
                id: segmented
                objectName: "segmented"
            }
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function make(props) {
        const host = createTemporaryObject(hostComponent, testCase)
        verify(host)
        for (const key in props)
            host.control[key] = props[key]
        waitForItemPolished(Helpers.findChild(host.control, "segmentRow"))
        return host.control
    }

    function segment(control, index) {
        return Helpers.findChild(control, "segment" + index)
    }

    function face(control, index) {
        return Helpers.findChild(segment(control, index), "segmentFace")
    }

    function label(control, index) {
        return Helpers.findChild(segment(control, index), "segmentLabel")
    }

    readonly property var twoOptions: [
        { id: "wired", label: "유선", iconSource: "qrc:/icons/wire.svg" },
        { id: "wireless", label: "무선", iconSource: "qrc:/icons/wifi.svg" },
    ]

    function test_empty_track() {
        const control = make({})
        compare(control.height, 38)
        compare(control.width, 303)
        const track = Helpers.findChild(control, "segmentTrack")
        compare(track.height, 38)
        verify(Qt.colorEqual(track.color, Theme.surfaceSunken))
        compare(track.border.width, 1)
        compare(track.radius, 8)
        compare(segment(control, 0), null)
    }

    function test_segment_geometry_data() {
        return [
            { tag: "one", count: 1, width: 297 },
            { tag: "two", count: 2, width: 147 },
            { tag: "three", count: 3, width: 97 },
        ]
    }

    function test_segment_geometry(data) {
        const options = []
        for (let i = 0; i < data.count; ++i)
            options.push({ id: "o" + i, label: "Option " + i })
        const control = make({ options: options })
        for (let i = 0; i < data.count; ++i) {
            const s = segment(control, i)
            compare(s.width, data.width)
            compare(s.height, 32)
            const topLeft = s.mapToItem(control, 0, 0)
            compare(topLeft.x, 3 + i * (data.width + 3))
            compare(topLeft.y, 3)
            compare(face(control, i).radius, 4)
        }
    }

    function test_selected_and_hover_looks() {
        const control = make({ options: twoOptions, currentId: "wireless" })
        const selected = segment(control, 1)
        compare(selected.isSelected, true)
        verify(Qt.colorEqual(face(control, 1).color, Theme.primary))
        verify(Qt.colorEqual(face(control, 1).border.color, Theme.primary))
        verify(Qt.colorEqual(label(control, 1).color, Theme.textOnPrimary))
        compare(label(control, 1).font.bold, true)
        verify(Qt.colorEqual(face(control, 0).color, "transparent"))
        verify(Qt.colorEqual(label(control, 0).color, Theme.textMutedOverlay))
        compare(label(control, 0).font.bold, false)

        mouseMove(segment(control, 0), 20, 10)
        tryCompare(segment(control, 0), "hovered", true)
        verify(Qt.colorEqual(face(control, 0).color, Theme.controlHover))
        verify(Qt.colorEqual(face(control, 0).border.color, "transparent"))
        mouseMove(selected, 20, 10)
        tryCompare(selected, "hovered", true)
        verify(Qt.colorEqual(face(control, 1).color, Theme.primary))
        verify(Qt.colorEqual(face(control, 0).color, "transparent"))
    }

    function test_tap_reports_and_leaves_selection() {
        const control = make({ options: twoOptions, currentId: "wired" })
        const spy = createTemporaryObject(spyComponent, testCase, { target: control, signalName: "optionSelected" })
        mouseClick(segment(control, 1))
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], "wireless")
        compare(control.currentId, "wired")
        mouseClick(segment(control, 0))
        compare(spy.count, 2)
        compare(spy.signalArguments[1][0], "wired")
    }

    function test_drag_is_not_a_tap() {
        const control = make({ options: twoOptions })
        const spy = createTemporaryObject(spyComponent, testCase, { target: control, signalName: "optionSelected" })
        const s = segment(control, 0)
        mousePress(s, 10, 10)
        mouseMove(s, 80, 10)
        mouseRelease(s, 80, 10)
        compare(spy.count, 0)
    }

    function test_no_match_selects_nothing() {
        const control = make({ options: twoOptions, currentId: "" })
        const spy = createTemporaryObject(spyComponent, testCase, { target: control, signalName: "optionSelected" })
        compare(segment(control, 0).isSelected, false)
        compare(segment(control, 1).isSelected, false)
        mouseClick(segment(control, 0))
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], "wired")
    }

    function test_number_ids_are_strict() {
        const control = make({ options: [{ id: 0, label: "Off" }, { id: 1, label: "On" }], currentId: "1" })
        const spy = createTemporaryObject(spyComponent, testCase, { target: control, signalName: "optionSelected" })
        compare(segment(control, 1).isSelected, false)
        mouseClick(segment(control, 1))
        compare(spy.signalArguments[0][0], "1")
        compare(typeof spy.signalArguments[0][0], "string")
    }

    function test_disabled_control() {
        const control = make({ options: twoOptions, currentId: "wired", enabled: false })
        const spy = createTemporaryObject(spyComponent, testCase, { target: control, signalName: "optionSelected" })
        compare(control.opacity, 0.72)
        verify(Qt.colorEqual(face(control, 0).color, Theme.surfaceRaised))
        verify(Qt.colorEqual(face(control, 0).border.color, "transparent"))
        verify(Qt.colorEqual(label(control, 0).color, Theme.disabled))
        compare(label(control, 0).font.bold, false)
        verify(Qt.colorEqual(label(control, 1).color, Theme.disabled))
        mouseMove(segment(control, 1), 20, 10)
        wait(20)
        compare(segment(control, 1).hovered, false)
        verify(Qt.colorEqual(face(control, 1).color, "transparent"))
        mouseClick(segment(control, 1))
        mouseClick(segment(control, 0))
        compare(spy.count, 0)
        control.enabled = true
        compare(control.opacity, 1.0)
    }

    function test_icons() {
        const control = make({ options: [{ id: "a", label: "With", iconSource: "qrc:/icons/wifi.svg" }, { id: "b", label: "Without" }] })
        const icon = Helpers.findChild(segment(control, 0), "segmentIcon")
        compare(icon.visible, true)
        compare(icon.width, 14)
        compare(icon.height, 14)
        compare(icon.status, Image.Ready)
        const noIcon = Helpers.findChild(segment(control, 1), "segmentIcon")
        compare(noIcon.visible, false)
        compare(noIcon.source.toString(), "")
        // A label without icon is centred alone.
        const l = label(control, 1)
        const centre = l.mapToItem(segment(control, 1), l.width / 2, 0).x
        fuzzyCompare(centre, segment(control, 1).width / 2, 0.51)
        // With an icon the pair is centred: icon, 4 px, label.
        const withLabel = label(control, 0)
        const iconLeft = icon.mapToItem(segment(control, 0), 0, 0).x
        const labelRight = withLabel.mapToItem(segment(control, 0), withLabel.width, 0).x
        fuzzyCompare(iconLeft + labelRight, segment(control, 0).width, 1)
        compare(withLabel.mapToItem(segment(control, 0), 0, 0).x - (iconLeft + 14), 4)
    }

    function test_wide_label_spills_centred() {
        const control = make({ options: [{ id: "a", label: "A label far wider than its own little segment" },
                                         { id: "b", label: "b" }, { id: "c", label: "c" }] })
        const l = label(control, 0)
        verify(l.width > segment(control, 0).width)
        compare(l.truncated, false)
        compare(l.lineCount, 1)
        const centre = l.mapToItem(segment(control, 0), l.width / 2, 0).x
        fuzzyCompare(centre, segment(control, 0).width / 2, 0.51)
    }

    function test_cursor() {
        const control = make({ options: twoOptions })
        const handler = Helpers.findChild(segment(control, 0), "segmentHover")
        verify(handler)
        compare(handler.cursorShape, Qt.PointingHandCursor)
        control.enabled = false
        compare(handler.cursorShape, Qt.ArrowCursor)
        compare(handler.enabled, false)
    }

    function test_pixels() {
        const control = make({ options: twoOptions, currentId: "wired" })
        const s = segment(control, 0)
        const spot = s.mapToItem(control, 6, 6)
        const track = segment(control, 1).mapToItem(control, 6, 6)
        mouseMove(testCase, testCase.width - 1, testCase.height - 1)
        tryCompare(segment(control, 1), "hovered", false)
        const image = grabImage(control)
        verify(Qt.colorEqual(image.pixel(spot.x, spot.y), Theme.primary))
        verify(Qt.colorEqual(image.pixel(track.x, track.y), Theme.surfaceSunken))
    }
}

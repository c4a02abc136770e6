import QtQuick
import QtQuick.Controls
import QtTest
import MAVOCameraManager

TestCase {
    id: testCase
    name: "ToolTipStyle"
    width: 400
    height: 300
    visible: true
    when: windowShown

    Component {
        id: hostComponent
        Rectangle {
            objectName: "tipHost"
            property bool wanted: false
            property string tip: "Record all cameras"
            property int tipDelay: 300
            x: 180
            y: 100
            width: 40
            height: 40
            color: "#444444"
            ToolTip.visible: wanted
            ToolTip.text: tip
            ToolTip.delay: tipDelay
        }
    }

    Component {
        id: plainTipComponent
        ToolTip {}
    }

    function make(props) {
        const host = createTemporaryObject(hostComponent, testCase, props || {})
        verify(host)
        return host
    }

    function test_style_defaults() {
        const tip = createTemporaryObject(plainTipComponent, testCase)
        compare(tip.delay, 500)
        compare(tip.timeout, 5000)
        compare(tip.padding, 6)
        compare(tip.topPadding, 6)
        compare(tip.leftPadding, 10)
        compare(tip.rightPadding, 10)
        compare(tip.margins, 8)
        compare(tip.z, 10000)
        compare(tip.closePolicy, Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent | Popup.CloseOnReleaseOutsideParent)
        verify(Qt.colorEqual(tip.background.color, Theme.surfaceRaised))
        verify(Qt.colorEqual(tip.background.border.color, Theme.border))
        compare(tip.background.radius, 4)
        compare(tip.contentItem.font.pixelSize, 14)
        verify(Qt.colorEqual(tip.contentItem.color, Theme.textPrimary))
        compare(tip.contentItem.wrapMode, Text.Wrap)
        compare(tip.contentItem.textFormat, Text.PlainText)
    }

    function test_opens_after_host_delay_below_its_parent() {
        const host = make({ tipDelay: 300 })
        const tip = host.ToolTip.toolTip
        host.wanted = true
        wait(150)
        compare(tip.visible, false)
        tryCompare(tip, "opened", true, 1000)
        compare(tip.parent, host)
        compare(tip.delay, 300)
        compare(tip.timeout, -1)
        compare(tip.y, host.height + 8)
        // Wider than its narrow host: it overhangs both sides alike.
        compare(tip.x, Math.round((host.width - tip.implicitWidth) / 2))
        verify(tip.implicitWidth > host.width)
        compare(tip.implicitWidth, tip.contentItem.implicitWidth + 20)
        compare(tip.implicitHeight, tip.contentItem.implicitHeight + 12)
        compare(tip.opacity, 1.0)
        // No time-out: it stays while its host wants it.
        wait(600)
        compare(tip.visible, true)
        host.wanted = false
        tryCompare(tip, "visible", false)
    }

    function test_follows_the_host_of_the_moment() {
        const first = make({ x: 40, wanted: true, tip: "first" })
        const tip = first.ToolTip.toolTip
        tryCompare(tip, "opened", true, 1000)
        first.wanted = false
        tryCompare(tip, "visible", false)
        const second = make({ x: 250, y: 20, width: 80, height: 20, wanted: true, tip: "second" })
        tryCompare(tip, "opened", true, 1000)
        compare(tip.parent, second)
        compare(tip.y, 28)
        compare(tip.text, "second")
    }

    function test_escape_closes_a_focused_tooltip() {
        // Qt closes a popup on Escape only while it holds the focus, which
        // the attached tooltips never take.
        const host = make()
        const tip = createTemporaryObject(plainTipComponent, host, { text: "focused", focus: true })
        tip.open()
        tryCompare(tip, "opened", true, 1000)
        keyClick(Qt.Key_Escape)
        tryCompare(tip, "visible", false)
    }

    function test_fades_in_and_out() {
        const host = make({ tipDelay: 0 })
        const tip = host.ToolTip.toolTip
        host.wanted = true
        tryCompare(tip, "visible", true)
        verify(tip.opacity < 1.0, "opacity right after opening " + tip.opacity)
        tryCompare(tip, "opacity", 1.0, 1000)
        host.wanted = false
        verify(tip.visible)
        tryVerify(() => tip.opacity < 1.0 && tip.opacity > 0.0, 1000)
        tryCompare(tip, "visible", false, 1000)
    }

    function test_press_outside_closes() {
        const host = make({ wanted: true })
        const tip = host.ToolTip.toolTip
        tryCompare(tip, "opened", true, 1000)
        mousePress(testCase, 10, 10)
        tryCompare(tip, "visible", false)
        mouseRelease(testCase, 10, 10)
    }

    function test_outside_text_is_plain() {
        const host = make({ wanted: true, tip: "<b>x</b>" })
        const tip = host.ToolTip.toolTip
        tryCompare(tip, "opened", true, 1000)
        compare(tip.contentItem.text, "<b>x</b>")
        const reference = Qt.createQmlObject('import QtQuick; Text { textFormat: Text.RichText; text: "<b>x</b>" }', testCase)
        reference.font.family = tip.contentItem.font.family
        reference.font.pixelSize = tip.contentItem.font.pixelSize
        verify(tip.contentItem.implicitWidth > reference.implicitWidth * 3)
        reference.destroy()
    }

    function test_pixels() {
        const host = make({ wanted: true, tip: "Swap" })
        const tip = host.ToolTip.toolTip
        tryCompare(tip, "opened", true, 1000)
        tryCompare(tip, "opacity", 1.0)
        waitForRendering(testCase)
        const image = grabImage(testCase)
        const corner = tip.contentItem.mapToItem(testCase, -5, 2)
        // Allow one step per channel: the face's last animation frame can be
        // drawn at an opacity just under 1 on a loaded machine.
        const face = image.pixel(corner.x, corner.y)
        const want = Theme.surfaceRaised
        verify(Math.abs(face.r - want.r) <= 2 / 255 && Math.abs(face.g - want.g) <= 2 / 255
               && Math.abs(face.b - want.b) <= 2 / 255, "tooltip face " + face)
    }
}

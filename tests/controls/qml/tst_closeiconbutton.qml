import QtQuick
import QtQuick.Controls
import QtTest
import MAVOCameraManager
import "helpers.js" as Helpers

TestCase {
    id: testCase
    name: "CloseIconButton"
    width: 200
    height: 200
    visible: true
    when: windowShown

    Component {
        id: buttonComponent
        CloseIconButton { objectName: "closeButton"; x: 50; y: 50 }
    }

    Component {
        id: backedComponent
        Rectangle {
            x: 50
            y: 50
            width: 32
            height: 32
            color: "#102030"
            property alias button: backedButton
            CloseIconButton { id: backedButton }
        }
    }

    Component {
        id: otherComponent
        Button { objectName: "otherButton"; x: 10; y: 150; width: 40; height: 30 }
    }

    Component {
        id: spyComponent
        SignalSpy { signalName: "clicked" }
    }

    function make() {
        mouseMove(testCase, 199, 199)
        const button = createTemporaryObject(buttonComponent, testCase)
        verify(button)
        return button
    }

    function test_at_rest() {
        const button = make()
        compare(button.width, 32)
        compare(button.height, 32)
        compare(button.padding, 0)
        const glyph = Helpers.findChild(button, "closeGlyph")
        compare(glyph.opacity, 0.65)
        compare(glyph.width, 14)
        compare(glyph.sourceSize.width, 28)
        compare(glyph.source.toString(), "qrc:/icons/close.svg")
        compare(glyph.status, Image.Ready)
        verify(Qt.colorEqual(button.background.color, "transparent"))
        verify(Qt.colorEqual(button.background.border.color, "transparent"))
        compare(button.background.radius, 16)
        button.visible = false
        const backed = createTemporaryObject(backedComponent, testCase)
        const image = grabImage(backed)
        verify(Qt.colorEqual(image.pixel(2, 16), "#102030"))
        // The X crosses at the centre: white at 0.65 over the backdrop.
        const centre = image.pixel(16, 16)
        verify(centre.r > 0.6 && centre.r < 0.8, "glyph centre " + centre)
    }

    function test_hover_and_press() {
        const button = make()
        const glyph = Helpers.findChild(button, "closeGlyph")
        mouseMove(button, 16, 16)
        tryCompare(button, "active", true)
        compare(glyph.opacity, 1.0)
        verify(Qt.colorEqual(button.background.color, Theme.controlHover))
        verify(Qt.colorEqual(button.background.border.color, Theme.borderSubtle))
        compare(Helpers.findChild(button, "closeButtonHover").cursorShape, Qt.PointingHandCursor)
        mouseMove(testCase, 199, 199)
        tryCompare(button, "active", false)
        compare(glyph.opacity, 0.65)
    }

    function test_key_press_is_active() {
        const button = make()
        button.forceActiveFocus()
        keyPress(Qt.Key_Space)
        compare(button.active, true)
        compare(Helpers.findChild(button, "closeGlyph").opacity, 1.0)
        keyRelease(Qt.Key_Space)
        compare(button.active, false)
    }

    function test_clicked_by_pointer_and_keys() {
        const button = make()
        const spy = createTemporaryObject(spyComponent, testCase, { target: button })
        mouseClick(button)
        compare(spy.count, 1)
        compare(button.activeFocus, true)
        keyClick(Qt.Key_Space)
        compare(spy.count, 2)
    }

    function test_tab_focus() {
        const other = createTemporaryObject(otherComponent, testCase, { focusPolicy: Qt.StrongFocus })
        const button = make()
        compare(button.focusPolicy, Qt.StrongFocus)
        other.forceActiveFocus()
        keyClick(Qt.Key_Tab)
        tryCompare(button, "activeFocus", true)
    }

    function test_accessible() {
        const button = make()
        compare(button.accessibleName, "닫기")
        compare(button.Accessible.role, Accessible.Button)
        compare(button.Accessible.name, "닫기")
    }
}

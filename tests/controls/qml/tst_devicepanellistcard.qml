import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtTest
import MAVOCameraManager
import "helpers.js" as Helpers

TestCase {
    id: testCase
    name: "DevicePanelListCard"
    width: 300
    height: 300
    visible: true
    when: windowShown

    Component {
        id: emptyCard
        DevicePanelListCard { objectName: "emptyCard"; width: 250 }
    }

    Component {
        id: smallCard
        DevicePanelListCard {
            width: 250
            Rectangle { objectName: "first"; implicitWidth: 30; implicitHeight: 40; color: "red" }
            Rectangle { objectName: "second"; Layout.fillWidth: true; implicitHeight: 20; color: "blue" }
        }
    }

    Component {
        id: tallCard
        DevicePanelListCard {
            width: 250
            Rectangle { objectName: "tall"; implicitWidth: 30; implicitHeight: 70; color: "red" }
        }
    }

    function test_empty_card() {
        const card = createTemporaryObject(emptyCard, testCase)
        compare(card.height, 56)
        compare(card.implicitHeight, 56)
        compare(card.radius, 8)
        verify(Qt.colorEqual(card.color, Theme.surface))
        compare(card.border.width, 1)
        verify(Qt.colorEqual(card.border.color, Theme.borderSubtle))
        compare(card.clip, false)
    }

    function test_small_content_keeps_56() {
        const card = createTemporaryObject(smallCard, testCase)
        compare(card.height, 56)
        const first = Helpers.findChild(card, "first")
        const second = Helpers.findChild(card, "second")
        const row = Helpers.findChild(card, "cardRowLayout")
        compare(first.parent, row)
        waitForItemPolished(row)
        const firstPos = first.mapToItem(card, 0, 0)
        compare(firstPos.x, 8)
        const secondPos = second.mapToItem(card, 0, 0)
        compare(secondPos.x, 8 + 30 + 8)
        compare(second.width, 250 - 8 - 30 - 8 - 8)
    }

    function test_tall_content_grows() {
        const card = createTemporaryObject(tallCard, testCase)
        compare(card.height, 70 + 16)
        const tall = Helpers.findChild(card, "tall")
        tall.implicitHeight = 100
        tryCompare(card, "height", 116)
        tall.implicitHeight = 10
        tryCompare(card, "height", 56)
    }

    function test_no_hover_or_press_look() {
        const card = createTemporaryObject(emptyCard, testCase)
        const before = grabImage(card)
        mouseMove(card, 100, 20)
        mousePress(card, 100, 20)
        const pressed = grabImage(card)
        mouseRelease(card, 100, 20)
        verify(before.equals(pressed))
        verify(Qt.colorEqual(card.color, Theme.surface))
    }
}

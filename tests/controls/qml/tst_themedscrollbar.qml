import QtQuick
import QtQuick.Controls
import QtTest
import MAVOCameraManager
import "helpers.js" as Helpers

TestCase {
    id: testCase
    name: "ThemedScrollBar"
    width: 300
    height: 300
    visible: true
    when: windowShown

    Component {
        id: viewComponent
        ListView {
            objectName: "scrolledList"
            width: 200
            height: 100
            rightMargin: Theme.scrollbarGutter
            model: 3
            delegate: Rectangle { width: ListView.view.width - Theme.scrollbarGutter; height: 20; color: "#444444" }
            ScrollBar.vertical: ThemedScrollBar { objectName: "bar" }
        }
    }

    function make(count) {
        const view = createTemporaryObject(viewComponent, testCase, { model: count })
        verify(view)
        return view
    }

    function test_geometry() {
        const view = make(30)
        const bar = view.ScrollBar.vertical
        compare(bar.width, 6)
        compare(bar.policy, ScrollBar.AsNeeded)
        compare(bar.x, view.width - 6)
        compare(bar.contentItem.width, 6)
        compare(bar.contentItem.radius, 3)
        compare(bar.background.radius, 3)
        verify(Qt.colorEqual(bar.background.color, Theme.surfaceSunken))
        verify(view.width - Theme.scrollbarGutter + (Theme.scrollbarGutter - Theme.scrollbarWidth) <= bar.x)
    }

    function test_track_opacity() {
        const view = make(30)
        const bar = view.ScrollBar.vertical
        verify(bar.size < 1.0)
        compare(bar.background.opacity, 1.0)
        view.model = 3
        tryCompare(bar, "size", 1.0)
        compare(bar.background.opacity, 0.35)
        verify(Qt.colorEqual(bar.contentItem.color, Theme.scrollbarThumb))
    }

    function test_thumb_colours_and_no_fading() {
        const view = make(30)
        const bar = view.ScrollBar.vertical
        const thumb = bar.contentItem
        compare(thumb.opacity, 1.0)
        verify(Qt.colorEqual(thumb.color, Theme.scrollbarThumb))
        mouseMove(bar, 3, thumb.y + 5)
        tryCompare(bar, "hovered", true)
        verify(Qt.colorEqual(thumb.color, Theme.scrollbarThumbHover))
        mousePress(bar, 3, thumb.y + 5)
        verify(Qt.colorEqual(thumb.color, Theme.primary))
        mouseRelease(bar, 3, thumb.y + 5)
        mouseMove(testCase, 290, 290)
        tryCompare(bar, "hovered", false)
        wait(800)
        compare(thumb.opacity, 1.0)
    }

    function test_press_on_track_is_pressed() {
        const view = make(30)
        const bar = view.ScrollBar.vertical
        const y = bar.height - 3
        verify(y > bar.contentItem.y + bar.contentItem.height)
        mousePress(bar, 3, y)
        verify(Qt.colorEqual(bar.contentItem.color, Theme.primary))
        mouseRelease(bar, 3, y)
        verify(view.contentY > 0)
    }

    function test_drag_thumb_scrolls() {
        const view = make(30)
        const bar = view.ScrollBar.vertical
        mouseDrag(bar, 3, bar.contentItem.y + 3, 0, 40)
        verify(view.contentY > 0)
    }
}

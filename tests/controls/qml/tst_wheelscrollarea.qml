import QtQuick
import QtQuick.Controls
import QtTest
import MAVOCameraManager

TestCase {
    id: testCase
    name: "WheelScrollArea"
    width: 400
    height: 300
    visible: true
    when: windowShown

    Component {
        id: areaComponent
        WheelScrollArea {
            objectName: "scrollArea"
            width: 200
            height: 100
            contentWidth: width
            contentHeight: 400
            Rectangle { width: 190; height: 400; color: "#335533" }
        }
    }

    function test_drag_does_not_scroll() {
        const area = createTemporaryObject(areaComponent, testCase)
        compare(area.interactive, false)
        compare(area.rightMargin, 10)
        mouseDrag(area, 50, 80, 0, -60)
        compare(area.contentY, 0)
    }

    function test_wheel_scrolls_and_stops_at_bounds() {
        const area = createTemporaryObject(areaComponent, testCase)
        mouseWheel(area, 50, 50, 0, -120)
        compare(area.contentY, 48)
        for (let i = 0; i < 20; ++i)
            mouseWheel(area, 50, 50, 0, -120)
        compare(area.contentY, 300)
        compare(area.atYEnd, true)
        for (let i = 0; i < 20; ++i)
            mouseWheel(area, 50, 50, 0, 120)
        compare(area.contentY, 0)
    }

    function test_scroll_bar_scrolls() {
        const area = createTemporaryObject(areaComponent, testCase)
        const bar = area.ScrollBar.vertical
        verify(bar)
        compare(bar.width, 6)
        compare(bar.x, 200 - 6)
        mouseClick(bar, 3, 95)
        verify(area.contentY > 0)
    }
}

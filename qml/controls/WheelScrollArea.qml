import QtQuick
import QtQuick.Controls.Basic
import MAVOCameraManager

// A scrolling area that a mouse press and drag does not move: the wheel, the
// touchpad and the themed scroll bar do. (Flickable learned acceptedButtons
// only after Qt 6.4, so the flick itself is off and the wheel is handled here.)
Flickable {
    id: area

    // Pixels per wheel notch (120 units of angle).
    property real wheelStep: 48

    function scrollBy(dy) {
        const maxY = Math.max(0, area.contentHeight + area.topMargin + area.bottomMargin - area.height)
        area.contentY = Math.max(-area.topMargin, Math.min(area.contentY + dy, maxY - area.topMargin))
    }

    function scrollToTop() {
        area.contentY = -area.topMargin
    }

    interactive: false
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    rightMargin: Theme.scrollbarGutter

    ScrollBar.vertical: ThemedScrollBar {
        objectName: "scrollAreaBar"
    }

    WheelHandler {
        objectName: "scrollAreaWheel"
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        onWheel: (event) => {
            const dy = event.pixelDelta.y !== 0 ? -event.pixelDelta.y
                                                : -event.angleDelta.y / 120 * area.wheelStep
            area.scrollBy(dy)
        }
    }
}

import QtQuick
import QtQuick.Controls.Basic
import MAVOCameraManager

// A thin bar meant for a gutter beside the content it scrolls; the Basic
// style's bar with the program's colours and no fading.
ScrollBar {
    id: control

    policy: ScrollBar.AsNeeded
    // The Basic bar's 2 px padding would leave a 2 px thumb in a 6 px bar.
    padding: 0
    implicitWidth: Theme.scrollbarWidth
    implicitHeight: Theme.scrollbarWidth

    contentItem: Rectangle {
        objectName: "scrollThumb"
        implicitWidth: Theme.scrollbarWidth
        implicitHeight: Theme.scrollbarWidth
        radius: Theme.scrollbarWidth / 2
        color: control.pressed ? Theme.primary
             : control.hovered ? Theme.scrollbarThumbHover
             : Theme.scrollbarThumb
    }

    background: Rectangle {
        objectName: "scrollTrack"
        implicitWidth: Theme.scrollbarWidth
        implicitHeight: Theme.scrollbarWidth
        radius: Theme.scrollbarWidth / 2
        color: Theme.surfaceSunken
        opacity: control.size < 1.0 ? 1.0 : 0.35
    }
}

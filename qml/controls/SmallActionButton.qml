import QtQuick
import QtQuick.Controls.Basic
import MAVOCameraManager

// The small button at the right end of a section label's row (refresh,
// scan). Disabled it looks idle; its text tells that it is busy.
Button {
    id: control

    // The Basic padding around a 14 px caption would make it taller than 28.
    topPadding: 4
    bottomPadding: 4

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }

    contentItem: Label {
        text: control.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: Theme.fontSizeCaption
        color: Theme.textPrimary
    }

    background: Rectangle {
        objectName: "buttonFace"
        implicitWidth: 72
        implicitHeight: 28
        radius: Theme.radiusSm
        border.width: 1
        border.color: Theme.borderSubtle
        color: control.down ? Theme.controlPressed
             : control.hovered ? Theme.controlHover
             : Theme.surfaceRaised
    }
}

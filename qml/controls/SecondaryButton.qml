import QtQuick
import QtQuick.Controls.Basic
import MAVOCameraManager

// The quiet footer button (Cancel). It has no disabled look of its own.
Button {
    id: control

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
        implicitWidth: 88
        implicitHeight: 36
        radius: Theme.radiusMd
        border.width: 1
        border.color: Theme.borderSubtle
        color: control.down ? Theme.controlPressed
             : control.hovered ? Theme.controlHover
             : Theme.surfaceRaised
    }
}

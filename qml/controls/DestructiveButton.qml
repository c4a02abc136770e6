import QtQuick
import QtQuick.Controls.Basic
import MAVOCameraManager

// The footer button of an action that removes something (unregister).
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
        font.bold: true
        color: Theme.textOnPrimary
    }

    background: Rectangle {
        objectName: "buttonFace"
        implicitWidth: 96
        implicitHeight: 36
        radius: Theme.radiusMd
        border.width: 1
        border.color: Theme.danger
        color: control.down ? Qt.darker(Theme.danger, 1.25)
             : control.hovered ? Qt.lighter(Theme.danger, 1.12)
             : Theme.danger
    }
}

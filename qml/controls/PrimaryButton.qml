import QtQuick
import QtQuick.Controls.Basic
import MAVOCameraManager

// The call to action of a footer (or of a dialog body).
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
        color: control.enabled ? Theme.textOnPrimary : Theme.disabled
    }

    background: Rectangle {
        objectName: "buttonFace"
        implicitWidth: 96
        implicitHeight: 36
        radius: Theme.radiusMd
        border.width: 1
        border.color: control.enabled ? Theme.primary : Theme.borderSubtle
        color: !control.enabled ? Theme.surface
             : control.down ? Theme.controlPressed
             : control.hovered ? Theme.primaryHover
             : Theme.primary
    }
}

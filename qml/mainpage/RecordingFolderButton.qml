import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import MAVOCameraManager

// A button of the recording folder row; the two share the row's width.
Button {
    id: control

    Layout.fillWidth: true
    Layout.preferredHeight: Theme.bottomControlRowHeight
    Layout.alignment: Qt.AlignVCenter

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }

    contentItem: Label {
        text: control.text
        color: Theme.textPrimary
        font.pixelSize: Theme.fontSizeCaption
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        implicitHeight: Theme.bottomControlRowHeight
        radius: Theme.radiusMd
        border.width: 1
        border.color: Theme.borderSubtle
        color: control.down ? Theme.controlPressed : control.hovered ? Theme.controlHover : Theme.surfaceRaised
    }
}

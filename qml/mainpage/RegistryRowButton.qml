import QtQuick
import QtQuick.Controls.Basic
import MAVOCameraManager

// A small button of a registered camera's card; the host gives the colours.
Button {
    id: control

    property color labelColor: Theme.textPrimary
    property color faceColor: Theme.surface
    property color faceBorderColor: Theme.borderSubtle

    padding: 6
    topPadding: 4
    bottomPadding: 4
    Accessible.name: control.text

    HoverHandler {
        cursorShape: control.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
    }

    contentItem: Label {
        text: control.text
        font.pixelSize: Theme.fontSizeCaption
        horizontalAlignment: Text.AlignHCenter
        color: control.labelColor
    }

    background: Rectangle {
        objectName: "registryRowButtonFace"
        implicitHeight: 24
        implicitWidth: control.contentItem.implicitWidth + control.leftPadding + control.rightPadding
        radius: Theme.radiusSm
        color: control.faceColor
        border.width: 1
        border.color: control.faceBorderColor
        opacity: control.enabled ? 1.0 : 0.6
    }
}

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import MAVOCameraManager

// The full-width buttons of the drawer's device page. "plain" is the neutral
// face, "primary" the apply face, "danger" the permission face.
Button {
    id: control

    property string kind: "plain"
    property int faceHeight: 32
    property int maxLines: 2

    Layout.fillWidth: true
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    padding: Theme.spacingXs

    contentItem: Label {
        text: control.text
        color: !control.enabled ? Theme.disabled
             : control.kind === "plain" ? Theme.textPrimary : Theme.textOnPrimary
        font.pixelSize: Theme.fontSizeCaption
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: control.maxLines > 1 ? Text.WordWrap : Text.NoWrap
        maximumLineCount: control.maxLines
        elide: Text.ElideRight
        opacity: control.kind === "plain" && control.activeFocus ? 0.92 : 1.0
    }

    background: Rectangle {
        implicitHeight: control.faceHeight
        radius: Theme.radiusMd
        border.width: 1
        border.color: !control.enabled ? Theme.borderSubtle
                    : control.kind === "primary" ? Theme.primary
                    : control.kind === "danger" ? Theme.danger
                    : Theme.borderSubtle
        color: {
            if (!control.enabled)
                return Theme.surfaceRaised
            if (control.kind === "danger")
                return control.pressed ? Qt.darker(Theme.danger, 1.25)
                     : control.hovered ? Qt.lighter(Theme.danger, 1.12) : Theme.danger
            if (control.kind === "primary")
                return control.pressed ? Theme.controlPressed
                     : control.hovered ? Theme.primaryHover : Theme.primary
            return control.pressed ? Theme.controlPressed
                 : control.hovered ? Theme.controlHover : Theme.surface
        }
    }

    HoverHandler {
        enabled: control.enabled
        cursorShape: control.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}

import QtQuick
import QtQuick.Controls.Basic
import MAVOCameraManager

// One button of the grid's digital zoom row: a bold caption on a dark pill,
// all three buttons as wide as the widest label so the row never shifts.
Button {
    id: control

    property string accessibleText: ""
    property real buttonWidth: Theme.tileFabSize

    width: buttonWidth
    height: Theme.tileFabSize
    padding: 0
    Accessible.role: Accessible.Button
    Accessible.name: accessibleText
    ToolTip.visible: zoomHover.hovered
    ToolTip.delay: 500
    ToolTip.text: accessibleText

    HoverHandler {
        id: zoomHover
        objectName: control.objectName + "Hover"
        enabled: control.enabled
        cursorShape: control.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
    }

    contentItem: Label {
        objectName: control.objectName + "Label"
        text: control.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        // The English face has no minus sign; a face of the program's own
        // that has it lends it, as it lends an outside name its script.
        font: AppFonts.fontForOutsideText(text, control.font, Theme.fontSizeCaption, Font.Bold)
        color: control.enabled ? Theme.textPrimary : Theme.disabled
    }

    background: Rectangle {
        objectName: control.objectName + "Background"
        implicitWidth: control.buttonWidth
        implicitHeight: Theme.tileFabSize
        radius: Theme.radiusMd
        border.width: 1
        border.color: Theme.borderFrosted
        color: control.pressed ? Theme.controlPressed
             : zoomHover.hovered ? Theme.surfaceRaised
             : Theme.overlayScrimHeavy
    }
}

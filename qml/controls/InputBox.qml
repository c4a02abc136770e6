import QtQuick
import QtQuick.Controls.Basic
import MAVOCameraManager

// The single-line field of the dialogs; hosts set its height, font size and
// paddings per use.
TextField {
    id: control

    color: enabled ? Theme.textPrimary : Theme.controlDisabledText
    placeholderTextColor: enabled ? Theme.textMutedOverlay : Theme.controlDisabledText
    selectionColor: Theme.primary
    selectedTextColor: Theme.textOnPrimary
    leftPadding: Theme.spacingSm
    verticalAlignment: TextInput.AlignVCenter
    font.pixelSize: Theme.controlFontSize
    selectByMouse: true

    background: Rectangle {
        objectName: "inputBoxFace"
        radius: Theme.radiusMd
        border.width: 1
        color: control.enabled ? Theme.surfaceRaised : Theme.controlDisabledBackground
        border.color: !control.enabled ? Theme.controlDisabledBorder
                    : control.activeFocus ? Theme.primary
                    : Theme.borderSubtle
    }
}

import QtQuick
import MAVOCameraManager

// The call to action of a footer (or of a dialog body).
ThemedButton {
    id: control

    textBold: true
    textColor: control.enabled ? Theme.textOnPrimary : Theme.disabled
    faceWidth: 96
    faceBorderColor: control.enabled ? Theme.primary : Theme.borderSubtle
    faceColor: !control.enabled ? Theme.surface
             : control.down ? Theme.controlPressed
             : control.hovered ? Theme.primaryHover
             : Theme.primary
}

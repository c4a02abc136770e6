import QtQuick
import MAVOCameraManager

// The footer button of an action that removes something (unregister).
ThemedButton {
    id: control

    textBold: true
    textColor: Theme.textOnPrimary
    faceWidth: 96
    faceBorderColor: Theme.danger
    faceColor: control.down ? Qt.darker(Theme.danger, 1.25)
             : control.hovered ? Qt.lighter(Theme.danger, 1.12)
             : Theme.danger
}

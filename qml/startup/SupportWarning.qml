import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import MAVOCameraManager

// Warns about a best-effort system and lets the user go on: `continued` is
// emitted once the user confirmed or closed the window.
ApplicationWindow {
    id: root

    property string gateTitle: ""
    property string gateMessage: ""
    property string gateConfirmLabel: ""

    signal continued()

    visible: true
    width: 520
    height: 420
    minimumWidth: 440
    minimumHeight: 360
    title: gateTitle
    color: Theme.background

    function requestContinue() {
        root.continued()
        root.visible = false
    }

    onClosing: function(close) {
        close.accepted = true
        root.continued()
    }

    GateCard {
        id: card
        objectName: "gateCard"
        title: root.gateTitle
        message: root.gateMessage
        confirmLabel: root.gateConfirmLabel
        availableWidth: root.width
        availableHeight: root.height
        onConfirmed: root.requestContinue()
    }
}

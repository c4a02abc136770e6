import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import MAVOCameraManager

// Refuses to run on an unsupported system: shows why, then quits when
// confirmed or closed. Texts come from start-up and are not translated.
ApplicationWindow {
    id: root

    property string gateTitle: ""
    property string gateMessage: ""
    property string gateConfirmLabel: ""

    visible: true
    width: 520
    height: 420
    minimumWidth: 440
    minimumHeight: 360
    title: gateTitle
    color: Theme.background

    function requestClose() {
        Qt.quit()
    }

    onClosing: function(close) {
        close.accepted = true
        Qt.quit()
    }

    GateCard {
        id: card
        objectName: "gateCard"
        title: root.gateTitle
        message: root.gateMessage
        confirmLabel: root.gateConfirmLabel
        availableWidth: root.width
        availableHeight: root.height
        onConfirmed: root.requestClose()
    }
}

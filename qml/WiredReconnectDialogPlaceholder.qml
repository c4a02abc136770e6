import QtQuick
import QtQuick.Controls.Basic

// Holds the place and the members of the wired USB reconnect dialog until
// that dialog is part of the module. Every close acknowledges the request,
// so that the camera manager takes the next one.
ThemedDialog {
    id: dialog
    objectName: "wiredReconnectDialog"

    property string claimError: ""

    function resetPairSelections() {
    }

    width: 420
    height: 52 + 2 * 52

    onOpened: {
        dialog.claimError = ""
        dialog.resetPairSelections()
    }
    onClosed: {
        dialog.claimError = ""
        dialog.resetPairSelections()
        camera.acknowledgeWiredReconnectDialog()
    }
}

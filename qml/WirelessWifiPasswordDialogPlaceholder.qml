import QtQuick
import QtQuick.Controls.Basic

// Holds the place and the members of the wireless camera's Wi-Fi password
// dialog until that dialog is part of the module. A close that was no
// successful submit still reports the cancel to the camera manager.
ThemedDialog {
    id: dialog
    objectName: "wirelessWifiPasswordDialog"

    property string registeredCameraId: ""
    property bool passwordVisible: false
    property string connectError: ""
    property bool passwordSubmitted: false

    width: 360
    height: 52 + 2 * 52

    onOpened: {
        dialog.passwordVisible = false
        dialog.passwordSubmitted = false
    }
    onClosed: {
        if (!dialog.passwordSubmitted && typeof camera.cancelWirelessWifiPasswordDialog === "function")
            camera.cancelWirelessWifiPasswordDialog(dialog.registeredCameraId)
        dialog.passwordSubmitted = false
        dialog.passwordVisible = false
        dialog.connectError = ""
    }
}

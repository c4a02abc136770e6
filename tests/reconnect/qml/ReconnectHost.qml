import QtQuick
import MAVOCameraManager

// The main page's part in driving the reconnect dialogs: its handlers of the
// camera manager's requests, and the wizard the wired dialog switches to.
Item {
    id: host

    // The object whose wireless prompt signals open the password dialog.
    property var wirelessCameraService: camera

    property alias passwordDialog: passwordDialog
    property alias reconnectDialog: reconnectDialog
    property alias wizard: wizard
    property int reconnectRequests: 0

    // The main page numbers a wired device; no test here lists one.
    function wiredDeviceOrdinal(stableKey) {
        return 0
    }

    width: 1000
    height: 900

    WirelessWifiPasswordDialog {
        id: passwordDialog
        cameraService: host.wirelessCameraService
    }

    WiredReconnectDialog {
        id: reconnectDialog
        registerWizard: wizard
    }

    RegisterWizardDialog {
        id: wizard
        hostWindow: host
    }

    Connections {
        target: host.wirelessCameraService
        function onWirelessWifiPasswordRequired(registeredCameraId) {
            passwordDialog.openFor(registeredCameraId)
        }
        function onWirelessWifiPasswordDialogDismissed(registeredCameraId) {
            passwordDialog.dismissFor(registeredCameraId)
        }
    }

    Connections {
        target: camera
        function onWiredReconnectDialogRequested() {
            host.reconnectRequests += 1
            reconnectDialog.openRequested()
        }
    }
}

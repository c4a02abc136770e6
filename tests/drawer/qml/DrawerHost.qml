import QtQuick
import MAVOCameraManager

// The main page's part in driving the drawer: its request sequence and the
// preview area the drawer fills.
Item {
    id: host

    property alias drawer: settingsDrawer

    width: 1000
    height: 700

    function requestSettingsDrawer(cameraId, slotId) {
        if (!cameraId)
            return
        const slot = slotId || ""
        if (settingsDrawer.open && settingsDrawer.targetCameraId === cameraId && settingsDrawer.targetSlotId === slot) {
            settingsDrawer.open = false
            return
        }
        const switching = settingsDrawer.open
        if (switching)
            settingsDrawer.boundCameraId = ""
        settingsDrawer.targetCameraId = cameraId
        settingsDrawer.targetSlotId = slot
        if (camera.selectedCameraId !== cameraId)
            camera.selectCamera(cameraId)
        if (switching)
            settingsDrawer.bindSelected()
        else
            settingsDrawer.open = true
    }

    SettingsDrawer {
        id: settingsDrawer
        anchors.fill: parent
        selectedCameraId: camera.selectedCameraId
    }
}

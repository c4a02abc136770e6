import QtQuick

// A wireless camera that streams on the real camera manager: its HTTP API
// and its H.264 stream from the camera simulators on loopback, the PC
// associated with its network on the NetworkManager mock, its registration
// in a slot (alone in slot 1 unless the test says otherwise).
QtObject {
    id: rig

    readonly property string ssid: "NOLT_Camera001"
    property string slotId: "slot-1"
    property string layoutMode: "single"
    property string regId: ""
    property string rtspUrl: ""

    // "" when the camera is set up, else what failed.
    function start() {
        if (!wirelessPeers.startHttp())
            return "HTTP camera simulator"
        wirelessPeers.setWifiSettings(ssid, 6)
        const url = wirelessPeers.startRtsp(640, 360)
        if (url === "")
            return "RTSP camera simulator"
        if (!wirelessPeers.joinCameraNetwork(ssid))
            return "camera network"
        wirelessPeers.setWirelessTimings(20000, 300, 10000)
        wifiConnect.refreshConnectionStatus()
        rtspUrl = url
        return register()
    }

    // Registers the camera (again, after a test unregistered it) into its
    // slot; "" or what failed.
    function register() {
        regId = registry.registerWireless("20250001", ssid, rtspUrl, "", "RKA510", ssid)
        if (regId === "")
            return registry.statusMessage
        layout.setLayoutMode(layoutMode)
        if (!layout.assignCamera(slotId, regId))
            return slotId
        return ""
    }

    function registered() {
        return regId !== "" && registry.cameraById(regId).registeredCameraId !== undefined
    }

    function stop() {
        layout.clearSlot(slotId)
        if (regId !== "")
            registry.unregisterCamera(regId)
        regId = ""
        wirelessPeers.leaveCameraNetwork()
        wirelessPeers.stopRtsp()
    }

    function liveRow() {
        const rows = camera.activeCameras || []
        for (let i = 0; i < rows.length; ++i) {
            if (rows[i].registeredCameraId === regId)
                return rows[i]
        }
        return null
    }

    function liveId() {
        const row = liveRow()
        return row ? row.id : ""
    }

    function streaming() {
        const row = liveRow()
        return row !== null && row.status === "streaming"
    }
}

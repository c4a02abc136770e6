import QtQuick

// Stands in for the camera manager's wireless prompt members, which the
// manager does not offer yet: the password request and its dismissal, the
// expected network name per camera, and the hand-over, which joins through
// the real Wi-Fi service. Radio on, PC elsewhere: every call to action asks
// for the password.
QtObject {
    id: fake

    // Per registered camera id: the network name its access point must have.
    property var ssids: ({})
    property string statusMessage: ""
    property var cancelCalls: []
    property int connectCalls: 0
    // The next hand-overs are refused without a status of the manager's own.
    property bool refuseHandOver: false

    signal statusChanged()
    signal wirelessWifiPasswordRequired(string registeredCameraId, string ssid)
    signal wirelessWifiPasswordDialogDismissed(string registeredCameraId)

    function expectedWirelessSsid(id) {
        return fake.ssids[String(id).trim()] || ""
    }

    function reconnectWirelessWifi(id) {
        const key = String(id).trim()
        if (key !== "")
            fake.wirelessWifiPasswordRequired(key, fake.expectedWirelessSsid(key))
    }

    function connectWirelessWifiWithPassword(id, password) {
        fake.connectCalls += 1
        if (String(id).trim() === "" || fake.refuseHandOver)
            return false
        const ssid = fake.expectedWirelessSsid(id)
        if (ssid === "") {
            fake.statusMessage = "카메라 Wi-Fi 이름을 확인할 수 없습니다"
            return false
        }
        return wifiConnect.connectToNetwork(ssid, password)
    }

    function cancelWirelessWifiPasswordDialog(id) {
        fake.cancelCalls = fake.cancelCalls.concat([String(id)])
    }
}

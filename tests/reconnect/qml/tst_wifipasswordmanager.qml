import QtQuick
import QtTest
import MAVOCameraManager
import "../../controls/qml/helpers.js" as Helpers

// The Wi-Fi password dialog opened by the real camera manager's prompt for a
// registered wireless camera, the pass phrase handed to the manager, which
// joins through the real Wi-Fi service (NetworkManager mocked).
Item {
    id: root
    width: 1000
    height: 900

    ReconnectHost {
        id: host
        anchors.fill: parent
    }

    TestCase {
        id: testCase
        name: "WifiPasswordManager"
        when: windowShown

        readonly property var dialog: host.passwordDialog

        function find(name) {
            return Helpers.findChild(dialog.contentItem, name) || Helpers.findChild(dialog.footer, name)
                    || Helpers.findChild(dialog.header, name)
        }

        function unregisterAll() {
            const ids = registry.cameras.map(function(c) { return c.registeredCameraId })
            for (let i = 0; i < ids.length; ++i)
                registry.unregisterCamera(ids[i])
            compare(registry.count, 0)
        }

        function init() {
            if (settingsStore.language !== "ko")
                settingsStore.setLanguageAndRetranslate("ko")
            unregisterAll()
            verify(wizardPeers.resetNetwork())
            wifiConnect.reset()
            wifiConnect.refreshConnectionStatus()
            tryCompare(wifiConnect, "connectedSsid", "", 5000)
            tryCompare(wifiConnect, "cameraReachable", false, 5000)
        }

        function cleanup() {
            if (dialog.visible) {
                dialog.close()
                tryCompare(dialog, "visible", false)
            }
            tryCompare(wifiConnect, "connecting", false, 10000)
            unregisterAll()
        }

        function test_promptJoinsTheCameraNetwork() {
            const id = registry.registerWireless("20240001", "", "", "", "RKA510", "NOLT_ABCD1234")
            verify(id !== "", registry.statusMessage)
            compare(camera.expectedWirelessSsid(id), "NOLT_ABCD1234")
            camera.reconnectWirelessWifi(id)
            tryCompare(dialog, "opened", true)
            compare(dialog.registeredCameraId, id)
            compare(Helpers.findChild(dialog.header, "headerTitle").text, "카메라 Wi-Fi 비밀번호")
            compare(find("wifiPwTargetLabel").text, "대상 Wi-Fi: NOLT_ABCD1234")
            compare(dialog.passwordField.placeholderText, "초기 비밀번호: 90460297")
            verify(dialog.passwordField.activeFocus)
            verify(!find("wirelessWifiPasswordConnectButton").enabled)

            for (const c of "cam90460")
                keyClick(c)
            verify(find("wirelessWifiPasswordConnectButton").enabled)
            keyClick(Qt.Key_Enter)
            tryCompare(dialog, "visible", false)
            compare(dialog.passwordField.text, "")
            tryVerify(function() {
                const log = wizardPeers.networkCallLog()
                return log.indexOf("NOLT_ABCD1234") >= 0 && log.indexOf("cam90460") >= 0
            }, 10000, "the mock receives the connection with the pass phrase")
            tryCompare(wifiConnect, "connectedSsid", "NOLT_ABCD1234", 10000)
            verify(!wizardPeers.logContains("wireless-wifi-cta-password-cancelled"), "no cancel is reported")
            verify(!wizardPeers.logContains("cam90460"), "a log line holds the pass phrase")
            compare(wizardPeers.filesContaining("cam90460"), [])
        }

        function test_cameraWithoutNetworkNameOffersOnlyCancel() {
            camera.reconnectWirelessWifi("reg_missing")
            tryCompare(dialog, "opened", true)
            verify(!dialog.hasFixedTarget)
            verify(find("wifiPwNoTargetNote").visible)
            verify(!find("wirelessWifiPasswordConnectButton").visible)
            keyClick(Qt.Key_Escape)
            tryCompare(dialog, "visible", false)
        }
    }
}

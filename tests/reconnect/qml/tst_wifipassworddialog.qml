import QtQuick
import QtTest
import MAVOCameraManager
import "../../controls/qml/helpers.js" as Helpers

// The wireless camera's Wi-Fi password dialog on the real Wi-Fi service
// (NetworkManager mocked with "NOLT_ABCD1234" and "HomeNet"); the manager's
// prompt members come from a stand-in.
Item {
    id: root
    width: 1000
    height: 900

    FakeWirelessCamera {
        id: fakeCamera
        ssids: ({ "reg-w": "NOLT_ABCD1234", "reg-other": "NOLT_FFFF0000" })
    }

    ReconnectHost {
        id: host
        anchors.fill: parent
        wirelessCameraService: fakeCamera
    }

    TestCase {
        id: testCase
        name: "WifiPasswordDialog"
        when: windowShown

        readonly property var dialog: host.passwordDialog

        function find(name) {
            return Helpers.findChild(dialog.contentItem, name) || Helpers.findChild(dialog.footer, name)
                    || Helpers.findChild(dialog.header, name)
        }

        function init() {
            if (settingsStore.language !== "ko")
                settingsStore.setLanguageAndRetranslate("ko")
            verify(wizardPeers.resetNetwork())
            wifiConnect.refreshConnectionStatus()
            tryCompare(wifiConnect, "connectedSsid", "", 5000)
            tryCompare(wifiConnect, "connecting", false, 5000)
            fakeCamera.cancelCalls = []
            fakeCamera.connectCalls = 0
            fakeCamera.statusMessage = ""
        }

        function cleanup() {
            if (dialog.visible) {
                dialog.passwordSubmitted = true
                dialog.close()
                tryCompare(dialog, "visible", false)
            }
            tryCompare(wifiConnect, "connecting", false, 10000)
        }

        function openFor(id) {
            fakeCamera.reconnectWirelessWifi(id)
            tryCompare(dialog, "opened", true)
        }

        // A click that follows the window's first pointer events at once
        // can miss; hover first and let a moment pass.
        function tap(item) {
            mouseMove(item)
            wait(100)
            mouseClick(item)
        }

        function type(text) {
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i])
        }

        function test_typedPasswordJoinsTheCameraNetwork() {
            openFor("reg-w")
            compare(Helpers.findChild(dialog.header, "headerTitle").text, "카메라 Wi-Fi 비밀번호")
            const target = find("wifiPwTargetLabel")
            verify(target.visible)
            compare(target.text, "대상 Wi-Fi: NOLT_ABCD1234")
            compare(target.textFormat, Text.PlainText)
            const field = dialog.passwordField
            compare(field.placeholderText, "초기 비밀번호: 90460297")
            verify(field.activeFocus, "the field has the focus")
            compare(field.echoMode, TextInput.Password)
            compare(field.passwordCharacter, "\u2022")
            const connect = find("wirelessWifiPasswordConnectButton")
            verify(connect.visible)
            verify(!connect.enabled, "connect is disabled while the field is empty")
            keyClick(Qt.Key_Return)
            compare(fakeCamera.connectCalls, 0)
            verify(dialog.opened)

            type("cam90460")
            verify(connect.enabled)
            keyClick(Qt.Key_Return)
            tryCompare(dialog, "visible", false)
            compare(fakeCamera.connectCalls, 1)
            compare(fakeCamera.cancelCalls, [], "a hand-over reports no cancel")
            compare(field.text, "", "the field is emptied on close")
            tryVerify(function() {
                const log = wizardPeers.networkCallLog()
                return log.indexOf("NOLT_ABCD1234") >= 0 && log.indexOf("cam90460") >= 0
            }, 10000, "the mock receives the connection with the pass phrase")
            verify(!wizardPeers.logContains("cam90460"), "a log line holds the pass phrase")
            tryCompare(wifiConnect, "connectedSsid", "NOLT_ABCD1234", 10000)
        }

        function test_cancelAndEscapeReportOneCancel_data() {
            return [
                { tag: "cancel button", how: "cancel" },
                { tag: "close button", how: "close" },
                { tag: "escape", how: "escape" }
            ]
        }

        function test_cancelAndEscapeReportOneCancel(data) {
            openFor("reg-w")
            type("abc")
            if (data.how === "cancel")
                tap(find("wifiPwCancelButton"))
            else if (data.how === "close")
                tap(find("wifiPwCloseButton"))
            else
                keyClick(Qt.Key_Escape)
            tryCompare(dialog, "visible", false)
            compare(fakeCamera.cancelCalls, ["reg-w"])
            compare(fakeCamera.connectCalls, 0)
            compare(dialog.passwordField.text, "")
        }

        function test_dismissalClosesOnlyTheShownCamera() {
            fakeCamera.wirelessWifiPasswordDialogDismissed("reg-w")
            compare(dialog.visible, false, "a dismissal while hidden opens nothing")
            openFor("reg-w")
            fakeCamera.wirelessWifiPasswordDialogDismissed("reg-other")
            wait(50)
            verify(dialog.opened, "a dismissal for another camera changes nothing")
            fakeCamera.wirelessWifiPasswordDialogDismissed(undefined)
            wait(50)
            verify(dialog.opened)
            fakeCamera.wirelessWifiPasswordDialogDismissed("reg-w")
            tryCompare(dialog, "visible", false)
            compare(fakeCamera.cancelCalls, [], "a dismissal reports no cancel")
            compare(dialog.passwordSubmitted, false)
        }

        function test_noNetworkNameOffersOnlyCancel() {
            openFor("reg-unknown")
            verify(!dialog.hasFixedTarget)
            verify(find("wifiPwNoTargetNote").visible)
            compare(find("wifiPwNoTargetNote").text,
                    "카메라 Wi-Fi 이름이 없습니다. PC에서 해당 카메라 Wi-Fi에 직접 연결하세요. 미리보기가 성공하면 복구됩니다.")
            verify(!find("wifiPwTargetLabel").visible)
            verify(!find("wifiPwPasswordRow").visible)
            verify(!find("wirelessWifiPasswordConnectButton").visible)
            verify(find("wifiPwCancelButton").visible)
            verify(!dialog.passwordField.activeFocus)
            dialog.submitPassword()
            compare(fakeCamera.connectCalls, 0)
            tap(find("wifiPwCancelButton"))
            tryCompare(dialog, "visible", false)
            compare(fakeCamera.cancelCalls, ["reg-unknown"])
        }

        function test_eyeToggleAndReopenMasked() {
            openFor("reg-w")
            type("pw123456")
            const eye = find("wirelessWifiPasswordVisibilityButton")
            compare(eye.Accessible.name, "비밀번호 표시")
            tap(eye)
            compare(dialog.passwordField.echoMode, TextInput.Normal)
            compare(eye.Accessible.name, "비밀번호 숨기기")
            compare(find("wirelessWifiPasswordVisibilityIcon").source, "qrc:/icons/eye-off.svg")
            tap(eye)
            compare(dialog.passwordField.echoMode, TextInput.Password)
            compare(find("wirelessWifiPasswordVisibilityIcon").source, "qrc:/icons/eye.svg")
            tap(eye)
            compare(dialog.passwordField.echoMode, TextInput.Normal)
            keyClick(Qt.Key_Escape)
            tryCompare(dialog, "visible", false)
            openFor("reg-w")
            compare(dialog.passwordField.echoMode, TextInput.Password, "reopened masked")
            compare(dialog.passwordField.text, "")
            compare(dialog.passwordSubmitted, false)
        }

        function test_refusedHandOverShowsTheFirstStatus() {
            // A network name outside the camera family: the Wi-Fi service refuses to start.
            fakeCamera.ssids = Object.assign({}, fakeCamera.ssids, { "reg-home": "HomeNet" })
            ignoreWarning("wifi-invalid-ssid ssid= HomeNet")
            openFor("reg-home")
            type("secret99")
            fakeCamera.statusMessage = "manager status"
            keyClick(Qt.Key_Return)
            verify(dialog.opened, "a refused hand-over keeps the dialog open")
            compare(find("wifiPwErrorLabel").text, "이 앱에서는 NOLT_로 시작하는 카메라 Wi-Fi만 연결할 수 있습니다.")
            verify(find("wifiPwErrorLabel").visible)
            compare(dialog.passwordField.text, "secret99", "the typed password stays")
            compare(fakeCamera.cancelCalls, [])
            keyClick(Qt.Key_Escape)
            tryCompare(dialog, "visible", false)
            compare(fakeCamera.cancelCalls, ["reg-home"])
            compare(dialog.connectError, "")
        }

        function test_refusedHandOverWithoutStatusTextsShowsTheDialogsOwn() {
            wifiConnect.reset()
            tryCompare(wifiConnect, "statusMessage", "")
            openFor("reg-w")
            type("secret99")
            fakeCamera.refuseHandOver = true
            keyClick(Qt.Key_Return)
            fakeCamera.refuseHandOver = false
            verify(dialog.opened)
            compare(dialog.connectError, "카메라 Wi-Fi에 연결할 수 없습니다.")
            fakeCamera.statusMessage = "manager status"
            fakeCamera.refuseHandOver = true
            tap(find("wirelessWifiPasswordConnectButton"))
            fakeCamera.refuseHandOver = false
            compare(dialog.connectError, "manager status")
        }
    }
}

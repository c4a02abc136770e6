import QtQuick
import QtQuick.Controls
import QtTest
import MAVOCameraManager
import "../../controls/qml/helpers.js" as Helpers

// The registration wizard on the real registry, camera manager and Wi-Fi
// service: three test cameras, NetworkManager mocked with "NOLT_ABCD1234"
// and "HomeNet", the camera's HTTP API on loopback.
Item {
    id: root
    width: 1000
    height: 900

    // Stands in for the main page, whose height caps the wizard's body and
    // which numbers a wired device (0: none here carries a number).
    QtObject {
        id: host
        objectName: "host"
        property real height: 900
        function wiredDeviceOrdinal(stableKey) { return 0 }
    }

    RegisterWizardDialog {
        id: wizard
        hostWindow: host
    }

    // A second field to copy text from, for pasting into the wizard's.
    TextInput {
        id: clipboardSource
        objectName: "clipboardSource"
        width: 100
        height: 20
    }

    property var wifiStatuses: []
    Connections {
        target: wifiConnect
        function onStatusMessageChanged() {
            root.wifiStatuses = root.wifiStatuses.concat([wifiConnect.statusMessage])
        }
    }

    TestCase {
        id: testCase
        name: "RegisterWizard"
        when: windowShown

        function find(name) {
            return Helpers.findChild(wizard.contentItem, name) || Helpers.findChild(wizard.footer, name)
                    || Helpers.findChild(wizard.header, name)
        }

        function unregisterAll() {
            const ids = registry.cameras.map(function(c) { return c.registeredCameraId })
            for (let i = 0; i < ids.length; ++i)
                registry.unregisterCamera(ids[i])
            compare(registry.count, 0)
        }

        function initTestCase() {
            tryVerify(function() { return camera.devices.length === 3 }, 10000, "three test cameras")
            tryVerify(function() { return !camera.refreshing }, 5000)
        }

        function init() {
            if (settingsStore.language !== "ko")
                settingsStore.setLanguageAndRetranslate("ko")
            unregisterAll()
            host.height = 900
            verify(wizardPeers.resetNetwork())
            wizardPeers.restoreCamera()
            wifiConnect.refreshConnectionStatus()
            tryCompare(wifiConnect, "connectedSsid", "", 5000)
            tryVerify(function() { return camera.devices.filter(function(d) { return d.registered }).length === 0 },
                      5000)
        }

        function cleanup() {
            if (wizard.opened || wizard.visible) {
                wizard.reject()
                tryCompare(wizard, "visible", false)
            }
            tryCompare(registry, "wirelessRegisterPending", false)
            unregisterAll()
        }

        function openWizard() {
            wizard.open()
            tryCompare(wizard, "opened", true)
            tryVerify(function() { return !camera.refreshing })
            tryCompare(wizard.availableDevices, "length", camera.devices.filter(function(d) { return !d.registered }).length)
        }

        // A tap handler misses a click that follows the window's first
        // pointer events at once; hover first and let a moment pass.
        function tap(item) {
            mouseMove(item)
            wait(100)
            mouseClick(item)
        }

        function tapSegment(controlName, index) {
            tap(Helpers.findChild(find(controlName), "segment" + index))
        }

        function comboLabel(combo) {
            return Helpers.findChild(combo, "comboFieldLabel").text
        }

        function chooseRow(combo, index) {
            mouseClick(combo)
            tryCompare(combo.popup, "opened", true)
            let row = null
            tryVerify(function() { row = Helpers.findChild(combo.popup.contentItem, "comboRow" + index); return row !== null })
            mouseClick(row)
            tryCompare(combo.popup, "visible", false)
        }

        function typeSerial(text) {
            const field = find("serialNumberField")
            field.forceActiveFocus()
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i])
        }

        function registerOfflineWired(key, model, serial, ordinal) {
            const id = registry.registerWired(key, "Spare", "", model, serial, "", ordinal, "", "")
            verify(id !== "", registry.statusMessage)
            return id
        }

        // Wireless, the camera network chosen, "secret12" typed, connected
        // and the camera answered.
        function connectWireless() {
            openWizard()
            tapSegment("connectionTypeControl", 1)
            compare(wizard.connectionType, "wireless")
            tryVerify(function() { return wizard.wifiNetworkPickerModel.length > 0 && !wifiConnect.scanning }, 10000)
            const combo = find("wifiNetworkCombo")
            chooseRow(combo, 0)
            compare(wizard.selectedWifiSsid, "NOLT_ABCD1234")
            const field = find("wifiPasswordField")
            field.forceActiveFocus()
            root.wifiStatuses = []
            for (const c of "secret12")
                keyClick(c)
            compare(field.text, "secret12")
            keyClick(Qt.Key_Return)
            tryCompare(wifiConnect, "connectCompletedThisSession", true, 20000)
        }

        function test_opensWithDefaults() {
            openWizard()
            compare(wizard.connectionType, "wired")
            compare(find("connectionTypeControl").currentId, "wired")
            compare(find("modelControl").currentId, "RKA310")
            const combo = find("deviceCombo")
            compare(combo.currentIndex, -1)
            compare(comboLabel(combo), "장치를 선택하세요.")
            const submit = find("wizardSubmitButton")
            compare(submit.text, "등록")
            compare(submit.enabled, false)
            compare(wizard.width, 420)
            compare(wizard.footer.height, 68)
            const column = find("wizardColumn")
            compare(column.x, 20)
            compare(column.width, 370)
            compare(find("wizardScroll").contentY, 0)
            compare(find("registerNameField").text, "")
            compare(find("serialNumberField").text, "")
        }

        function test_bodyBandFollowsWindowHeight_data() {
            return [
                { tag: "unknown window", windowHeight: 0, band: 560 },
                { tag: "short window", windowHeight: 300, band: 160 },
                { tag: "window of 800", windowHeight: 800, band: 620 },
                { tag: "tall window", windowHeight: 1400, band: 620 },
            ]
        }
        function test_bodyBandFollowsWindowHeight(data) {
            host.height = data.windowHeight
            openWizard()
            compare(wizard.contentBandHeight, data.band)
            compare(wizard.height, 52 + data.band + 68)
            compare(wizard.contentItem.height, data.band)
            // The same band in the other connection type.
            tapSegment("connectionTypeControl", 1)
            compare(wizard.height, 52 + data.band + 68)
        }

        function test_reopeningShowsTheTopAndTheDefaults() {
            host.height = 300
            openWizard()
            const scroll = find("wizardScroll")
            verify(scroll.contentHeight > scroll.height)
            tapSegment("connectionTypeControl", 1)
            // The model row lies below a band of 160.
            scroll.contentY = 120
            tapSegment("modelControl", 1)
            compare(find("modelControl").currentId, "RL9+")
            find("registerNameField").text = "Kitchen"
            typeSerial("77")
            wizard.reject()
            tryCompare(wizard, "visible", false)

            openWizard()
            compare(scroll.contentY, 0)
            compare(wizard.connectionType, "wired")
            compare(find("modelControl").currentId, "RKA310")
            compare(find("registerNameField").text, "")
            compare(find("serialNumberField").text, "")
            compare(wizard.selectedWifiSsid, "")
            compare(find("deviceCombo").currentIndex, -1)
        }

        function test_serialFieldTakesDigitsOnly() {
            openWizard()
            const field = find("serialNumberField")
            typeSerial("12a 3")
            compare(field.text, "123")

            // A paste that holds a non-digit is refused whole.
            clipboardSource.text = "12 34"
            clipboardSource.selectAll()
            clipboardSource.copy()
            field.forceActiveFocus()
            field.paste()
            compare(field.text, "123")

            field.text = ""
            typeSerial("12345678901")
            compare(field.text, "1234567890")

            field.text = ""
            verify(wizardPeers.sendInputMethodEvent(field, "", "１２３"))
            compare(field.text, "")
            verify(wizardPeers.sendInputMethodEvent(field, "", "4x5"))
            compare(field.text, "45")
            verify(wizardPeers.sendInputMethodEvent(field, "가", ""))
            compare(field.preeditText, "")
            compare(field.text, "45")
            compare(wizardPeers.objectProperty(field, "_mavoRestrictedIme"), true)
            compare(wizardPeers.objectProperty(field, "_mavoRestrictedImeMode"), "digits")
        }

        function test_serialEditClearsErrorNameEditDoesNot() {
            openWizard()
            wizard.registrationError = "거절됨"
            const note = find("registrationErrorNote")
            verify(note.visible)
            find("registerNameField").forceActiveFocus()
            keyClick("a")
            compare(wizard.registrationError, "거절됨")
            typeSerial("7")
            compare(wizard.registrationError, "")
            verify(!note.visible)
        }

        function test_nameFieldRefusesFolderCharacters() {
            openWizard()
            const field = find("registerNameField")
            field.forceActiveFocus()
            for (const c of "a/b:c|d\"")
                keyClick(c)
            compare(field.text, "abcd")
            field.text = ""
            for (let i = 0; i < 25; ++i)
                keyClick("x")
            compare(field.text.length, 20)
        }

        function test_devicePickerNumbersSkipTakenDefaults() {
            registerOfflineWired("/dev/video91", "RKA310", "9001", 1)
            registerOfflineWired("/dev/video93", "RKA310", "9003", 3)
            const names = registry.cameras.map(function(c) { return c.displayName }).sort()
            compare(names, ["유선 카메라 1", "유선 카메라 3"])
            openWizard()
            const labels = function() { return wizard.wiredDevicePickerModel.map(function(r) { return r.displayLabel }) }
            compare(labels(), ["유선 카메라 2", "유선 카메라 4", "유선 카메라 5"])
            const combo = find("deviceCombo")
            chooseRow(combo, 1)
            const key = wizard.selectedDeviceStableKey
            verify(key !== "")
            compare(comboLabel(combo), "유선 카메라 4")

            settingsStore.setLanguageAndRetranslate("en")
            compare(labels(), ["Wired camera 2", "Wired camera 4", "Wired camera 5"])
            // The rebuilt rows keep the choice.
            compare(wizard.selectedDeviceStableKey, key)
            compare(combo.currentIndex, 1)
            compare(comboLabel(combo), "Wired camera 4")
            compare(find("wizardSubmitButton").text, "Register")
        }

        function test_removedChoiceShowsPlaceholderAgain() {
            const handle = wizardPeers.plugCamera("Spare Cam", "/dev/video10")
            verify(handle !== "")
            tryVerify(function() { return camera.devices.length === 4 }, 10000)
            openWizard()
            const combo = find("deviceCombo")
            const index = wizard.availableDevices.findIndex(function(d) { return d.name === "Spare Cam" })
            verify(index >= 0)
            chooseRow(combo, index)
            compare(wizard.selectedDeviceIndex, index)
            const key = wizard.selectedDeviceStableKey
            compare(key, wizard.availableDevices[index].stableKey)

            wizardPeers.unplugCamera(handle)
            tryVerify(function() { return camera.devices.length === 3 }, 10000)
            compare(wizard.selectedDeviceIndex, -1)
            compare(wizard.selectedDeviceStableKey, "")
            compare(combo.currentIndex, -1)
            compare(comboLabel(combo), "장치를 선택하세요.")
        }

        function test_choiceFollowsItsKeyAcrossRelisting() {
            const handle = wizardPeers.plugCamera("Spare Cam", "/dev/video10")
            tryVerify(function() { return camera.devices.length === 4 }, 10000)
            openWizard()
            const combo = find("deviceCombo")
            const last = wizard.availableDevices.length - 1
            chooseRow(combo, last)
            const key = wizard.selectedDeviceStableKey
            // Registering another device moves the chosen one up a row.
            const first = wizard.availableDevices[0].stableKey === key ? 1 : 0
            const other = wizard.availableDevices[first]
            verify(registry.registerWired(other.stableKey, other.name, other.id, "RKA310", "5555", "", 0, "", "") !== "")
            camera.refreshDevices()
            tryVerify(function() { return wizard.availableDevices.length === 3 }, 10000)
            const now = wizard.availableDevices.findIndex(function(d) { return d.stableKey === key })
            verify(now >= 0)
            compare(wizard.selectedDeviceIndex, now)
            compare(combo.currentIndex, now)
            compare(wizard.selectedDeviceStableKey, key)
            wizardPeers.unplugCamera(handle)
        }

        function test_refreshButtonBusyForAtLeastHalfASecond() {
            openWizard()
            const button = find("wizardRefreshButton")
            compare(button.text, "새로고침")
            const started = Date.now()
            mouseClick(button)
            compare(camera.refreshing, true)
            compare(button.text, "검색 중…")
            compare(button.enabled, false)
            typeSerial("42")
            chooseRow(find("deviceCombo"), 0)
            compare(wizard.canSubmit, false)
            tryCompare(camera, "refreshing", false, 5000)
            verify(Date.now() - started >= 450)
            compare(button.text, "새로고침")
            compare(wizard.canSubmit, true)
        }

        function test_registerWiredThenSameSerialRefused() {
            openWizard()
            chooseRow(find("deviceCombo"), 0)
            const key = wizard.selectedDeviceStableKey
            typeSerial("1001")
            const submit = find("wizardSubmitButton")
            verify(submit.enabled)
            mouseClick(submit)
            tryCompare(wizard, "visible", false)
            compare(registry.statusMessage, "카메라가 등록되었습니다. (RKA310)")
            compare(registry.count, 1)
            const record = registry.cameras[0]
            compare(record.stableKey, key)
            compare(record.serialNumber, "1001")
            compare(record.cameraModel, "RKA310")
            verify(wizardPeers.filesContaining(key).length > 0, "the registration is saved")

            openWizard()
            compare(find("serialNumberField").text, "")
            chooseRow(find("deviceCombo"), 0)
            typeSerial("1001")
            mouseClick(find("wizardSubmitButton"))
            compare(wizard.visible, true)
            compare(wizard.registrationError, "이미 등록된 시리얼 번호입니다.")
            verify(find("registrationErrorNote").visible)
            compare(registry.count, 1)
        }

        function test_claimReattachesOfflineRegistration() {
            const id = registerOfflineWired("/dev/video92", "RKA510", "2002", 0)
            const name = registry.displayNameForUiOf(id)
            openWizard()
            chooseRow(find("deviceCombo"), 0)
            const device = wizard.availableDevices[0]
            // A model chosen before claim mode comes back after it.
            tapSegment("modelControl", 2)
            compare(find("modelControl").currentId, "RL9+")
            typeSerial("2002")
            verify(wizard.isWiredClaim)
            const submit = find("wizardSubmitButton")
            compare(submit.text, "다시 연결")
            const model = find("modelControl")
            compare(model.enabled, false)
            compare(model.currentId, "RKA510")
            const note = find("wiredClaimNote")
            verify(note.visible)
            compare(note.text, "등록된 카메라 " + name + " (RKA510)에 다시 연결합니다.")
            verify(!find("registerNameField").visible)
            verify(find("wiredModelNote").visible)

            // One digit fewer ends claim mode.
            keyClick(Qt.Key_Backspace)
            verify(!wizard.isWiredClaim)
            compare(submit.text, "등록")
            compare(model.currentId, "RL9+")
            verify(find("registerNameField").visible)
            keyClick("2")

            mouseClick(submit)
            tryCompare(wizard, "visible", false)
            compare(registry.statusMessage, "카메라가 다시 연결되었습니다.")
            const record = registry.cameraById(id)
            compare(record.stableKey, device.stableKey)
            compare(record.deviceId, device.id)
            compare(registry.count, 1)
        }

        function test_wirelessRegistrationEndToEnd() {
            openWizard()
            const connection = find("connectionTypeControl")
            tapSegment("connectionTypeControl", 1)
            const model = find("modelControl")
            compare(model.currentId, "RKA510")
            compare(model.options.map(function(o) { return o.id }), ["RKA510", "RL9+"])
            // The switch starts a scan, which holds the scan button and the picker.
            compare(wifiConnect.scanning, true)
            const scanButton = find("wifiScanButton")
            compare(scanButton.text, "검색 중…")
            compare(scanButton.enabled, false)
            compare(find("wifiNetworkCombo").enabled, false)
            compare(find("wifiStatusLine").text, "Wi-Fi 네트워크를 검색하는 중…")
            tryVerify(function() { return !wifiConnect.scanning && wizard.wifiNetworkPickerModel.length > 0 }, 10000)
            compare(wizard.wifiNetworkPickerModel.map(function(r) { return r.ssid }), ["NOLT_ABCD1234"])
            const combo = find("wifiNetworkCombo")
            compare(combo.currentIndex, -1)
            compare(comboLabel(combo), "장치를 선택하세요.")
            compare(scanButton.text, "검색")
            verify(scanButton.enabled)
            verify(combo.enabled)
            const status = find("wifiStatusLine")
            compare(status.text, "NOLT_로 시작하는 카메라 Wi-Fi를 선택한 뒤 연결하세요.")
            verify(Qt.colorEqual(status.color, Theme.textSecondary))

            const connect = find("wifiConnectButton")
            // Return with nothing chosen does nothing.
            const field = find("wifiPasswordField")
            field.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(wifiConnect.connecting, false)

            chooseRow(combo, 0)
            compare(wizard.selectedWifiSsid, "NOLT_ABCD1234")
            compare(connect.enabled, false)
            field.forceActiveFocus()
            for (const c of "secret12")
                keyClick(c)
            verify(connect.enabled)
            root.wifiStatuses = []
            keyClick(Qt.Key_Return)
            compare(wifiConnect.connecting, true)
            compare(connect.enabled, false)
            compare(find("wifiPasswordRow").enabled, false)
            tryCompare(wifiConnect, "connectCompletedThisSession", true, 20000)
            compare(root.wifiStatuses, ["Wi-Fi에 연결하는 중…", "카메라 연결을 확인하는 중…",
                                        "카메라에 연결되었습니다. 등록을 진행할 수 있습니다."])
            compare(status.text, "카메라에 연결되었습니다. 등록을 진행할 수 있습니다.")
            verify(Qt.colorEqual(status.color, "#00B280"))
            verify(wizard.wifiPasswordLocked)
            compare(field.enabled, false)
            compare(find("wifiPasswordVisibilityButton").enabled, false)
            compare(find("wifiPasswordVisibilityIcon").opacity, 0.7)
            verify(Qt.colorEqual(field.color, Theme.controlDisabledText))
            compare(connect.enabled, false)
            compare(field.text, "secret12")

            typeSerial("3003")
            const submit = find("wizardSubmitButton")
            verify(submit.enabled)
            wizardPeers.setSystemReply(200, '{"model":"RKA510","ssid":"NOLT_ABCD1234"}', 400, false)
            mouseClick(submit)
            compare(registry.wirelessRegisterPending, true)
            compare(submit.text, "조회 중…")
            compare(submit.enabled, false)
            compare(status.text, "무선 카메라 이름을 조회하는 중…")
            tryCompare(wizard, "visible", false, 10000)
            compare(registry.statusMessage, "무선 카메라가 등록되었습니다.")
            compare(registry.count, 1)
            compare(registry.cameras[0].stableKey, "wireless:ssid:NOLT_ABCD1234#sn:3003")
            compare(registry.cameras[0].cameraModel, "RKA510")

            // The pass phrase went to NetworkManager and nowhere else.
            verify(wizardPeers.networkCallLog().indexOf("secret12") >= 0)
            compare(find("wifiPasswordField").text, "")
            compare(wifiConnect.lastSessionPassword, "")
            verify(wizardPeers.logLineCount() > 0)
            verify(!wizardPeers.logContains("secret12"), "a log line holds the pass phrase")
            verify(wizardPeers.settingsFiles().length > 0)
            compare(wizardPeers.filesContaining("secret12"), [])

            // With the wireless camera registered only the note shows.
            openWizard()
            tapSegment("connectionTypeControl", 1)
            verify(find("wirelessRegisteredNote").visible)
            compare(find("wirelessRegisteredNote").text, "무선 카메라는 이미 등록되어 있습니다.")
            verify(!find("wifiSection").visible)
            compare(wizard.canSubmit, false)
            // In wired mode the note never shows.
            tapSegment("connectionTypeControl", 0)
            verify(!find("wirelessRegisteredNote").visible)
        }

        function test_pickingAnotherNetworkClearsThePassPhrase() {
            verify(wizardPeers.addCameraNetwork("NOLT_EFGH5678", 40))
            connectWireless()
            compare(wizard.wifiNetworkPickerModel.map(function(r) { return r.ssid }),
                    ["NOLT_ABCD1234", "NOLT_EFGH5678"])
            verify(wizard.wifiPasswordLocked)
            const field = find("wifiPasswordField")
            const combo = find("wifiNetworkCombo")
            // Choosing the chosen network again keeps the pass phrase and the connect.
            chooseRow(combo, 0)
            compare(field.text, "secret12")
            compare(wifiConnect.connectCompletedThisSession, true)

            chooseRow(combo, 1)
            compare(wizard.selectedWifiSsid, "NOLT_EFGH5678")
            compare(field.text, "")
            compare(wifiConnect.connectCompletedThisSession, false)
            verify(!wizard.wifiPasswordLocked)
            compare(field.enabled, true)
            compare(find("wifiStatusLine").text, "NOLT_로 시작하는 카메라 Wi-Fi를 선택한 뒤 연결하세요.")
            typeSerial("3003")
            compare(wizard.canSubmit, false)
        }

        // A PC already on the camera's network: switching to wireless takes
        // that network over and checks the camera without a pass phrase.
        function test_adoptsTheCameraNetworkThePcIsOn() {
            connectWireless()
            wizard.reject()
            tryCompare(wizard, "visible", false)
            compare(wifiConnect.connectCompletedThisSession, false)
            wifiConnect.refreshConnectionStatus()
            tryCompare(wifiConnect, "connectedSsid", "NOLT_ABCD1234", 5000)

            openWizard()
            compare(wizard.selectedWifiSsid, "")
            tapSegment("connectionTypeControl", 1)
            compare(wizard.selectedWifiSsid, "NOLT_ABCD1234")
            tryCompare(wifiConnect, "connectCompletedThisSession", true, 10000)
            const combo = find("wifiNetworkCombo")
            tryVerify(function() { return !wifiConnect.scanning })
            compare(combo.currentIndex, 0)
            compare(comboLabel(combo), "NOLT_ABCD1234")
            compare(find("wifiPasswordField").text, "")
            verify(wizard.wifiPasswordLocked)
            typeSerial("3003")
            verify(find("wizardSubmitButton").enabled)
        }

        // A refused join leaves the choice and the pass phrase for another try.
        function test_failedJoinKeepsThePassPhrase() {
            verify(wizardPeers.refuseJoins())
            // The operating system's reason goes to the log only.
            wizardPeers.expectOffThreadWarning("^AddAndActivateConnection failed for \"NOLT_ABCD1234\"")
            ignoreWarning(new RegExp("^wifi-os-connect-fail ssid= \"NOLT_ABCD1234\""))
            openWizard()
            tapSegment("connectionTypeControl", 1)
            tryVerify(function() { return !wifiConnect.scanning && wizard.wifiNetworkPickerModel.length > 0 }, 10000)
            chooseRow(find("wifiNetworkCombo"), 0)
            const field = find("wifiPasswordField")
            field.forceActiveFocus()
            for (const c of "wrongpw9")
                keyClick(c)
            mouseClick(find("wifiConnectButton"))
            compare(wifiConnect.connecting, true)
            tryCompare(wifiConnect, "connecting", false, 20000)
            const status = find("wifiStatusLine")
            compare(wifiConnect.statusTrSource, "wifi_connect_failed")
            compare(status.text, "Wi-Fi 연결에 실패했습니다.")
            verify(Qt.colorEqual(status.color, Theme.dangerText))
            compare(field.text, "wrongpw9")
            compare(field.enabled, true)
            compare(find("wifiPasswordVisibilityButton").enabled, true)
            verify(find("wifiConnectButton").enabled)
            compare(wizard.selectedWifiSsid, "NOLT_ABCD1234")
            typeSerial("3003")
            compare(wizard.canSubmit, false)
            verify(!wizardPeers.logContains("wrongpw9"), "a log line holds the pass phrase")
        }

        function test_passwordEyeToggle() {
            openWizard()
            tapSegment("connectionTypeControl", 1)
            tryVerify(function() { return !wifiConnect.scanning && wizard.wifiNetworkPickerModel.length > 0 }, 10000)
            chooseRow(find("wifiNetworkCombo"), 0)
            const field = find("wifiPasswordField")
            field.forceActiveFocus()
            for (const c of "abc")
                keyClick(c)
            const overlay = find("wifiPasswordDisplayOverlay")
            const overlayText = find("wifiPasswordDisplayText")
            verify(!overlay.visible)
            compare(field.echoMode, TextInput.Password)
            compare(field.passwordCharacter, "\u2022")
            // Unfocused, the overlay draws the bullets and the field's text is transparent.
            find("serialNumberField").forceActiveFocus()
            verify(overlay.visible)
            compare(overlayText.text, "\u2022\u2022\u2022")
            verify(Qt.colorEqual(field.color, "transparent"))
            const toggle = find("wifiPasswordVisibilityButton")
            compare(toggle.Accessible.name, "비밀번호 표시")
            mouseClick(toggle)
            compare(wizard.wifiPasswordVisible, true)
            compare(overlayText.text, "abc")
            compare(field.echoMode, TextInput.Normal)
            compare(toggle.Accessible.name, "비밀번호 숨기기")
            compare(find("wifiPasswordVisibilityIcon").source.toString(), "qrc:/icons/eye-off.svg")
            // Hovering the toggle names what a click does.
            mouseMove(toggle)
            tryVerify(function() { return toggle.ToolTip.toolTip.visible }, 2000)
            compare(toggle.ToolTip.text, "비밀번호 숨기기")
            wizard.reject()
            tryCompare(wizard, "visible", false)
            compare(wizard.wifiPasswordVisible, false)
            compare(field.text, "")
        }

        function test_wirelessLookupFailures_data() {
            return [
                { tag: "no model", failure: "noModel",
                  message: "카메라가 모델 이름을 반환하지 않았습니다." },
                { tag: "no listener", failure: "noListener",
                  message: "무선 카메라에 연결하지 못했습니다. 네트워크를 확인한 뒤 다시 시도하세요." },
            ]
        }
        function test_wirelessLookupFailures(data) {
            connectWireless()
            typeSerial("3003")
            if (data.failure === "noModel")
                wizardPeers.setSystemReply(200, '{"ssid":"NOLT_ABCD1234"}', 0, false)
            else
                verify(wizardPeers.stopCamera())
            const before = wizardPeers.cameraRequestCount("/httpapi/system")
            mouseClick(find("wizardSubmitButton"))
            compare(registry.wirelessRegisterPending, true)
            tryCompare(registry, "wirelessRegisterPending", false, 10000)
            compare(wizard.visible, true)
            compare(wizard.registrationError, data.message)
            compare(registry.count, 0)
            if (data.failure === "noModel")
                compare(wizardPeers.cameraRequestCount("/httpapi/system") - before, 3)
            // Another attempt is possible at once.
            compare(wizard.canSubmit, true)
            compare(find("wizardSubmitButton").text, "등록")
        }

        function test_cancelDuringLookupIgnoresTheLateAnswer() {
            connectWireless()
            typeSerial("3003")
            wizardPeers.setSystemReply(200, '{"model":"RKA510"}', 600, false)
            mouseClick(find("wizardSubmitButton"))
            compare(registry.wirelessRegisterPending, true)
            compare(wizard.waitingWirelessRegister, true)
            mouseClick(find("wizardCancelButton"))
            tryCompare(wizard, "visible", false)
            compare(registry.wirelessRegisterPending, false)
            compare(wizard.waitingWirelessRegister, false)
            wait(1000)
            compare(registry.count, 0)
            compare(wizard.registrationError, "")
            compare(wizard.visible, false)
        }
    }
}

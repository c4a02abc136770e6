import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import MAVOCameraManager

// The camera registration wizard: registers a discovered wired camera,
// re-attaches an offline wired registration to such a device when the typed
// serial number is that registration's (claim mode), or registers the one
// wireless camera once the PC has joined the camera's own Wi-Fi network from
// here. Open it with open(); every opening starts from the same defaults.
//
// Choices are held by stable values (a device's stable key, a network name);
// each picker's index is derived again from that value after every change of
// its list. The Wi-Fi pass phrase lives only in the password field and the
// Wi-Fi service's connect call, and the field is emptied when another network
// is picked and when the wizard opens or closes.
ThemedDialog {
    id: registerWizardDialog
    objectName: "registerWizardDialog"

    // The main page: its height caps the body band, and its
    // wiredDeviceOrdinal(stableKey) numbers a device that carries no
    // ordinal of its own.
    property var hostWindow: null

    width: 420
    height: wizardHeaderHeight + contentBandHeight + wizardFooter.height

    // ---- geometry ----
    readonly property real wizardContentDesignHeight: 620
    readonly property real wizardHeaderHeight: 52
    readonly property real wizardVerticalMargin: 2 * Theme.spacingLg
    // 720 keeps the cap positive while the window's size is not known yet.
    readonly property real wizardWindowHeight: (hostWindow && hostWindow.height > 0) ? hostWindow.height : 720
    readonly property real wizardMaxDialogHeight: wizardWindowHeight - wizardVerticalMargin
    readonly property real wizardContentMaxHeight: Math.max(160, wizardMaxDialogHeight - wizardHeaderHeight
                                                                 - wizardFooter.height)
    // Never the column's implicit height: that is measured late and would
    // shrink the dialog; the body scrolls instead.
    readonly property real contentBandHeight: Math.min(wizardContentDesignHeight, wizardContentMaxHeight)

    // ---- option lists ----
    readonly property var connectionOptions: {
        settingsStore.language
        return [
            { id: "wired", label: qsTranslate("Main", "유선"), iconSource: "qrc:/icons/wire.svg" },
            { id: "wireless", label: qsTranslate("Main", "무선"), iconSource: "qrc:/icons/wifi.svg" }
        ]
    }
    // The registry names the models a connection offers and their order; a
    // model's name is its label in every language.
    readonly property var modelOptions: registry.cameraModelsFor(isWireless ? "wireless" : "wired").map(
        (model) => ({ id: model, label: model }))

    // ---- state ----
    property string connectionType: "wired"
    property int selectedModelIndex: 0
    // Index into availableDevices; -1 = no device chosen.
    property int selectedDeviceIndex: -1
    property string selectedDeviceStableKey: ""
    property string registrationError: ""
    property string selectedWifiSsid: ""
    property bool waitingWirelessRegister: false
    property bool wifiPasswordVisible: false
    // The pass phrase field of the Wi-Fi section.
    readonly property var wifiPasswordField: wifiSection.passwordField

    // ---- derived ----
    readonly property bool isWired: connectionType === "wired"
    readonly property bool isWireless: connectionType === "wireless"
    readonly property var availableDevices: {
        const devices = camera.devices || []
        const rows = []
        for (let i = 0; i < devices.length; ++i) {
            if (!devices[i].registered)
                rows.push(devices[i])
        }
        return rows
    }
    // Row i is device i of availableDevices. The number only labels the row:
    // the registry chooses the new camera's default number itself.
    readonly property var wiredDevicePickerModel: {
        settingsStore.language
        registry.cameras
        const rows = []
        let n = 1
        for (let i = 0; i < availableDevices.length; ++i) {
            const device = availableDevices[i]
            while (registry.isWiredDefaultNumberTaken(n) && n < 100000)
                ++n
            rows.push({
                stableKey: textOf(device.stableKey),
                id: textOf(device.id),
                name: textOf(device.name),
                discoveryOrdinal: n,
                displayLabel: registry.formatWiredDiscoveryName(n)
            })
            ++n
        }
        return rows
    }
    readonly property bool wifiPickerEnabled: wifiConnect.available && !wifiConnect.connecting && !wifiConnect.scanning
    readonly property bool wifiPasswordLocked: wifiConnect.connectCompletedThisSession
                                               && selectedWifiSsid === wifiConnect.connectedSsid
    readonly property bool wifiPasswordFieldEnabled: wifiPickerEnabled && !wifiPasswordLocked
                                                     && !wifiConnect.verifyingCamera
    readonly property bool wifiConnectActionEnabled: wifiConnect.available && !wifiConnect.scanning
                                                     && !wifiConnect.connecting && !wifiConnect.verifyingCamera
                                                     && selectedWifiSsid !== ""
                                                     && wifiPasswordField.text !== ""
                                                     && !wifiPasswordLocked
    readonly property var wifiNetworkPickerModel: {
        const networks = wifiConnect.noltNetworks || []
        const connected = textOf(wifiConnect.connectedSsid)
        const rows = []
        let listed = false
        for (let i = 0; i < networks.length; ++i) {
            const ssid = textOf(networks[i].ssid)
            if (ssid === connected)
                listed = true
            rows.push({
                ssid: ssid,
                signalQuality: networks[i].signalQuality,
                securityEnabled: networks[i].securityEnabled,
                displayLabel: ssid
            })
        }
        if (connected !== "" && !listed)
            rows.unshift({ ssid: connected, signalQuality: 0, securityEnabled: false, displayLabel: connected })
        return rows
    }
    readonly property var wiredClaimTarget: {
        // Read so that the target follows the registrations.
        registry.cameras
        if (!isWired || !identityFields || selectedDeviceIndex < 0
                || selectedDeviceIndex >= availableDevices.length)
            return ({})
        const device = availableDevices[selectedDeviceIndex]
        return registry.wiredClaimTargetForSerial(identityFields.serialNumber, textOf(device.wiredCableSerial))
    }
    readonly property bool isWiredClaim: !!wiredClaimTarget && textOf(wiredClaimTarget.registeredCameraId) !== ""
    readonly property bool canSubmit: {
        // A refresh rebuilds the device list; submission waits until it is stable.
        if (camera.refreshing)
            return false
        if (identityFields.serialNumber.trim() === "")
            return false
        if (selectedModelIndex < 0 || selectedModelIndex >= modelOptions.length)
            return false
        if (isWireless) {
            const ssid = selectedWifiSsid !== "" ? selectedWifiSsid : textOf(wifiConnect.connectedSsid)
            return registry.wirelessCount === 0 && !registry.wirelessRegisterPending
                    && wifiConnect.connectCompletedThisSession
                    && registry.canonicalWirelessSsid(ssid) !== ""
        }
        return selectedDeviceIndex >= 0 && selectedDeviceIndex < availableDevices.length
    }

    // ---- functions ----
    function textOf(value) {
        return (value === undefined || value === null) ? "" : String(value)
    }

    function indexOfModel(modelId) {
        for (let i = 0; i < modelOptions.length; ++i) {
            if (modelOptions[i].id === modelId)
                return i
        }
        return -1
    }

    // A connection's first model is the one it offers by default.
    function syncModelSelectionForConnection() {
        selectedModelIndex = 0
    }

    // Takes over a camera network that the PC has joined already.
    function adoptExistingNoltAssociation() {
        if (!visible || !isWireless)
            return
        const name = registry.canonicalWirelessSsid(textOf(wifiConnect.connectedSsid))
        if (name === "")
            return
        if (wifiConnect.connecting || wifiConnect.verifyingCamera || wifiConnect.connectCompletedThisSession)
            return
        selectedWifiSsid = name
        syncWifiNetworkSelection()
        wifiConnect.startCameraReachabilityCheck()
    }

    // Never chooses a network by itself.
    function syncWifiNetworkSelection() {
        const rows = wifiNetworkPickerModel
        if (rows.length === 0) {
            selectedWifiSsid = ""
            wifiSection.currentIndex = -1
            return
        }
        let found = -1
        if (selectedWifiSsid !== "") {
            for (let i = 0; i < rows.length; ++i) {
                if (rows[i].ssid === selectedWifiSsid) {
                    found = i
                    break
                }
            }
        }
        if (found < 0) {
            selectedWifiSsid = ""
            wifiSection.currentIndex = -1
        } else {
            wifiSection.currentIndex = found
        }
    }

    function applyWiredDeviceSelection(idx) {
        if (idx < 0 || idx >= availableDevices.length) {
            selectedDeviceIndex = -1
            selectedDeviceStableKey = ""
            setDeviceComboIndex(-1)
            return
        }
        selectedDeviceIndex = idx
        selectedDeviceStableKey = textOf(availableDevices[idx].stableKey)
        setDeviceComboIndex(idx)
    }

    function setDeviceComboIndex(idx) {
        devicePicker.currentIndex = idx
    }

    // Finds the chosen device again after its list changed; never chooses one.
    function syncWiredDeviceSelection() {
        if (!isWired)
            return
        if (selectedDeviceStableKey === "") {
            selectedDeviceIndex = -1
            setDeviceComboIndex(-1)
            return
        }
        const devices = availableDevices
        for (let i = 0; i < devices.length; ++i) {
            if (textOf(devices[i].stableKey) === selectedDeviceStableKey) {
                selectedDeviceIndex = i
                setDeviceComboIndex(i)
                return
            }
        }
        // A list that is being replaced is briefly empty; the choice is found
        // again by its key when the rows come back.
        if (devices.length === 0 || camera.refreshing)
            return
        selectedDeviceIndex = -1
        selectedDeviceStableKey = ""
        setDeviceComboIndex(-1)
    }

    function wiredDeviceOrdinal(stableKey) {
        if (hostWindow)
            return hostWindow.wiredDeviceOrdinal(stableKey)
        return 0
    }

    function resetOpenDefaults() {
        connectionType = "wired"
        selectedModelIndex = 0
        selectedDeviceIndex = -1
        selectedDeviceStableKey = ""
        selectedWifiSsid = ""
        wifiPasswordVisible = false
        wifiPasswordField.text = ""
        devicePicker.currentIndex = -1
        wifiSection.currentIndex = -1
        identityFields.cameraName = ""
        // Keeps the service's record of the PC's association, so that a
        // wireless camera already shown in a slot keeps its link.
        wifiConnect.resetWizardSession()
    }

    // The connection-type control's choice, also when it is the current one.
    function chooseConnectionType(type) {
        connectionType = type
        syncModelSelectionForConnection()
        if (isWired) {
            applyWiredDeviceSelection(-1)
            return
        }
        selectedWifiSsid = ""
        wifiPasswordVisible = false
        wifiPasswordField.text = ""
        wifiConnect.resetWizardSession()
        syncWifiNetworkSelection()
        wifiConnect.scanNetworks()
        adoptExistingNoltAssociation()
    }

    function chooseWifiNetwork(activatedIndex, row) {
        if (!row) {
            selectedWifiSsid = ""
            wifiSection.currentIndex = -1
            return
        }
        const name = textOf(row.ssid !== undefined && row.ssid !== "" ? row.ssid : row.displayLabel)
        if (name === selectedWifiSsid)
            return
        selectedWifiSsid = name
        wifiSection.currentIndex = activatedIndex
        // A pass phrase typed for another network is not reused.
        wifiPasswordField.text = ""
        // The completed connect belonged to the previous choice.
        if (wifiConnect.connectCompletedThisSession)
            wifiConnect.clearSessionConnect()
    }

    function submitWifiConnect() {
        if (!wifiConnectActionEnabled)
            return
        wifiConnect.connectToNetwork(registry.canonicalWirelessSsid(selectedWifiSsid), wifiPasswordField.text)
    }

    function submit() {
        if (!canSubmit)
            return
        registrationError = ""
        const modelId = modelOptions[selectedModelIndex].id
        const serial = identityFields.serialNumber.trim()
        settingsStore.setLastRegisterPrefs(connectionType, modelId)

        if (isWireless) {
            let name = registry.canonicalWirelessSsid(selectedWifiSsid)
            if (name === "")
                name = registry.canonicalWirelessSsid(textOf(wifiConnect.connectedSsid))
            if (name === "") {
                registrationError = qsTranslate("Main", "이 앱에서는 NOLT_로 시작하는 카메라 Wi-Fi만 연결할 수 있습니다.")
                waitingWirelessRegister = false
                return
            }
            if (!registry.beginRegisterWireless(serial, "", "", modelId, name, identityFields.cameraName.trim())) {
                registrationError = registry.statusMessage
                waitingWirelessRegister = false
                return
            }
            // Stays open until the registry's result.
            waitingWirelessRegister = true
            return
        }

        const device = availableDevices[selectedDeviceIndex]
        if (!device)
            return
        const ordinal = device.discoveryOrdinal > 0 ? device.discoveryOrdinal
                                                    : wiredDeviceOrdinal(textOf(device.stableKey))
        const cableSerial = textOf(device.wiredCableSerial)
        let regId = ""
        if (isWiredClaim) {
            const target = registry.wiredClaimTargetForSerial(serial, cableSerial)
            regId = registry.claimWiredBySerialForCandidate(textOf(target.registeredCameraId), serial,
                                                            textOf(device.stableKey), textOf(device.id),
                                                            cableSerial)
        } else {
            regId = registry.registerWired(textOf(device.stableKey), textOf(device.name), textOf(device.id),
                                           modelId, serial, "", ordinal, cableSerial,
                                           identityFields.cameraName.trim())
        }
        if (regId === "") {
            registrationError = registry.statusMessage
            return
        }
        camera.refreshDevices()
        close()
    }

    onOpened: {
        camera.suspendWiredReconnectAutoPrompt()
        camera.refreshDevices()
        registrationError = ""
        identityFields.serialNumber = ""
        resetOpenDefaults()
        wizardScroll.contentY = 0
    }

    onRejected: {
        waitingWirelessRegister = false
        if (registry.wirelessRegisterPending)
            registry.cancelWirelessRegisterRequest()
    }

    onClosed: {
        waitingWirelessRegister = false
        if (registry.wirelessRegisterPending)
            registry.cancelWirelessRegisterRequest()
        camera.resumeWiredReconnectAutoPrompt()
        connectionType = "wired"
        selectedModelIndex = 0
        selectedDeviceIndex = -1
        selectedDeviceStableKey = ""
        selectedWifiSsid = ""
        wifiPasswordField.text = ""
        registrationError = ""
        wifiPasswordVisible = false
        wifiConnect.resetWizardSession()
    }

    Connections {
        target: registry
        function onWirelessRegisterFinished(ok, message) {
            // Only the result of this wizard's own, current request.
            if (!registerWizardDialog.waitingWirelessRegister)
                return
            registerWizardDialog.waitingWirelessRegister = false
            if (ok)
                registerWizardDialog.close()
            else
                registerWizardDialog.registrationError = message
        }
    }

    Connections {
        target: camera
        function onDevicesChanged() {
            if (registerWizardDialog.visible)
                registerWizardDialog.syncWiredDeviceSelection()
        }
    }

    Connections {
        target: wifiConnect
        function onNoltNetworksChanged() {
            registerWizardDialog.syncWifiNetworkSelection()
        }
        function onConnectedSsidChanged() {
            registerWizardDialog.syncWifiNetworkSelection()
            registerWizardDialog.adoptExistingNoltAssociation()
        }
        function onCameraReachableChanged() {
            registerWizardDialog.syncWifiNetworkSelection()
        }
    }

    header: DialogHeaderBand {
        objectName: "wizardHeader"
        title: qsTranslate("Main", "카메라 등록")
        bandHeight: registerWizardDialog.wizardHeaderHeight

        CloseIconButton {
            id: wizardCloseButton
            objectName: "wizardCloseButton"
            Layout.alignment: Qt.AlignVCenter
            onClicked: registerWizardDialog.reject()
        }
    }

    contentItem: ThemedDialogBody {
        objectName: "wizardBody"
        implicitWidth: registerWizardDialog.width
        implicitHeight: registerWizardDialog.contentBandHeight
        height: registerWizardDialog.contentBandHeight

        WheelScrollArea {
            id: wizardScroll
            objectName: "wizardScroll"
            anchors.fill: parent
            contentWidth: width
            contentHeight: wizardColumn.y + wizardColumn.implicitHeight

            ColumnLayout {
                id: wizardColumn
                objectName: "wizardColumn"
                x: Theme.spacingLg
                y: Theme.spacingMd
                width: wizardScroll.width - Theme.scrollbarGutter - 2 * Theme.spacingLg
                // A layout that stands alone would otherwise be 0 high.
                height: implicitHeight
                spacing: Theme.spacingMd

                // ---- connection type and model ----
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Theme.spacingXs

                    CaptionNote {
                        objectName: "wizardIntroNote"
                        role: "muted"
                        text: qsTranslate("Main", "연결 방식과 모델을 선택한 뒤 등록하세요.")
                    }
                }

                SectionLabel {
                    text: qsTranslate("Main", "연결 방식")
                }

                SegmentedControl {
                    id: connectionTypeControl
                    objectName: "connectionTypeControl"
                    Layout.fillWidth: true
                    options: registerWizardDialog.connectionOptions
                    currentId: registerWizardDialog.connectionType
                    onOptionSelected: (id) => registerWizardDialog.chooseConnectionType(id)
                }

                DialogDivider {}

                SectionLabel {
                    text: qsTranslate("Main", "모델")
                }

                SegmentedControl {
                    id: modelControl
                    objectName: "modelControl"
                    Layout.fillWidth: true
                    options: registerWizardDialog.modelOptions
                    enabled: !(registerWizardDialog.isWired && registerWizardDialog.isWiredClaim)
                    currentId: {
                        const dialog = registerWizardDialog
                        const claimModel = dialog.isWiredClaim ? dialog.textOf(dialog.wiredClaimTarget.cameraModel) : ""
                        if (claimModel !== "")
                            return claimModel
                        if (dialog.selectedModelIndex >= 0 && dialog.selectedModelIndex < dialog.modelOptions.length)
                            return dialog.modelOptions[dialog.selectedModelIndex].id
                        return dialog.modelOptions.length > 0 ? dialog.modelOptions[0].id : ""
                    }
                    onOptionSelected: (modelId) => {
                        const index = registerWizardDialog.indexOfModel(modelId)
                        if (index >= 0)
                            registerWizardDialog.selectedModelIndex = index
                    }
                }

                CaptionNote {
                    objectName: "wiredClaimNote"
                    role: "hint"
                    visible: registerWizardDialog.isWired && registerWizardDialog.isWiredClaim
                    text: qsTranslate("Main", "등록된 카메라 %1 (%2)에 다시 연결합니다.")
                          .arg(registerWizardDialog.textOf(registerWizardDialog.wiredClaimTarget.displayName))
                          .arg(registerWizardDialog.textOf(registerWizardDialog.wiredClaimTarget.cameraModel))
                    font: AppFonts.fontForOutsideText(text, registerWizardDialog.font, Theme.fontSizeCaption)
                }

                CaptionNote {
                    objectName: "wiredModelNote"
                    role: "hint"
                    visible: registerWizardDialog.isWired
                    text: qsTranslate("Main", "유선 설정은 RKA310만 사용할 수 있습니다.")
                }

                // ---- name and serial number ----
                WizardIdentityFields {
                    id: identityFields
                    Layout.fillWidth: true
                    nameShown: !registerWizardDialog.isWiredClaim
                    registrationError: registerWizardDialog.registrationError
                    onSerialNumberEdited: registerWizardDialog.registrationError = ""
                }

                // ---- wired device picker ----
                WizardDevicePicker {
                    id: devicePicker
                    visible: registerWizardDialog.isWired
                    Layout.fillWidth: true
                    rows: registerWizardDialog.wiredDevicePickerModel
                    onDeviceActivated: (index, row) => {
                        if (!row) {
                            registerWizardDialog.applyWiredDeviceSelection(-1)
                            return
                        }
                        registerWizardDialog.selectedDeviceStableKey = registerWizardDialog.textOf(row.stableKey)
                        registerWizardDialog.selectedDeviceIndex = index
                        devicePicker.currentIndex = index
                    }
                    onRowsReplaced: registerWizardDialog.syncWiredDeviceSelection()
                }

                CaptionNote {
                    objectName: "wirelessRegisteredNote"
                    role: "warning"
                    visible: registerWizardDialog.isWireless && registry.wirelessCount > 0
                    text: qsTranslate("Main", "무선 카메라는 이미 등록되어 있습니다.")
                }

                // ---- camera Wi-Fi ----
                WizardWifiSection {
                    id: wifiSection
                    visible: registerWizardDialog.isWireless && registry.wirelessCount === 0
                    Layout.fillWidth: true
                    rows: registerWizardDialog.wifiNetworkPickerModel
                    pickerEnabled: registerWizardDialog.wifiPickerEnabled
                    passwordFieldEnabled: registerWizardDialog.wifiPasswordFieldEnabled
                    passwordVisible: registerWizardDialog.wifiPasswordVisible
                    connectEnabled: registerWizardDialog.wifiConnectActionEnabled
                    onNetworkActivated: (index, row) => registerWizardDialog.chooseWifiNetwork(index, row)
                    onRowsReplaced: registerWizardDialog.syncWifiNetworkSelection()
                    onConnectRequested: registerWizardDialog.submitWifiConnect()
                    onPasswordVisibilityToggled: registerWizardDialog.wifiPasswordVisible = !registerWizardDialog.wifiPasswordVisible
                }

                // Keeps the last control off the footer band.
                Item {
                    objectName: "wizardBottomPadding"
                    Layout.fillWidth: true
                    Layout.preferredHeight: Theme.spacingMd
                }
            }
        }
    }

    footer: DialogFooterBand {
        id: wizardFooter
        objectName: "wizardFooter"

        SecondaryButton {
            id: wizardCancelButton
            objectName: "wizardCancelButton"
            text: qsTranslate("Main", "취소")
            onClicked: registerWizardDialog.reject()
        }

        PrimaryButton {
            id: wizardSubmitButton
            objectName: "wizardSubmitButton"
            implicitWidth: 96
            enabled: registerWizardDialog.canSubmit
            text: (registerWizardDialog.isWireless && registry.wirelessRegisterPending) ? qsTranslate("Main", "조회 중…")
                  : registerWizardDialog.isWiredClaim ? qsTranslate("Main", "다시 연결")
                  : qsTranslate("Main", "등록")
            onClicked: registerWizardDialog.submit()
        }
    }
}

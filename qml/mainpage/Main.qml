import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import MAVOCameraManager

// The main page. It is created only after every service has been published
// to QML, so its bindings may read them from the start. Every part of the
// page reaches the shared members below as window.<name>; the dialogs are
// declared here so that any part can open them by id.
Page {
    id: window
    objectName: "mainPage"

    anchors.fill: parent
    padding: 0
    background: Rectangle {
        objectName: "mainBackground"
        color: Theme.background
    }

    readonly property int headerControlHeight: 32
    readonly property int headerLogoHeight: 17
    readonly property real devicePanelExpandedWidth: 300
    // The drawer collapses the panel on its own, without touching the stored choice.
    readonly property real devicePanelLayoutWidth: settingsDrawer.open || settingsStore.leftPanelCollapsed
                                                   ? 0 : devicePanelExpandedWidth
    readonly property bool devicePanelVisible: !settingsStore.leftPanelCollapsed && !settingsDrawer.open
    readonly property int bulkRecordStopCount: recordingGate.bulkRecordStopCount

    // The language names are each language's own; they are never translated.
    readonly property var langOptions: [
        { code: "ko", label: "한국어" },
        { code: "en", label: "English" },
        { code: "ja", label: "日本語" }
    ]
    // Rounded up so that the widest label always fits; it does not depend on
    // the interface language, so the combo keeps its width on a switch.
    readonly property int langComboWidth: Math.ceil(Theme.spacingSm + 13 + Theme.spacingSm
        + Math.max(langLabelMetricsKo.advanceWidth("한국어"),
                   langLabelMetricsEn.advanceWidth("English"),
                   langLabelMetricsJa.advanceWidth("日本語"))
        + Theme.spacingSm)

    function langIndexForCode(code) {
        for (let i = 0; i < langOptions.length; ++i) {
            if (langOptions[i].code === code)
                return i
        }
        return 0
    }

    function activeCameraById(id) {
        return CameraRows.byId(camera.activeCameras, id)
    }

    // A row not yet bound to its registration is found by the id it runs under.
    function activeCameraByRegisteredId(regId) {
        return regId ? CameraRows.firstMatching(camera.activeCameras,
                                                row => row.registeredCameraId === regId || row.id === regId)
                     : null
    }

    // A wired camera's drawer survives an error status and closes only when
    // the camera leaves the live list; a wireless one closes as soon as its
    // stream is gone.
    function shouldCloseSettingsDrawerForWirelessLoss() {
        if (!settingsDrawer.open || settingsDrawer.targetCameraId === "")
            return false
        const row = activeCameraById(settingsDrawer.targetCameraId)
        if (!row)
            return true
        if (row.type !== "wireless")
            return false
        return row.status !== "streaming"
    }

    function requestSettingsDrawer(cameraId, slotId) {
        if (!cameraId)
            return
        const slot = slotId ? slotId : ""
        // The target ids are set at once on the first request, unlike
        // boundCameraId, which the drawer fills later when it binds.
        if (settingsDrawer.open && settingsDrawer.targetCameraId === cameraId
                && settingsDrawer.targetSlotId === slot) {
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
        else if (!settingsDrawer.open)
            settingsDrawer.open = true
    }

    function recordingRequiresH264Encoder(cameraId) {
        return recordingGate.recordingRequiresH264Encoder(cameraId)
    }

    function requestRecording(cameraId) {
        recordingGate.requestRecording(cameraId)
    }

    function requestRecordingAllEligible() {
        recordingGate.requestRecordingAllEligible()
    }

    function requestStopRecordingAll() {
        recordingGate.requestStopRecordingAll()
    }

    function requestBulkRecordToggle() {
        recordingGate.requestBulkRecordToggle()
    }

    // The registration wizard numbers a device that discovery has not
    // numbered by its place in the list, registered devices included.
    function wiredDeviceOrdinal(stableKey) {
        const rows = camera.devices || []
        for (let i = 0; i < rows.length; ++i) {
            if (rows[i] && rows[i].stableKey === stableKey)
                return rows[i].discoveryOrdinal > 0 ? rows[i].discoveryOrdinal : i + 1
        }
        return 0
    }

    function slot2RecordingWouldStopOnSingle() {
        if (layout.layoutMode !== "dual")
            return false
        const regId = layout.registeredCameraIdInSlot("slot-2")
        if (!regId)
            return false
        const row = activeCameraByRegisteredId(regId)
        if (!row)
            return false
        return row.recording === true || row.recordingPending === true
    }

    // Leaving the two-slot layout takes slot 2's camera down, and its
    // recording with it, so that switch is confirmed first.
    function requestLayoutMode(mode) {
        if (!mode || mode === layout.layoutMode)
            return
        if (mode === "single" && slot2RecordingWouldStopOnSingle()) {
            layoutModeConfirmDialog.open()
            return
        }
        layout.setLayoutMode(mode)
    }

    // The status dot and the link of a registered camera, as the camera
    // manager shows them.
    function registryConnectionStatus(regId, online, cameraType) {
        return String(camera.tileStatuses.registeredCameraStatuses[regId] || "error")
    }

    function registeredCameraLinkOk(regId) {
        return camera.tileStatuses.registeredCameraLinks[regId] === true
    }

    function registeredCameraRecording(regId) {
        camera.activeCameras
        return camera.isRegisteredCameraRecording(regId)
    }

    function registryUiName(entry) {
        return CameraRows.shownName(entry, registry)
    }

    function registrySerialLine(modelData) {
        if (!modelData || modelData.serialNumber === undefined || modelData.serialNumber === null)
            return ""
        const serial = String(modelData.serialNumber).trim()
        return serial === "" ? "" : qsTr("S/N %1").arg(serial)
    }

    function registryModelLine(modelData) {
        if (!modelData || !modelData.cameraModel || modelData.cameraModel === "unknown")
            return ""
        return String(modelData.cameraModel)
    }

    function registryShortIdLine(modelData) {
        if (!modelData || modelData.nameDuplicated !== true || !modelData.shortId)
            return ""
        return String(modelData.shortId)
    }

    // The chosen folder goes to the manager as the dialog's URL, whose name
    // is taken as it is; the label follows only the manager's change signal.
    function acceptRecordingFolder(folderUrl) {
        if (!folderUrl || folderUrl.toString() === "")
            return
        camera.setChosenRecordingBasePath(folderUrl)
    }

    // The list of Qt's own folder dialog, once the dialog has been shown.
    property Item folderDialogView: null

    // Qt's own folder dialog lays its path bar on a fixed white field, where
    // the light text of the program's palette would vanish: the field takes
    // the colour of the program's input fields. The path and the rows name
    // folders, in any script.
    function adoptFolderDialog() {
        const overlay = window.Overlay.overlay
        const bar = folderPathBarBelow(overlay)
        if (bar && bar.background)
            bar.background.color = Theme.background
        if (bar && bar.textField)
            bar.font = Qt.binding(function() {
                return AppFonts.fontForOutsideText(bar.textField.text, window.font, Theme.fontSizeBody)
            })
        window.folderDialogView = folderDialogPartBelow(overlay, function(item) {
            return item.objectName === "folderDialogListView"
        })
        fitFolderDialogRows()
    }

    function fitFolderDialogRows() {
        if (!window.folderDialogView)
            return
        const rows = window.folderDialogView.contentItem.children
        for (let i = 0; i < rows.length; ++i) {
            const row = rows[i]
            if (row.fileName !== undefined)
                row.font = Qt.binding(function() {
                    return AppFonts.fontForOutsideText(row.fileName, window.font, Theme.fontSizeBody)
                })
        }
    }

    // Qt's rows format their dates once, in the default locale of the moment
    // they are made: they are made again in the new language's.
    function remakeFolderDialogRows() {
        const view = window.folderDialogView
        if (!view)
            return
        const rowDelegate = view.delegate
        view.delegate = null
        view.delegate = rowDelegate
    }

    function folderPathBarBelow(item) {
        return folderDialogPartBelow(item, function(part) {
            return part.upButton !== undefined && part.textField !== undefined
        })
    }

    function folderDialogPartBelow(item, isPart) {
        if (!item)
            return null
        if (isPart(item))
            return item
        const kids = item.children
        for (let i = 0; i < kids.length; ++i) {
            const found = folderDialogPartBelow(kids[i], isPart)
            if (found)
                return found
        }
        return null
    }

    function openRecordingFolderPicker() {
        if (camera.tryPickRecordingBasePath())
            return
        recordingFolderDialog.open()
    }

    Binding {
        target: window.Window.window
        when: window.Window.window !== null
        property: "color"
        value: Theme.background
    }
    Binding {
        target: window.Window.window
        when: window.Window.window !== null
        property: "title"
        value: qsTr("MAVO Camera Manager")
    }
    // Only the application window carries a font for its controls.
    Binding {
        target: window.Window.window
        when: window.Window.window !== null && window.Window.window.font !== undefined
        property: "font"
        value: AppFonts.fontForLanguage(settingsStore.language, Theme.fontSizeBody)
    }

    Connections {
        target: window.folderDialogView ? window.folderDialogView.contentItem : null
        function onChildrenChanged() {
            window.fitFolderDialogRows()
        }
    }

    Connections {
        target: settingsStore
        function onLanguageChanged() {
            window.remakeFolderDialogRows()
        }
    }

    Connections {
        target: camera
        // Some of these signals come with the recording and wireless sides
        // of the manager.
        ignoreUnknownSignals: true

        function onActiveCamerasChanged() {
            if (window.shouldCloseSettingsDrawerForWirelessLoss())
                settingsDrawer.open = false
        }
        function onWirelessWifiPasswordRequired(registeredCameraId, ssid) {
            wirelessWifiPasswordDialog.registeredCameraId = registeredCameraId ? registeredCameraId : ""
            wirelessWifiPasswordDialog.passwordVisible = false
            wirelessWifiPasswordDialog.connectError = ""
            wirelessWifiPasswordDialog.open()
        }
        function onWirelessWifiPasswordDialogDismissed(registeredCameraId) {
            if (!wirelessWifiPasswordDialog.visible)
                return
            if (wirelessWifiPasswordDialog.registeredCameraId !== (registeredCameraId ? registeredCameraId : ""))
                return
            // The link came up by itself: no user cancel to report.
            wirelessWifiPasswordDialog.passwordSubmitted = true
            wirelessWifiPasswordDialog.close()
        }
        function onWiredReconnectDialogRequested() {
            wiredReconnectDialog.claimError = ""
            wiredReconnectDialog.resetPairSelections()
            wiredReconnectDialog.open()
        }
        function onDiskFullDialogRequested(payload) {
            diskFullDialog.showBatch(payload)
        }
    }

    RecordingRequestGate {
        id: recordingGate
        encoderDialog: encoderUnavailableDialog
    }

    // Each dialog names the window's overlay as its parent itself: left to
    // the dialog, the overlay is found only once the dialog completes, after
    // its bands have been shaped in the system's font (and its CJK fallback
    // read from disk) for want of the window's.
    WirelessWifiPasswordDialog {
        id: wirelessWifiPasswordDialog
        parent: window.Overlay.overlay
    }

    FolderDialog {
        id: recordingFolderDialog
        objectName: "recordingFolderDialog"
        title: qsTr("녹화 저장 폴더 선택")
        currentFolder: camera.recordingBasePathUrl
        onAccepted: window.acceptRecordingFolder(recordingFolderDialog.selectedFolder)
        onVisibleChanged: {
            if (visible)
                Qt.callLater(window.adoptFolderDialog)
        }
    }

    RenameDialog {
        id: renameDialog
        parent: window.Overlay.overlay
    }

    WiredReconnectDialog {
        id: wiredReconnectDialog
        parent: window.Overlay.overlay
        registerWizard: registerWizardDialog
    }

    EncoderUnavailableDialog {
        id: encoderUnavailableDialog
        parent: window.Overlay.overlay
    }

    LayoutModeConfirmDialog {
        id: layoutModeConfirmDialog
        parent: window.Overlay.overlay
    }

    UnregisterConfirmDialog {
        id: unregisterConfirmDialog
        parent: window.Overlay.overlay
    }

    DiskFullDialog {
        id: diskFullDialog
        parent: window.Overlay.overlay
    }

    RegisterWizardDialog {
        id: registerWizardDialog
        parent: window.Overlay.overlay
        hostWindow: window
    }

    FontMetrics {
        id: langLabelMetricsKo
        font: AppFonts.fontForLanguage("ko", Theme.fontSizeCaption)
    }
    FontMetrics {
        id: langLabelMetricsEn
        font: AppFonts.fontForLanguage("en", Theme.fontSizeCaption)
    }
    FontMetrics {
        id: langLabelMetricsJa
        font: AppFonts.fontForLanguage("ja", Theme.fontSizeCaption)
    }

    header: MainHeaderBar {
        drawer: settingsDrawer
    }

    Item {
        id: body
        objectName: "mainBody"
        anchors.fill: parent

        RowLayout {
            anchors.fill: parent
            spacing: 0

            DevicePanel {
                id: devicePanel
                Layout.fillHeight: true
            }

            PreviewArea {
                id: previewArea
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
        }

        DevicePanelPullTab {
            id: devicePanelPullTab
            drawerOpen: settingsDrawer.open
        }
    }

    // The drawer lives in the preview area; the page addresses it by this name.
    readonly property alias settingsDrawer: previewArea.settingsDrawer
}

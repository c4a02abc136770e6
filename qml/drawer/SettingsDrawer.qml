import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import MAVOCameraManager

// The settings panel of one camera at the right edge of the preview. The host
// drives it through open, the target ids and bindSelected(); everything it
// shows belongs to the services, and all it keeps is its drafts (DrawerDrafts).
Item {
    id: drawer
    objectName: "settingsDrawer"

    // ---- host interface ----
    property bool open: false
    property string selectedCameraId: ""
    property string targetCameraId: ""
    property string targetSlotId: ""
    property string boundCameraId: ""
    property int tabIndex: 0

    readonly property int drawerWidth: 360
    readonly property int scrollGutter: Theme.scrollbarGutter
    readonly property int contentColumnWidth: Math.floor(drawerWidth - 2 * Theme.spacingMd - scrollGutter)
    // The font the window lends the drawer's labels, for the names from
    // outside that it shows (AppFonts.fontForOutsideText).
    readonly property font labelFont: inheritedFontLabel.font

    // ---- revision counters ----
    property int formatsRev: 0
    property int outputStatusRev: 0
    property int i18nRev: 0
    property int recordingSlotPrefsRev: 0

    // ---- the drawer's camera ----
    readonly property var selectedCam: cameraById(selectedCameraId)
    readonly property bool isWireless: !!selectedCam && selectedCam.type === "wireless"
    readonly property bool isWired: !!selectedCam && selectedCam.type === "wired"
    readonly property string imageTabLabel: { i18nRev; return qsTr("장치") }
    readonly property string recordingTabLabel: { i18nRev; return qsTr("녹화") }
    readonly property bool wirelessDisconnected: isWireless && selectedCam.status !== "streaming"
    readonly property bool wifiSsidChangeBusy: cameraSettings.wifiSsidApplying
    readonly property bool wifiChannelChangeBusy: cameraSettings.wifiChannelApplying
    readonly property bool panelControlsEnabled: !!selectedCam && !wirelessDisconnected
                                                 && !wifiSsidChangeBusy && !wifiChannelChangeBusy
    readonly property bool showStatusMessage: tabIndex === 0 && !!selectedCam
                                              && cameraSettings.statusMessage !== ""
                                              && !cameraSettings.statusHiddenInDrawer
    readonly property var outputStatus: {
        outputStatusRev
        camera.activeCameras
        if (selectedCameraId === "")
            return ({})
        return camera.outputStatus(selectedCameraId)
    }

    // ---- settings port ----
    readonly property bool showWiredComUi: isWired && cameraSettings.supportsWiredSettings
    readonly property bool serialPortsAvailable: !!cameraSettings.serialPorts && cameraSettings.serialPorts.length > 0
    readonly property bool showWiredImageControls: showWiredComUi && !cameraSettings.serialAccessDenied
    readonly property string imageSourceLabelText: {
        i18nRev
        return cameraSettings.imageSettingsSourceLabel || ""
    }

    // ---- drafts ----
    // The pages, their rows and the tests reach the drafts by these names.
    property alias draftFlip: drafts.flip
    property alias draftMirror: drafts.mirror
    property alias draftFocus: drafts.focus
    property alias draftShading: drafts.shading
    property alias draftSense: drafts.sense
    property alias syncingDraft: drafts.syncing
    property alias wiredApplyLatch: drafts.wiredApplyLatch
    property alias draftSsid: drafts.ssid
    property alias draftWifiChannel: drafts.wifiChannel
    property alias draftWifiSsid: drafts.wifiSsid
    property alias wifiSsidPrefix: drafts.ssidPrefix

    readonly property bool imageEnabled: {
        if (!selectedCam || cameraSettings.busy || !panelControlsEnabled)
            return false
        if (isWireless)
            return cameraSettings.settingsReady
        return cameraSettings.supportsWiredSettings && cameraSettings.wiredWriteArmed
               && !cameraSettings.serialAccessDenied
    }
    readonly property bool wiredSelectionComplete: drafts.wiredSelectionComplete
    readonly property bool wiredApplyEnabled: isWired && !!selectedCam && !cameraSettings.busy && !wiredApplyLatch
                                              && panelControlsEnabled && cameraSettings.supportsWiredSettings
                                              && cameraSettings.wiredWriteArmed && !cameraSettings.serialAccessDenied
                                              && wiredSelectionComplete
    readonly property bool showWiredSelectionHint: isWired && cameraSettings.supportsWiredSettings
                                                   && cameraSettings.wiredWriteArmed
                                                   && !cameraSettings.serialAccessDenied && !wiredSelectionComplete

    // ---- recording preferences ----
    readonly property var recInfo: {
        camera.activeCameras
        formatsRev
        recordingSlotPrefsRev
        camera.recordingBasePath
        if (selectedCameraId === "")
            return ({})
        return camera.recordingInfo(selectedCameraId) || ({})
    }
    readonly property int recSlotIndex: {
        const n = Number(recInfo.slotIndex)
        return isNaN(n) ? 0 : Math.round(n)
    }
    readonly property int recordingPrefsSlotIndex: (recSlotIndex === 1 || recSlotIndex === 2) ? recSlotIndex
                                                   : settingsStore.shownSlotNumberOfId(targetSlotId)
    readonly property string drawerRecordingRegId: (!!selectedCam && !!selectedCam.registeredCameraId)
                                                   ? String(selectedCam.registeredCameraId) : ""
    readonly property string drawerRecordingOutputProfile: {
        recordingSlotPrefsRev
        settingsStore.recordingOutputProfile
        return resolveRecordingOutputProfile()
    }
    readonly property string drawerRecordingQualityPreset: {
        recordingSlotPrefsRev
        settingsStore.recordingQualityPreset
        return resolveRecordingQualityPreset()
    }
    readonly property bool cameraRecording: recInfo.recording === true
    readonly property bool recordingPending: recInfo.recordingPending === true
    // The store names the profiles and their order; the drawer only words them.
    readonly property var outputProfileModel: {
        i18nRev
        const labels = {
            "1080p30": qsTr("1080p 30fps"),
            "1080p15": qsTr("1080p 15fps"),
            "720p30": qsTr("720p 30fps"),
            "540p30": qsTr("540p 30fps"),
            "360p30": qsTr("360p 30fps"),
            "480p30": qsTr("480p 30fps"),
            "240p30": qsTr("240p 30fps")
        }
        return settingsStore.fixedOutputProfiles().map(
            (key) => ({ key: key, label: labels[key] !== undefined ? labels[key] : key }))
    }
    readonly property var encodingQualityModel: {
        i18nRev
        return [
            { key: "standard", label: qsTr("표준") },
            { key: "lossless", label: qsTr("고품질 (고용량)"), dangerSuffixAfter: " (" },
            { key: "high_performance", label: qsTr("절약") }
        ]
    }
    readonly property bool wirelessReencodeAvailable: {
        camera.activeCameras
        return camera.recordingReencodeAvailable()
    }
    // The manager decides what the camera's recording choices allow with the
    // profile shown; the drawer only words why a choice is closed.
    readonly property var recordingChoiceLocks: {
        camera.activeCameras
        return camera.recordingChoiceLocks(selectedCameraId, drawerRecordingOutputProfile)
    }
    readonly property bool usesStreamCopyRecording: recordingChoiceLocks.streamCopy === true
    readonly property bool encodingQualitySelectable: recordingChoiceLocks.qualitySelectable === true
    readonly property bool outputProfileNeedsMissingCodecs: recordingChoiceLocks.outputProfileNeedsMissingCodecs === true
    readonly property bool encodingQualityUiVisible: true
    readonly property string encodingQualityDisabledTooltip: {
        i18nRev
        if (usesStreamCopyRecording)
            return qsTr("원본 스트림 저장에서는 영상 품질이 적용되지 않습니다.")
        if (recordingChoiceLocks.qualityNeedsMissingCodecs === true)
            return qsTr("무선 재인코딩에 필요한 디코더/인코더가 없습니다.")
        return ""
    }
    readonly property string outputProfileDisabledTooltip: {
        i18nRev
        if (outputProfileNeedsMissingCodecs)
            return qsTr("무선 재인코딩에 필요한 디코더/인코더가 없습니다.")
        return ""
    }
    readonly property string wiredCameraModel: {
        camera.activeCameras
        if (typeof registry !== "undefined" && registry)
            registry.cameras
        cameraSettings.modelName
        const reg = (drawerRecordingRegId !== "" && registry) ? registry.cameraById(drawerRecordingRegId) : null
        return cameraSettings.drawerCameraModel([modelText(selectedCam), modelText(reg), modelText(recInfo)])
    }
    readonly property bool isRl9PlusWired: isWired && wiredCameraModel === "RL9+"

    // ---- wireless network state ----
    readonly property bool wifiChannelUiVisible: isWireless
    readonly property var wifiChannelModel: {
        i18nRev
        if (!cameraSettings.wifiChannelKnown)
            return [{ value: -1, label: qsTr("조회 불가") }]
        const rows = [{ value: 0, label: qsTr("AUTO") }]
        for (let channel = 1; channel <= cameraSettings.maxWifiChannel; ++channel)
            rows.push({ value: channel, label: String(channel) })
        return rows
    }
    readonly property bool wifiChannelKnown: isWireless && cameraSettings.wifiChannelKnown
    readonly property bool wifiChannelQueryPending: isWireless && !cameraSettings.wifiChannelKnown
                                                    && (!cameraSettings.settingsReady
                                                        || (cameraSettings.busy && !cameraSettings.wifiChannelApplying
                                                            && !cameraSettings.wifiSsidApplying))
    readonly property bool wifiChannelQueryFailed: isWireless && !cameraSettings.wifiChannelKnown
                                                   && !wifiChannelQueryPending
    readonly property bool wifiChannelApplyEnabled: panelControlsEnabled && wifiChannelUiVisible && wifiChannelKnown
                                                    && !cameraSettings.busy && !cameraRecording && !recordingPending
                                                    && draftWifiChannel !== (Number(cameraSettings.wifiChannel) || 0)
    readonly property bool ssidCurrentLoading: isWireless && !cameraSettings.wifiSsidKnown
                                               && (!cameraSettings.settingsReady
                                                   || (cameraSettings.busy && !cameraSettings.wifiSsidApplying))
    readonly property bool ssidCurrentKnown: isWireless && cameraSettings.wifiSsidKnown && cameraSettings.wifiSsid !== ""
    readonly property bool ssidApplyEnabled: panelControlsEnabled && isWireless && !cameraSettings.busy
                                             && registry.isValidConfigurableWifiSsid(draftWifiSsid)
                                             && normalizeSsidSuffix(draftSsid.trim())
                                                !== normalizeSsidSuffix(String(cameraSettings.wifiSsid || "").trim())
    readonly property string ssidCurrentDisplayText: {
        i18nRev
        if (ssidCurrentLoading)
            return qsTr("SSID: 조회 중…")
        if (ssidCurrentKnown)
            return qsTr("SSID: %1").arg(cameraSettings.wifiSsid)
        return qsTr("SSID를 확인할 수 없습니다")
    }

    // ---- functions ----
    function cameraById(id) {
        return CameraRows.byId(camera.activeCameras, id)
    }

    function identityFor(row) {
        const identity = { registeredCameraId: row.registeredCameraId ? String(row.registeredCameraId) : "" }
        if (row.type === "wired") {
            identity.cameraModel = row.cameraModel ? String(row.cameraModel) : "unknown"
            identity.modelConfidence = row.modelConfidence ? String(row.modelConfidence) : "unknown"
            identity.modelSource = row.modelSource ? String(row.modelSource) : "unresolved"
        }
        return identity
    }

    function bindSelected() {
        const wanted = (open && targetCameraId !== "") ? targetCameraId : selectedCameraId
        const row = cameraById(wanted)
        const key = row ? row.id : wanted
        if (open && key !== "" && key === boundCameraId)
            return
        boundCameraId = key
        if (row)
            cameraSettings.bindCamera(row.id, row.type, identityFor(row))
        else
            cameraSettings.bindCamera("", "", ({}))
        drafts.clearSsid()
        cameraSettings.clearWifiChannelApplyState()
        drafts.reloadWifiChannel()
        drafts.reloadImage()
    }

    // The drafts' functions that the pages call.
    function applyWiredDraft() {
        drafts.applyWired()
    }

    function normalizeSsidSuffix(text) {
        return drafts.normalizeSsidSuffix(text)
    }

    function syncDraftWifiChannel() {
        drafts.reloadWifiChannel()
    }

    // The stored preferences that apply to the drawer's camera, read from the
    // store at the moment of the call (a sync that runs inside a store signal
    // must not see the value from before the change).
    function resolveRecordingOutputProfile() {
        return settingsStore.recordingOutputProfileFor(drawerRecordingRegId, recordingPrefsSlotIndex)
    }

    function resolveRecordingQualityPreset() {
        return settingsStore.recordingEncodingQualityFor(drawerRecordingRegId, recordingPrefsSlotIndex)
    }

    function setDrawerRecordingOutputProfile(key) {
        settingsStore.setRecordingOutputProfileFor(drawerRecordingRegId, recordingPrefsSlotIndex, key)
    }

    function setDrawerRecordingQualityPreset(key) {
        settingsStore.setRecordingEncodingQualityFor(drawerRecordingRegId, recordingPrefsSlotIndex, key)
    }

    function preferredOutputProfileKey() {
        if (selectedCameraId === "")
            return ""
        return String(camera.preferredRecordingOutputProfileForCamera(selectedCameraId) || "")
    }

    function modelText(entry) {
        const model = entry ? entry.cameraModel : undefined
        return model === undefined || model === null ? "" : String(model)
    }

    function requestWifiChannelApply() {
        if (!wifiChannelApplyEnabled)
            return
        wifiChannelConfirmDialog.pendingChannel = draftWifiChannel
        wifiChannelConfirmDialog.open()
    }

    function requestWifiSsidApply() {
        if (!ssidApplyEnabled)
            return
        wifiSsidConfirmDialog.open()
    }

    function openCongestionDialog() {
        wifiCongestionDialog.open()
    }

    // ---- reactions ----
    onOpenChanged: {
        if (!open) {
            targetCameraId = ""
            targetSlotId = ""
            boundCameraId = ""
            return
        }
        bindSelected()
    }
    onTargetCameraIdChanged: {
        // Each camera's pages open at their top: the rows of the camera
        // before may have been longer.
        devicePage.scrollToTop()
        recordingPage.scrollToTop()
        if (open && targetCameraId !== "")
            bindSelected()
    }
    onSelectedCameraIdChanged: {
        if (open)
            bindSelected()
    }
    onTabIndexChanged: {
        if (tabIndex === 0)
            return
        wifiChannelConfirmDialog.close()
        wifiSsidConfirmDialog.close()
        cameraSettings.clearWifiSsidApplyState()
        cameraSettings.clearWifiChannelApplyState()
    }

    Connections {
        target: camera
        ignoreUnknownSignals: true
        function onFormatsChanged() { drawer.formatsRev += 1 }
        function onRecordingSlotBasePathsChanged() { drawer.formatsRev += 1 }
        function onRecordingBasePathChanged() { drawer.formatsRev += 1 }
        function onOutputStatusChanged(cameraId) { drawer.outputStatusRev += 1 }
    }

    Connections {
        target: settingsStore
        function onLanguageChanged() { drawer.i18nRev += 1 }
        function onRecordingSlotPrefsChanged() { drawer.recordingSlotPrefsRev += 1 }
        function onRecordingOutputProfileChanged() { drawer.recordingSlotPrefsRev += 1 }
        function onRecordingQualityPresetChanged() { drawer.recordingSlotPrefsRev += 1 }
    }

    Connections {
        target: cameraSettings
        function onImageSettingsChanged() { drafts.reloadImage() }
        function onNetworkSettingsChanged() {
            if (!drawer.open || !drawer.isWireless)
                return
            if (!cameraSettings.wifiChannelApplying)
                drafts.reloadWifiChannel()
            if (cameraSettings.wifiSsidKnown && !cameraSettings.wifiSsidApplying)
                drafts.reloadSsid()
        }
        function onWifiSsidApplyStateChanged() {
            if (cameraSettings.wifiSsidApplyState === "success")
                drafts.clearSsid()
        }
        function onWifiChannelApplyStateChanged() {
            if (cameraSettings.wifiChannelApplyState === "success")
                drafts.reloadWifiChannel()
        }
    }

    DrawerDrafts {
        id: drafts
        wired: drawer.isWired
        onImageReloaded: {
            devicePage.flipRow.toggle.checked = drafts.flip > 0
            devicePage.mirrorRow.toggle.checked = drafts.mirror > 0
            devicePage.focusRow.toggle.checked = drafts.focus > 0
            devicePage.shadingRow.slider.value = drafts.shading
            devicePage.senseRow.slider.value = drafts.sense
        }
        onSsidReloaded: (suffix) => devicePage.networkSection.setSuffixField(suffix)
    }

    // ---- look ----
    Rectangle {
        id: scrim
        objectName: "drawerScrim"
        z: 1
        x: 0
        y: 0
        width: Math.max(0, panel.x)
        height: drawer.height
        color: "transparent"
        visible: drawer.open

        MouseArea {
            objectName: "drawerScrimArea"
            anchors.fill: parent
            enabled: drawer.open
            hoverEnabled: true
            cursorShape: Qt.ArrowCursor
            onClicked: drawer.open = false
        }
    }

    Rectangle {
        id: panel
        objectName: "drawerPanel"
        z: 2
        width: drawer.drawerWidth
        height: drawer.height
        x: drawer.open ? drawer.width - drawer.drawerWidth : drawer.width
        color: Theme.surface
        clip: true

        TapHandler {
            objectName: "drawerPanelTaps"
        }

        Rectangle {
            objectName: "drawerPanelSeparator"
            z: 1
            width: 1
            height: parent.height
            color: Theme.border
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: Theme.spacingMd
            spacing: Theme.spacingMd

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacingSm

                Label {
                    objectName: "drawerTitle"
                    Layout.fillWidth: true
                    text: drawer.selectedCam ? qsTr("설정 · %1").arg(drawer.selectedCam.name) : qsTr("설정")
                    textFormat: Text.PlainText
                    color: Theme.textPrimary
                    font: AppFonts.fontForOutsideText(text, drawer.labelFont, Theme.fontSizeLabel, Font.Bold)
                    elide: Text.ElideRight
                }

                CloseIconButton {
                    objectName: "drawerCloseButton"
                    onClicked: drawer.open = false
                }
            }

            Label {
                objectName: "drawerNoCameraHint"
                Layout.fillWidth: true
                visible: !drawer.selectedCam
                text: qsTr("타일을 선택한 뒤 설정을 여세요")
                color: Theme.textSecondary
                font.pixelSize: Theme.fontSizeCaption
                wrapMode: Text.WordWrap
            }

            DrawerTabRow {
                Layout.fillWidth: true
                visible: !!drawer.selectedCam
                titles: { drawer.i18nRev; return [drawer.imageTabLabel, drawer.recordingTabLabel] }
                currentIndex: drawer.tabIndex
                onTabClicked: (index) => drawer.tabIndex = index
            }

            Label {
                objectName: "drawerStatusLine"
                Layout.fillWidth: true
                visible: drawer.showStatusMessage
                text: cameraSettings.statusMessage
                textFormat: Text.PlainText
                color: cameraSettings.lastError !== "" ? Theme.dangerText : Theme.textSecondary
                font.pixelSize: Theme.fontSizeCaption
                wrapMode: Text.WordWrap
            }

            Label {
                objectName: "drawerConnectionNotice"
                Layout.fillWidth: true
                visible: drawer.wirelessDisconnected
                text: (drawer.selectedCam && drawer.selectedCam.status === "error") ? qsTr("연결이 끊겼습니다")
                                                                                    : qsTr("연결 중…")
                color: Theme.textSecondary
                font.pixelSize: Theme.fontSizeCaption
                wrapMode: Text.WordWrap
            }

            StackLayout {
                objectName: "drawerPages"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: !!drawer.selectedCam
                currentIndex: drawer.tabIndex

                DrawerDevicePage {
                    id: devicePage
                    drawer: drawer
                }

                DrawerRecordingPage {
                    id: recordingPage
                    drawer: drawer
                }
            }
        }
    }

    // On the window's overlay from their creation, so that their texts are
    // shaped once, in the window's font (see the dialogs of Main).
    WifiConfirmDialog {
        id: wifiChannelConfirmDialog
        parent: drawer.Overlay.overlay
        objectName: "wifiChannelConfirmDialog"

        property int pendingChannel: 0

        function acceptChannelChange() {
            close()
            cameraSettings.applyWifiChannel(pendingChannel)
        }

        namePrefix: "wifiChannelConfirm"
        titleText: qsTr("채널 변경")
        bodyText: qsTr("채널 변경 시 카메라가 자동으로 재시작됩니다. 등록은 유지됩니다.")
        onConfirmed: acceptChannelChange()
    }

    WifiConfirmDialog {
        id: wifiSsidConfirmDialog
        parent: drawer.Overlay.overlay
        objectName: "wifiSsidConfirmDialog"

        function acceptSsidChange() {
            close()
            cameraSettings.applyWifiSsid(drawer.draftWifiSsid)
        }

        namePrefix: "wifiSsidConfirm"
        titleText: qsTr("SSID 변경")
        bodyText: qsTr("SSID 변경 시 카메라가 자동으로 재시작됩니다.") + "\n"
                  + qsTr("재시작 후 장치가 네트워크 목록에 나타나기까지 약 20–30초 걸릴 수 있습니다.")
        onConfirmed: acceptSsidChange()
    }

    WifiCongestionDialog {
        id: wifiCongestionDialog
        parent: drawer.Overlay.overlay
    }

    // Never shown: it only carries the font the window lends its labels.
    Label {
        id: inheritedFontLabel
        visible: false
    }
}

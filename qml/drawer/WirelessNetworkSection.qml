import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import MAVOCameraManager

// A wireless camera's network in the Device tab: the congestion entry, the
// Wi-Fi channel and the network name behind the fixed prefix. Each change
// goes to the camera only after its confirmation dialog.
ColumnLayout {
    id: section

    required property Item drawer
    property alias channelCombo: wifiChannelCombo
    property alias ssidField: ssidField

    // The drawer's network name draft was reloaded; a field the user typed in
    // no longer follows it by binding.
    function setSuffixField(text) {
        if (!drawer.syncingDraft)
            ssidField.text = text
    }

    objectName: "networkSection"
    Layout.fillWidth: true
    visible: drawer.isWireless
    spacing: Theme.spacingMd

    Rectangle {
        objectName: "networkSeparator"
        Layout.fillWidth: true
        Layout.topMargin: Theme.spacingSm
        Layout.preferredHeight: 1
        color: Theme.border
    }

    RowLayout {
        objectName: "wifiCongestionEntry"
        Layout.fillWidth: true
        visible: section.drawer.wifiChannelUiVisible
        spacing: Theme.spacingSm

        Label {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: qsTranslate("SettingsDrawer", "Wi-Fi 채널 조회")
            color: Theme.textPrimary
            font.pixelSize: Theme.settingsSectionTitleSize
            font.bold: true
            elide: Text.ElideRight
        }

        Button {
            id: congestionOpen
            objectName: "wifiCongestionOpenButton"
            Layout.alignment: Qt.AlignVCenter
            leftPadding: Theme.spacingMd
            rightPadding: Theme.spacingMd
            hoverEnabled: true
            text: qsTranslate("SettingsDrawer", "열기")
            contentItem: Label {
                text: congestionOpen.text
                color: Theme.textPrimary
                font.pixelSize: Theme.fontSizeCaption
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                implicitHeight: 30
                radius: Theme.radiusMd
                color: congestionOpen.hovered ? Theme.surfaceRaised : Theme.surface
                border.width: 1
                border.color: Theme.borderSubtle
            }
            HoverHandler {
                cursorShape: Qt.PointingHandCursor
            }
            onClicked: section.drawer.openCongestionDialog()
        }
    }

    ColumnLayout {
        objectName: "wifiChannelSection"
        Layout.fillWidth: true
        visible: section.drawer.wifiChannelUiVisible
        spacing: Theme.settingsSectionTitleToDesc

        Label {
            Layout.fillWidth: true
            text: qsTranslate("SettingsDrawer", "카메라 Wi-Fi 채널")
            color: Theme.textPrimary
            font.pixelSize: Theme.settingsSectionTitleSize
            font.bold: true
            wrapMode: Text.WordWrap
        }

        Label {
            objectName: "wifiChannelFirmwareHint"
            Layout.fillWidth: true
            visible: section.drawer.wifiChannelQueryFailed
            text: qsTranslate("SettingsDrawer", "채널 정보를 가져오지 못했습니다. 카메라 펌웨어를 업데이트하세요.")
            color: Theme.dangerText
            font.pixelSize: Theme.settingsSectionDescSize
            wrapMode: Text.WordWrap
        }

        CompactComboBox {
            id: wifiChannelCombo
            objectName: "wifiChannelCombo"

            property bool syncing: false

            function syncIndex() {
                syncing = true
                const target = Number(section.drawer.draftWifiChannel)
                const rows = section.drawer.wifiChannelModel
                let idx = 0
                for (let i = 0; i < rows.length; ++i) {
                    if (Number(rows[i].value) === target) {
                        idx = i
                        break
                    }
                }
                currentIndex = idx
                syncing = false
            }

            Layout.fillWidth: true
            Layout.topMargin: Theme.settingsSectionDescToControl
            model: section.drawer.wifiChannelModel
            textRole: "label"
            valueRole: "value"
            enabled: section.drawer.panelControlsEnabled && section.drawer.wifiChannelKnown
                     && !section.drawer.cameraRecording && !section.drawer.recordingPending
            hoverEnabled: enabled

            onActivated: (index) => {
                const rows = section.drawer.wifiChannelModel
                if (syncing || index < 0 || index >= rows.length)
                    return
                section.drawer.draftWifiChannel = Number(rows[index].value)
                if (cameraSettings.wifiChannelApplyState !== "")
                    cameraSettings.clearWifiChannelApplyState()
            }
            onModelChanged: syncIndex()
            Component.onCompleted: {
                section.drawer.syncDraftWifiChannel()
                syncIndex()
            }

            Connections {
                target: section.drawer
                function onDraftWifiChannelChanged() { wifiChannelCombo.syncIndex() }
                function onWifiChannelKnownChanged() {
                    section.drawer.syncDraftWifiChannel()
                    wifiChannelCombo.syncIndex()
                }
            }
        }

        DrawerActionButton {
            objectName: "applyWifiChannelButton"
            kind: "primary"
            faceHeight: 34
            maxLines: 1
            Layout.topMargin: Theme.spacingMd
            Layout.preferredHeight: 34
            enabled: section.drawer.wifiChannelApplyEnabled
            text: cameraSettings.wifiChannelApplying ? qsTranslate("SettingsDrawer", "적용 중…")
                                                     : qsTranslate("SettingsDrawer", "채널 적용")
            onClicked: section.drawer.requestWifiChannelApply()
        }

        Label {
            objectName: "wifiChannelResultLine"
            Layout.fillWidth: true
            visible: cameraSettings.wifiChannelApplyState === "success" || cameraSettings.wifiChannelApplyState === "failed"
            text: cameraSettings.wifiChannelApplyMessage
            textFormat: Text.PlainText
            color: cameraSettings.wifiChannelApplyState === "failed" ? Theme.dangerText : Theme.success
            font.pixelSize: Theme.fontSizeCaption
            wrapMode: Text.WordWrap
        }

        Label {
            objectName: "wifiChannelRecordingLock"
            Layout.fillWidth: true
            visible: section.drawer.cameraRecording || section.drawer.recordingPending
            text: qsTranslate("SettingsDrawer", "녹화 중에는 채널을 변경할 수 없습니다.")
            color: Theme.warningText
            font.pixelSize: Theme.fontSizeCaption
            wrapMode: Text.WordWrap
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        visible: section.drawer.isWireless
        spacing: Theme.settingsSectionTitleToDesc

        Label {
            Layout.fillWidth: true
            text: qsTranslate("SettingsDrawer", "무선 네트워크 이름 (SSID)")
            color: Theme.textPrimary
            font.pixelSize: Theme.settingsSectionTitleSize
            font.bold: true
            wrapMode: Text.WordWrap
        }

        Label {
            objectName: "currentSsidLabel"
            Layout.fillWidth: true
            Layout.minimumHeight: Theme.fontSizeCaption + 4
            text: section.drawer.ssidCurrentDisplayText
            textFormat: Text.PlainText
            color: Theme.textSecondary
            font: AppFonts.fontForOutsideText(text, section.drawer.labelFont, Theme.fontSizeCaption)
            wrapMode: Text.WordWrap
            maximumLineCount: 3
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Label {
        objectName: "ssidHintLine"
        Layout.fillWidth: true
        visible: section.drawer.isWireless
        text: qsTranslate("SettingsDrawer", "앞의 NOLT_는 고정입니다. 뒤의 이름만 입력하세요. 영문·숫자·하이픈·밑줄, 8~20자.")
        color: Theme.textSecondary
        font.pixelSize: Theme.fontSizeCaption
        wrapMode: Text.WordWrap
    }

    RowLayout {
        Layout.fillWidth: true
        visible: section.drawer.isWireless
        spacing: Theme.spacingSm

        Label {
            Layout.alignment: Qt.AlignVCenter
            text: section.drawer.wifiSsidPrefix
            color: Theme.textPrimary
            font.pixelSize: Theme.fontSizeBody
            font.bold: true
            Accessible.ignored: true
        }

        TextField {
            id: ssidField
            objectName: "ssidField"
            Layout.fillWidth: true
            text: section.drawer.draftSsid
            enabled: section.drawer.panelControlsEnabled
            maximumLength: registry.maxWifiSsidLength
            inputMethodHints: Qt.ImhLatinOnly | Qt.ImhNoPredictiveText
            placeholderText: qsTranslate("SettingsDrawer", "이름")
            placeholderTextColor: Theme.disabled
            color: Theme.textPrimary
            font.pixelSize: Theme.controlFontSize
            verticalAlignment: TextInput.AlignVCenter
            selectByMouse: true
            background: Rectangle {
                implicitHeight: 34
                radius: Theme.radiusMd
                color: Theme.surfaceRaised
                border.width: 1
                border.color: Theme.borderSubtle
            }

            onTextChanged: {
                if (section.drawer.syncingDraft)
                    return
                const suffix = section.drawer.normalizeSsidSuffix(text)
                if (suffix !== text) {
                    text = suffix
                    return
                }
                section.drawer.draftSsid = suffix
                if (cameraSettings.wifiSsidApplyState !== "")
                    cameraSettings.clearWifiSsidApplyState()
            }
            Component.onCompleted: digitOnlyIme.installWifiSsid(ssidField)
        }
    }

    DrawerActionButton {
        id: applySsidButton
        objectName: "applySsidButton"
        kind: "primary"
        faceHeight: 34
        maxLines: 1
        Layout.preferredHeight: 34
        visible: section.drawer.isWireless
        enabled: section.drawer.ssidApplyEnabled
        text: cameraSettings.wifiSsidApplying ? qsTranslate("SettingsDrawer", "적용 중…")
                                              : qsTranslate("SettingsDrawer", "SSID 적용")
        onClicked: section.drawer.requestWifiSsidApply()
    }

    Label {
        objectName: "ssidResultLine"
        Layout.fillWidth: true
        visible: section.drawer.isWireless && (cameraSettings.wifiSsidApplyState === "success"
                                               || cameraSettings.wifiSsidApplyState === "failed")
        text: cameraSettings.wifiSsidApplyMessage
        textFormat: Text.PlainText
        color: cameraSettings.wifiSsidApplyState === "failed" ? Theme.dangerText : Theme.success
        font.pixelSize: Theme.fontSizeCaption
        wrapMode: Text.WordWrap
    }
}

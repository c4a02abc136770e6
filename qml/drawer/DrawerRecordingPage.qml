import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import MAVOCameraManager

// The drawer's Recording tab: the output profile and the video quality of
// the drawer's camera (or its slot), stored at once and used from the next
// recording. Older stored profiles are replaced by the camera-matched one.
DrawerScrollPage {
    id: page

    property alias outputProfileCombo: outputProfileCombo
    property alias encodingQualityCombo: encodingQualityCombo

    objectName: "recordingPage"
    column.objectName: "recCol"

    ColumnLayout {
        objectName: "outputProfileSection"
        Layout.fillWidth: true
        spacing: Theme.settingsSectionTitleToDesc

        DrawerSectionTitle {
            text: qsTranslate("SettingsDrawer", "녹화 출력 프로파일")
        }

        RecordingDescription {
            text: qsTranslate("SettingsDrawer", "녹화 MP4의 최종 해상도·FPS입니다.")
        }

        Item {
            objectName: "outputProfileHolder"
            Layout.fillWidth: true
            Layout.topMargin: Theme.settingsSectionDescToControl
            Layout.preferredHeight: outputProfileCombo.implicitHeight

            KeyedSettingsComboBox {
                id: outputProfileCombo
                objectName: "outputProfileCombo"

                function profileEnabled(key) {
                    return !page.drawer.isWireless || page.drawer.wirelessReencodeAvailable
                }

                function syncProfile() {
                    showKey(() => {
                        const current = page.drawer.resolveRecordingOutputProfile()
                        if (settingsStore.isFixedOutputProfile(current))
                            return current
                        const preferred = page.drawer.preferredOutputProfileKey()
                        if (preferred === "")
                            return current
                        if (current !== preferred)
                            page.drawer.setDrawerRecordingOutputProfile(preferred)
                        return preferred
                    })
                }

                anchors.fill: parent
                model: page.drawer.outputProfileModel
                enabled: page.drawer.panelControlsEnabled && !page.drawer.cameraRecording
                         && !page.drawer.recordingPending

                delegate: ItemDelegate {
                    id: profileRow
                    required property int index
                    required property var modelData
                    readonly property bool rowEnabled: outputProfileCombo.profileEnabled(modelData.key)
                    readonly property bool highlightedRow: outputProfileCombo.highlightedIndex === index

                    objectName: "outputProfileRow" + index
                    width: outputProfileCombo.popup.contentItem ? outputProfileCombo.popup.contentItem.width
                                                                 : outputProfileCombo.width
                    height: outputProfileCombo.rowHeight
                    enabled: rowEnabled
                    hoverEnabled: true
                    highlighted: highlightedRow
                    padding: 0
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData.label

                    contentItem: Label {
                        leftPadding: Theme.spacingSm
                        text: profileRow.modelData.label
                        font.pixelSize: Theme.controlFontSize
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        color: !profileRow.rowEnabled ? Theme.disabled
                             : profileRow.highlightedRow ? Theme.textOnPrimary : Theme.textPrimary
                    }

                    background: Rectangle {
                        radius: Theme.radiusSm
                        color: profileRow.highlightedRow ? Theme.primary
                             : profileRow.hovered ? Theme.controlHover : "transparent"
                    }

                    HoverHandler {
                        enabled: profileRow.rowEnabled
                        cursorShape: profileRow.rowEnabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                    }
                }

                onActivated: (index) => {
                    const row = page.drawer.outputProfileModel[index]
                    if (!syncing && row && profileEnabled(row.key))
                        page.drawer.setDrawerRecordingOutputProfile(row.key)
                    else
                        syncProfile()
                }
                Component.onCompleted: syncProfile()

                Connections {
                    target: settingsStore
                    function onRecordingOutputProfileChanged() { outputProfileCombo.syncProfile() }
                    function onRecordingSlotPrefsChanged() { outputProfileCombo.syncProfile() }
                }

                Connections {
                    target: page.drawer
                    function onSelectedCameraIdChanged() { outputProfileCombo.syncProfile() }
                    // The slot can come from the camera's recording info while the
                    // drawer is still taking it in; the sync may store a profile,
                    // which renews that info, so it waits until the info is in.
                    function onRecordingPrefsSlotIndexChanged() { Qt.callLater(outputProfileCombo.syncProfile) }
                    function onFormatsRevChanged() { outputProfileCombo.syncProfile() }
                }
            }

            HoverHandler {
                id: outputProfileHover
                objectName: "outputProfileHover"
                enabled: page.drawer.outputProfileNeedsMissingCodecs
            }

            // The open list lies where the tip would be drawn.
            ToolTip.visible: outputProfileHover.hovered && !outputProfileCombo.popup.visible
            ToolTip.delay: 500
            ToolTip.text: page.drawer.outputProfileDisabledTooltip
        }

        RecordingDescription {
            objectName: "outputProfileNote"
            text: qsTranslate("SettingsDrawer", "녹화 중에는 변경되지 않으며 다음 녹화부터 적용됩니다.")
        }
    }

    ColumnLayout {
        objectName: "encodingQualitySection"
        Layout.fillWidth: true
        visible: page.drawer.encodingQualityUiVisible
        spacing: Theme.settingsSectionTitleToDesc

        DrawerSectionTitle {
            text: qsTranslate("SettingsDrawer", "영상 품질")
        }

        RecordingDescription {
            text: qsTranslate("SettingsDrawer", "영상 압축 품질을 선택합니다.")
        }

        Item {
            objectName: "encodingQualityHolder"
            Layout.fillWidth: true
            Layout.topMargin: Theme.settingsSectionDescToControl
            Layout.preferredHeight: encodingQualityCombo.implicitHeight

            KeyedSettingsComboBox {
                id: encodingQualityCombo
                objectName: "encodingQualityCombo"

                function syncPreset() {
                    showKey(() => {
                        const current = page.drawer.resolveRecordingQualityPreset()
                        return current === "auto" || current === "" ? "standard" : current
                    })
                }

                anchors.fill: parent
                model: page.drawer.encodingQualityModel
                enabled: page.drawer.panelControlsEnabled && !page.drawer.cameraRecording
                         && !page.drawer.recordingPending && page.drawer.encodingQualitySelectable

                onActivated: (index) => {
                    const row = page.drawer.encodingQualityModel[index]
                    if (!syncing && row)
                        page.drawer.setDrawerRecordingQualityPreset(row.key)
                }
                onModelChanged: syncPreset()
                Component.onCompleted: syncPreset()

                Connections {
                    target: settingsStore
                    function onRecordingQualityPresetChanged() { encodingQualityCombo.syncPreset() }
                    function onRecordingSlotPrefsChanged() { encodingQualityCombo.syncPreset() }
                }

                Connections {
                    target: page.drawer
                    function onSelectedCameraIdChanged() { encodingQualityCombo.syncPreset() }
                    function onRecordingPrefsSlotIndexChanged() { encodingQualityCombo.syncPreset() }
                }
            }

            HoverHandler {
                id: encodingQualityHover
                objectName: "encodingQualityHover"
                enabled: !page.drawer.encodingQualitySelectable && page.drawer.panelControlsEnabled
            }

            ToolTip.visible: encodingQualityHover.hovered && !page.drawer.encodingQualitySelectable
            ToolTip.delay: 500
            ToolTip.text: page.drawer.encodingQualityDisabledTooltip
        }

        RecordingDescription {
            objectName: "recordingQueueDropWarning"
            readonly property int drops: Number(page.drawer.recInfo.recordingQueueDrops) || 0
            visible: drops > 0
            color: Theme.warningText
            text: qsTranslate("SettingsDrawer", "녹화 큐 드롭: %1 — 영상 품질을 표준/절약으로 선택하세요.").arg(drops)
        }
    }
}

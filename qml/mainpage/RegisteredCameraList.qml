import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import MAVOCameraManager

// The registered cameras, one card each in the registry's order: status
// dot, badge, name, serial, model and short-id lines, and the hand-overs to
// the rename and unregister dialogs, both blocked while the camera records.
ListView {
    id: regList
    objectName: "regList"

    clip: true
    spacing: Theme.spacingSm
    rightMargin: Theme.scrollbarGutter
    // The wheel, a touchpad and the scroll bar scroll; a mouse drag does not.
    interactive: false
    model: registry.cameras

    ScrollBar.vertical: ThemedScrollBar {}

    // 48 px a notch, as the other wheel-scrolled areas.
    WheelHandler {
        objectName: "regListWheel"
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        onWheel: function(event) {
            const max = Math.max(0, regList.contentHeight - regList.height)
            regList.contentY = Math.max(0, Math.min(max, regList.contentY - event.angleDelta.y * 48 / 120))
        }
    }

    delegate: DevicePanelListCard {
        id: regRow
        objectName: "regRow_" + regRow.registeredCameraId

        required property var modelData
        readonly property string registeredCameraId: regRow.modelData.registeredCameraId || ""
        readonly property string displayNameForUi: regRow.modelData.displayNameForUi || ""
        readonly property string displayName: regRow.modelData.displayName || ""
        readonly property bool nameUserEdited: regRow.modelData.nameUserEdited === true

        width: regList.width - Theme.scrollbarGutter

        ColumnLayout {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            spacing: Theme.spacingXs

            RowLayout {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                spacing: Theme.spacingSm

                Rectangle {
                    objectName: "registryStatusDot"
                    implicitWidth: 8
                    implicitHeight: 8
                    radius: 4
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 2
                    color: Theme.cameraStatusIndicatorColor(window.registryConnectionStatus(
                        regRow.registeredCameraId, regRow.modelData.online, regRow.modelData.type))
                }

                ConnectionTypeBadge {
                    objectName: "registryBadge"
                    Layout.alignment: Qt.AlignTop
                    connectionType: regRow.modelData.type === "wireless" ? "wireless" : "wired"
                    badgeSize: 24
                    iconSize: 12
                }

                Label {
                    id: registryNameLabel
                    objectName: "registryNameLabel"
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    text: window.registryUiName(regRow)
                    textFormat: Text.PlainText
                    color: Theme.textPrimary
                    font: AppFonts.fontForOutsideText(text, window.font, Theme.fontSizeCaption)
                    wrapMode: Text.NoWrap
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Accessible.name: registryNameLabel.text
                    ToolTip.visible: registryNameHover.hovered && registryNameLabel.truncated
                    ToolTip.text: registryNameLabel.text
                    ToolTip.delay: 500

                    HoverHandler {
                        id: registryNameHover
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                spacing: Theme.spacingSm

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    Layout.alignment: Qt.AlignBottom
                    spacing: 0

                    RegistryTextLine {
                        objectName: "registrySerialLine"
                        text: window.registrySerialLine(regRow.modelData)
                    }
                    RegistryTextLine {
                        objectName: "registryModelLine"
                        text: window.registryModelLine(regRow.modelData)
                    }
                    RegistryTextLine {
                        objectName: "registryShortIdLine"
                        text: window.registryShortIdLine(regRow.modelData)
                    }
                }

                RowLayout {
                    Layout.alignment: Qt.AlignBottom | Qt.AlignRight
                    Layout.fillWidth: false
                    spacing: Theme.spacingSm

                    RegistryRowButton {
                        id: renameBtn
                        objectName: "renameBtn"
                        readonly property bool renameBlocked: window.registeredCameraRecording(regRow.registeredCameraId)
                        text: qsTranslate("Main", "이름")
                        enabled: !renameBlocked
                        labelColor: enabled ? Theme.textPrimary : Theme.disabled
                        faceColor: hovered && enabled ? Theme.surfaceRaised : Theme.surface
                        faceBorderColor: Theme.borderSubtle
                        onClicked: {
                            // Checked again: a click may come before the enabled state catches up.
                            if (renameBtn.renameBlocked)
                                return
                            renameDialog.openFor(regRow.modelData)
                        }
                    }

                    RegistryRowButton {
                        id: unregBtn
                        objectName: "unregBtn"
                        text: qsTranslate("Main", "해제")
                        enabled: !renameBtn.renameBlocked
                        labelColor: enabled ? Theme.dangerMuted : Theme.disabled
                        faceColor: hovered && enabled ? Theme.danger : Theme.surface
                        faceBorderColor: Theme.danger
                        onClicked: {
                            if (renameBtn.renameBlocked)
                                return
                            unregisterConfirmDialog.targetId = regRow.registeredCameraId
                            unregisterConfirmDialog.open()
                        }
                    }
                }
            }
        }
    }
}

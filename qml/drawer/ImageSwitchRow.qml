import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import MAVOCameraManager

// One on/off image setting in both forms: a switch that writes a wireless
// camera through at once, and "off"/"on" segments that only edit a wired
// camera's draft until Apply.
ColumnLayout {
    id: row

    required property Item drawer
    // "Flip", "Mirror" or "Focus": names the draft, the service setter and
    // the switch ("flipSwitch").
    required property string setting
    property string wirelessTitle: ""
    property string wiredTitle: ""
    property alias toggle: toggle

    readonly property string draftName: "draft" + setting
    readonly property int draft: drawer[draftName]
    readonly property string idBase: setting.charAt(0).toLowerCase() + setting.substring(1)

    Layout.fillWidth: true
    visible: drawer.isWireless || drawer.showWiredImageControls
    spacing: 0

    RowLayout {
        objectName: row.idBase + "WirelessRow"
        Layout.fillWidth: true
        visible: row.drawer.isWireless
        spacing: Theme.spacingSm

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 0

            Label {
                objectName: row.idBase + "WirelessTitle"
                Layout.fillWidth: true
                text: row.wirelessTitle
                color: Theme.textPrimary
                font.pixelSize: Theme.fontSizeCaption
                wrapMode: Text.WordWrap
            }
        }

        Switch {
            id: toggle
            objectName: row.idBase + "Switch"
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 44
            implicitHeight: 24
            padding: 0
            enabled: row.drawer.imageEnabled
            checked: row.draft > 0

            indicator: Rectangle {
                implicitWidth: 44
                implicitHeight: 24
                radius: 12
                border.width: 1
                border.color: toggleHover.hovered && toggle.enabled ? Theme.primaryHover : Theme.borderSubtle
                color: toggle.checked ? (toggle.enabled ? Theme.primary : Theme.disabled)
                                      : (toggle.enabled ? Theme.surfaceRaised : Theme.surface)

                Rectangle {
                    width: 18
                    height: 18
                    radius: 9
                    anchors.verticalCenter: parent.verticalCenter
                    x: toggle.checked ? parent.width - width - 3 : 3
                    color: toggle.enabled ? Theme.textPrimary : Theme.disabled

                    Behavior on x {
                        NumberAnimation { duration: 120; easing.type: Easing.OutCubic }
                    }
                }
            }
            contentItem: Item {}

            onToggled: {
                if (row.drawer.syncingDraft)
                    return
                row.drawer[row.draftName] = checked ? 1 : 0
                cameraSettings["set" + row.setting](checked)
            }

            HoverHandler {
                id: toggleHover
                objectName: row.idBase + "Hover"
                enabled: toggle.enabled
                cursorShape: toggle.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
            }
        }
    }

    ColumnLayout {
        objectName: row.idBase + "WiredRow"
        Layout.fillWidth: true
        visible: row.drawer.showWiredImageControls
        enabled: row.drawer.imageEnabled
        opacity: row.drawer.imageEnabled ? 1.0 : 0.72
        spacing: Theme.settingsSectionDescToControl

        Label {
            objectName: row.idBase + "WiredTitle"
            Layout.fillWidth: true
            text: row.wiredTitle
            color: row.drawer.imageEnabled ? Theme.textPrimary : Theme.disabled
            font.pixelSize: Theme.fontSizeCaption
            wrapMode: Text.WordWrap
        }

        SegmentedControl {
            objectName: row.idBase + "Segments"
            Layout.fillWidth: true
            enabled: row.drawer.imageEnabled
            options: { row.drawer.i18nRev; return [{ id: "0", label: qsTranslate("SettingsDrawer", "끔") }, { id: "1", label: qsTranslate("SettingsDrawer", "켬") }] }
            currentId: row.draft < 0 ? "" : String(row.draft)
            onOptionSelected: (id) => {
                if (row.drawer.syncingDraft)
                    return
                row.drawer[row.draftName] = Number(id)
            }
        }
    }
}

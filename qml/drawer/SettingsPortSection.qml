import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import MAVOCameraManager

// The wired RKA310's settings port: the port list of the camera settings
// service, its refresh, and what to do when no port is listed or the chosen
// one cannot be opened.
ColumnLayout {
    id: section

    required property Item drawer
    readonly property bool onLinux: Qt.platform.os === "linux"
    property alias portCombo: comCombo

    objectName: "settingsPortSection"
    Layout.fillWidth: true
    visible: drawer.showWiredComUi
    spacing: Theme.settingsSectionTitleToDesc

    DrawerSectionTitle {
        text: qsTranslate("SettingsDrawer", "설정 포트")
    }

    DrawerDescription {
        objectName: "settingsPortExplanation"
        visible: !cameraSettings.serialAccessDenied
        Layout.topMargin: Theme.settingsSectionTitleToDesc
        Layout.bottomMargin: Theme.settingsSectionDescToControl
        text: qsTranslate("SettingsDrawer", "미리보기 화면의 카메라와 설정 포트는 별개입니다. 설정할 카메라에 연결된 USB 케이블(포트)을 선택하세요.")
    }

    DrawerDescription {
        objectName: "settingsPortPermissionNotice"
        visible: section.onLinux && cameraSettings.serialAccessDenied
        Layout.topMargin: Theme.settingsSectionTitleToDesc
        Layout.bottomMargin: Theme.settingsSectionDescToControl
        color: Theme.dangerText
        text: qsTranslate("SettingsDrawer", "이 포트를 사용하려면 권한이 필요합니다. 아래 버튼을 눌러 설정하세요.")
    }

    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: section.drawer.serialPortsAvailable ? comCombo.implicitHeight
                                                                    : emptyPortPicker.implicitHeight

        SettingsComboBox {
            id: comCombo
            objectName: "comCombo"

            property bool syncingPort: false

            function syncPortSelection() {
                if (syncingPort)
                    return
                syncingPort = true
                if (count <= 0) {
                    syncingPort = false
                    return
                }
                const rows = cameraSettings.serialPorts
                const selected = cameraSettings.selectedSerialPort
                let index = 0
                for (let i = 0; i < rows.length; ++i) {
                    if (rows[i].id === selected) {
                        index = i
                        break
                    }
                }
                currentIndex = index
                let port = rows[index] ? String(rows[index].id) : ""
                if (port === "" && rows.length > 0)
                    port = String(rows[0].id)
                if (port !== "" && port !== cameraSettings.selectedSerialPort)
                    cameraSettings.selectedSerialPort = port
                syncingPort = false
            }

            anchors.fill: parent
            visible: section.drawer.serialPortsAvailable
            enabled: section.drawer.panelControlsEnabled && !cameraSettings.busy && section.drawer.serialPortsAvailable
            model: cameraSettings.serialPorts
            textRole: "description"
            valueRole: "id"

            onActivated: (index) => {
                if (syncingPort)
                    return
                const rows = cameraSettings.serialPorts
                if (rows && rows[index])
                    cameraSettings.selectedSerialPort = String(rows[index].id)
            }
            onCountChanged: syncPortSelection()
            Component.onCompleted: syncPortSelection()

            Connections {
                target: cameraSettings
                function onSerialPortsChanged() { comCombo.syncPortSelection() }
            }
        }

        Rectangle {
            id: emptyPortPicker
            objectName: "emptyPortPicker"
            anchors.fill: parent
            implicitHeight: 34
            visible: !section.drawer.serialPortsAvailable
            radius: Theme.radiusMd
            color: Theme.surfaceRaised
            border.width: 1
            border.color: Theme.borderSubtle

            Label {
                objectName: "emptyPortPickerText"
                anchors.fill: parent
                anchors.leftMargin: Theme.spacingSm
                anchors.rightMargin: Theme.spacingSm + 24
                verticalAlignment: Text.AlignVCenter
                text: qsTranslate("SettingsDrawer", "연결된 설정 포트가 없습니다")
                color: Theme.textMutedOverlay
                font.pixelSize: Theme.fontSizeCaption
                elide: Text.ElideRight
            }
        }
    }

    DrawerDescription {
        objectName: "settingsPortEmptyGuidance"
        visible: section.drawer.showWiredComUi && !section.drawer.serialPortsAvailable
        text: qsTranslate("SettingsDrawer", "설정용 USB 케이블을 연결한 뒤 [포트 새로고침]을 누르세요.")
    }

    DrawerActionButton {
        id: refreshComButton
        objectName: "refreshComButton"
        enabled: section.drawer.panelControlsEnabled && !cameraSettings.refreshingSerialPorts && !cameraSettings.busy
        text: cameraSettings.refreshingSerialPorts ? qsTranslate("SettingsDrawer", "새로고침 중…") : qsTranslate("SettingsDrawer", "포트 새로고침")
        Accessible.role: Accessible.Button
        Accessible.name: qsTranslate("SettingsDrawer", "포트 새로고침")
        onClicked: cameraSettings.refreshSerialPorts(true)
    }

    DrawerDescription {
        objectName: "settingsPortBusyGuidance"
        visible: cameraSettings.serialAccessDenied && !section.onLinux && !cameraSettings.wiredRxCapable
        color: Theme.dangerText
        text: qsTranslate("SettingsDrawer", "이 포트를 다른 프로그램이 사용 중이거나 드라이버에 문제가 있을 수 있습니다. 다른 프로그램을 종료한 뒤 다시 선택하세요.")
    }

    DrawerActionButton {
        objectName: "serialUdevSetupButton"
        kind: "danger"
        visible: section.onLinux && section.drawer.showWiredComUi && cameraSettings.serialAccessDenied
        enabled: section.drawer.panelControlsEnabled && !cameraSettings.busy
        text: qsTranslate("SettingsDrawer", "포트 사용 권한 설정")
        onClicked: cameraSettings.installSerialUdevRules()
    }
}

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import MAVOCameraManager

// The drawer's Device tab: the settings port, the image settings with the
// wired camera's one-batch Apply or the wireless camera's Reload, and a
// wireless camera's network.
DrawerScrollPage {
    id: page

    property alias portSection: portSection
    property alias flipRow: flipRow
    property alias mirrorRow: mirrorRow
    property alias focusRow: focusRow
    property alias shadingRow: shadingRow
    property alias senseRow: senseRow
    property alias networkSection: networkSection

    objectName: "devicePage"
    column.objectName: "imageCol"

    SettingsPortSection {
        id: portSection
        drawer: page.drawer
    }

    DrawerDescription {
        objectName: "imageSourceLine"
        visible: page.drawer.showWiredImageControls && page.drawer.imageSourceLabelText !== ""
        text: page.drawer.imageSourceLabelText
    }

    ImageSwitchRow {
        id: flipRow
        drawer: page.drawer
        setting: "Flip"
        wirelessTitle: qsTranslate("SettingsDrawer", "상하 반전 (Flip)")
        wiredTitle: qsTranslate("SettingsDrawer", "상하 반전 (Flip)")
    }

    ImageSwitchRow {
        id: mirrorRow
        drawer: page.drawer
        setting: "Mirror"
        wirelessTitle: qsTranslate("SettingsDrawer", "좌우 반전 (Mirror)")
        wiredTitle: qsTranslate("SettingsDrawer", "좌우 반전 (Mirror)")
    }

    ImageSwitchRow {
        id: focusRow
        drawer: page.drawer
        setting: "Focus"
        wirelessTitle: qsTranslate("SettingsDrawer", "그리드 표시 (Show Grid)")
        wiredTitle: qsTranslate("SettingsDrawer", "포커스 어시스트 (Focus Assist)")
    }

    ImageSliderRow {
        id: shadingRow
        drawer: page.drawer
        setting: "Shading"
        maximum: cameraSettings.maxShading
        title: qsTranslate("SettingsDrawer", "밝기")
    }

    ImageSliderRow {
        id: senseRow
        drawer: page.drawer
        setting: "Sense"
        maximum: cameraSettings.maxSense
        title: qsTranslate("SettingsDrawer", "감도")
    }

    DrawerDescription {
        objectName: "wiredSelectionHint"
        visible: page.drawer.showWiredSelectionHint
        text: qsTranslate("SettingsDrawer", "상하 반전·좌우 반전·포커스 어시스트를 모두 선택하면 적용할 수 있습니다.")
    }

    DrawerActionButton {
        objectName: "wiredApplyButton"
        kind: "primary"
        faceHeight: 34
        maxLines: 1
        Layout.preferredHeight: 34
        visible: page.drawer.showWiredImageControls
        enabled: page.drawer.wiredApplyEnabled
        text: (cameraSettings.busy || page.drawer.wiredApplyLatch) ? qsTranslate("SettingsDrawer", "적용 중…")
                                                                   : qsTranslate("SettingsDrawer", "적용")
        onClicked: page.drawer.applyWiredDraft()
    }

    DrawerActionButton {
        objectName: "reloadButton"
        faceHeight: 34
        maxLines: 1
        visible: page.drawer.isWireless
        enabled: page.drawer.panelControlsEnabled && !cameraSettings.busy && !!page.drawer.selectedCam
        text: qsTranslate("SettingsDrawer", "설정 다시 불러오기")
        onClicked: cameraSettings.loadSettings()
    }

    WirelessNetworkSection {
        id: networkSection
        drawer: page.drawer
    }
}

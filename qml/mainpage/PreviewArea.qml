import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import MAVOCameraManager

// The right-hand column of the main page: the live grid once a camera is
// registered, a guidance block before that, and the settings drawer, whose
// panel the grid makes room for so that it never covers video. The grid's
// requests go straight to the services or to the page's root operations.
Item {
    id: area
    objectName: "previewArea"

    readonly property alias settingsDrawer: settingsDrawer
    readonly property alias gridHost: gridHost

    Item {
        id: gridHost
        objectName: "gridHost"
        anchors.fill: parent
        anchors.rightMargin: settingsDrawer.open ? settingsDrawer.drawerWidth : 0

        VideoGrid {
            id: videoGrid
            objectName: "videoGrid"
            anchors.fill: parent
            visible: registry.count > 0
            activeCameras: camera.activeCameras
            layoutMode: layout.layoutModeInt
            zoomedCameraId: layout.zoomedCameraId
            selectedCameraId: camera.selectedCameraId
            settingsOpen: settingsDrawer.open
            // The grid learns the drawer's target only while it is open.
            settingsTargetCameraId: settingsDrawer.open ? settingsDrawer.targetCameraId : ""
            settingsTargetSlotId: settingsDrawer.open ? settingsDrawer.targetSlotId : ""
            frameTicks: camera.frameTicks

            onTileClicked: function(cameraId) { camera.selectCamera(cameraId) }
            onTileZoom: function(cameraId) { layout.toggleZoom(cameraId) }
            onTileClose: function(slotId) { layout.clearSlot(slotId) }
            onTileRecord: function(cameraId) { window.requestRecording(cameraId) }
            onTileSettings: function(cameraId, slotId) { window.requestSettingsDrawer(cameraId, slotId) }
            onTileWifiReconnect: function(registeredCameraId) { camera.reconnectWirelessWifi(registeredCameraId) }
            onAssignRequested: function(slotId, registeredCameraId) { layout.assignCamera(slotId, registeredCameraId) }
            onClearSlotRequested: function(slotId) { layout.clearSlot(slotId) }
            onBulkRecordToggled: window.requestBulkRecordToggle()
        }

        ColumnLayout {
            id: guidance
            objectName: "previewGuidance"
            anchors.centerIn: parent
            spacing: Theme.spacingMd
            visible: registry.count === 0

            Rectangle {
                objectName: "previewGuidanceBadge"
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 96
                implicitHeight: 96
                radius: 48
                color: Theme.surface
                border.color: Theme.border
                border.width: 1

                EmptySlotIcon {
                    anchors.centerIn: parent
                    iconSize: 52
                }
            }

            Label {
                objectName: "previewGuidanceHeadline"
                Layout.alignment: Qt.AlignHCenter
                text: (camera.devices || []).length > 0 ? qsTranslate("Main", "탐색된 장치를 등록하세요")
                                                        : qsTranslate("Main", "연결된 카메라가 없습니다")
                color: Theme.textPrimary
                font.pixelSize: Theme.fontSizeTitle
                font.bold: true
            }

            Label {
                objectName: "previewGuidanceHint"
                Layout.alignment: Qt.AlignHCenter
                text: qsTranslate("Main", "왼쪽 [등록]에서 연결 방식과 모델을 선택하세요.")
                color: Theme.textSecondary
                font.pixelSize: Theme.fontSizeBody
            }
        }
    }

    SettingsDrawer {
        id: settingsDrawer
        anchors.fill: parent
        selectedCameraId: camera.selectedCameraId
    }
}

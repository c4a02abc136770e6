import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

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

        // Stands where the live grid goes until the grid component is part
        // of the module; it takes the grid's place and visibility only.
        Item {
            id: videoGrid
            objectName: "videoGridPlaceholder"
            anchors.fill: parent
            visible: registry.count > 0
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

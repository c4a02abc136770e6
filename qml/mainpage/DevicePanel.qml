import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import MAVOCameraManager

// The left column of the page body: title with the wired reconnect and the
// register buttons, the registered cameras and the recording folder. The
// content keeps its full width and stays on the panel's right edge while
// the panel's width animates, so nothing is laid out again on each step.
Rectangle {
    id: panel
    objectName: "devicePanel"

    Layout.minimumWidth: 0
    Layout.preferredWidth: window.devicePanelLayoutWidth
    clip: true
    color: Theme.background

    Behavior on Layout.preferredWidth {
        NumberAnimation { duration: 220; easing.type: Easing.OutCubic }
    }

    Rectangle {
        objectName: "devicePanelBorder"
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: Theme.border
        visible: window.devicePanelLayoutWidth > 0
    }

    ColumnLayout {
        objectName: "devicePanelContent"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        anchors.topMargin: Theme.spacingMd
        anchors.rightMargin: Theme.spacingMd
        anchors.bottomMargin: Theme.bottomControlInset
        width: window.devicePanelExpandedWidth - 2 * Theme.spacingMd
        spacing: Theme.spacingMd
        visible: window.devicePanelVisible
        opacity: window.devicePanelVisible ? 1 : 0

        Behavior on opacity {
            NumberAnimation { duration: 160; easing.type: Easing.OutCubic }
        }

        RowLayout {
            objectName: "devicePanelHeaderRow"
            Layout.fillWidth: true
            spacing: Theme.spacingSm

            Label {
                objectName: "devicePanelTitle"
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                Layout.alignment: Qt.AlignVCenter
                text: qsTranslate("Main", "카메라")
                font.pixelSize: Theme.fontSizeLabel
                font.bold: true
                color: Theme.textPrimary
                elide: Text.ElideRight
            }

            PanelHeaderButton {
                id: wiredReconnectHeaderButton
                objectName: "wiredReconnectHeaderButton"
                readonly property bool available: camera.wiredReconnectCandidatesAvailable === true
                text: qsTranslate("Main", "재연결")
                Accessible.name: qsTranslate("Main", "재연결")
                enabled: available
                labelColor: !enabled ? Theme.disabled
                            : (hovered || wiredReconnectHover.hovered || down) ? Theme.textPrimary
                            : Theme.textSecondary
                faceColor: down ? Theme.controlPressed
                           : (hovered || wiredReconnectHover.hovered) ? Theme.controlHover
                           : "transparent"
                ToolTip.visible: wiredReconnectHover.hovered
                ToolTip.delay: 500
                ToolTip.text: available ? qsTranslate("Main", "인식된 USB 카메라를 S/N로 재연결")
                                        : qsTranslate("Main", "재연결할 카메라가 없습니다")
                onClicked: camera.openWiredReconnectDialog()

                // Active while the button is disabled too, so that the reason
                // for the disabled state can be shown.
                HoverHandler {
                    id: wiredReconnectHover
                    objectName: "wiredReconnectHover"
                    cursorShape: wiredReconnectHeaderButton.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                }
            }

            PanelHeaderButton {
                id: registerCameraButton
                objectName: "registerCameraButton"
                text: qsTranslate("Main", "등록")
                Accessible.name: qsTranslate("Main", "카메라 등록")
                labelColor: (hovered || activeFocus || down) ? Theme.primaryHover : Theme.primary
                labelOpacity: activeFocus ? 0.92 : 1.0
                faceColor: down ? Theme.controlPressed : hovered ? Theme.controlHover : "transparent"
                ToolTip.visible: registerCameraHover.hovered
                ToolTip.delay: 500
                ToolTip.text: qsTranslate("Main", "연결 방식과 모델을 선택해 카메라를 등록합니다")
                onClicked: registerWizardDialog.open()

                HoverHandler {
                    id: registerCameraHover
                    cursorShape: Qt.PointingHandCursor
                }
            }
        }

        RegisteredCameraList {
            Layout.fillWidth: true
            Layout.fillHeight: true
        }

        RecordingFolderSection {
            Layout.fillWidth: true
        }
    }
}

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import MAVOCameraManager

// Asks for the Wi-Fi password of a registered wireless camera's own network
// and hands it to the camera manager, which makes the PC join it. The target
// network is the one the manager derives for the camera; the user never picks
// or types another. The opener writes registeredCameraId, passwordVisible and
// connectError, then calls open() (openFor does all of it). The password
// lives only in the field's text, which is emptied on every open and close.
// A close that did not hand the password over (nor was dismissed by the
// manager) is reported to the manager as a cancel.
ThemedDialog {
    id: dialog

    // The camera manager; a test may hand in another object with the same members.
    property var cameraService: camera

    property string registeredCameraId: ""
    readonly property string targetSsid: dialog.cameraService.expectedWirelessSsid(dialog.registeredCameraId)
    readonly property bool hasFixedTarget: dialog.targetSsid.length > 0
    property bool passwordVisible: false
    property bool passwordSubmitted: false
    property string connectError: ""
    readonly property bool canSubmitPassword: dialog.hasFixedTarget && passwordRow.text.length > 0
                                              && dialog.registeredCameraId !== "" && !wifiConnect.connecting

    readonly property real wifiPwHeaderHeight: 52
    readonly property real wifiPwFieldHeight: 40
    readonly property real wifiPwBodyHeight: bodyColumn.implicitHeight + 2 * Theme.spacingMd
    readonly property real wifiPwFooterHeight: footerBand.footerRow.implicitHeight + 2 * Theme.spacingMd

    property alias passwordField: passwordRow.field

    objectName: "wirelessWifiPasswordDialog"
    width: 360
    height: wifiPwHeaderHeight + wifiPwBodyHeight + wifiPwFooterHeight

    // The main page's handling of the manager's password request.
    function openFor(cameraId) {
        dialog.registeredCameraId = cameraId === undefined || cameraId === null ? "" : String(cameraId)
        dialog.passwordVisible = false
        dialog.connectError = ""
        dialog.open()
    }

    // The main page's handling of the manager's dismissal: only the prompt
    // of the camera it names, and only while shown.
    function dismissFor(cameraId) {
        const id = cameraId === undefined || cameraId === null ? "" : String(cameraId)
        if (!dialog.visible || dialog.registeredCameraId !== id)
            return
        dialog.passwordSubmitted = true
        dialog.close()
    }

    function submitPassword() {
        if (!dialog.canSubmitPassword)
            return
        dialog.connectError = ""
        if (!dialog.cameraService.connectWirelessWifiWithPassword(dialog.registeredCameraId, passwordRow.text)) {
            dialog.connectError = wifiConnect.statusMessage || dialog.cameraService.statusMessage
                    || qsTranslate("Main", "카메라 Wi-Fi에 연결할 수 없습니다.")
            return
        }
        dialog.passwordSubmitted = true
        dialog.close()
    }

    onOpened: {
        passwordRow.text = ""
        dialog.passwordVisible = false
        dialog.passwordSubmitted = false
        // Without a target no field takes the keys, not even the one that
        // had them in an earlier opening.
        if (dialog.hasFixedTarget)
            passwordRow.field.forceActiveFocus()
        else
            dialog.contentItem.forceActiveFocus()
    }

    onClosed: {
        passwordRow.text = ""
        dialog.passwordVisible = false
        dialog.connectError = ""
        if (!dialog.passwordSubmitted)
            dialog.cameraService.cancelWirelessWifiPasswordDialog(dialog.registeredCameraId)
        dialog.passwordSubmitted = false
    }

    header: DialogHeaderBand {
        bandHeight: dialog.wifiPwHeaderHeight
        title: qsTranslate("Main", "카메라 Wi-Fi 비밀번호")
        CloseIconButton {
            objectName: "wifiPwCloseButton"
            onClicked: dialog.close()
        }
    }

    contentItem: ThemedDialogBody {
        implicitWidth: dialog.width
        implicitHeight: dialog.wifiPwBodyHeight
        height: dialog.wifiPwBodyHeight

        ColumnLayout {
            id: bodyColumn
            objectName: "wifiPwBodyColumn"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: Theme.spacingLg
            anchors.rightMargin: Theme.spacingLg
            anchors.topMargin: Theme.spacingMd
            spacing: Theme.spacingSm

            Label {
                objectName: "wifiPwTargetLabel"
                Layout.fillWidth: true
                visible: dialog.hasFixedTarget
                text: qsTranslate("Main", "대상 Wi-Fi: %1").arg(dialog.targetSsid)
                textFormat: Text.PlainText
                color: Theme.textPrimary
                font: AppFonts.fontForOutsideText(text, dialog.font, Theme.fontSizeCaption, Font.Bold)
                wrapMode: Text.WordWrap
            }

            CaptionNote {
                objectName: "wifiPwNoTargetNote"
                visible: !dialog.hasFixedTarget
                text: qsTranslate("Main", "카메라 Wi-Fi 이름이 없습니다. PC에서 해당 카메라 Wi-Fi에 직접 연결하세요. 미리보기가 성공하면 복구됩니다.")
            }

            PasswordRow {
                id: passwordRow
                objectName: "wifiPwPasswordRow"
                namePrefix: "wirelessWifiPassword"
                Layout.fillWidth: true
                Layout.preferredHeight: dialog.wifiPwFieldHeight
                Layout.topMargin: Theme.spacingSm
                visible: dialog.hasFixedTarget
                passwordVisible: dialog.passwordVisible
                passwordVisibilityIconSize: 22
                fontPixelSize: Theme.fontSizeBody
                // The camera's factory default Wi-Fi password.
                placeholderText: qsTranslate("Main", "초기 비밀번호: %1").arg(settingsStore.cameraFactoryPassword)
                onVisibilityToggleClicked: dialog.passwordVisible = !dialog.passwordVisible
                onSubmitted: dialog.submitPassword()
            }

            CaptionNote {
                objectName: "wifiPwErrorLabel"
                role: "error"
                visible: dialog.connectError !== ""
                text: dialog.connectError
            }
        }
    }

    footer: DialogFooterBand {
        id: footerBand
        objectName: "wifiPwFooterRow"
        SecondaryButton {
            objectName: "wifiPwCancelButton"
            text: qsTranslate("Main", "취소")
            onClicked: dialog.close()
        }
        PrimaryButton {
            objectName: "wirelessWifiPasswordConnectButton"
            visible: dialog.hasFixedTarget
            enabled: dialog.canSubmitPassword
            text: qsTranslate("Main", "연결")
            onClicked: dialog.submitPassword()
        }
    }
}

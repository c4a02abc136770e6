import QtQuick
import QtQuick.Controls.Basic
import MAVOCameraManager

// Stands between a row's unregister button and the registry's removal. The
// opener writes targetId and opens it; the dialog asks a general question,
// refuses while the camera records and shows the registry's reason when it
// refuses. On success it just closes: the removal shows in registry.cameras.
ThemedDialog {
    id: dialog

    // The camera manager; a test may hand in another object with the same members.
    property var cameraService: camera

    property string targetId: ""
    property string unregisterError: ""

    readonly property real confirmHeaderHeight: 52
    readonly property real confirmBodyHeight: bodyColumn.implicitHeight + 2 * Theme.spacingMd
    readonly property real confirmFooterHeight: footerBand.footerRow.implicitHeight + 2 * Theme.spacingMd

    objectName: "unregisterConfirmDialog"
    width: 420
    height: confirmHeaderHeight + confirmBodyHeight + confirmFooterHeight

    function acceptUnregister() {
        const id = dialog.targetId
        dialog.unregisterError = ""
        if (id === "")
            return
        if (dialog.cameraService.isRegisteredCameraRecording(id)) {
            // No catalogue translates it: it reads the same in every language.
            dialog.unregisterError = qsTranslate("Main", "녹화 중에는 카메라 등록을 해제할 수 없습니다.")
            return
        }
        if (!registry.unregisterCamera(id)) {
            dialog.unregisterError = registry.statusMessage
            return
        }
        dialog.close()
    }

    onOpened: dialog.unregisterError = ""

    header: DialogHeaderBand {
        bandHeight: dialog.confirmHeaderHeight
        title: qsTranslate("Main", "등록 해제")
        CloseIconButton {
            objectName: "unregisterConfirmCloseButton"
            onClicked: dialog.close()
        }
    }

    contentItem: ThemedDialogBody {
        implicitWidth: dialog.width
        implicitHeight: dialog.confirmBodyHeight
        height: dialog.confirmBodyHeight

        Column {
            id: bodyColumn
            objectName: "unregisterConfirmBodyColumn"
            anchors.centerIn: parent
            width: dialog.width - 2 * Theme.spacingLg
            spacing: Theme.spacingSm

            Label {
                objectName: "unregisterConfirmBodyLabel"
                width: parent.width
                text: qsTranslate("Main", "이 카메라 등록을 해제할까요?")
                color: Theme.textPrimary
                font.pixelSize: Theme.fontSizeBody
                wrapMode: Text.WordWrap
            }

            Label {
                objectName: "unregisterConfirmErrorLabel"
                width: parent.width
                visible: dialog.unregisterError !== ""
                text: dialog.unregisterError
                textFormat: Text.PlainText
                color: Theme.danger
                // The recording refusal reads in Korean in every language.
                font: AppFonts.fontForOutsideText(text, dialog.font, Theme.fontSizeCaption)
                wrapMode: Text.WordWrap
            }
        }
    }

    footer: DialogFooterBand {
        id: footerBand
        objectName: "unregisterConfirmFooterRow"
        SecondaryButton {
            objectName: "unregisterConfirmCancelButton"
            implicitWidth: 96
            text: qsTranslate("Main", "취소")
            onClicked: dialog.close()
        }
        DestructiveButton {
            objectName: "unregisterConfirmAcceptButton"
            text: qsTranslate("Main", "해제")
            onClicked: dialog.acceptUnregister()
        }
    }
}

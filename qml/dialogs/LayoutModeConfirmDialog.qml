import QtQuick
import QtQuick.Controls.Basic
import MAVOCameraManager

// Asks before the grid leaves the two-slot layout while slot 2 records. It
// stops nothing itself: confirming only sets the layout, and the camera
// manager's reaction to the new layout ends that recording. Return does not
// confirm; every other way out keeps layout and recording as they are.
ThemedDialog {
    id: dialog
    objectName: "layoutModeConfirmDialog"

    readonly property real confirmHeaderHeight: 52
    readonly property real confirmBodyHeight: bodyLabel.implicitHeight + 2 * Theme.spacingMd
    readonly property real confirmFooterHeight: footerBand.footerRow.implicitHeight + 2 * Theme.spacingMd

    width: 420
    height: confirmHeaderHeight + confirmBodyHeight + confirmFooterHeight

    // Closed first, so the dialog is gone while the manager waits for the
    // recording to finish.
    function acceptSingleLayout() {
        dialog.close()
        layout.setLayoutMode("single")
    }

    header: DialogHeaderBand {
        bandHeight: dialog.confirmHeaderHeight
        title: qsTranslate("Main", "1분할로 전환")
        CloseIconButton {
            objectName: "layoutModeConfirmCloseButton"
            onClicked: dialog.close()
        }
    }

    contentItem: ThemedDialogBody {
        implicitWidth: dialog.width
        implicitHeight: dialog.confirmBodyHeight
        height: dialog.confirmBodyHeight

        Label {
            id: bodyLabel
            objectName: "layoutModeConfirmBodyLabel"
            anchors.centerIn: parent
            width: dialog.width - 2 * Theme.spacingLg
            text: qsTranslate("Main", "슬롯 2 녹화가 종료됩니다. 1분할로 바꿀까요?")
            wrapMode: Text.WordWrap
            color: Theme.textPrimary
            font.pixelSize: Theme.fontSizeBody
        }
    }

    footer: DialogFooterBand {
        id: footerBand
        objectName: "layoutModeConfirmFooterRow"
        SecondaryButton {
            objectName: "layoutModeConfirmCancelButton"
            implicitWidth: 96
            text: qsTranslate("Main", "취소")
            onClicked: dialog.close()
        }
        PrimaryButton {
            objectName: "layoutModeConfirmAcceptButton"
            text: qsTranslate("Main", "전환")
            onClicked: dialog.acceptSingleLayout()
        }
    }
}

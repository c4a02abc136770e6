import QtQuick
import QtQuick.Controls.Basic
import MAVOCameraManager

// Reports the recordings that a full disk stopped, one block per camera, and
// names the files that were salvaged. It shows the camera manager's batch as
// delivered (showBatch, from diskFullDialogRequested) and acknowledges it on
// every close, so the manager starts the next batch's folder afresh.
ThemedDialog {
    id: dialog

    // The camera manager; a test may hand in another object with the same members.
    property var cameraService: camera

    property bool anySalvaged: false
    // Kept for the opener; the folder button asks the manager, which opens the same folder.
    property string folderPath: ""
    property var rows: []

    readonly property real diskFullHeaderHeight: 52
    readonly property real diskFullBodyHeight: bodyColumn.implicitHeight + 2 * Theme.spacingMd
    readonly property real diskFullFooterHeight: footerBand.footerRow.implicitHeight + 2 * Theme.spacingMd

    objectName: "diskFullDialog"
    width: 420
    height: diskFullHeaderHeight + diskFullBodyHeight + diskFullFooterHeight

    // Replaces the shown batch as a whole and opens the dialog (a no-op when
    // it is already open).
    function showBatch(payload) {
        const p = payload || {}
        dialog.anySalvaged = !!p.anySalvaged
        dialog.folderPath = (p.folderPath !== undefined && p.folderPath !== null) ? String(p.folderPath) : ""
        dialog.rows = (p.rows !== undefined && p.rows !== null) ? p.rows : []
        dialog.open()
    }

    onClosed: dialog.cameraService.acknowledgeDiskFullDialog()

    header: DialogHeaderBand {
        bandHeight: dialog.diskFullHeaderHeight
        title: qsTr("저장 공간 부족")
        CloseIconButton {
            objectName: "diskFullCloseButton"
            onClicked: dialog.close()
        }
    }

    contentItem: ThemedDialogBody {
        implicitWidth: dialog.width
        implicitHeight: dialog.diskFullBodyHeight
        height: dialog.diskFullBodyHeight

        Column {
            id: bodyColumn
            objectName: "diskFullBodyColumn"
            anchors.centerIn: parent
            width: dialog.width - 2 * Theme.spacingLg
            spacing: Theme.spacingSm

            Label {
                objectName: "diskFullMessageLabel"
                width: parent.width
                text: dialog.anySalvaged ? qsTr("저장 공간이 부족해 녹화를 멈췄습니다.")
                                         : qsTr("저장 공간이 부족해 녹화 파일을 저장하지 못했습니다.")
                wrapMode: Text.WordWrap
                color: Theme.textPrimary
                font.pixelSize: Theme.fontSizeBody
            }

            Repeater {
                objectName: "diskFullRepeater"
                model: dialog.rows

                Column {
                    id: rowBlock
                    required property var modelData
                    required property int index
                    readonly property bool showsFile: !!modelData.salvaged
                                                      && String(modelData.fileName || "") !== ""
                    objectName: "diskFullRow" + index
                    width: bodyColumn.width
                    spacing: Theme.spacingXs

                    Label {
                        objectName: "diskFullRowCaption"
                        width: parent.width
                        text: qsTr("슬롯 %1 · %2").arg(Number(rowBlock.modelData.slotIndex || 0))
                                                   .arg(String(rowBlock.modelData.cameraName || ""))
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        color: Theme.textSecondary
                        font: AppFonts.fontForOutsideText(text, dialog.font, Theme.fontSizeCaption)
                    }

                    Label {
                        objectName: "diskFullRowFile"
                        width: parent.width
                        visible: rowBlock.showsFile
                        text: rowBlock.showsFile ? String(rowBlock.modelData.fileName) : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.WrapAnywhere
                        color: Theme.textPrimary
                        font: AppFonts.fontForOutsideText(text, dialog.font, Theme.fontSizeCaption, Font.Bold)
                    }
                }
            }
        }
    }

    footer: DialogFooterBand {
        id: footerBand
        objectName: "diskFullFooterRow"
        SecondaryButton {
            objectName: "diskFullFolderButton"
            implicitWidth: 120
            visible: dialog.anySalvaged
            text: qsTr("폴더 열기")
            onClicked: dialog.cameraService.openDiskFullSalvageFolder()
        }
        PrimaryButton {
            objectName: "diskFullOkButton"
            text: qsTr("확인")
            onClicked: dialog.close()
        }
    }
}

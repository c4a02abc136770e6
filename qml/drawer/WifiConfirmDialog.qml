import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import MAVOCameraManager

// The question before a wireless camera's network change: title, one warning
// text, Cancel and OK. Only OK reports confirmed(); the host closes the
// dialog before it sends anything.
ThemedDialog {
    id: dialog

    // Prefix of the named children ("wifiChannelConfirm" gives
    // "wifiChannelConfirmAcceptButton", ...).
    property string namePrefix: ""
    property string titleText: ""
    property string bodyText: ""

    readonly property real confirmHeaderHeight: 52
    readonly property real confirmBodyHeight: bodyLabel.implicitHeight + 2 * Theme.spacingMd
    readonly property real confirmFooterHeight: footerBand.footerRow.implicitHeight + 2 * Theme.spacingMd

    signal confirmed()

    width: 420
    height: confirmHeaderHeight + confirmBodyHeight + confirmFooterHeight

    header: DialogHeaderBand {
        width: dialog.width
        bandHeight: dialog.confirmHeaderHeight
        title: dialog.titleText

        CloseIconButton {
            objectName: dialog.namePrefix + "CloseButton"
            Layout.alignment: Qt.AlignVCenter
            onClicked: dialog.close()
        }
    }

    contentItem: ThemedDialogBody {
        implicitWidth: dialog.width
        implicitHeight: dialog.confirmBodyHeight
        height: dialog.confirmBodyHeight

        Label {
            id: bodyLabel
            objectName: dialog.namePrefix + "BodyLabel"
            anchors.centerIn: parent
            width: parent.width - 2 * Theme.spacingLg
            text: dialog.bodyText
            color: Theme.dangerText
            font.pixelSize: Theme.fontSizeBody
            wrapMode: Text.WordWrap
        }
    }

    footer: DialogFooterBand {
        id: footerBand
        width: dialog.width
        Component.onCompleted: footerBand.footerRow.objectName = dialog.namePrefix + "FooterRow"

        SecondaryButton {
            objectName: dialog.namePrefix + "CancelButton"
            implicitWidth: 96
            text: qsTranslate("SettingsDrawer", "취소")
            onClicked: dialog.close()
        }

        PrimaryButton {
            objectName: dialog.namePrefix + "AcceptButton"
            text: qsTranslate("SettingsDrawer", "확인")
            onClicked: dialog.confirmed()
        }
    }
}

import QtQuick
import QtQuick.Controls.Basic
import MAVOCameraManager

// Tells the user that a recording cannot start because the PC has no usable
// H.264 encoder. It only informs: a fixed text and one OK button. The check
// that opens it is RecordingRequestGate's.
ThemedDialog {
    id: dialog

    readonly property real encHeaderHeight: 52
    readonly property real encBodyHeight: bodyLabel.implicitHeight + 2 * Theme.spacingMd
    readonly property real encFooterHeight: footerBand.footerRow.implicitHeight + 2 * Theme.spacingMd

    objectName: "encoderUnavailableDialog"
    width: 420
    height: encHeaderHeight + encBodyHeight + encFooterHeight

    header: DialogHeaderBand {
        bandHeight: dialog.encHeaderHeight
        title: qsTr("녹화를 시작할 수 없습니다")
        CloseIconButton {
            objectName: "encoderUnavailableCloseButton"
            onClicked: dialog.close()
        }
    }

    contentItem: ThemedDialogBody {
        implicitWidth: dialog.width
        implicitHeight: dialog.encBodyHeight
        height: dialog.encBodyHeight

        Label {
            id: bodyLabel
            objectName: "encoderUnavailableBodyLabel"
            anchors.centerIn: parent
            width: dialog.width - 2 * Theme.spacingLg
            text: qsTr("이 PC에서 사용할 수 있는 H.264 영상 인코더를 찾지 못했습니다. 녹화에는 인코더가 반드시 필요합니다.\n\n다음을 확인해 주세요.\n· 그래픽 드라이버를 최신 버전으로 업데이트\n· 문제가 계속되면 진단 로그와 함께 support@mavo.co.kr 로 문의\n\n이 상태는 정상적인 설치에서는 발생하지 않습니다.")
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: Theme.textPrimary
            font.pixelSize: Theme.fontSizeBody
            lineHeight: Theme.settingsSectionDescLineHeight
            lineHeightMode: Text.FixedHeight
        }
    }

    footer: DialogFooterBand {
        id: footerBand
        objectName: "encoderUnavailableFooterRow"
        PrimaryButton {
            objectName: "encoderUnavailableOkButton"
            text: qsTr("확인")
            onClicked: dialog.close()
        }
    }
}

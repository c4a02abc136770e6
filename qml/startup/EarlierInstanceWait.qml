import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import MAVOCameraManager

// Shown by a start that waits for the instance closed before it to finish
// saving its recordings. Start-up closes it once that instance has ended;
// `cancelled` is emitted when the user gives up the start (the button or
// the window's close), which leaves the saving alone.
ApplicationWindow {
    id: root
    objectName: "earlierInstanceWait"

    signal cancelled()

    visible: true
    width: 520
    height: 380
    minimumWidth: 440
    minimumHeight: 360
    title: heading.text
    color: Theme.background

    onClosing: function(close) {
        close.accepted = true
        root.cancelled()
    }

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(root.width - 48, 440)
        height: Math.min(column.implicitHeight + 48, root.height - 48)
        color: Theme.surface
        border.color: Theme.border
        border.width: 1
        radius: Theme.radiusLg

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: Theme.spacingLg
            spacing: Theme.spacingMd

            Label {
                id: heading
                objectName: "earlierInstanceWaitHeading"
                Layout.fillWidth: true
                text: qsTr("녹화 파일을 저장하는 중입니다")
                color: Theme.textPrimary
                font.pixelSize: Theme.fontSizeTitle
                font.bold: true
                wrapMode: Text.WordWrap
            }

            Label {
                objectName: "earlierInstanceWaitBody"
                Layout.fillWidth: true
                Layout.fillHeight: true
                text: qsTr("방금 닫은 MAVO Camera Manager가 아직 녹화 파일을 저장하고 있습니다. 저장이 끝나는 대로 프로그램이 시작됩니다.\n\n이 창을 닫으면 시작이 취소되며, 녹화 파일은 그대로 저장됩니다.")
                color: Theme.textSecondary
                font.pixelSize: Theme.fontSizeBody
                wrapMode: Text.WordWrap
                lineHeight: 1.35
                lineHeightMode: Text.ProportionalHeight
            }

            SecondaryButton {
                objectName: "earlierInstanceWaitCancel"
                Layout.alignment: Qt.AlignRight
                text: qsTr("시작 취소")
                Accessible.name: text
                onClicked: root.cancelled()
            }
        }
    }
}

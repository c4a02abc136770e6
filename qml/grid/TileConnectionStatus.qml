import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic
import MAVOCameraManager

// What a camera tile shows over its video surface while there is no picture:
// a spinner and "connecting", or the failure, and for a wireless camera the
// PC has lost the network of, a button that joins it again.
ColumnLayout {
    id: status
    objectName: "connectionStatusColumn"

    // The connection failed (else it is still being made).
    required property bool failed
    // The hint and button for joining the camera's Wi-Fi are shown.
    required property bool wifiReconnectShown
    required property bool wifiReconnectEnabled
    // The widest a text may be, so that it wraps inside the video surface.
    required property real textMaxWidth

    signal wifiReconnectRequested()

    spacing: Theme.spacingSm

    Item {
        id: connectionStatusSpinner
        objectName: "connectionStatusSpinner"
        visible: !status.failed
        implicitWidth: 40
        implicitHeight: 40
        Layout.preferredWidth: 40
        Layout.preferredHeight: 40
        Layout.alignment: Qt.AlignHCenter

        SpinnerArc {
            id: connectionStatusSpinnerCanvas
            objectName: "connectionStatusSpinnerCanvas"
            anchors.fill: parent
            ringWidth: 3
            headColor: "#FFFFFF"
            middleColor: "#FFFFFF"
            tailColor: Qt.rgba(1, 1, 1, 0.15)
        }

        RotationAnimator {
            objectName: "connectionStatusSpinnerAnimator"
            target: connectionStatusSpinner
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: connectionStatusSpinner.visible
            onRunningChanged: if (!running) connectionStatusSpinner.rotation = 0
        }
    }

    // Its texts stay in the tile's translation context.
    Label {
        id: connectionStatusLabel
        objectName: "connectionStatusLabel"
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: status.textMaxWidth
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: status.failed ? qsTranslate("CameraTile", "연결 실패") : qsTranslate("CameraTile", "연결 중…")
        color: status.failed ? Theme.dangerText : Theme.textSecondary
        font.pixelSize: Theme.fontSizeBody
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Label {
        id: wirelessWifiHintLabel
        objectName: "wirelessWifiHintLabel"
        visible: status.wifiReconnectShown
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: status.textMaxWidth
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: qsTranslate("CameraTile", "이 PC가 카메라 Wi-Fi에 연결되어 있지 않습니다")
        color: Theme.textSecondary
        font.pixelSize: Theme.fontSizeCaption
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Button {
        id: wirelessWifiReconnectButton
        objectName: "wirelessWifiReconnectButton"
        visible: status.wifiReconnectShown
        enabled: status.wifiReconnectEnabled
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: status.textMaxWidth
        text: qsTranslate("CameraTile", "카메라 Wi-Fi에 연결")
        font.pixelSize: Theme.fontSizeCaption
        font.bold: true
        Accessible.role: Accessible.Button
        Accessible.name: text

        onClicked: {
            if (status.wifiReconnectEnabled)
                status.wifiReconnectRequested()
        }

        HoverHandler {
            objectName: "wirelessWifiReconnectHover"
            cursorShape: Qt.PointingHandCursor
        }

        contentItem: Label {
            objectName: "wirelessWifiReconnectLabel"
            text: wirelessWifiReconnectButton.text
            font: wirelessWifiReconnectButton.font
            color: Theme.textOnPrimary
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
        }

        background: Rectangle {
            objectName: "wirelessWifiReconnectBackground"
            implicitHeight: 32
            radius: Theme.radiusMd
            border.width: 1
            border.color: Theme.primary
            color: wirelessWifiReconnectButton.pressed ? Theme.controlPressed
                 : wirelessWifiReconnectButton.hovered ? Theme.primaryHover
                 : Theme.primary
        }
    }
}

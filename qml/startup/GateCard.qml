import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import MAVOCameraManager

// The card of the start-up windows: heading, body and the one button,
// centred and kept 24 px inside each edge of the window.
Rectangle {
    id: card

    property string title: ""
    property string message: ""
    property string confirmLabel: ""
    property real availableWidth: parent ? parent.width : 0
    property real availableHeight: parent ? parent.height : 0

    signal confirmed()

    anchors.centerIn: parent
    width: Math.min(availableWidth - 48, 440)
    height: Math.min(column.implicitHeight + 48, availableHeight - 48)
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
            objectName: "gateHeading"
            Layout.fillWidth: true
            text: card.title
            color: Theme.textPrimary
            font.pixelSize: Theme.fontSizeTitle
            font.bold: true
            wrapMode: Text.WordWrap
        }

        // The unsupported-system message is longer than a small window is
        // high: it scrolls inside the card instead of running out of it.
        Flickable {
            id: bodyScroll
            objectName: "gateBodyScroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitHeight: body.implicitHeight
            contentWidth: width
            contentHeight: body.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                policy: bodyScroll.contentHeight > bodyScroll.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            Label {
                id: body
                objectName: "gateBody"
                width: bodyScroll.width
                text: card.message
                color: Theme.textSecondary
                font.pixelSize: Theme.fontSizeBody
                wrapMode: Text.WordWrap
                lineHeight: 1.35
                lineHeightMode: Text.ProportionalHeight
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: Theme.spacingSm
        }

        Button {
            id: confirmButton
            objectName: "confirmButton"
            Layout.alignment: Qt.AlignRight
            Layout.preferredHeight: 40
            Layout.preferredWidth: Math.max(120, implicitWidth + 24)
            text: card.confirmLabel
            Accessible.name: text
            onClicked: card.confirmed()

            background: Rectangle {
                implicitWidth: 120
                implicitHeight: 40
                radius: Theme.radiusPill
                color: confirmButton.hovered ? Theme.primaryHover : Theme.primary
                border.color: Theme.primary
                border.width: 1
            }

            contentItem: Text {
                text: confirmButton.text
                color: Theme.textOnPrimary
                font.pixelSize: Theme.fontSizeBody
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import MAVOCameraManager

// A text button of the device panel's header row; the host gives the
// colours by state.
Button {
    id: control

    property color labelColor: Theme.textPrimary
    property real labelOpacity: 1.0
    property color faceColor: "transparent"

    Layout.alignment: Qt.AlignVCenter
    Layout.preferredHeight: window.headerControlHeight
    Layout.maximumHeight: window.headerControlHeight
    padding: 0
    topPadding: 0
    bottomPadding: 0
    leftPadding: Theme.spacingSm
    rightPadding: Theme.spacingSm
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button

    contentItem: Label {
        text: control.text
        font.pixelSize: Theme.fontSizeCaption
        font.bold: true
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: control.labelColor
        opacity: control.labelOpacity
    }

    background: Rectangle {
        implicitHeight: window.headerControlHeight
        radius: Theme.radiusSm
        border.width: 0
        color: control.faceColor
    }
}

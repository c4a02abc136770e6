import QtQuick
import QtQuick.Controls.Basic
import MAVOCameraManager

// What the dialog buttons share: a caption on a bordered face that answers
// hover and press. Each kind of button says only its face's colours and size.
Button {
    id: control

    property color textColor: Theme.textPrimary
    property bool textBold: false
    // The quiet face; a button of another kind gives its own.
    property color faceColor: control.down ? Theme.controlPressed
                            : control.hovered ? Theme.controlHover
                            : Theme.surfaceRaised
    property color faceBorderColor: Theme.borderSubtle
    property int faceWidth: 88
    property int faceHeight: 36
    property int faceRadius: Theme.radiusMd

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }

    contentItem: Label {
        text: control.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: Theme.fontSizeCaption
        font.bold: control.textBold
        color: control.textColor
    }

    background: Rectangle {
        objectName: "buttonFace"
        implicitWidth: control.faceWidth
        implicitHeight: control.faceHeight
        radius: control.faceRadius
        border.width: 1
        border.color: control.faceBorderColor
        color: control.faceColor
    }
}

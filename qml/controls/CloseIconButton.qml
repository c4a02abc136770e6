import QtQuick
import QtQuick.Controls.Basic
import MAVOCameraManager

// The close (X) control of dialog and panel headers.
ToolButton {
    id: control

    property string accessibleName: qsTr("닫기")
    // Pointer over it (from the hover handler) or held down by pointer or key.
    readonly property bool active: hover.hovered || control.down

    implicitWidth: Theme.closeIconButtonSize
    implicitHeight: Theme.closeIconButtonSize
    padding: 0
    focusPolicy: Qt.StrongFocus

    Accessible.role: Accessible.Button
    Accessible.name: control.accessibleName

    background: Rectangle {
        objectName: "closeButtonBackground"
        implicitWidth: Theme.closeIconButtonSize
        implicitHeight: Theme.closeIconButtonSize
        radius: Theme.radiusPill
        border.width: 1
        color: control.active ? Theme.controlHover : "transparent"
        border.color: control.active ? Theme.borderSubtle : "transparent"
    }

    contentItem: Item {
        Image {
            objectName: "closeGlyph"
            anchors.centerIn: parent
            width: Theme.closeIconGlyphSize
            height: Theme.closeIconGlyphSize
            source: "qrc:/icons/close.svg"
            sourceSize.width: Theme.closeIconGlyphSize * 2
            sourceSize.height: Theme.closeIconGlyphSize * 2
            fillMode: Image.PreserveAspectFit
            opacity: control.active ? 1.0 : 0.65
        }
    }

    HoverHandler {
        id: hover
        objectName: "closeButtonHover"
        cursorShape: Qt.PointingHandCursor
    }
}

import QtQuick
import MAVOCameraManager

// Cable or Wi-Fi: a white glyph on a translucent disc. Anything but exactly
// "wireless" counts as a cable.
Item {
    id: badge

    property string connectionType: "wired"
    property int badgeSize: 30
    property int iconSize: 14

    readonly property bool isWireless: badge.connectionType === "wireless"
    readonly property string iconSource: badge.isWireless ? "qrc:/icons/wifi.svg" : "qrc:/icons/wire.svg"
    readonly property string accessibleLabel: badge.isWireless ? qsTr("무선") : qsTr("유선")

    implicitWidth: badge.badgeSize
    implicitHeight: badge.badgeSize

    Accessible.role: Accessible.StaticText
    Accessible.name: badge.accessibleLabel

    Rectangle {
        objectName: "badgeDisc"
        anchors.fill: parent
        radius: badge.badgeSize / 2
        color: Theme.chipBackground
        border.width: 1
        border.color: Theme.borderFrosted
    }

    Image {
        objectName: "badgeGlyph"
        anchors.centerIn: parent
        width: badge.iconSize
        height: badge.iconSize
        source: badge.iconSource
        sourceSize.width: badge.iconSize * 2
        fillMode: Image.PreserveAspectFit
        smooth: true
    }
}

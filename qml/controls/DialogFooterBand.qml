import QtQuick
import QtQuick.Layouts
import MAVOCameraManager

// The button row of a dialog: optional elements on the left, then free
// width, then the buttons the host declares (secondary before primary).
Rectangle {
    id: band

    property alias leading: leadingRow.data
    default property alias buttons: buttonRow.data
    readonly property alias footerRow: footerRow

    implicitHeight: footerRow.implicitHeight + 2 * Theme.spacingMd
    height: implicitHeight
    color: Theme.surface
    radius: Theme.radiusLg

    // Without per-corner radii the band rounds all four corners; this strip
    // squares the two next to the body again.
    Rectangle {
        objectName: "footerInnerCornerStrip"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: band.radius
        color: band.color
    }

    Rectangle {
        objectName: "footerCornerStrip"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: band.radius
        color: band.color
    }

    Rectangle {
        objectName: "footerRule"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 1
        color: Theme.border
        z: 2
    }

    RowLayout {
        id: footerRow
        objectName: "footerRow"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: Theme.spacingLg
        anchors.rightMargin: Theme.spacingLg
        spacing: Theme.spacingSm

        RowLayout {
            id: leadingRow
            spacing: Theme.spacingSm
            visible: leadingRow.children.length > 0
        }
        Item {
            Layout.fillWidth: true
        }
        RowLayout {
            id: buttonRow
            spacing: Theme.spacingSm
        }
    }
}

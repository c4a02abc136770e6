import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import MAVOCameraManager

// The title row of a dialog. The host declares its close button inside the
// band (it goes to the right of the title) so that it keeps its own id.
Rectangle {
    id: band

    property string title: ""
    property real bandHeight: 52
    default property alias trailing: headerRow.data

    implicitHeight: band.bandHeight
    height: band.bandHeight
    color: Theme.surface
    radius: Theme.radiusLg

    // Without per-corner radii the band rounds all four corners; this strip
    // squares the two next to the body again.
    Rectangle {
        objectName: "headerInnerCornerStrip"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: band.radius
        color: band.color
    }

    Rectangle {
        objectName: "headerCornerStrip"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: band.radius
        color: band.color
    }

    RowLayout {
        id: headerRow
        objectName: "headerRow"
        anchors.fill: parent
        anchors.leftMargin: Theme.spacingLg
        anchors.rightMargin: Theme.spacingMd
        spacing: Theme.spacingMd

        Label {
            objectName: "headerTitle"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: band.title
            color: Theme.textPrimary
            font.pixelSize: Theme.fontSizeLabel
            font.bold: true
            elide: Text.ElideRight
        }
    }

    Rectangle {
        objectName: "headerRule"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.border
        z: 2
    }
}

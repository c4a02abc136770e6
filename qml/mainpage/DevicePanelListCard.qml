import QtQuick
import QtQuick.Layouts
import MAVOCameraManager

// The row shell of the device panel's camera list. The card itself has no
// hover or press look; the controls the row declares keep their own.
Rectangle {
    id: root

    default property alias content: rowLayout.data

    implicitHeight: Math.max(56, rowLayout.implicitHeight + 2 * Theme.spacingSm)
    height: implicitHeight
    radius: Theme.radiusMd
    color: Theme.surface
    border.width: 1
    border.color: Theme.borderSubtle
    clip: false

    RowLayout {
        id: rowLayout
        objectName: "cardRowLayout"
        anchors.fill: parent
        anchors.margins: Theme.spacingSm
        spacing: Theme.spacingSm
    }
}

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import MAVOCameraManager

// The settings drawer's row of tabs, one equal share of the row each; the
// drawer owns the current tab.
RowLayout {
    id: tabRow
    objectName: "drawerTabRow"

    // The tabs' titles, in order.
    property var titles: []
    property int currentIndex: 0

    signal tabClicked(int index)

    spacing: Theme.spacingXs

    Repeater {
        model: tabRow.titles

        Rectangle {
            id: tab
            required property var modelData
            required property int index
            readonly property bool current: tabRow.currentIndex === index

            objectName: "drawerTab" + index
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.preferredHeight: 32
            radius: Theme.radiusMd
            border.width: 1
            color: current ? Theme.primary : tabHover.hovered ? Theme.controlHover : Theme.surfaceRaised
            border.color: current ? Theme.primary : Theme.borderSubtle

            Label {
                anchors.fill: parent
                anchors.leftMargin: Theme.spacingXs
                anchors.rightMargin: Theme.spacingXs
                text: tab.modelData
                color: tab.current ? Theme.textOnPrimary : Theme.textSecondary
                font.pixelSize: Theme.fontSizeCaption
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }

            HoverHandler {
                id: tabHover
                cursorShape: Qt.PointingHandCursor
            }

            TapHandler {
                onTapped: tabRow.tabClicked(tab.index)
            }
        }
    }
}

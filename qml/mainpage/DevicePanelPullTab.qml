import QtQuick
import QtQuick.Controls.Basic
import MAVOCameraManager

// The tab on the device panel's right edge that collapses or expands the
// panel and keeps the choice in the settings. It rides the panel's edge with
// the same animation; it is hidden while the settings drawer has collapsed
// the panel by itself.
Button {
    id: tab
    objectName: "devicePanelPullTab"

    property bool drawerOpen: false
    readonly property bool panelExpanded: !settingsStore.leftPanelCollapsed
    readonly property string collapseActionName: qsTranslate("Main", "장치 패널 접기")
    readonly property string expandActionName: qsTranslate("Main", "장치 패널 펼치기")
    readonly property string actionName: panelExpanded ? collapseActionName : expandActionName

    width: 24
    height: 56
    x: window.devicePanelLayoutWidth
    y: parent ? (parent.height - 56) / 2 : 0
    z: 10
    visible: !tab.drawerOpen
    padding: 0
    focusPolicy: Qt.StrongFocus

    Accessible.role: Accessible.Button
    Accessible.name: tab.actionName
    ToolTip.visible: tab.hovered
    ToolTip.delay: 500
    ToolTip.text: tab.actionName

    Behavior on x {
        NumberAnimation { duration: 220; easing.type: Easing.OutCubic }
    }

    onClicked: settingsStore.leftPanelCollapsed = !settingsStore.leftPanelCollapsed

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }

    contentItem: Item {
        Image {
            objectName: "pullTabChevron"
            anchors.centerIn: parent
            width: 20
            height: 20
            source: tab.panelExpanded ? "qrc:/icons/chevron-left.svg" : "qrc:/icons/chevron-right.svg"
            fillMode: Image.PreserveAspectFit
            sourceSize: Qt.size(40, 40)
        }
    }

    // Square on the left so the tab joins the panel's border; the strip on the
    // left covers the tab's own border line there.
    background: Rectangle {
        id: pullTabBackground
        objectName: "pullTabBackground"
        implicitWidth: 24
        implicitHeight: 56
        radius: Theme.radiusMd
        border.width: 1
        border.color: Theme.borderSubtle
        color: tab.down ? Theme.controlPressed : tab.hovered ? Theme.controlHover : Theme.surfaceRaised

        Rectangle {
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: pullTabBackground.radius
            color: pullTabBackground.color
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: 1
                color: Theme.borderSubtle
            }
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: Theme.borderSubtle
            }
        }
    }
}

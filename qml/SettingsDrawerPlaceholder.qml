import QtQuick

// Holds the settings drawer's place and members until the drawer component
// is part of the module, so that the page's open, close and target rules
// work: a panel strip at the right edge and a dismiss layer over the rest.
// It binds nothing but records the camera it would bind.
Item {
    id: drawer
    objectName: "settingsDrawer"

    property bool open: false
    readonly property int drawerWidth: 360
    property string selectedCameraId: ""
    property string targetCameraId: ""
    property string targetSlotId: ""
    property string boundCameraId: ""

    function bindSelected() {
        const id = drawer.open && drawer.targetCameraId !== "" ? drawer.targetCameraId : drawer.selectedCameraId
        if (drawer.open && id === drawer.boundCameraId)
            return
        drawer.boundCameraId = id
    }

    onOpenChanged: {
        if (drawer.open) {
            drawer.bindSelected()
        } else {
            drawer.targetCameraId = ""
            drawer.targetSlotId = ""
            drawer.boundCameraId = ""
        }
    }
    onSelectedCameraIdChanged: if (drawer.open) drawer.bindSelected()
    onTargetCameraIdChanged: if (drawer.open && drawer.targetCameraId !== "") drawer.bindSelected()

    MouseArea {
        objectName: "settingsDrawerDismissLayer"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: parent.width - drawer.drawerWidth
        visible: drawer.open
        onClicked: drawer.open = false
    }

    Rectangle {
        objectName: "settingsDrawerPanel"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: drawer.drawerWidth
        visible: drawer.open
        color: Theme.surface
    }
}

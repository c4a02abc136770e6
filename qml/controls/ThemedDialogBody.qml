import QtQuick
import MAVOCameraManager

// The opaque body of a dialog. It has no size of its own: a dialog sizes its
// content band from the content item's implicit height, which anchored
// children never raise, so the host sets implicitWidth, implicitHeight and
// height itself.
Rectangle {
    id: root

    default property alias content: bodyHost.data

    color: Theme.surface

    Item {
        id: bodyHost
        objectName: "bodyHost"
        anchors.fill: parent
    }
}

import QtQuick
import MAVOCameraManager

// A camera silhouette tinted with the brand colour, drawn without an image.
// Every measure follows the actual size except the fixed radii, the outline
// and the bump's 2 px overlap into the body.
Item {
    id: root

    property int iconSize: 48

    readonly property real bodyW: width * 0.62
    readonly property real bodyH: height * 0.48
    readonly property real bx: width / 2 - bodyW / 2
    readonly property real by: height / 2 - bodyH / 2 + height * 0.06
    readonly property real lensR: bodyH * 0.28
    readonly property real bumpW: bodyW * 0.22
    readonly property real bumpH: bodyH * 0.18
    readonly property real lensCy: height / 2 + height * 0.04

    implicitWidth: iconSize
    implicitHeight: iconSize

    Rectangle {
        objectName: "bodyFill"
        x: root.bx
        y: root.by
        width: root.bodyW
        height: root.bodyH
        radius: 6
        color: Theme.primary
        opacity: 0.18
    }
    Rectangle {
        objectName: "bodyOutline"
        x: root.bx
        y: root.by
        width: root.bodyW
        height: root.bodyH
        radius: 6
        color: "transparent"
        border.width: 1.5
        border.color: Theme.primary
        opacity: 0.55
    }
    Rectangle {
        objectName: "lens"
        x: root.width / 2 - root.lensR
        y: root.lensCy - root.lensR
        width: 2 * root.lensR
        height: 2 * root.lensR
        radius: root.lensR
        color: Theme.primary
        opacity: 0.7
    }
    Rectangle {
        objectName: "lensHighlight"
        x: root.width / 2 - 0.55 * root.lensR
        y: root.lensCy - 0.55 * root.lensR
        width: 1.1 * root.lensR
        height: 1.1 * root.lensR
        radius: 0.55 * root.lensR
        color: Theme.surfaceSunken
        opacity: 0.35
    }
    Rectangle {
        objectName: "viewfinderBump"
        x: root.width / 2 - root.bumpW / 2
        y: root.by - root.bumpH + 2
        width: root.bumpW
        height: root.bumpH
        radius: 3
        color: Theme.primary
        opacity: 0.45
    }
}

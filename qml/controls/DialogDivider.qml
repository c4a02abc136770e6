import QtQuick
import QtQuick.Layouts
import MAVOCameraManager

// The thin rule between groups of a dialog body.
Rectangle {
    Layout.fillWidth: true
    Layout.preferredHeight: 1
    implicitHeight: 1
    color: Theme.borderFrosted
}

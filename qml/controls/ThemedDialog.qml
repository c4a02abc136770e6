import QtQuick
import QtQuick.Controls.Basic
import MAVOCameraManager

// The frame of the camera dialogs: modal, centred on the window's overlay,
// no padding of its own; the host gives header, body and footer bands and
// sets height to their sum.
Dialog {
    id: dialog

    title: ""
    modal: true
    parent: Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    padding: 0
    spacing: 0
    standardButtons: Dialog.NoButton

    background: Rectangle {
        objectName: "dialogFrame"
        color: Theme.surface
        border.width: 1
        border.color: Theme.border
        radius: Theme.radiusLg
    }
}

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import MAVOCameraManager

// The frame of the camera dialogs: modal, centred on the window's overlay,
// no padding of its own; the host gives header, body and footer bands and
// sets height to their sum.
//
// Built on the template rather than the style's Dialog: the style's one
// makes a title label and a button box (with a list view of its own) for
// every dialog at creation, which each host then replaces with its bands.
// The frame keeps the style's sizing and overlay dims.
T.Dialog {
    id: dialog

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding,
                            implicitHeaderWidth,
                            implicitFooterWidth)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding
                             + (implicitHeaderHeight > 0 ? implicitHeaderHeight + spacing : 0)
                             + (implicitFooterHeight > 0 ? implicitFooterHeight + spacing : 0))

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

    T.Overlay.modal: Rectangle {
        color: Qt.rgba(dialog.palette.shadow.r, dialog.palette.shadow.g, dialog.palette.shadow.b, 0.5)
    }

    T.Overlay.modeless: Rectangle {
        color: Qt.rgba(dialog.palette.shadow.r, dialog.palette.shadow.g, dialog.palette.shadow.b, 0.12)
    }
}

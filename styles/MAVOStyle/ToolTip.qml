import QtQuick
import QtQuick.Templates as T
import MAVOCameraManager

// Every tooltip of the program: a dark panel centred 8 px below the control it
// explains. The attached properties share one instance and set its parent
// right before it opens, so the position follows the control of the moment.
T.ToolTip {
    id: control

    x: parent ? Math.round((parent.width - implicitWidth) / 2) : 0
    y: parent ? parent.height + 8 : 0

    implicitWidth: Math.max(implicitBackgroundWidth + leftPadding + rightPadding,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topPadding + bottomPadding,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: 6
    leftPadding: 10
    rightPadding: 10
    margins: 8
    z: 10000

    delay: 500
    timeout: 5000
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent

    contentItem: Text {
        objectName: "toolTipText"
        text: control.text
        // Tooltips repeat names from outside (cameras, networks).
        textFormat: Text.PlainText
        font: AppFonts.fontForOutsideText(text, control.font, Theme.fontSizeCaption)
        color: Theme.textPrimary
        wrapMode: Text.Wrap
    }

    background: Rectangle {
        objectName: "toolTipBackground"
        color: Theme.surfaceRaised
        border.width: 1
        border.color: Theme.border
        radius: Theme.radiusSm
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0.0; to: 1.0; duration: 150; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1.0; to: 0.0; duration: 100; easing.type: Easing.InCubic }
    }
}

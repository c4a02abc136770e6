import QtQuick
import QtQuick.Controls.Basic
import MAVOCameraManager

// The single-line field of the dialogs; hosts set its height, font size
// (fontPixelSize) and paddings per use. What is typed or filled in (a
// camera's name, a pass phrase) may be in any script whatever the interface
// language, so the font is the one the font policy picks for the text as
// shown, an input method's unfinished composition included.
TextField {
    id: control

    // The whole font is bound, not its family alone, because the policy may
    // turn font merging on, which QML cannot set on its own here. Hosts set
    // the size here: a font.pixelSize of theirs would replace the binding,
    // and the face with it.
    property int fontPixelSize: Theme.controlFontSize

    color: enabled ? Theme.textPrimary : Theme.controlDisabledText
    placeholderTextColor: enabled ? Theme.textMutedOverlay : Theme.controlDisabledText
    selectionColor: Theme.primary
    selectedTextColor: Theme.textOnPrimary
    leftPadding: Theme.spacingSm
    verticalAlignment: TextInput.AlignVCenter
    font: AppFonts.fontForOutsideText(control.displayText, control.inheritedFontLabel.font, control.fontPixelSize)
    selectByMouse: true

    // Never shown: it only carries the font the field would inherit. It sits
    // beside the field and is never inside it, not even while it is made,
    // where it would inherit the font chosen here and choose again.
    readonly property Label inheritedFontLabel: Label {
        parent: control.parent
        visible: false
    }

    background: Rectangle {
        objectName: "inputBoxFace"
        radius: Theme.radiusMd
        border.width: 1
        color: control.enabled ? Theme.surfaceRaised : Theme.controlDisabledBackground
        border.color: !control.enabled ? Theme.controlDisabledBorder
                    : control.activeFocus ? Theme.primary
                    : Theme.borderSubtle
    }
}

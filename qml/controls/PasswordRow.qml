import QtQuick
import QtQuick.Controls.Basic
import MAVOCameraManager

// A pass phrase field with an eye toggle at its right edge. The owner keeps
// the visibility flag and flips it on visibilityToggleClicked. Unfocused, an
// overlay draws the bullets (or the clear text) elided at the right, so the
// start of the pass phrase stays in view while the field's own text, which
// would scroll to the caret, is drawn transparent. The bullet is U+2022: the
// embedded Latin font has no glyph for the platform's default character.
// The pass phrase lives only in the field's text.
Item {
    id: row

    property bool passwordVisible: false
    property string placeholderText: ""
    property int fontPixelSize: Theme.controlFontSize
    // Names the inner items for tests: <prefix>Field, <prefix>DisplayOverlay,
    // <prefix>VisibilityButton, <prefix>VisibilityHover.
    property string namePrefix: "password"
    property alias field: passwordField
    property alias text: passwordField.text

    property int passwordVisibilityIconSize: 26
    readonly property int passwordVisibilityIconSourceSize: 52
    readonly property int passwordTextRightInset: passwordVisibilityIconSize + Theme.spacingSm + Theme.spacingSm
    readonly property string bullet: "\u2022"

    // Return or Enter in the field.
    signal submitted()
    signal visibilityToggleClicked()

    implicitHeight: 36

    InputBox {
        id: passwordField
        objectName: row.namePrefix + "Field"
        anchors.fill: parent
        z: 2
        echoMode: row.passwordVisible ? TextInput.Normal : TextInput.Password
        passwordCharacter: row.bullet
        placeholderText: row.placeholderText
        fontPixelSize: row.fontPixelSize
        rightPadding: row.passwordTextRightInset
        color: !enabled ? Theme.controlDisabledText
             : (!activeFocus && text.length > 0) ? "transparent"
             : Theme.textPrimary

        Keys.onReturnPressed: (event) => { event.accepted = true; row.submitted() }
        Keys.onEnterPressed: (event) => { event.accepted = true; row.submitted() }
    }

    Item {
        id: overlay
        objectName: row.namePrefix + "DisplayOverlay"
        z: 3
        enabled: false
        anchors.left: passwordField.left
        anchors.right: toggle.left
        anchors.verticalCenter: parent.verticalCenter
        height: passwordField.height
        visible: !passwordField.activeFocus && passwordField.text.length > 0

        Text {
            objectName: row.namePrefix + "DisplayText"
            anchors.fill: parent
            leftPadding: Theme.spacingSm
            text: row.passwordVisible ? passwordField.text : row.bullet.repeat(passwordField.text.length)
            textFormat: Text.PlainText
            color: passwordField.enabled ? Theme.textPrimary : Theme.controlDisabledText
            font.family: passwordField.font.family
            font.pixelSize: row.fontPixelSize
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            clip: true
        }
    }

    Item {
        id: toggle
        objectName: row.namePrefix + "VisibilityButton"
        z: 4
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: row.passwordTextRightInset
        height: row.height

        readonly property string accessibleName: row.passwordVisible ? qsTranslate("Main", "비밀번호 숨기기")
                                                                      : qsTranslate("Main", "비밀번호 표시")

        Accessible.role: Accessible.Button
        Accessible.name: toggle.accessibleName

        ToolTip.visible: toggleHover.hovered && toggle.enabled
        ToolTip.text: toggle.accessibleName
        ToolTip.delay: 400

        HoverHandler {
            id: toggleHover
            objectName: row.namePrefix + "VisibilityHover"
            enabled: toggle.enabled
            cursorShape: toggle.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        }

        MouseArea {
            objectName: row.namePrefix + "VisibilityClick"
            anchors.fill: parent
            enabled: toggle.enabled
            onClicked: row.visibilityToggleClicked()
        }

        Image {
            objectName: row.namePrefix + "VisibilityIcon"
            anchors.right: parent.right
            anchors.rightMargin: Theme.spacingSm
            anchors.verticalCenter: parent.verticalCenter
            width: row.passwordVisibilityIconSize
            height: row.passwordVisibilityIconSize
            opacity: toggle.enabled ? 1.0 : 0.7
            source: row.passwordVisible ? "qrc:/icons/eye-off.svg" : "qrc:/icons/eye.svg"
            fillMode: Image.PreserveAspectFit
            sourceSize.width: row.passwordVisibilityIconSourceSize
            sourceSize.height: row.passwordVisibilityIconSourceSize
        }
    }
}

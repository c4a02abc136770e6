import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import MAVOCameraManager

// One of the header's layout buttons. It never toggles itself: the highlight
// follows the layout controller, and a click only asks the page to switch.
Button {
    id: control
    objectName: "splitModeButton_" + control.modelData.mode

    required property var modelData
    // Retranslated by the engine on a language switch.
    readonly property string accessibleName: control.modelData.panes === 1 ? qsTranslate("Main", "1분할")
                                                                         : qsTranslate("Main", "2분할")

    Layout.preferredWidth: 36
    Layout.preferredHeight: window.headerControlHeight
    Layout.alignment: Qt.AlignVCenter
    checkable: false
    checked: layout.layoutMode === control.modelData.mode
    padding: 0

    Accessible.role: Accessible.Button
    Accessible.name: control.accessibleName
    ToolTip.visible: control.hovered
    ToolTip.delay: 600
    ToolTip.text: control.accessibleName

    onClicked: window.requestLayoutMode(control.modelData.mode)

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }

    contentItem: Item {
        id: splitGlyph
        objectName: "splitGlyph"
        readonly property color ink: control.checked ? Theme.textOnPrimary : Theme.textPrimary

        Rectangle {
            anchors.centerIn: parent
            visible: control.modelData.panes === 1
            width: 14
            height: 12
            radius: 2
            color: "transparent"
            border.width: 1.5
            border.color: splitGlyph.ink
        }

        Row {
            anchors.centerIn: parent
            visible: control.modelData.panes === 2
            spacing: 2
            Repeater {
                model: 2
                Rectangle {
                    width: 6
                    height: 12
                    radius: 1
                    color: "transparent"
                    border.width: 1.5
                    border.color: splitGlyph.ink
                }
            }
        }
    }

    background: Rectangle {
        objectName: "splitModeButtonFace"
        implicitWidth: 36
        implicitHeight: window.headerControlHeight
        radius: Theme.radiusMd
        border.width: 1
        border.color: control.checked ? Theme.primary : Theme.border
        color: control.checked ? Theme.primary : control.hovered ? Theme.surfaceRaised : Theme.surface
    }
}

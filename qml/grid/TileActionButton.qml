import QtQuick
import MAVOCameraManager

// One round action button of a camera tile's bottom band. The tile gives its
// content (icon or glyph), its accessible name and, where it differs, its
// colours; hover and tap handlers are named `<handlerName>Hover` and
// `<handlerName>Tap`.
Rectangle {
    id: button

    required property real size
    property bool actionEnabled: true
    // The hover handler stays on while the action is off (for a tooltip that
    // says why).
    property bool hoverWhenDisabled: false
    property string handlerName: ""
    readonly property bool pressed: tap.pressed
    readonly property bool hovered: hover.hovered

    signal activated()

    width: size
    height: size
    radius: size / 2
    border.width: 1
    opacity: actionEnabled ? 1.0 : 0.45
    color: pressed ? Theme.controlPressed : hovered ? Theme.surfaceRaised : Theme.overlayVideo
    border.color: hovered ? Theme.border : Theme.borderFrosted

    Accessible.role: Accessible.Button
    Accessible.onPressAction: if (button.actionEnabled) button.activated()

    HoverHandler {
        id: hover
        objectName: button.handlerName + "Hover"
        enabled: button.actionEnabled || button.hoverWhenDisabled
        cursorShape: button.actionEnabled ? Qt.PointingHandCursor : Qt.ArrowCursor
    }

    TapHandler {
        id: tap
        objectName: button.handlerName + "Tap"
        enabled: button.actionEnabled
        grabPermissions: PointerHandler.CanTakeOverFromItemsOfSameType
                         | PointerHandler.CanTakeOverFromItemsOfDifferentType
        onTapped: button.activated()
    }
}

import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic
import MAVOCameraManager

// The chip at a camera tile's bottom left: the camera's status dot, its name
// (elided, whole in a tooltip) and its connection type. It grows with the name
// up to ten wide characters and never into the tile's action buttons.
Rectangle {
    id: chip
    objectName: "onlineStatusChip"

    required property string cameraName
    // "wired" or "wireless".
    required property string cameraType
    // The status its dot shows (Theme.cameraStatusIndicatorColor).
    required property string status
    required property real chipHeight
    // The room the band leaves the chip beside the action buttons.
    required property real availableWidth
    // The font the window lends the tile's labels.
    required property font labelFont

    // Its texts stay in the tile's translation context.
    readonly property string onlineTypeLabel: cameraType === "wireless" ? qsTranslate("CameraTile", "무선")
                                                                          : qsTranslate("CameraTile", "유선")
    readonly property real maxNameWidth: nameWidthProbe.implicitWidth
    readonly property real chromeWidth: 2 * Theme.spacingSm + onlineStatusDot.width + 2 * Theme.spacingXs + 24
    readonly property real maxChipWidth: chromeWidth + maxNameWidth

    height: chipHeight
    radius: chipHeight / 2
    width: Math.min(chipRow.implicitWidth + 2 * Theme.spacingSm, maxChipWidth, availableWidth)
    color: Theme.overlayScrimHeavy
    border.width: 1
    border.color: Theme.borderFrosted
    clip: false

    Accessible.role: Accessible.StaticText
    Accessible.name: onlineTypeLabel

    ToolTip.visible: onlineStatusChipHover.hovered && onlineNameLabel.truncated
    ToolTip.delay: 500
    ToolTip.text: chip.cameraName

    HoverHandler {
        id: onlineStatusChipHover
        objectName: "onlineStatusChipHover"
    }

    Label {
        id: nameWidthProbe
        objectName: "nameWidthProbe"
        visible: false
        text: "가가가가가가가가가가"
        font: AppFonts.fontForOutsideText(text, chip.labelFont, Theme.fontSizeCaption, Font.Bold)
    }

    RowLayout {
        id: chipRow
        objectName: "chipRow"
        anchors.centerIn: parent
        spacing: Theme.spacingXs

        Rectangle {
            id: onlineStatusDot
            objectName: "onlineStatusDot"
            width: 10
            height: 10
            Layout.preferredWidth: 10
            Layout.preferredHeight: 10
            radius: 5
            color: Theme.cameraStatusIndicatorColor(chip.status)
        }

        Label {
            id: onlineNameLabel
            objectName: "onlineNameLabel"
            text: chip.cameraName
            textFormat: Text.PlainText
            color: Theme.textPrimary
            font: AppFonts.fontForOutsideText(text, chip.labelFont, Theme.fontSizeCaption, Font.Bold)
            elide: Text.ElideRight
            Layout.maximumWidth: Math.max(0, Math.min(chip.maxNameWidth, chip.availableWidth - chip.chromeWidth))
        }

        ConnectionTypeBadge {
            objectName: "onlineTypeBadge"
            connectionType: chip.cameraType
            badgeSize: 24
            iconSize: 12
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
        }
    }
}

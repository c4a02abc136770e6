import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import MAVOCameraManager

// A graded image setting (brightness or sensitivity) in whole steps. Moving
// edits the draft; a release writes a wireless camera, while a wired camera
// waits for Apply.
ColumnLayout {
    id: row

    required property Item drawer
    // "Shading" or "Sense": names the draft, the service setter and the slider.
    required property string setting
    property string title: ""
    // The setting's highest level, as the camera settings service has it.
    required property int maximum
    property alias slider: slider

    readonly property string draftName: "draft" + setting
    readonly property string idBase: setting.charAt(0).toLowerCase() + setting.substring(1)

    Layout.fillWidth: true
    visible: drawer.isWireless || drawer.showWiredImageControls
    enabled: drawer.imageEnabled
    opacity: drawer.imageEnabled ? 1.0 : 0.72
    spacing: Theme.settingsSectionDescToControl

    RowLayout {
        Layout.fillWidth: true
        spacing: Theme.spacingSm

        Label {
            objectName: row.idBase + "Title"
            Layout.fillWidth: true
            text: row.title
            color: row.drawer.imageEnabled ? Theme.textPrimary : Theme.disabled
            font.pixelSize: Theme.fontSizeCaption
        }

        Label {
            objectName: row.idBase + "Readout"
            Layout.alignment: Qt.AlignVCenter
            Layout.minimumWidth: Theme.spacingMd + Theme.spacingXs
            Layout.preferredWidth: Theme.spacingMd + Theme.spacingXs
            text: String(Math.round(slider.value))
            color: row.drawer.imageEnabled ? Theme.textSecondary : Theme.disabled
            font.pixelSize: Theme.fontSizeCaption
            font.weight: Font.DemiBold
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
        }
    }

    Slider {
        id: slider
        objectName: row.idBase + "Slider"
        Layout.fillWidth: true
        from: 0
        to: row.maximum
        stepSize: 1
        snapMode: Slider.SnapAlways
        value: row.drawer[row.draftName]
        enabled: row.drawer.imageEnabled

        background: Rectangle {
            objectName: row.idBase + "Track"
            x: slider.leftPadding
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: slider.availableWidth
            height: 4
            radius: 2
            color: Theme.borderSubtle

            Rectangle {
                width: slider.visualPosition * parent.width
                height: parent.height
                radius: 2
                color: slider.enabled ? Theme.primary : Theme.disabled
            }
        }

        handle: Rectangle {
            objectName: row.idBase + "Handle"
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: 16
            height: 16
            radius: 8
            border.width: 1
            color: !slider.enabled ? Theme.disabled : sliderHover.hovered ? Theme.primaryHover : Theme.textPrimary
            border.color: !slider.enabled ? Theme.controlDisabledBorder
                        : sliderHover.hovered ? Theme.primaryHover : Theme.primary
        }

        onMoved: {
            const v = Math.round(value)
            if (value !== v)
                value = v
            row.drawer[row.draftName] = v
        }

        onPressedChanged: {
            if (pressed || row.drawer.syncingDraft)
                return
            const v = Math.round(value)
            value = v
            row.drawer[row.draftName] = v
            if (row.drawer.isWired)
                return
            cameraSettings["set" + row.setting](v)
        }

        HoverHandler {
            id: sliderHover
            objectName: row.idBase + "Hover"
            enabled: slider.enabled
            cursorShape: slider.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        }
    }
}

import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic
import MAVOCameraManager

// The chip at a camera tile's top left while it records: a blinking dot and
// the time recorded, or the warning of a recording in trouble.
Rectangle {
    id: badge
    objectName: "recordingBadge"

    required property bool recording
    required property bool warning
    // The time recorded so far, as "mm:ss" or "h:mm:ss".
    required property string elapsedText
    required property real chipHeight
    // The font the window lends the tile's labels.
    required property font labelFont

    visible: recording || warning
    width: recordingRow.implicitWidth + 2 * Theme.spacingSm
    height: chipHeight
    radius: chipHeight / 2
    color: Theme.overlayScrimHeavy
    border.width: 1
    border.color: Theme.borderFrosted

    RowLayout {
        id: recordingRow
        objectName: "recordingRow"
        anchors.centerIn: parent
        spacing: Theme.spacingXs

        Rectangle {
            id: recordingDot
            objectName: "recordingDot"
            implicitWidth: 10
            implicitHeight: 10
            Layout.preferredWidth: 10
            Layout.preferredHeight: 10
            radius: 5
            color: Theme.danger

            SequentialAnimation {
                objectName: "recordingDotBlink"
                running: badge.recording
                loops: Animation.Infinite
                NumberAnimation {
                    target: recordingDot
                    property: "opacity"
                    from: 1.0
                    to: 0.25
                    duration: 500
                    easing.type: Easing.Linear
                }
                NumberAnimation {
                    target: recordingDot
                    property: "opacity"
                    from: 0.25
                    to: 1.0
                    duration: 500
                    easing.type: Easing.Linear
                }
            }
        }

        // Its texts stay in the tile's translation context.
        Label {
            objectName: "recordingLabel"
            text: badge.warning ? qsTranslate("CameraTile", "REC 경고")
                                : qsTranslate("CameraTile", "REC %1").arg(badge.elapsedText)
            color: badge.warning ? Theme.warningText : Theme.dangerMuted
            // A face of fixed pitch keeps the ticking time from
            // jittering; a text none of them can draw whole, such as
            // the Korean or Japanese warning, takes the font a label
            // inherits here, the interface language's.
            font: AppFonts.fontForText(text, ["Consolas", "Cascadia Mono", "monospace"],
                                       badge.labelFont, Theme.fontSizeCaption, Font.Bold)
        }
    }
}

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import MAVOCameraManager

// A wrapped note across a dialog column; its colour tells its role.
Label {
    id: note

    // "hint", "muted", "warning" or "error"
    property string role: "hint"

    Layout.fillWidth: true
    // Notes carry error texts from outside.
    textFormat: Text.PlainText
    font.pixelSize: Theme.fontSizeCaption
    wrapMode: Text.WordWrap
    color: note.role === "error" ? Theme.dangerText
         : note.role === "warning" ? Theme.warningText
         : note.role === "muted" ? Theme.textMutedOverlay
         : Theme.textSecondary
}

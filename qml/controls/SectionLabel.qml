import QtQuick
import QtQuick.Controls.Basic
import MAVOCameraManager

// The bold heading of a field group in a dialog body; it also names cameras,
// so it never reads markup.
Label {
    textFormat: Text.PlainText
    color: Theme.textPrimary
    font.pixelSize: Theme.fontSizeCaption
    font.bold: true
}

import QtQuick
import QtQuick.Controls.Basic

// The bold heading of a field group in a dialog body.
Label {
    color: Theme.textPrimary
    font.pixelSize: Theme.fontSizeCaption
    font.bold: true
}

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import MAVOCameraManager

// A section's explanation, note or warning line.
Label {
    Layout.fillWidth: true
    color: Theme.textSecondary
    font.pixelSize: Theme.settingsSectionDescSize
    wrapMode: Text.WordWrap
}

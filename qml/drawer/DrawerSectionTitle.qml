import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import MAVOCameraManager

// A drawer section's title with the rule under it.
ColumnLayout {
    id: root

    property string text: ""

    Layout.fillWidth: true
    spacing: Theme.settingsSectionTitleToDesc

    Label {
        Layout.fillWidth: true
        text: root.text
        color: Theme.textPrimary
        font.pixelSize: Theme.settingsSectionTitleSize
        font.bold: true
        wrapMode: Text.WordWrap
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        color: Theme.borderFrosted
    }
}

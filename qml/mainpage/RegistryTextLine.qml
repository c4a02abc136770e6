import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import MAVOCameraManager

// A small text line of a registered camera's card; hidden while empty.
Label {
    Layout.fillWidth: true
    visible: text !== ""
    textFormat: Text.PlainText
    color: Theme.textSecondary
    font.pixelSize: Theme.fontSizeCaption
    wrapMode: Text.NoWrap
    elide: Text.ElideRight
    maximumLineCount: 1
}

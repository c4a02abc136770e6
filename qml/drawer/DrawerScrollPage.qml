import QtQuick
import QtQuick.Layouts
import MAVOCameraManager

// One page of the settings drawer: a wheel-only scroll view around a column
// as wide as the drawer's content, locked and faded with the panel.
WheelScrollArea {
    id: page

    required property Item drawer
    default property alias content: column.data
    property alias column: column

    enabled: drawer.panelControlsEnabled
    opacity: enabled ? 1.0 : 0.55
    rightMargin: drawer.scrollGutter
    contentWidth: width
    contentHeight: column.implicitHeight

    ColumnLayout {
        id: column
        width: page.drawer.contentColumnWidth
        spacing: Theme.spacingMd
    }
}

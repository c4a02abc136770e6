import QtQuick
import QtQuick.Layouts
import MAVOCameraManager

// The Recording tab's descriptions and notes: at most two lines of a fixed height.
DrawerDescription {
    lineHeight: Theme.settingsSectionDescLineHeight
    lineHeightMode: Text.FixedHeight
    maximumLineCount: 2
    elide: Text.ElideRight
}

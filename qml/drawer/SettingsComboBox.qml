import QtQuick
import MAVOCameraManager

// The settings drawer's drop-downs: the compact combo box under its own name.
CompactComboBox {
}

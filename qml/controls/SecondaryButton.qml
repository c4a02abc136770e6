import QtQuick
import MAVOCameraManager

// The quiet footer button (Cancel). It has no disabled look of its own.
ThemedButton {
}

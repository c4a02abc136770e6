import QtQuick
import MAVOCameraManager

// The small button at the right end of a section label's row (refresh,
// scan). Disabled it looks idle; its text tells that it is busy.
ThemedButton {
    id: control

    // The Basic padding around a 14 px caption would make it taller than 28.
    topPadding: 4
    bottomPadding: 4

    faceWidth: 72
    faceHeight: 28
    faceRadius: Theme.radiusSm
}

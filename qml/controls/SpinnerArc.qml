import QtQuick
import MAVOCameraManager

// A waiting ring: a full track and an arc from twelve o'clock to 1.15 pi whose
// gradient runs from the top-left corner to the bottom-right one. It is
// painted once; the item holding it turns it, so turning costs no painting.
Canvas {
    id: arc

    property real ringWidth: 3
    // The gradient's stops 0.0, 0.55 and 1.0.
    property color headColor
    property color middleColor
    property color tailColor

    antialiasing: true

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        const cx = width / 2
        const cy = height / 2
        const r = Math.min(width, height) / 2 - 3
        ctx.lineWidth = arc.ringWidth
        ctx.lineCap = "round"
        ctx.strokeStyle = Theme.surfaceRaised
        ctx.beginPath()
        ctx.arc(cx, cy, r, 0, 2 * Math.PI)
        ctx.stroke()
        const gradient = ctx.createLinearGradient(0, 0, width, height)
        gradient.addColorStop(0.0, arc.headColor)
        gradient.addColorStop(0.55, arc.middleColor)
        gradient.addColorStop(1.0, arc.tailColor)
        ctx.strokeStyle = gradient
        ctx.beginPath()
        ctx.arc(cx, cy, r, -Math.PI / 2, 1.15 * Math.PI)
        ctx.stroke()
    }
    Component.onCompleted: requestPaint()
}

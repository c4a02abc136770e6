import QtQuick
import QtQuick.Controls
import MAVOCameraManager

ApplicationWindow {
    id: shell

    width: 1280
    height: 800
    minimumWidth: 1100
    minimumHeight: 700
    visible: true
    title: "MAVO Camera Manager"
    color: Theme.background

    property bool splashVisible: true
    readonly property bool splashReady: true
    readonly property bool mainLoaded: mainLoader.status === Loader.Ready

    function loadMain() {
        if (mainLoader.active)
            return
        // The page binds this font on the window only once it is complete;
        // carried from the start, it lets the page's texts be shaped once, in
        // the embedded fonts they are shown in, and never in the system's.
        shell.font = AppFonts.fontForLanguage(settingsStore.language, Theme.fontSizeBody)
        mainLoader.active = true
    }

    function hideSplash() {
        splashVisible = false
        spinAnim.stop()
    }

    Loader {
        id: mainLoader
        objectName: "mainLoader"
        anchors.fill: parent
        active: false
        source: "../mainpage/Main.qml"
    }

    Item {
        id: splashLayer
        objectName: "splashLayer"
        anchors.fill: parent
        z: 10000
        visible: shell.splashVisible
        clip: true

        Rectangle {
            anchors.fill: parent
            color: Theme.background
        }

        Item {
            id: spinner
            width: 56
            height: 56
            anchors.centerIn: parent

            Canvas {
                id: spinnerCanvas
                anchors.fill: parent
                antialiasing: true
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    const cx = width / 2
                    const cy = height / 2
                    const r = Math.min(width, height) / 2 - 3
                    ctx.lineWidth = 4
                    ctx.lineCap = "round"

                    ctx.beginPath()
                    ctx.strokeStyle = Theme.surfaceRaised
                    ctx.arc(cx, cy, r, 0, Math.PI * 2)
                    ctx.stroke()

                    const fade = Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.15)
                    const gradient = ctx.createLinearGradient(0, 0, width, height)
                    gradient.addColorStop(0.0, Theme.primary)
                    gradient.addColorStop(0.55, Theme.primaryHover)
                    gradient.addColorStop(1.0, fade)
                    ctx.beginPath()
                    ctx.strokeStyle = gradient
                    ctx.arc(cx, cy, r, -Math.PI / 2, 1.15 * Math.PI)
                    ctx.stroke()
                }
                Component.onCompleted: requestPaint()
            }

            RotationAnimator {
                id: spinAnim
                target: spinner
                from: 0
                to: 360
                duration: 900
                loops: Animation.Infinite
                running: shell.splashVisible
            }
        }
    }
}

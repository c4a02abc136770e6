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

            SpinnerArc {
                id: spinnerCanvas
                anchors.fill: parent
                ringWidth: 4
                headColor: Theme.primary
                middleColor: Theme.primaryHover
                tailColor: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.15)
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

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import MAVOCameraManager

// The page's header: brand, the split-mode buttons and the language
// selector. While the settings drawer is open its controls are disabled
// under a scrim whose click only closes the drawer.
ToolBar {
    id: bar
    objectName: "mainHeaderBar"

    // The page's settings drawer.
    property var drawer: null
    readonly property bool drawerOpen: bar.drawer !== null && bar.drawer.open === true

    implicitHeight: Theme.topBarHeight
    height: Theme.topBarHeight
    padding: 0

    background: Rectangle {
        color: Theme.surface
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Theme.border
        }
    }

    RowLayout {
        objectName: "headerContentRow"
        anchors.fill: parent
        anchors.leftMargin: Theme.spacingLg
        anchors.rightMargin: Theme.spacingLg
        spacing: Theme.spacingSm
        enabled: !bar.drawerOpen

        RowLayout {
            objectName: "headerBrand"
            spacing: Theme.spacingXs

            Image {
                objectName: "headerLogo"
                source: "qrc:/icons/mavo-logo.png"
                sourceSize: Qt.size(592, 112)
                fillMode: Image.PreserveAspectFit
                Layout.preferredHeight: window.headerLogoHeight
                Layout.maximumHeight: window.headerLogoHeight
                Layout.preferredWidth: Math.round(592 / 112 * window.headerLogoHeight)
                Layout.alignment: Qt.AlignVCenter
                Accessible.name: qsTranslate("Main", "MAVO")
            }

            Label {
                objectName: "headerBrandLabel"
                Layout.alignment: Qt.AlignVCenter
                text: qsTranslate("Main", "Camera Manager")
                color: Theme.textSecondary
                font.pixelSize: Theme.fontSizeBody
            }
        }

        Item {
            objectName: "headerRightSlot"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            Layout.preferredHeight: window.headerControlHeight
            Layout.alignment: Qt.AlignVCenter

            RowLayout {
                anchors.fill: parent
                spacing: Theme.spacingMd

                Item {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                }

                RowLayout {
                    objectName: "splitCluster"
                    spacing: Theme.spacingSm
                    Layout.alignment: Qt.AlignVCenter

                    Repeater {
                        // A constant model: a language switch must not make
                        // the buttons anew inside the running layout (the
                        // button translates its own name).
                        model: [
                            { mode: "single", panes: 1 },
                            { mode: "dual", panes: 2 }
                        ]
                        delegate: SplitModeButton {}
                    }
                }

                RowLayout {
                    objectName: "headerTrailingCluster"
                    spacing: Theme.spacingSm
                    Layout.alignment: Qt.AlignVCenter
                    Layout.fillWidth: false

                    LanguageSelector {}
                }
            }
        }
    }

    Rectangle {
        objectName: "settingsChromeScrim"
        anchors.fill: parent
        z: 1000
        visible: bar.drawerOpen
        color: Theme.overlayScrim

        MouseArea {
            anchors.fill: parent
            enabled: bar.drawerOpen
            hoverEnabled: true
            cursorShape: Qt.ArrowCursor
            onClicked: bar.drawer.open = false
        }
    }
}

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import MAVOCameraManager
import MAVOCameraManager

// The header's language switch. Each label is drawn in its own language's
// font whatever the interface language, the same font that measured the
// combo's width. A choice goes to the settings store even when it is the
// current language, so the catalogue is loaded and saved again.
ComboBox {
    id: langCombo
    objectName: "langCombo"

    model: window.langOptions
    textRole: "label"

    Layout.preferredWidth: window.langComboWidth
    Layout.preferredHeight: window.headerControlHeight
    Layout.alignment: Qt.AlignVCenter
    spacing: 0
    leftPadding: 0
    topPadding: 0
    bottomPadding: 0
    rightPadding: Theme.spacingSm

    Accessible.role: Accessible.Button
    Accessible.name: qsTranslate("Main", "언어 선택")
    // The open list lies where the tooltip would be drawn.
    ToolTip.visible: langHover.hovered && !langCombo.popup.visible
    ToolTip.text: qsTranslate("Main", "언어 선택")
    ToolTip.delay: 500

    function syncIndex() {
        langCombo.currentIndex = window.langIndexForCode(settingsStore.language)
    }

    Component.onCompleted: langCombo.syncIndex()

    Connections {
        target: settingsStore
        function onLanguageChanged() { langCombo.syncIndex() }
    }

    onActivated: function(index) {
        if (index >= 0 && index < window.langOptions.length)
            settingsStore.setLanguageAndRetranslate(window.langOptions[index].code)
    }

    HoverHandler {
        id: langHover
        acceptedDevices: PointerDevice.Mouse
        cursorShape: Qt.PointingHandCursor
    }

    indicator: Item {
        implicitWidth: 0
        implicitHeight: 0
    }

    background: Rectangle {
        objectName: "langComboBackground"
        implicitWidth: window.langComboWidth
        implicitHeight: window.headerControlHeight
        radius: 6
        color: "#363A3F"
    }

    contentItem: Item {
        Image {
            objectName: "langIcon"
            source: "qrc:/icons/language.png"
            x: Theme.spacingSm
            y: (parent.height - height) / 2
            width: 13
            height: 13
            fillMode: Image.PreserveAspectFit
        }

        Text {
            objectName: "langLabel"
            anchors.fill: parent
            anchors.leftMargin: Theme.spacingSm + 13 + Theme.spacingSm
            text: langCombo.displayText
            color: Theme.textPrimary
            verticalAlignment: Text.AlignVCenter
            font: AppFonts.fontForLanguage(langCombo.currentIndex >= 0
                                           ? window.langOptions[langCombo.currentIndex].code
                                           : settingsStore.language, Theme.fontSizeCaption)
        }
    }

    delegate: ItemDelegate {
        id: langDelegate
        objectName: "langDelegate_" + langDelegate.index

        required property var model
        required property int index

        width: ListView.view ? ListView.view.width : langCombo.width
        height: 32
        hoverEnabled: true
        highlighted: langCombo.highlightedIndex === langDelegate.index
        padding: 0

        HoverHandler {
            cursorShape: Qt.PointingHandCursor
        }

        onClicked: {
            langCombo.currentIndex = langDelegate.index
            langCombo.activated(langDelegate.index)
            langCombo.popup.close()
        }

        background: Rectangle {
            anchors.fill: parent
            anchors.topMargin: 2
            anchors.bottomMargin: 2
            radius: 12
            color: langDelegate.hovered || langDelegate.highlighted ? "#272A2D" : "transparent"
        }

        contentItem: Text {
            anchors.fill: parent
            anchors.leftMargin: Theme.spacingSm
            anchors.rightMargin: Theme.spacingSm
            text: window.langOptions[langDelegate.index].label
            color: Theme.textPrimary
            verticalAlignment: Text.AlignVCenter
            font: AppFonts.fontForLanguage(window.langOptions[langDelegate.index].code, Theme.fontSizeCaption)
        }
    }

    popup: Popup {
        objectName: "langPopup"
        x: 0
        y: langCombo.height + 6
        width: langCombo.width
        padding: 4
        focus: true
        modal: false
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside | Popup.CloseOnPressOutsideParent

        background: Rectangle {
            radius: 12
            color: "#363A3F"
        }

        contentItem: ListView {
            objectName: "langPopupList"
            clip: true
            implicitHeight: contentHeight
            model: langCombo.popup.visible ? langCombo.delegateModel : null
            currentIndex: langCombo.highlightedIndex
            highlight: null
        }
    }
}

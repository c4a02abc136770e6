import QtQuick
import QtQuick.Controls.Basic
import MAVOCameraManager

// The program's drop-down: as high as the single-line fields beside it, a
// popup of a few rows that scrolls beyond them, and a small vocabulary of row
// keys (see Theme.comboItemPlainText and ComboItemLabel).
ComboBox {
    id: control

    property int maxVisibleRows: 6
    property int rowHeight: Theme.controlRowHeight
    property string placeholderText: ""
    property bool textEditable: false
    property int maximumLength: 32767
    property string typedText: ""
    property var inputValidator: null

    // Set only while a pointer commit closes the popup, so that closing keeps
    // the focus the commit takes.
    property bool _keepFocusOnClose: false

    hoverEnabled: enabled
    implicitHeight: rowHeight
    padding: 0
    topPadding: 0
    bottomPadding: 0
    leftPadding: 0
    rightPadding: 0

    function modelItemAt(index) {
        if (!control.model || index < 0)
            return null
        if (typeof control.model.get === "function")
            return control.model.get(index)
        return control.model[index]
    }

    function _plain(value) {
        return (value === undefined || value === null) ? "" : String(value)
    }

    function commitActivatedSelection(activatedIndex, itemModel) {
        // The host's handler may rebuild the model and destroy the clicked
        // row: only the control and its popup are touched after the signal.
        control.currentIndex = activatedIndex
        if (control.textEditable)
            control.typedText = _plain(Theme.comboItemPlainText(itemModel, control.textAt(activatedIndex)))
        control.activated(activatedIndex)
        control._keepFocusOnClose = true
        control.popup.close()
        control.forceActiveFocus()
    }

    HoverHandler {
        objectName: "comboHover"
        enabled: control.enabled
        cursorShape: Qt.PointingHandCursor
    }

    background: Rectangle {
        objectName: "comboBackground"
        implicitHeight: control.rowHeight
        radius: Theme.radiusMd
        border.width: 1
        color: !control.enabled ? Theme.controlDisabledBackground
             : control.pressed ? Theme.controlPressed
             : control.hovered ? Theme.controlHover
             : Theme.surfaceRaised
        border.color: !control.enabled ? Theme.controlDisabledBorder : Theme.borderSubtle
    }

    contentItem: Item {
        Item {
            id: field
            objectName: "comboField"
            anchors.fill: parent
            anchors.rightMargin: Theme.controlTextRightInset

            readonly property bool showingPlaceholder: control.currentIndex < 0 && control.placeholderText !== ""
            readonly property var currentRow: {
                control.count
                return control.modelItemAt(control.currentIndex)
            }
            readonly property string resolvedPlain: field.showingPlaceholder
                                                    ? control.placeholderText
                                                    : control._plain(Theme.comboItemPlainText(field.currentRow, control.displayText))
            readonly property bool firstRowMuted: {
                if (control.currentIndex !== 0 || control.count <= 0)
                    return false
                const first = control.modelItemAt(0)
                return !!first && first.registeredCameraId === ""
            }
            readonly property color labelColor: !control.enabled ? Theme.controlDisabledText
                                               : field.showingPlaceholder ? Theme.textMutedOverlay
                                               : field.firstRowMuted ? Theme.textMutedOverlay
                                               : Theme.textPrimary

            Accessible.role: Accessible.StaticText
            Accessible.name: field.resolvedPlain

            ComboItemLabel {
                id: fieldLabel
                objectName: "comboFieldLabel"
                anchors.fill: parent
                visible: !control.textEditable
                text: field.resolvedPlain
                row: field.showingPlaceholder ? null : field.currentRow
                labelColor: field.labelColor
                dangerActive: control.enabled
            }

            TextInput {
                id: editor
                objectName: "comboEditor"
                visible: control.textEditable
                enabled: control.textEditable && control.enabled
                anchors.fill: parent
                anchors.leftMargin: Theme.spacingSm
                verticalAlignment: TextInput.AlignVCenter
                font.pixelSize: Theme.controlFontSize
                color: Theme.textPrimary
                selectionColor: Theme.primary
                selectedTextColor: Theme.textOnPrimary
                selectByMouse: true
                clip: true
                maximumLength: control.maximumLength
                validator: control.inputValidator
                text: control.typedText
                onTextChanged: {
                    if (control.typedText !== text)
                        control.typedText = text
                }
            }
        }
    }

    // The open list lies where the tooltip would be drawn; its rows have tips of their own.
    ToolTip.visible: control.hovered && !control.popup.visible && !control.textEditable && !field.showingPlaceholder
                     && field.resolvedPlain !== "" && fieldLabel.elided
    ToolTip.text: field.resolvedPlain
    ToolTip.delay: 400

    indicator: Image {
        objectName: "comboChevron"
        x: control.width - width - Theme.controlIconEdgeInset
        y: (control.height - height) / 2
        width: Theme.controlIconSize
        height: Theme.controlIconSize
        source: control.popup.visible ? "qrc:/icons/chevron-up.svg" : "qrc:/icons/chevron-down.svg"
        sourceSize.width: Theme.controlIconSourceSize
        sourceSize.height: Theme.controlIconSourceSize
        fillMode: Image.PreserveAspectFit
    }

    delegate: ItemDelegate {
        id: rowDelegate
        required property int index

        readonly property var row: control.modelItemAt(index)
        readonly property string rowText: control._plain(Theme.comboItemPlainText(row, control.textAt(index)))
        readonly property bool rowEnabled: control.enabled && !(!!row && row.comboEnabled === false)
        readonly property bool mutedRow: !!row && row.registeredCameraId === ""

        objectName: "comboRow" + index
        width: ListView.view ? ListView.view.width : control.width
        height: control.rowHeight
        padding: 0
        enabled: rowEnabled
        hoverEnabled: rowEnabled
        highlighted: rowEnabled && control.highlightedIndex === index
        opacity: rowEnabled ? 1.0 : 0.45

        Accessible.role: Accessible.StaticText
        Accessible.name: rowText

        background: Rectangle {
            radius: Theme.radiusSm
            color: !rowDelegate.rowEnabled ? "transparent"
                 : rowDelegate.highlighted ? Theme.primary
                 : rowDelegate.hovered ? Theme.controlHover
                 : "transparent"
        }

        contentItem: ComboItemLabel {
            id: rowLabel
            text: rowDelegate.rowText
            row: rowDelegate.row
            dangerActive: control.enabled
            labelColor: !rowDelegate.rowEnabled ? Theme.controlDisabledText
                      : rowDelegate.highlighted ? Theme.textOnPrimary
                      : rowDelegate.mutedRow ? Theme.textMutedOverlay
                      : Theme.textPrimary
        }

        ToolTip.visible: rowDelegate.hovered && rowDelegate.rowText !== "" && rowLabel.elided
        ToolTip.text: rowDelegate.rowText
        ToolTip.delay: 400

        HoverHandler {
            enabled: rowDelegate.rowEnabled
            cursorShape: Qt.PointingHandCursor
        }

        // Takes the click instead of the button itself: the base combo box
        // accepts a clicked button row on its own, which would announce the
        // choice a second time.
        MouseArea {
            objectName: "comboRowClick"
            anchors.fill: parent
            enabled: rowDelegate.rowEnabled
            onClicked: {
                const chosenIndex = rowDelegate.index
                const chosenRow = rowDelegate.row
                control.commitActivatedSelection(chosenIndex, chosenRow)
            }
        }
    }

    popup: Popup {
        objectName: "comboPopup"
        y: control.height - 1
        width: control.width
        height: Math.min(control.count, control.maxVisibleRows) * control.rowHeight + topPadding + bottomPadding
        padding: Theme.spacingXs
        modal: false
        // The keys stay with the combo box, whose own handling moves the
        // highlight, accepts a row and closes on Escape; a popup holding the
        // focus would swallow them.
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside | Popup.CloseOnPressOutsideParent

        onClosed: {
            if (control._keepFocusOnClose)
                control._keepFocusOnClose = false
            else
                control.focus = false
        }

        background: Rectangle {
            radius: Theme.radiusMd
            color: Theme.surface
            border.width: 1
            border.color: Theme.borderFrosted
        }

        contentItem: ListView {
            objectName: "comboList"
            clip: true
            model: control.popup.visible ? control.delegateModel : null
            currentIndex: control.highlightedIndex
            highlightMoveDuration: 0
            rightMargin: Theme.scrollbarGutter
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ThemedScrollBar {
                objectName: "comboScrollBar"
            }
        }
    }
}

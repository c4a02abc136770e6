import QtQuick
import QtQuick.Controls.Basic
import MAVOCameraManager

// The text of a combo box field or row: one elided label, or a prefix and a
// suffix side by side when the row names a delimiter that splits its text.
// The prefix is never shortened; only the suffix is elided.
Item {
    id: root

    property string text
    property var row: null
    property color labelColor: Theme.textPrimary
    // Enabled control: the danger suffix shows its colour only then.
    property bool dangerActive: true
    property int leftInset: Theme.spacingSm

    readonly property bool dangerRow: !!root.row && !!root.row.dangerSuffixAfter
    readonly property bool emphasizeRow: !!root.row && !!root.row.emphasizePrefixBefore
    readonly property string delimiter: root.dangerRow ? String(root.row.dangerSuffixAfter)
                                                       : (root.emphasizeRow ? String(root.row.emphasizePrefixBefore) : "")
    readonly property var split: Theme.splitPrefixBefore(root.text, root.delimiter)
    readonly property bool isSplit: root.split.emphasize
    readonly property bool prefixBold: !root.dangerRow && root.emphasizeRow && root.isSplit
    readonly property color suffixColor: (root.dangerRow && root.isSplit && root.dangerActive) ? Theme.dangerText
                                                                                                : root.labelColor
    // The visible label lost characters to the elision.
    readonly property bool elided: root.isSplit ? suffixLabel.truncated : plainLabel.truncated

    // Never shown: it only carries the font the window lends its labels.
    // Rows name cameras and devices, in any script.
    Label {
        id: inheritedFont
        visible: false
    }

    Label {
        id: plainLabel
        objectName: "comboPlainLabel"
        visible: !root.isSplit
        anchors.fill: parent
        anchors.leftMargin: root.leftInset
        text: root.isSplit ? "" : root.text
        textFormat: Text.PlainText
        color: root.labelColor
        font: AppFonts.fontForOutsideText(text, inheritedFont.font, Theme.controlFontSize)
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    Row {
        id: splitRow
        objectName: "comboSplitLabel"
        visible: root.isSplit
        x: root.leftInset
        height: parent.height
        width: Math.max(0, parent.width - root.leftInset)
        spacing: 0

        Label {
            id: prefixLabel
            objectName: "comboPrefixLabel"
            height: parent.height
            text: root.isSplit ? root.split.prefix : ""
            textFormat: Text.PlainText
            color: root.labelColor
            font: AppFonts.fontForOutsideText(text, inheritedFont.font, Theme.controlFontSize,
                                              root.prefixBold ? Font.Bold : Font.Normal)
            verticalAlignment: Text.AlignVCenter
        }
        Label {
            id: suffixLabel
            objectName: "comboSuffixLabel"
            height: parent.height
            width: Math.max(0, splitRow.width - prefixLabel.implicitWidth)
            text: root.isSplit ? root.split.suffix : ""
            textFormat: Text.PlainText
            color: root.suffixColor
            font: AppFonts.fontForOutsideText(text, inheritedFont.font, Theme.controlFontSize)
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
    }
}

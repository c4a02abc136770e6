import QtQuick
import QtQuick.Controls.Basic
import MAVOCameraManager

// Gives a registered camera a new display name. The opener writes targetId,
// originalName, wirelessTarget and the field's text, then opens it (openFor
// does all of it for a row of registry.cameras). The registry owns every
// naming rule; the field only keeps out what can be refused while typing
// (length, characters a folder name cannot hold). The error slot is always
// reserved, so an error never resizes the dialog.
ThemedDialog {
    id: dialog

    // The camera manager; a test may hand in another object with the same members.
    property var cameraService: camera

    property string targetId: ""
    property string originalName: ""
    // Read by the opener's prefill rule only.
    property bool wirelessTarget: false
    property string renameError: ""
    readonly property bool renameHasChange: {
        const name = renameField.text.trim()
        return name.length > 0 && name !== dialog.originalName
    }

    readonly property real renameHeaderHeight: 52
    readonly property real renameFieldHeight: 40
    readonly property real renameErrorSlotHeight: Theme.spacingSm + 2 * Theme.fontSizeCaption + 8
    readonly property real renameBodyHeight: renameFieldHeight + renameErrorSlotHeight + 2 * Theme.spacingMd
    readonly property real renameFooterHeight: footerBand.footerRow.implicitHeight + 2 * Theme.spacingMd

    property alias renameField: renameField

    objectName: "renameDialog"
    width: 360
    height: renameHeaderHeight + renameBodyHeight + renameFooterHeight

    function uiNameOf(entry) {
        return CameraRows.shownName(entry, registry)
    }

    // The opener's part for one display record of registry.cameras: target,
    // prefill and the name a change is judged against, then open. A wireless
    // camera still shown under its network name opens empty, so that the
    // user types a name rather than edits the network's.
    function openFor(entry) {
        dialog.targetId = entry.registeredCameraId || ""
        dialog.wirelessTarget = entry.type === "wireless"
        const shown = dialog.uiNameOf(entry)
        if (dialog.wirelessTarget && !registry.shouldPrefillWirelessRename(!!entry.nameUserEdited, shown)) {
            renameField.text = ""
            dialog.originalName = shown
        } else {
            renameField.text = entry.nameUserEdited ? (entry.displayName || "") : shown
            dialog.originalName = renameField.text.trim()
        }
        dialog.open()
    }

    function acceptRename() {
        dialog.renameError = ""
        if (dialog.targetId === "" || !dialog.renameHasChange)
            return
        if (dialog.cameraService.isRegisteredCameraRecording(dialog.targetId)) {
            dialog.renameError = qsTr("녹화 중에는 카메라 이름을 변경할 수 없습니다.")
            return
        }
        if (registry.renameCamera(dialog.targetId, renameField.text.trim()))
            dialog.close()
        else
            dialog.renameError = registry.statusMessage
    }

    onOpened: {
        dialog.renameError = ""
        renameField.forceActiveFocus()
        if (renameField.text.length > 0)
            renameField.selectAll()
    }

    header: DialogHeaderBand {
        bandHeight: dialog.renameHeaderHeight
        title: qsTr("카메라 이름 변경")
        CloseIconButton {
            objectName: "renameCloseButton"
            onClicked: dialog.reject()
        }
    }

    contentItem: ThemedDialogBody {
        implicitWidth: 360
        implicitHeight: dialog.renameBodyHeight
        height: dialog.renameBodyHeight

        InputBox {
            id: renameField
            objectName: "renameField"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.topMargin: Theme.spacingMd
            anchors.leftMargin: Theme.spacingLg
            anchors.rightMargin: Theme.spacingLg
            height: dialog.renameFieldHeight
            fontPixelSize: Theme.fontSizeBody
            placeholderText: qsTr("새 카메라 이름")
            maximumLength: registry.maxDisplayNameLength
            validator: RegularExpressionValidator {
                regularExpression: /^[^\\\/:*?"<>|\x00-\x1F]*$/
            }
            onTextChanged: dialog.renameError = ""
            onAccepted: {
                if (dialog.renameHasChange)
                    dialog.acceptRename()
            }
        }

        Item {
            objectName: "renameErrorSlot"
            anchors.top: renameField.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.topMargin: Theme.spacingSm
            anchors.leftMargin: Theme.spacingLg
            anchors.rightMargin: Theme.spacingLg
            height: dialog.renameErrorSlotHeight - Theme.spacingSm

            Label {
                objectName: "renameErrorLabel"
                anchors.fill: parent
                visible: dialog.renameError !== ""
                text: dialog.renameError
                textFormat: Text.PlainText
                color: Theme.danger
                font.pixelSize: Theme.fontSizeCaption
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }

    footer: DialogFooterBand {
        id: footerBand
        objectName: "renameFooterRow"
        SecondaryButton {
            objectName: "renameCancelButton"
            text: qsTr("취소")
            onClicked: dialog.reject()
        }
        PrimaryButton {
            objectName: "renameOkButton"
            text: qsTr("확인")
            enabled: dialog.renameHasChange
            onClicked: dialog.acceptRename()
        }
    }
}

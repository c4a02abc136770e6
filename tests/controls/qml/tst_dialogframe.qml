import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtTest
import MAVOCameraManager
import "helpers.js" as Helpers

TestCase {
    id: testCase
    name: "DialogFrame"
    width: 800
    height: 600
    visible: true
    when: windowShown

    Component {
        id: dialogComponent
        ThemedDialog {
            id: dialog
            objectName: "testDialog"
            property real bodyHeight: 120
            property alias cancelButton: cancelButton
            property alias okButton: okButton
            property alias closeButton: testCloseButton
            property alias footerBand: footerBand
            width: 420
            height: headerBand.height + bodyHeight + footerBand.height

            header: DialogHeaderBand {
                id: headerBand
                title: "카메라 등록"
                CloseIconButton {
                    id: testCloseButton
                    objectName: "testCloseButton"
                    onClicked: dialog.reject()
                }
            }
            contentItem: ThemedDialogBody {
                implicitWidth: dialog.width
                implicitHeight: dialog.bodyHeight
                height: dialog.bodyHeight
            }
            footer: DialogFooterBand {
                id: footerBand
                SecondaryButton {
                    id: cancelButton
                    objectName: "cancelButton"
                    text: "취소"
                    onClicked: dialog.reject()
                }
                PrimaryButton {
                    id: okButton
                    objectName: "okButton"
                    text: "OK"
                }
            }
        }
    }

    Component {
        id: smallButtonComponent
        SmallActionButton { objectName: "scanButton"; text: "Scan" }
    }

    Component {
        id: inputComponent
        InputBox { objectName: "nameField"; width: 200; height: 34 }
    }

    Component {
        id: columnComponent
        ColumnLayout {
            width: 370
            SectionLabel { objectName: "section"; text: "Camera name" }
            CaptionNote { objectName: "hint"; text: "A hint"; role: "hint" }
            CaptionNote { objectName: "muted"; text: "Muted"; role: "muted" }
            CaptionNote { objectName: "warning"; text: "Warning"; role: "warning" }
            CaptionNote { objectName: "error"; text: "Error"; role: "error" }
            DialogDivider { objectName: "divider" }
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function openDialog() {
        const dialog = createTemporaryObject(dialogComponent, testCase)
        verify(dialog)
        dialog.open()
        tryCompare(dialog, "opened", true)
        return dialog
    }

    function test_frame() {
        const dialog = openDialog()
        compare(dialog.modal, true)
        compare(dialog.padding, 0)
        compare(dialog.title, "")
        compare(dialog.parent, testCase.Overlay.overlay)
        compare(dialog.x, Math.round((800 - 420) / 2))
        compare(dialog.height, 52 + 120 + 68)
        compare(dialog.y, Math.round((600 - dialog.height) / 2))
        const frame = dialog.background
        verify(Qt.colorEqual(frame.color, Theme.surface))
        compare(frame.border.width, 1)
        compare(frame.radius, 12)
        compare(dialog.contentItem.height, 120)
    }

    function test_header_band() {
        const dialog = openDialog()
        const header = dialog.header
        compare(header.height, 52)
        compare(header.width, 420)
        const title = Helpers.findChild(header, "headerTitle")
        compare(title.text, "카메라 등록")
        compare(title.font.pixelSize, 18)
        compare(title.font.bold, true)
        const close = dialog.closeButton
        compare(close.parent, Helpers.findChild(header, "headerRow"))
        const closeRight = close.mapToItem(header, close.width, 0).x
        compare(closeRight, 420 - 16)
        compare(title.mapToItem(header, 0, 0).x, 20)
        compare(close.mapToItem(header, 0, close.height / 2).y, 26)
        const rule = Helpers.findChild(header, "headerRule")
        compare(rule.height, 1)
        compare(rule.y, 51)
        compare(rule.z, 2)
        const strip = Helpers.findChild(header, "headerCornerStrip")
        compare(strip.y, 0)
        compare(strip.height, 12)
    }

    function test_footer_band() {
        const dialog = openDialog()
        const footer = dialog.footerBand
        compare(footer.height, 68)
        const ok = dialog.okButton
        const cancel = dialog.cancelButton
        compare(ok.width, 96)
        compare(ok.height, 36)
        compare(cancel.width, 88)
        compare(cancel.height, 36)
        waitForItemPolished(footer.footerRow)
        compare(ok.mapToItem(footer, ok.width, 0).x, 420 - 20)
        compare(ok.mapToItem(footer, 0, 0).x - cancel.mapToItem(footer, cancel.width, 0).x, 8)
        compare(ok.mapToItem(footer, 0, 0).y, 16)
        compare(Helpers.findChild(footer, "footerRule").y, 0)
        compare(Helpers.findChild(footer, "footerCornerStrip").y, 68 - 12)
    }

    function test_close_cancel_and_escape_reject() {
        const data = ["testCloseButton", "cancelButton", "escape"]
        for (let i = 0; i < data.length; ++i) {
            const dialog = openDialog()
            const rejected = createTemporaryObject(spyComponent, testCase, { target: dialog, signalName: "rejected" })
            if (data[i] === "escape")
                keyClick(Qt.Key_Escape)
            else
                mouseClick(data[i] === "cancelButton" ? dialog.cancelButton : dialog.closeButton)
            tryCompare(dialog, "visible", false)
            compare(rejected.count, 1, data[i])
            dialog.destroy()
        }
    }

    function test_primary_button_states() {
        const dialog = openDialog()
        const ok = dialog.okButton
        const face = ok.background
        verify(Qt.colorEqual(face.color, Theme.primary))
        verify(Qt.colorEqual(face.border.color, Theme.primary))
        verify(Qt.colorEqual(ok.contentItem.color, Theme.textOnPrimary))
        compare(ok.contentItem.font.bold, true)
        mouseMove(ok, 10, 10)
        tryCompare(ok, "hovered", true)
        verify(Qt.colorEqual(face.color, Theme.primaryHover))
        mousePress(ok, 10, 10)
        verify(Qt.colorEqual(face.color, Theme.controlPressed))
        mouseRelease(ok, 10, 10)
        ok.enabled = false
        const spy = createTemporaryObject(spyComponent, testCase, { target: ok, signalName: "clicked" })
        mousePress(ok, 10, 10)
        verify(Qt.colorEqual(face.color, Theme.surface))
        verify(Qt.colorEqual(face.border.color, Theme.borderSubtle))
        verify(Qt.colorEqual(ok.contentItem.color, Theme.disabled))
        mouseRelease(ok, 10, 10)
        compare(spy.count, 0)
    }

    function test_secondary_button_states() {
        const dialog = openDialog()
        const cancel = dialog.cancelButton
        const face = cancel.background
        mouseMove(testCase, 1, 1)
        tryCompare(cancel, "hovered", false)
        verify(Qt.colorEqual(face.color, Theme.surfaceRaised))
        verify(Qt.colorEqual(face.border.color, Theme.borderSubtle))
        compare(face.radius, 8)
        mouseMove(cancel, 10, 10)
        tryCompare(cancel, "hovered", true)
        verify(Qt.colorEqual(face.color, Theme.controlHover))
        mousePress(cancel, 10, 10)
        verify(Qt.colorEqual(face.color, Theme.controlPressed))
        mouseMove(testCase, 1, 1)
        mouseRelease(testCase, 1, 1)
    }

    function test_small_action_button() {
        const button = createTemporaryObject(smallButtonComponent, testCase)
        compare(button.width, 72)
        compare(button.height, 28)
        compare(button.background.radius, 4)
        button.enabled = false
        verify(Qt.colorEqual(button.background.color, Theme.surfaceRaised))
        verify(Qt.colorEqual(button.contentItem.color, Theme.textPrimary))
        button.text = "A much longer caption"
        verify(button.width > 72)
    }

    function test_input_box() {
        const input = createTemporaryObject(inputComponent, testCase)
        const face = input.background
        verify(Qt.colorEqual(face.color, Theme.surfaceRaised))
        verify(Qt.colorEqual(face.border.color, Theme.borderSubtle))
        input.forceActiveFocus()
        verify(Qt.colorEqual(face.border.color, Theme.primary))
        compare(input.leftPadding, 8)
        verify(Qt.colorEqual(input.selectionColor, Theme.primary))
        verify(Qt.colorEqual(input.placeholderTextColor, Theme.textMutedOverlay))
        input.enabled = false
        verify(Qt.colorEqual(face.color, Theme.controlDisabledBackground))
        verify(Qt.colorEqual(face.border.color, Theme.controlDisabledBorder))
        verify(Qt.colorEqual(input.color, Theme.controlDisabledText))
    }

    function test_labels_and_divider() {
        const column = createTemporaryObject(columnComponent, testCase)
        const section = Helpers.findChild(column, "section")
        compare(section.font.bold, true)
        compare(section.font.pixelSize, 14)
        const colours = { hint: Theme.textSecondary, muted: Theme.textMutedOverlay, warning: Theme.warningText, error: Theme.dangerText }
        for (const name in colours) {
            const note = Helpers.findChild(column, name)
            verify(Qt.colorEqual(note.color, colours[name]), name)
            compare(note.wrapMode, Text.WordWrap)
            compare(note.width, 370)
        }
        section.text = "<b>x</b>"
        compare(section.textFormat, Text.PlainText)
        const error = Helpers.findChild(column, "error")
        error.text = "<i>Camera</i> failed"
        compare(error.textFormat, Text.PlainText)
        const divider = Helpers.findChild(column, "divider")
        compare(divider.height, 1)
        compare(divider.width, 370)
        verify(Qt.colorEqual(divider.color, Theme.borderFrosted))
    }
}

import QtQuick
import QtQuick.Controls
import QtTest
import MAVOCameraManager
import MainPageTest
import GlyphTest
import "../../controls/qml/helpers.js" as Helpers
import "../testcameras.js" as TestCameras

// The rename dialog on the real registry and camera manager; the recording
// lock is met with a test camera that records.
TestCase {
    id: testCase
    name: "RenameDialog"
    width: 800
    height: 600
    visible: true
    when: windowShown

    Component {
        id: dialogComponent
        RenameDialog {}
    }

    // Declared once: a spy on a service outlives no test function.
    SignalSpy {
        id: camerasChangedSpy
        target: registry
        signalName: "camerasChanged"
    }

    SignalSpy {
        id: statusSpy
        target: registry
        signalName: "statusChanged"
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function init() {
        TestCameras.clearAll(testCase, MainPageProbe)
        compare(registry.count, 0)
    }

    function cleanup() {
        if (settingsStore.language !== "ko")
            verify(settingsStore.setLanguageAndRetranslate("ko"))
    }

    function cleanupTestCase() {
        TestCameras.clearAll(testCase, MainPageProbe)
    }

    function registerWired(key, serial, typedName) {
        const id = registry.registerWired(key, typedName || "", "", "RKA510", serial, "", 0, "", typedName || "")
        verify(id !== "", registry.statusMessage)
        return id
    }

    function entryOf(id) {
        const rows = registry.cameras.filter(function(c) { return c.registeredCameraId === id })
        compare(rows.length, 1)
        return rows[0]
    }

    function openFor(id, parentItem) {
        const dialog = createTemporaryObject(dialogComponent, parentItem || testCase)
        verify(dialog)
        dialog.openFor(entryOf(id))
        tryCompare(dialog, "opened", true)
        return dialog
    }

    function child(dialog, name) {
        const found = Helpers.findChild(dialog.contentItem, name) || Helpers.findChild(dialog.header, name)
                      || Helpers.findChild(dialog.footer, name)
        verify(found, name)
        return found
    }

    function typeText(text) {
        for (let i = 0; i < text.length; ++i)
            keyClick(text[i])
    }

    function test_geometry() {
        const id = registerWired("/dev/video1", "1001", "Front")
        const dialog = openFor(id)
        compare(dialog.width, 360)
        compare(dialog.height, 236)
        compare(dialog.renameBodyHeight, 116)
        compare(dialog.renameErrorSlotHeight, 44)
        compare(child(dialog, "renameField").height, 40)
        compare(child(dialog, "renameErrorSlot").height, 36)
        compare(child(dialog, "renameCancelButton").width, 88)
        compare(child(dialog, "renameOkButton").width, 96)
        compare(dialog.title, "")
        compare(Helpers.findChild(dialog.header, "headerTitle").text, "카메라 이름 변경")
        compare(child(dialog, "renameField").placeholderText, "새 카메라 이름")
    }

    function test_openingSelectsThePrefilledName() {
        const id = registerWired("/dev/video1", "1001")
        const dialog = openFor(id)
        const field = child(dialog, "renameField")
        compare(field.text, "유선 카메라 1")
        verify(field.activeFocus)
        compare(field.selectedText, "유선 카메라 1")
        compare(dialog.originalName, "유선 카메라 1")
    }

    function test_okStaysDisabledWithoutAChange_data() {
        return [
            { tag: "blanks", text: "   " },
            { tag: "trimmed original", text: "  Front  " },
            { tag: "original", text: "Front" },
        ]
    }

    function test_okStaysDisabledWithoutAChange(data) {
        const id = registerWired("/dev/video1", "1001", "Front")
        const dialog = openFor(id)
        const field = child(dialog, "renameField")
        field.selectAll()
        typeText(data.text)
        compare(field.text, data.text)
        verify(!dialog.renameHasChange)
        verify(!child(dialog, "renameOkButton").enabled)
        camerasChangedSpy.clear()
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_Enter)
        verify(dialog.opened)
        compare(camerasChangedSpy.count, 0)
        compare(registry.cameraById(id).displayName, "Front")
    }

    function test_aNameInUseShowsTheRegistryTextWithoutResizing() {
        registerWired("/dev/video1", "1001", "Front")
        const id = registerWired("/dev/video2", "1002", "Back")
        const dialog = openFor(id)
        const field = child(dialog, "renameField")
        typeText("front")
        mouseClick(child(dialog, "renameOkButton"))
        const error = child(dialog, "renameErrorLabel")
        compare(dialog.renameError, "이미 사용 중인 카메라 이름입니다.")
        compare(error.text, "이미 사용 중인 카메라 이름입니다.")
        verify(error.visible)
        compare(error.textFormat, Text.PlainText)
        verify(Qt.colorEqual(error.color, Theme.danger))
        compare(dialog.height, 236)
        verify(dialog.opened)
        compare(field.text, "front")
        compare(registry.cameraById(id).displayName, "Back")
        field.forceActiveFocus()
        keyClick("x")
        compare(dialog.renameError, "")
        verify(!error.visible)
        compare(dialog.height, 236)
    }

    function test_theTrimmedNameIsStoredAsChosenByTheUser() {
        const id = registerWired("/dev/video1", "1001")
        verify(!registry.cameraById(id).nameUserEdited)
        const dialog = openFor(id)
        typeText("  Cam 2 ")
        compare(child(dialog, "renameField").text, "  Cam 2 ")
        const closed = createTemporaryObject(spyComponent, testCase, { target: dialog, signalName: "closed" })
        keyClick(Qt.Key_Return)
        tryCompare(closed, "count", 1)
        const stored = registry.cameraById(id)
        compare(stored.displayName, "Cam 2")
        compare(stored.nameUserEdited, true)

        // The next opening prefills the stored name.
        const again = openFor(id)
        compare(child(again, "renameField").text, "Cam 2")
        compare(again.originalName, "Cam 2")
    }

    function test_aLetterCaseChangeClosesAndKeepsTheStoredName() {
        const id = registerWired("/dev/video1", "1001", "Front")
        const dialog = openFor(id)
        typeText("front")
        verify(child(dialog, "renameOkButton").enabled)
        mouseClick(child(dialog, "renameOkButton"))
        tryCompare(dialog, "visible", false)
        compare(registry.cameraById(id).displayName, "Front")
    }

    function test_theFieldRefusesA21stCharacter() {
        const id = registerWired("/dev/video1", "1001")
        const dialog = openFor(id)
        const field = child(dialog, "renameField")
        compare(field.maximumLength, registry.maxDisplayNameLength)
        typeText("abcdefghijklmnopqrstu")
        compare(field.text, "abcdefghijklmnopqrst")
    }

    function test_theFieldRefusesFolderNameCharacters() {
        const id = registerWired("/dev/video1", "1001")
        const dialog = openFor(id)
        const field = child(dialog, "renameField")
        typeText("a/b\\c:d*e?f\"g<h>i|j")
        compare(field.text, "abcdefghij")
        // A paste goes through the same validator.
        field.selectAll()
        field.insert(field.cursorPosition, "x/y")
        verify(field.text.indexOf("/") < 0)
    }

    // The field lets dots through and keeps separators out; a text written
    // around the field's validator still meets the registry's rule.
    function test_aFolderNameTheRegistryRefuses_data() {
        return [
            { tag: "two dots", text: "..", typed: true },
            { tag: "dots only", text: ".....", typed: true },
            { tag: "slash", text: "a/b", typed: false },
            { tag: "backslash", text: "a\\b", typed: false },
        ]
    }

    function test_aFolderNameTheRegistryRefuses(data) {
        const id = registerWired("/dev/video1", "1001", "Front")
        const dialog = openFor(id)
        const field = child(dialog, "renameField")
        if (data.typed)
            typeText(data.text)
        else
            field.text = data.text
        compare(field.text, data.text)
        mouseClick(child(dialog, "renameOkButton"))
        compare(dialog.renameError, "폴더명으로 사용할 수 없는 특수문자가 포함되어 있습니다.")
        verify(dialog.opened)
        compare(dialog.height, 236)
        compare(registry.cameraById(id).displayName, "Front")
    }

    function test_whileRecordingTheRegistryIsNotCalled() {
        const id = TestCameras.registerStreamingCameras(testCase, MainPageProbe, "NOLT CAMERA|/dev/video7", ["Front"])[0]
        TestCameras.streamInSlots(testCase, [id])
        const dialog = openFor(id)
        typeText("Side")
        TestCameras.startRecordingOf(testCase, id)
        verify(camera.isRegisteredCameraRecording(id))
        camerasChangedSpy.clear()
        statusSpy.clear()
        const status = registry.statusMessage
        mouseClick(child(dialog, "renameOkButton"))
        compare(dialog.renameError, "녹화 중에는 카메라 이름을 변경할 수 없습니다.")
        compare(child(dialog, "renameErrorLabel").text, "녹화 중에는 카메라 이름을 변경할 수 없습니다.")
        compare(dialog.height, 236)
        verify(dialog.opened)
        compare(camerasChangedSpy.count, 0)
        compare(statusSpy.count, 0)
        compare(registry.statusMessage, status)
        compare(registry.cameraById(id).displayName, "Front")

        // Once the recording ended, the same name goes through.
        TestCameras.stopAllRecordings(testCase)
        verify(!camera.isRegisteredCameraRecording(id))
        mouseClick(child(dialog, "renameOkButton"))
        tryCompare(dialog, "visible", false)
        compare(registry.cameraById(id).displayName, "Side")
    }

    function test_aWirelessCameraUnderItsNetworkNameOpensEmpty() {
        const id = registry.registerWireless("555", "", "", "", "RKA510", "NOLT_AB12CD")
        verify(id !== "", registry.statusMessage)
        const entry = entryOf(id)
        compare(entry.nameUserEdited, false)
        const dialog = openFor(id)
        const field = child(dialog, "renameField")
        compare(field.text, "")
        compare(dialog.wirelessTarget, true)
        compare(dialog.originalName, entry.displayNameForUi)
        typeText(entry.displayNameForUi)
        verify(!child(dialog, "renameOkButton").enabled)
    }

    function test_closingPathsRenameNothingAndTheNextOpeningIsClean_data() {
        return [
            { tag: "cancel", how: "renameCancelButton" },
            { tag: "close button", how: "renameCloseButton" },
            { tag: "escape", how: "escape" },
        ]
    }

    function test_closingPathsRenameNothingAndTheNextOpeningIsClean(data) {
        registerWired("/dev/video1", "1001", "Front")
        const id = registerWired("/dev/video2", "1002", "Back")
        const dialog = openFor(id)
        typeText("Front")
        keyClick(Qt.Key_Return)
        verify(dialog.renameError !== "")
        child(dialog, "renameField").selectAll()
        typeText("Other")
        if (data.how === "escape")
            keyClick(Qt.Key_Escape)
        else
            mouseClick(child(dialog, data.how))
        tryCompare(dialog, "visible", false)
        compare(registry.cameraById(id).displayName, "Back")

        dialog.renameError = "left over"
        dialog.openFor(entryOf(id))
        tryCompare(dialog, "opened", true)
        compare(dialog.renameError, "")
        compare(child(dialog, "renameField").text, "Back")
    }

    // The program's window, which lends its dialogs the font of the
    // interface language: the embedded family, borrowing no glyphs.
    Component {
        id: programWindowComponent
        ApplicationWindow {
            width: 800
            height: 600
            visible: true
            font: AppFonts.fontForLanguage(settingsStore.language, Theme.fontSizeBody)
        }
    }

    function test_theFieldDrawsEveryGlyphOfTheName_data() {
        return [
            { tag: "korean name, english interface", language: "en", name: "거실 카메라" },
            { tag: "japanese name, english interface", language: "en", name: "リビングのカメラ" },
            { tag: "english name, japanese interface", language: "ja", name: "Hall camera" },
        ]
    }

    // A camera's name may be in any script whatever the interface language:
    // the field draws every glyph of it, filled in or entered, at the size the
    // dialog gives it, and its placeholder stays in the interface's face.
    function test_theFieldDrawsEveryGlyphOfTheName(data) {
        verify(settingsStore.setLanguageAndRetranslate(data.language))
        const programWindow = createTemporaryObject(programWindowComponent, testCase)
        verify(programWindow)
        const id = registerWired("/dev/video1", "1001", data.name)
        const dialog = openFor(id, programWindow.contentItem)
        const field = child(dialog, "renameField")
        compare(field.text, data.name)
        compare(GlyphProbe.missingGlyphs(field), "", "filled in")
        compare(field.font.pixelSize, Theme.fontSizeBody)

        field.clear()
        compare(field.font.family, programWindow.font.family)
        field.insert(0, data.name)
        compare(field.text, data.name)
        compare(GlyphProbe.missingGlyphs(field), "", "entered")
        compare(field.font.pixelSize, Theme.fontSizeBody)
    }
}

import QtQuick
import QtQuick.Controls
import QtTest
import MAVOCameraManager
import MainPageTest
import GlyphTest
import "../../controls/qml/helpers.js" as Helpers
import "../testcameras.js" as TestCameras

// The unregister confirmation on the real registry, slot layout and camera
// manager; the recording lock is met with a test camera that records.
TestCase {
    id: testCase
    name: "UnregisterConfirmDialog"
    width: 800
    height: 600
    visible: true
    when: windowShown

    readonly property string refusal: "녹화 중에는 카메라 등록을 해제할 수 없습니다."

    SignalSpy {
        id: registryStatusSpy
        target: registry
        signalName: "statusChanged"
    }

    SignalSpy {
        id: camerasChangedSpy
        target: registry
        signalName: "camerasChanged"
    }

    Component {
        id: dialogComponent
        UnregisterConfirmDialog {}
    }

    // The dialog with the font the program's window lends it: the interface
    // language's embedded family, borrowing no glyphs.
    Component {
        id: languageFontDialogComponent
        UnregisterConfirmDialog {
            font: AppFonts.fontForLanguage(settingsStore.language, Theme.fontSizeBody)
        }
    }

    function init() {
        TestCameras.clearAll(testCase, MainPageProbe)
        compare(registry.count, 0)
    }

    function cleanupTestCase() {
        TestCameras.clearAll(testCase, MainPageProbe)
    }

    // A registration of a test camera that streams in slot-1 and records.
    function recordingCamera() {
        const id = TestCameras.registerStreamingCameras(testCase, MainPageProbe, "NOLT CAMERA|/dev/video7")[0]
        TestCameras.streamInSlots(testCase, [id])
        TestCameras.startRecordingOf(testCase, id)
        verify(camera.isRegisteredCameraRecording(id))
        return id
    }

    function cleanup() {
        MainPageProbe.clearTextMarks()
        if (settingsStore.language !== "ko")
            verify(settingsStore.setLanguageAndRetranslate("ko"))
    }

    function registerWired(key, serial) {
        const id = registry.registerWired(key, "", "", "RKA510", serial)
        verify(id !== "", registry.statusMessage)
        return id
    }

    function openFor(id) {
        const dialog = createTemporaryObject(dialogComponent, testCase)
        verify(dialog)
        dialog.targetId = id
        dialog.open()
        tryCompare(dialog, "opened", true)
        return dialog
    }

    function child(dialog, name) {
        const found = Helpers.findChild(dialog.contentItem, name) || Helpers.findChild(dialog.header, name)
                      || Helpers.findChild(dialog.footer, name)
        verify(found, name)
        return found
    }

    function registered(id) {
        return registry.cameras.some(function(c) { return c.registeredCameraId === id })
    }

    function test_geometryAndTexts() {
        const dialog = openFor(registerWired("/dev/video1", "1001"))
        compare(dialog.width, 420)
        const label = child(dialog, "unregisterConfirmBodyLabel")
        compare(label.text, "이 카메라 등록을 해제할까요?")
        compare(dialog.height, 52 + label.implicitHeight + 32 + 68)
        compare(Helpers.findChild(dialog.header, "headerTitle").text, "등록 해제")
        compare(child(dialog, "unregisterConfirmCancelButton").width, 96)
        const accept = child(dialog, "unregisterConfirmAcceptButton")
        compare(accept.width, 96)
        compare(accept.text, "해제")
        verify(Qt.colorEqual(accept.background.color, Theme.danger))
        verify(!child(dialog, "unregisterConfirmErrorLabel").visible)
    }

    function test_theDestructiveButtonLightensAndDarkens() {
        registerWired("/dev/video1", "1001")
        // Without a target the press removes nothing.
        const dialog = openFor("")
        const accept = child(dialog, "unregisterConfirmAcceptButton")
        mouseMove(accept, 10, 10)
        tryCompare(accept, "hovered", true)
        verify(Qt.colorEqual(accept.background.color, Qt.lighter(Theme.danger, 1.12)))
        mousePress(accept, 10, 10)
        verify(Qt.colorEqual(accept.background.color, Qt.darker(Theme.danger, 1.25)))
        mouseRelease(accept, 10, 10)
        verify(dialog.opened)
        compare(registry.count, 1)
    }

    function test_aSlottedCameraLeavesTheListAndItsSlot_data() {
        return [{ tag: "wired", type: "wired" }, { tag: "wireless", type: "wireless" }]
    }

    function test_aSlottedCameraLeavesTheListAndItsSlot(data) {
        const id = data.type === "wired" ? registerWired("/dev/video1", "1001")
                                         : registry.registerWireless("555", "", "", "", "RKA510", "NOLT_AB12CD")
        verify(id !== "", registry.statusMessage)
        verify(layout.assignCamera("slot-1", id))
        compare(layout.registeredCameraIdInSlot("slot-1"), id)
        const dialog = openFor(id)
        mouseClick(child(dialog, "unregisterConfirmAcceptButton"))
        tryCompare(dialog, "visible", false)
        verify(!registered(id))
        compare(layout.registeredCameraIdInSlot("slot-1"), "")
        compare(dialog.unregisterError, "")
    }

    // A streaming test camera in slot-1 whose image settings were stored:
    // the removal takes its slot, its live tile and its stored settings.
    function test_aStreamingCameraLeavesItsSlotAndItsImageSettings() {
        const ids = TestCameras.registerStreamingCameras(testCase, MainPageProbe,
                                                         "NOLT CAMERA|/dev/video7;AV.IO HD|/dev/video8")
        TestCameras.streamInSlots(testCase, ids)
        const values = { flip: true, mirror: false, focus: false, shading: 3, sense: 2 }
        verify(MainPageProbe.storeWiredImageSettings(settingsStore, ids[0], values))
        verify(MainPageProbe.storeWiredImageSettings(settingsStore, ids[1], values))
        tryVerify(function() {
            const stored = MainPageProbe.settingsJsonValue("wiredImageSettings")
            return stored && stored[ids[0]] !== undefined && stored[ids[1]] !== undefined
        }, 5000, "settings.json holds both cameras' image settings")

        const dialog = openFor(ids[0])
        mouseClick(child(dialog, "unregisterConfirmAcceptButton"))
        tryCompare(dialog, "visible", false)
        compare(dialog.unregisterError, "")
        verify(!registered(ids[0]))
        verify(registered(ids[1]))
        compare(layout.registeredCameraIdInSlot("slot-1"), "")
        compare(layout.registeredCameraIdInSlot("slot-2"), ids[1])
        const stored = MainPageProbe.settingsJsonValue("wiredImageSettings")
        compare(stored[ids[0]], undefined)
        compare(stored[ids[1]].shading, 3)
        tryCompare(camera.activeCameras, "length", 1, 10000)
        compare(TestCameras.liveRow(ids[0]), null)
        verify(TestCameras.liveRow(ids[1]) !== null)
    }

    function test_aRecordingCameraStaysUntilTheRecordingEnds() {
        const id = recordingCamera()
        const dialog = openFor(id)
        registryStatusSpy.clear()
        camerasChangedSpy.clear()
        const before = registry.statusMessage
        mouseClick(child(dialog, "unregisterConfirmAcceptButton"))
        compare(dialog.unregisterError, refusal)
        const error = child(dialog, "unregisterConfirmErrorLabel")
        verify(error.visible)
        compare(error.text, refusal)
        verify(Qt.colorEqual(error.color, Theme.danger))
        verify(dialog.opened)
        verify(registered(id))
        compare(layout.registeredCameraIdInSlot("slot-1"), id)
        // The registry was not asked.
        compare(registry.statusMessage, before)
        compare(registryStatusSpy.count, 0)
        compare(camerasChangedSpy.count, 0)
        // The error line is not reserved: it makes the dialog taller.
        const label = child(dialog, "unregisterConfirmBodyLabel")
        tryCompare(dialog, "height", 52 + label.implicitHeight + 8 + error.implicitHeight + 32 + 68)

        TestCameras.stopAllRecordings(testCase)
        mouseClick(child(dialog, "unregisterConfirmAcceptButton"))
        tryCompare(dialog, "visible", false)
        verify(!registered(id))
        compare(layout.registeredCameraIdInSlot("slot-1"), "")
    }

    function test_anEmptyTargetDoesNothing() {
        registerWired("/dev/video1", "1001")
        const dialog = openFor("")
        mouseClick(child(dialog, "unregisterConfirmAcceptButton"))
        verify(dialog.opened)
        compare(dialog.unregisterError, "")
        compare(registry.count, 1)
    }

    function test_aGoneRegistrationShowsTheRegistrysLastText() {
        const other = registerWired("/dev/video2", "1002")
        const id = registerWired("/dev/video1", "1001")
        const dialog = openFor(id)
        verify(registry.unregisterCamera(id))
        const last = registry.statusMessage
        verify(last !== "")
        mouseClick(child(dialog, "unregisterConfirmAcceptButton"))
        verify(dialog.opened)
        compare(dialog.unregisterError, last)
        verify(registered(other))
    }

    function test_aRefusalIsGoneOnTheNextOpening_data() {
        return [
            { tag: "cancel", how: "unregisterConfirmCancelButton" },
            { tag: "close button", how: "unregisterConfirmCloseButton" },
            { tag: "escape", how: "escape" },
        ]
    }

    function test_aRefusalIsGoneOnTheNextOpening(data) {
        const id = recordingCamera()
        const dialog = openFor(id)
        mouseClick(child(dialog, "unregisterConfirmAcceptButton"))
        compare(dialog.unregisterError, refusal)
        if (data.how === "escape")
            keyClick(Qt.Key_Escape)
        else
            mouseClick(child(dialog, data.how))
        tryCompare(dialog, "visible", false)
        verify(registered(id))
        compare(dialog.targetId, id)
        dialog.open()
        tryCompare(dialog, "opened", true)
        compare(dialog.unregisterError, "")
        verify(!child(dialog, "unregisterConfirmErrorLabel").visible)
    }

    function test_englishTextsAndTheKoreanRefusal() {
        const id = recordingCamera()
        const dialog = openFor(id)
        verify(settingsStore.setLanguageAndRetranslate("en"))
        compare(Helpers.findChild(dialog.header, "headerTitle").text, "Unregister")
        compare(child(dialog, "unregisterConfirmBodyLabel").text, "Unregister this camera?")
        compare(child(dialog, "unregisterConfirmCancelButton").text, "Cancel")
        compare(child(dialog, "unregisterConfirmAcceptButton").text, "Del")
        mouseClick(child(dialog, "unregisterConfirmAcceptButton"))
        compare(dialog.unregisterError, refusal)
        verify(settingsStore.setLanguageAndRetranslate("ja"))
        compare(Helpers.findChild(dialog.header, "headerTitle").text, "登録解除")
        compare(child(dialog, "unregisterConfirmAcceptButton").text, "解除")
        // A stored refusal keeps the language of its moment.
        compare(dialog.unregisterError, refusal)
    }

    function test_theKoreanRefusalIsDrawnWithGlyphs_data() {
        return [ { tag: "ko", language: "ko" }, { tag: "en", language: "en" }, { tag: "ja", language: "ja" } ]
    }

    // The refusal reads in Korean in every language; whatever the interface
    // language's face, each of its characters is drawn with a glyph.
    function test_theKoreanRefusalIsDrawnWithGlyphs(data) {
        const id = recordingCamera()
        if (data.language !== "ko")
            verify(settingsStore.setLanguageAndRetranslate(data.language))
        const dialog = createTemporaryObject(languageFontDialogComponent, testCase)
        verify(dialog)
        dialog.targetId = id
        dialog.open()
        tryCompare(dialog, "opened", true)
        mouseClick(child(dialog, "unregisterConfirmAcceptButton"))
        const error = child(dialog, "unregisterConfirmErrorLabel")
        verify(error.visible)
        compare(error.text, refusal)
        compare(error.font.pixelSize, Theme.fontSizeCaption)
        compare(GlyphProbe.missingGlyphs(error), "", "characters without a glyph")
        compare(GlyphProbe.missingGlyphs(child(dialog, "unregisterConfirmBodyLabel")), "", "the question")
        TestCameras.stopAllRecordings(testCase)
    }

    // The dialog's texts are the main page's: its accept button takes the
    // same entry as the row's unregister button, so a translator who changes
    // one changes both.
    function test_textsAreLookedUpInTheMainPagesContext() {
        const dialog = openFor(recordingCamera())
        MainPageProbe.markTextsOfContext("Main")
        compare(qsTranslate("Main", "해제"), "[Main] 해제")
        compare(Helpers.findChild(dialog.header, "headerTitle").text, "[Main] 등록 해제")
        compare(child(dialog, "unregisterConfirmBodyLabel").text, "[Main] 이 카메라 등록을 해제할까요?")
        compare(child(dialog, "unregisterConfirmCancelButton").text, "[Main] 취소")
        compare(child(dialog, "unregisterConfirmAcceptButton").text, "[Main] 해제")
        mouseClick(child(dialog, "unregisterConfirmAcceptButton"))
        compare(dialog.unregisterError, "[Main] " + refusal)
    }
}

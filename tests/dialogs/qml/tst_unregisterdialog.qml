import QtQuick
import QtQuick.Controls
import QtTest
import MAVOCameraManager
import "../../controls/qml/helpers.js" as Helpers

// The unregister confirmation on the real registry and slot layout. The
// camera manager's recording query is stood in for by a fake with that one
// member.
TestCase {
    id: testCase
    name: "UnregisterConfirmDialog"
    width: 800
    height: 600
    visible: true
    when: windowShown

    readonly property string refusal: "녹화 중에는 카메라 등록을 해제할 수 없습니다."

    QtObject {
        id: fakeCamera
        property bool recording: false
        function isRegisteredCameraRecording(id) {
            return recording
        }
    }

    Component {
        id: dialogComponent
        UnregisterConfirmDialog { cameraService: fakeCamera }
    }

    function init() {
        fakeCamera.recording = false
        const ids = registry.cameras.map(function(c) { return c.registeredCameraId })
        for (let i = 0; i < ids.length; ++i)
            verify(registry.unregisterCamera(ids[i]))
        compare(registry.count, 0)
    }

    function cleanup() {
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
        const dialog = openFor(registerWired("/dev/video1", "1001"))
        const accept = child(dialog, "unregisterConfirmAcceptButton")
        mouseMove(accept, 10, 10)
        tryCompare(accept, "hovered", true)
        verify(Qt.colorEqual(accept.background.color, Qt.lighter(Theme.danger, 1.12)))
        fakeCamera.recording = true
        mousePress(accept, 10, 10)
        verify(Qt.colorEqual(accept.background.color, Qt.darker(Theme.danger, 1.25)))
        mouseRelease(accept, 10, 10)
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

    function test_aRecordingCameraStaysUntilTheRecordingEnds() {
        const id = registerWired("/dev/video1", "1001")
        const dialog = openFor(id)
        fakeCamera.recording = true
        const before = registry.statusMessage
        mouseClick(child(dialog, "unregisterConfirmAcceptButton"))
        compare(dialog.unregisterError, refusal)
        const error = child(dialog, "unregisterConfirmErrorLabel")
        verify(error.visible)
        compare(error.text, refusal)
        verify(Qt.colorEqual(error.color, Theme.danger))
        verify(dialog.opened)
        verify(registered(id))
        compare(registry.statusMessage, before)
        // The error line is not reserved: it makes the dialog taller.
        const label = child(dialog, "unregisterConfirmBodyLabel")
        tryCompare(dialog, "height", 52 + label.implicitHeight + 8 + error.implicitHeight + 32 + 68)

        fakeCamera.recording = false
        mouseClick(child(dialog, "unregisterConfirmAcceptButton"))
        tryCompare(dialog, "visible", false)
        verify(!registered(id))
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
        const id = registerWired("/dev/video1", "1001")
        const dialog = openFor(id)
        fakeCamera.recording = true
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
        const id = registerWired("/dev/video1", "1001")
        const dialog = openFor(id)
        verify(settingsStore.setLanguageAndRetranslate("en"))
        compare(Helpers.findChild(dialog.header, "headerTitle").text, "Unregister")
        compare(child(dialog, "unregisterConfirmBodyLabel").text, "Unregister this camera?")
        compare(child(dialog, "unregisterConfirmCancelButton").text, "Cancel")
        compare(child(dialog, "unregisterConfirmAcceptButton").text, "Del")
        fakeCamera.recording = true
        mouseClick(child(dialog, "unregisterConfirmAcceptButton"))
        compare(dialog.unregisterError, refusal)
        verify(settingsStore.setLanguageAndRetranslate("ja"))
        compare(Helpers.findChild(dialog.header, "headerTitle").text, "登録解除")
        compare(child(dialog, "unregisterConfirmAcceptButton").text, "解除")
        // A stored refusal keeps the language of its moment.
        compare(dialog.unregisterError, refusal)
    }
}

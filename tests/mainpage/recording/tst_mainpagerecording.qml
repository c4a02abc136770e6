import QtQuick
import QtTest
import MAVOCameraManager
import MainPageTest
import "../../controls/qml/helpers.js" as Helpers

// The main page's recording paths on the real services with two streaming
// test cameras: the bulk toggle, the confirmation before leaving the two-slot
// layout while slot 2 records, and the recording folder section.
TestCase {
    id: testCase
    name: "MainPageRecording"
    width: 1280
    height: 800
    visible: true
    when: windowShown

    Component {
        id: mainComponent
        Main {}
    }

    property var page: null
    property var regIds: []

    function find(name) {
        const item = Helpers.findChild(testCase.page, name)
        verify(item, "no item named " + name)
        return item
    }

    function liveRow(regId) {
        return testCase.page.activeCameraByRegisteredId(regId)
    }

    function initTestCase() {
        MainPageProbe.plugTestCameras("NOLT CAMERA|/dev/video7;AV.IO HD|/dev/video8")
        tryCompare(camera.devices, "length", 2, 5000)
        const ids = []
        for (let i = 0; i < 2; ++i) {
            const d = camera.devices[i]
            const id = registry.registerWired(d.stableKey, "", d.id, "RKA310", String(501 + i))
            verify(id !== "", registry.statusMessage)
            ids.push(id)
        }
        testCase.regIds = ids
    }

    function init() {
        layout.setLayoutMode("dual")
        verify(layout.assignCamera("slot-1", regIds[0]))
        verify(layout.assignCamera("slot-2", regIds[1]))
        testCase.page = createTemporaryObject(mainComponent, testCase)
        for (let i = 0; i < 2; ++i) {
            const id = regIds[i]
            tryVerify(function() { const r = liveRow(id); return r !== null && r.status === "streaming" }, 15000)
        }
    }

    function cleanup() {
        const rows = camera.activeCameras || []
        for (let i = 0; i < rows.length; ++i) {
            if (rows[i].recording)
                camera.toggleRecording(rows[i].id)
        }
        tryVerify(function() { return camera.activeRecordingCount() === 0 }, 15000)
        testCase.page = null
    }

    function mp4Files() {
        return MainPageProbe.filesBelow(camera.recordingBasePath, ".mp4")
    }

    function test_bulkToggleStartsAndStopsBoth() {
        const before = mp4Files().length
        testCase.page.requestBulkRecordToggle()
        compare(camera.statusMessage, "전체 녹화 시작: 2대")
        tryVerify(function() { return liveRow(regIds[0]).recording && liveRow(regIds[1]).recording }, 15000)
        compare(testCase.page.bulkRecordStopCount, 2)
        wait(1500)
        testCase.page.requestBulkRecordToggle()
        compare(camera.statusMessage, "전체 녹화 종료: 2대")
        tryVerify(function() { return mp4Files().length === before + 2 }, 20000)
        tryVerify(function() { return !liveRow(regIds[0]).recording && !liveRow(regIds[1]).recording }, 15000)
    }

    function test_leavingDualWhileSlotTwoRecordsAsksFirst() {
        const slot2Live = liveRow(regIds[1]).id
        testCase.page.requestRecording(slot2Live)
        tryVerify(function() { return liveRow(regIds[1]).recording }, 15000)
        wait(1000)
        const dialog = find("layoutModeConfirmDialog")
        const one = find("splitModeButton_single")

        mouseClick(one)
        tryCompare(dialog, "opened", true)
        compare(layout.layoutMode, "dual")
        compare(find("splitModeButton_dual").checked, true)
        const cancel = Helpers.findChild(dialog.footer, "layoutModeConfirmCancelButton")
        const accept = Helpers.findChild(dialog.footer, "layoutModeConfirmAcceptButton")
        // Both buttons of this dialog are as wide as a primary button.
        compare(cancel.width, 96)
        compare(accept.width, 96)
        mouseClick(cancel)
        tryCompare(dialog, "visible", false)
        compare(layout.layoutMode, "dual")
        verify(liveRow(regIds[1]).recording)

        mouseClick(one)
        tryCompare(dialog, "opened", true)
        keyClick(Qt.Key_Escape)
        tryCompare(dialog, "visible", false)
        compare(layout.layoutMode, "dual")
        verify(liveRow(regIds[1]).recording)

        const before = mp4Files().length
        mouseClick(one)
        tryCompare(dialog, "opened", true)
        mouseClick(Helpers.findChild(dialog.footer, "layoutModeConfirmAcceptButton"))
        tryCompare(layout, "layoutMode", "single", 15000)
        compare(layout.registeredCameraIdInSlot("slot-2"), regIds[1])
        tryVerify(function() { return mp4Files().length === before + 1 }, 20000)
        compare(camera.statusMessage, "슬롯 이동: 진행 중이던 녹화를 종료했습니다")
    }

    function test_recordingFolderOpensAndRefusesAnUnwritableFolder() {
        const expected = MainPageProbe.homePath() + "/Videos/MAVO/Recordings"
        const label = find("recordingFolderPathLabel")
        compare(label.text, expected)
        MainPageProbe.clearOpenedUrls()
        mouseClick(find("openFolderButton"))
        verify(MainPageProbe.folderExists(expected))
        compare(MainPageProbe.openedUrls.length, 1)
        compare(String(MainPageProbe.openedUrls[0]), String(camera.recordingBasePathUrl))

        ignoreWarning(new RegExp("set-recording-base-path failed path=\\s*/proc\\s+error=\\s*쓰기 권한이 없습니다"))
        testCase.page.acceptRecordingFolder("file:///proc")
        compare(label.text, expected)
    }
}

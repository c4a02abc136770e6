import QtQuick
import QtTest
import MAVOCameraManager
import MainPageTest
import "../../controls/qml/helpers.js" as Helpers
import "../testcameras.js" as TestCameras

// The encoder check of the recording requests on a PC without an H.264
// encoder, on the real camera manager: a streaming test camera in a wired
// tile, and a wireless registration whose tile waits for its Wi-Fi link.
TestCase {
    id: testCase
    name: "EncoderGateWithoutEncoder"
    width: 800
    height: 600
    visible: true
    when: windowShown

    EncoderUnavailableDialog {
        id: encoderDialog
    }

    RecordingRequestGate {
        id: gate
        encoderDialog: encoderDialog
    }

    SignalSpy {
        id: openedSpy
        target: encoderDialog
        signalName: "opened"
    }

    SignalSpy {
        id: managerStatusSpy
        target: camera
        signalName: "statusChanged"
    }

    Component {
        id: mainComponent
        Main {}
    }

    property var slotProfiles: []

    function initTestCase() {
        compare(camera.h264EncoderAvailable, false)
        slotProfiles = [settingsStore.recordingOutputProfileForSlot(1), settingsStore.recordingOutputProfileForSlot(2)]
    }

    function init() {
        TestCameras.clearAll(testCase, MainPageProbe)
        openedSpy.clear()
        managerStatusSpy.clear()
    }

    function cleanup() {
        encoderDialog.close()
        tryCompare(encoderDialog, "visible", false)
        settingsStore.setRecordingOutputProfileForSlot(1, slotProfiles[0])
        settingsStore.setRecordingOutputProfileForSlot(2, slotProfiles[1])
    }

    function cleanupTestCase() {
        TestCameras.clearAll(testCase, MainPageProbe)
    }

    function wirelessRegistration() {
        const id = registry.registerWireless("555", "", "", "", "RKA510", "NOLT_AB12CD")
        verify(id !== "", registry.statusMessage)
        return id
    }

    // A wireless registration's tile, present while it waits for its link.
    function wirelessTile(regId) {
        tryVerify(function() { return TestCameras.liveRow(regId) !== null }, 10000, "wireless tile")
        const row = TestCameras.liveRow(regId)
        compare(row.type, "wireless")
        return row.id
    }

    function recordingFiles() {
        return MainPageProbe.filesBelow(camera.recordingBasePath, ".part")
            .concat(MainPageProbe.filesBelow(camera.recordingBasePath, ".mp4"))
    }

    function test_aWiredRecordOpensTheDialogEveryTime() {
        const regId = TestCameras.registerStreamingCameras(testCase, MainPageProbe, "NOLT CAMERA|/dev/video7")[0]
        const liveId = TestCameras.streamInSlots(testCase, [regId])[0]
        const status = camera.statusMessage
        gate.requestRecording(liveId)
        tryCompare(openedSpy, "count", 1)
        encoderDialog.close()
        tryCompare(encoderDialog, "visible", false)
        gate.requestRecording(liveId)
        tryCompare(openedSpy, "count", 2)
        // Nothing reached the manager: no start, no pending state, no status, no file.
        wait(300)
        const row = TestCameras.liveRow(regId)
        compare(row.recording, false)
        compare(row.recordingPending, false)
        compare(row.recordingStatus, "idle")
        compare(camera.isRegisteredCameraRecording(regId), false)
        compare(camera.statusMessage, status)
        compare(managerStatusSpy.count, 0)
        compare(recordingFiles(), [])
    }

    // The camera's own profile decides, not its slot's: a slot assignment
    // gives the registration a profile of its own, which the user then picks.
    function test_aWirelessTile_data() {
        return [
            { tag: "original", camera: "original", slot: "1080p30", opens: false },
            { tag: "re-encoded", camera: "720p30", slot: "original", opens: true },
        ]
    }

    function test_aWirelessTile(data) {
        const regId = wirelessRegistration()
        layout.setLayoutMode("single")
        verify(layout.assignCamera("slot-1", regId))
        const liveId = wirelessTile(regId)
        settingsStore.setRecordingOutputProfileForSlot(1, data.slot)
        settingsStore.setRecordingOutputProfileForCamera(regId, data.camera)
        compare(camera.recordingInfo(liveId).recordingOutputProfile, data.camera)
        const status = camera.statusMessage
        if (!data.opens)
            // The manager itself refuses a tile that does not stream yet.
            ignoreWarning(new RegExp("^recording-start-failed cameraId= " + liveId + " reason="))
        gate.requestRecording(liveId)
        wait(0)
        compare(openedSpy.count, data.opens ? 1 : 0)
        if (data.opens) {
            compare(camera.statusMessage, status)
        } else {
            // The request went on to the manager.
            verify(managerStatusSpy.count > 0)
            verify(camera.statusMessage !== "")
        }
        compare(TestCameras.liveRow(regId).recordingPending, false)
    }

    function test_aMixedBulkStartOpensOnceAndStartsNothing() {
        const wired = TestCameras.registerStreamingCameras(testCase, MainPageProbe, "NOLT CAMERA|/dev/video7")[0]
        const wireless = wirelessRegistration()
        TestCameras.streamInSlots(testCase, [wired])
        layout.setLayoutMode("dual")
        verify(layout.assignCamera("slot-2", wireless))
        wirelessTile(wireless)
        settingsStore.setRecordingOutputProfileForCamera(wireless, "original")
        compare(gate.bulkRecordStopCount, 0)
        const status = camera.statusMessage
        gate.requestBulkRecordToggle()
        tryCompare(openedSpy, "count", 1)
        wait(300)
        compare(openedSpy.count, 1)
        compare(camera.statusMessage, status)
        compare(camera.activeRecordingCount(), 0)
        compare(TestCameras.liveRow(wired).recordingPending, false)
        compare(recordingFiles(), [])
    }

    function test_requestsWithoutACamera() {
        gate.requestRecording("")
        wait(0)
        compare(openedSpy.count, 0)
        // An id without an active row is taken for one that would encode.
        gate.requestRecording("cam_gone")
        tryCompare(openedSpy, "count", 1)
        compare(managerStatusSpy.count, 0)
    }

    // The main page's own buttons: a wired tile's record button, then the
    // grid's bulk button beside a wireless tile under "original".
    function test_theMainPageButtonsOpenTheDialog() {
        const wired = TestCameras.registerStreamingCameras(testCase, MainPageProbe, "NOLT CAMERA|/dev/video7")[0]
        TestCameras.streamInSlots(testCase, [wired])
        const page = createTemporaryObject(mainComponent, testCase, { width: 1280, height: 800 })
        verify(page)
        const dialog = Helpers.findChild(page, "encoderUnavailableDialog")
        const spy = createTemporaryObject(spyComponent, testCase, { target: dialog, signalName: "opened" })
        // Looked up after rendering: a slot change while the grid loads
        // replaces the cell's delegate.
        let tile = null
        tryVerify(function() {
            waitForRendering(page)
            tile = Helpers.findChild(Helpers.findChild(page, "slotCell_slot-1"), "slotTile")
            return tile !== null && tile.visible && tile.recordEnabled
        }, 10000, "the tile's record button is ready")
        mouseClick(Helpers.findChild(tile, "recordButton"))
        tryCompare(spy, "count", 1)
        dialog.close()
        tryCompare(dialog, "visible", false)
        compare(TestCameras.liveRow(wired).recordingPending, false)

        const wireless = wirelessRegistration()
        layout.setLayoutMode("dual")
        verify(layout.assignCamera("slot-2", wireless))
        wirelessTile(wireless)
        settingsStore.setRecordingOutputProfileForCamera(wireless, "original")
        const bulk = Helpers.findChild(page, "bulkRecordButton")
        tryVerify(function() { waitForRendering(page); return bulk.visible && bulk.enabled }, 10000)
        mouseClick(bulk)
        tryCompare(spy, "count", 2)
        wait(300)
        compare(spy.count, 2)
        compare(camera.activeRecordingCount(), 0)
        compare(recordingFiles(), [])
        dialog.close()
        tryCompare(dialog, "visible", false)
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }
}

import QtQuick
import QtTest
import MAVOCameraManager
import MainPageTest
import "../../support/qml"
import "../testcameras.js" as TestCameras

// The encoder check on a PC without an H.264 encoder, with a wireless camera
// that really streams on the real camera manager (the camera simulators on
// loopback, the PC associated with its network) beside a streaming wired
// test camera. Only a wireless stream copy ("original") can record here.
TestCase {
    id: testCase
    name: "EncoderGateStreamingWireless"
    width: 800
    height: 600
    visible: true
    when: windowShown

    WirelessCameraRig {
        id: rig
    }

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

    property var wiredIds: []

    function initTestCase() {
        compare(camera.h264EncoderAvailable, false)
        compare(rig.start(), "")
        tryVerify(function() { return rig.streaming() }, 30000, "the wireless camera streams")
    }

    function init() {
        openedSpy.clear()
        settingsStore.setRecordingOutputProfileForCamera(rig.regId, "original")
    }

    function cleanup() {
        encoderDialog.close()
        tryCompare(encoderDialog, "visible", false)
        TestCameras.stopAllRecordings(testCase)
        for (let i = 0; i < wiredIds.length; ++i) {
            layout.clearSlot("slot-2")
            verify(registry.unregisterCamera(wiredIds[i]), registry.statusMessage)
        }
        wiredIds = []
        MainPageProbe.unplugTestCameras()
        camera.refreshDevices(true)
        if (layout.layoutMode !== "single" || !rig.liveRow()) {
            layout.setLayoutMode("single")
            verify(layout.assignCamera("slot-1", rig.regId))
        }
        tryVerify(function() { return rig.streaming() && camera.activeCameras.length === 1 }, 30000)
    }

    function cleanupTestCase() {
        rig.stop()
    }

    function recordingFiles() {
        return MainPageProbe.filesBelow(camera.recordingBasePath, ".part")
            .concat(MainPageProbe.filesBelow(camera.recordingBasePath, ".mp4"))
    }

    // A wired test camera in slot 2 beside the wireless one: streaming, or
    // one whose every start fails.
    function addWired(streams) {
        const config = streams ? "NOLT CAMERA|/dev/video7" : "NOLT CAMERA|/dev/video7|||busy"
        compare(MainPageProbe.plugTestCameras(config), 1)
        // While a wireless camera is active only an explicit scan lists it.
        camera.refreshDevices(true)
        tryVerify(function() { return camera.devices.length === 1 }, 10000, "test camera listed")
        const d = camera.devices[0]
        const regId = registry.registerWired(d.stableKey, "", d.id, "RKA310", "701")
        verify(regId !== "", registry.statusMessage)
        wiredIds = wiredIds.concat([regId])
        layout.setLayoutMode("dual")
        verify(layout.assignCamera("slot-2", regId))
        tryVerify(function() { return TestCameras.liveRow(regId) !== null }, 10000, "wired tile")
        if (streams)
            tryVerify(function() { return TestCameras.liveRow(regId).status === "streaming" }, 15000, "wired streams")
        return regId
    }

    // The wireless camera's tile made again after the others, so that it
    // comes last in the active list.
    function moveWirelessLast() {
        layout.clearSlot("slot-1")
        tryVerify(function() { return rig.liveRow() === null }, 10000)
        verify(layout.assignCamera("slot-1", rig.regId))
        tryVerify(function() { return rig.streaming() }, 30000, "the wireless camera streams again")
    }

    function rowTypes() {
        return camera.activeCameras.map(function(r) { return r.type })
    }

    function startStreamCopy() {
        const live = rig.liveId()
        gate.requestRecording(live)
        tryVerify(function() { return TestCameras.recordingRuns(rig.regId) }, 20000, "stream copy records")
        compare(camera.recordingInfo(live).recordingStreamCopy, true)
        compare(openedSpy.count, 0)
        return live
    }

    // A stop needs no encoder, under whatever profile the camera has by now.
    function test_aStreamCopyRecordsAndStopsWithoutTheDialog_data() {
        return [
            { tag: "original", profile: "original" },
            { tag: "re-encoding profile picked meanwhile", profile: "720p30" },
        ]
    }

    function test_aStreamCopyRecordsAndStopsWithoutTheDialog(data) {
        const before = MainPageProbe.filesBelow(camera.recordingBasePath, ".mp4")
        const live = startStreamCopy()
        const ticks = camera.frameTicks[live] || 0
        tryVerify(function() { return (camera.frameTicks[live] || 0) >= ticks + 15 }, 15000)
        settingsStore.setRecordingOutputProfileForCamera(rig.regId, data.profile)
        gate.requestRecording(live)
        tryVerify(function() { return camera.activeRecordingCount() === 0 && !rig.liveRow().recordingPending }, 20000)
        compare(openedSpy.count, 0)
        let made = []
        tryVerify(function() {
            made = MainPageProbe.filesBelow(camera.recordingBasePath, ".mp4")
                .filter(function(p) { return before.indexOf(p) < 0 })
            return made.length === 1
        }, 20000)
        // Copied as it came: the stream's own size.
        const facts = wirelessPeers.recordingFileFacts(made[0])
        verify(facts.readable, made[0])
        compare(facts.width, 640)
        compare(facts.height, 360)
    }

    function test_aReencodingProfileOpensTheDialog() {
        settingsStore.setRecordingOutputProfileForCamera(rig.regId, "720p30")
        const files = recordingFiles()
        const status = camera.statusMessage
        gate.requestRecording(rig.liveId())
        tryCompare(openedSpy, "count", 1)
        wait(300)
        compare(rig.liveRow().recording, false)
        compare(rig.liveRow().recordingPending, false)
        compare(camera.statusMessage, status)
        compare(recordingFiles(), files)
    }

    function test_aMixedBulkStartOpensOnceAndStartsNothing_data() {
        return [
            { tag: "wireless first", order: ["wireless", "wired"] },
            { tag: "wired first", order: ["wired", "wireless"] },
        ]
    }

    function test_aMixedBulkStartOpensOnceAndStartsNothing(data) {
        const wired = addWired(true)
        if (data.order[0] === "wired")
            moveWirelessLast()
        compare(rowTypes(), data.order)
        compare(gate.bulkRecordStopCount, 0)
        const files = recordingFiles()
        const status = camera.statusMessage
        gate.requestBulkRecordToggle()
        tryCompare(openedSpy, "count", 1)
        wait(300)
        compare(openedSpy.count, 1)
        compare(camera.statusMessage, status)
        compare(camera.activeRecordingCount(), 0)
        compare(TestCameras.liveRow(wired).recordingPending, false)
        compare(rig.liveRow().recordingPending, false)
        compare(recordingFiles(), files)
    }

    // A wired tile that does not stream is skipped, so the stream copy is
    // the only start.
    function test_bulkStartOfAStreamCopyGoesToTheManager() {
        const wired = addWired(false)
        tryVerify(function() { return TestCameras.liveRow(wired).status !== "streaming" }, 10000)
        gate.requestBulkRecordToggle()
        compare(openedSpy.count, 0)
        compare(camera.statusMessage, "전체 녹화 시작: 1대")
        tryVerify(function() { return TestCameras.recordingRuns(rig.regId) }, 20000)
        verify(!TestCameras.liveRow(wired).recording)
        wait(0)
        compare(openedSpy.count, 0)
    }

    // Rows that record or whose start is in flight are skipped; with nothing
    // else eligible the manager is asked and finds no camera to start.
    function test_theEligibleWalkSkipsRecordingAndStartingRows_data() {
        return [
            { tag: "recording", waitForRun: true },
            { tag: "starting", waitForRun: false },
        ]
    }

    function test_theEligibleWalkSkipsRecordingAndStartingRows(data) {
        const wired = addWired(false)
        tryVerify(function() { return TestCameras.liveRow(wired).status !== "streaming" }, 10000)
        gate.requestRecording(rig.liveId())
        if (data.waitForRun)
            tryVerify(function() { return TestCameras.recordingRuns(rig.regId) }, 20000)
        else
            verify(rig.liveRow().recordingPending || rig.liveRow().recordingStatus === "starting")
        gate.requestRecordingAllEligible()
        compare(openedSpy.count, 0)
        compare(camera.statusMessage, "녹화 가능한 슬롯이 없습니다")
        tryVerify(function() { return TestCameras.recordingRuns(rig.regId) }, 20000)
        wait(0)
        compare(openedSpy.count, 0)
    }

    // While the stream copy records, or is still starting, the bulk button
    // takes its stop branch: no dialog, although the wired camera beside it
    // would need an encoder.
    function test_bulkWhileRecordingTakesTheStopBranch() {
        addWired(true)
        gate.requestRecording(rig.liveId())
        verify(rig.liveRow().recordingPending, "the start is in flight")
        verify(gate.bulkRecordStopCount > 0)
        // Starting: nothing can be stopped yet, and nothing else starts.
        gate.requestBulkRecordToggle()
        compare(openedSpy.count, 0)
        tryVerify(function() { return TestCameras.recordingRuns(rig.regId) }, 20000)
        compare(gate.bulkRecordStopCount, 1)
        gate.requestBulkRecordToggle()
        compare(camera.statusMessage, "전체 녹화 종료: 1대")
        tryVerify(function() { return camera.activeRecordingCount() === 0 }, 20000)
        wait(0)
        compare(openedSpy.count, 0)
    }
}

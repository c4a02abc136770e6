import QtQuick
import QtTest
import MAVOCameraManager
import MainPageTest
import "../../support/qml"
import "../testcameras.js" as TestCameras

// The encoder check with a wireless camera that really streams on the real
// camera manager beside a streaming wired test camera, on a PC with an
// encoder: every request goes on to the manager and the dialog never opens.
// The cases without an encoder run in noencoder/tst_encodergatewireless.qml.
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

    // The real camera manager, counting the requirement's look-ups to show
    // that availability is asked first.
    QtObject {
        id: countingCamera
        readonly property bool h264EncoderAvailable: camera.h264EncoderAvailable
        readonly property var activeCameras: camera.activeCameras
        property int infoCalls: 0
        function recordingInfo(id) { ++infoCalls; return camera.recordingInfo(id) }
        function toggleRecording(id) { camera.toggleRecording(id) }
        function startRecordingAllEligible() { return camera.startRecordingAllEligible() }
        function activeRecordingCount() { return camera.activeRecordingCount() }
        function canStopRecordingAll() { return camera.canStopRecordingAll() }
        function stopRecordingAll() { return camera.stopRecordingAll() }
    }

    RecordingRequestGate {
        id: gate
        cameraService: countingCamera
        encoderDialog: encoderDialog
    }

    SignalSpy {
        id: openedSpy
        target: encoderDialog
        signalName: "opened"
    }

    // Without an encoder no wired camera records or stays pending (its start
    // fails at once), so the walk's skip of such rows, which would otherwise
    // need an encoder, is shown on a stand-in that holds exactly the members
    // the check reads and calls.
    QtObject {
        id: fakeCamera
        property bool h264EncoderAvailable: false
        property string recordingOutputProfile: "original"
        property var activeCameras: []
        property var calls: []
        function recordingInfo(id) {
            const row = activeCameras.filter(function(r) { return r.id === id })[0]
            return { recording: !!(row && row.recording), recordingOutputProfile: recordingOutputProfile }
        }
        function toggleRecording(id) { calls = calls.concat(["toggle " + id]) }
        function startRecordingAllEligible() { calls = calls.concat(["startAll"]); return 0 }
        function activeRecordingCount() {
            return activeCameras.filter(function(r) { return r.recording || r.recordingPending }).length
        }
        function canStopRecordingAll() { return activeRecordingCount() > 0 }
        function stopRecordingAll() { calls = calls.concat(["stopAll"]); return 0 }
    }

    RecordingRequestGate {
        id: fakeGate
        cameraService: fakeCamera
        encoderDialog: encoderDialog
    }

    property string wiredId: ""

    function initTestCase() {
        verify(camera.h264EncoderAvailable)
        compare(rig.start(), "")
        tryVerify(function() { return rig.streaming() }, 30000, "the wireless camera streams")
    }

    function init() {
        openedSpy.clear()
    }

    function cleanup() {
        encoderDialog.close()
        tryCompare(encoderDialog, "visible", false)
        TestCameras.stopAllRecordings(testCase)
    }

    function cleanupTestCase() {
        if (wiredId !== "") {
            layout.clearSlot("slot-2")
            registry.unregisterCamera(wiredId)
            MainPageProbe.unplugTestCameras()
        }
        rig.stop()
    }

    function test_withAnEncoderTheDialogNeverOpens() {
        // The smallest profile keeps the re-encode cheap.
        settingsStore.setRecordingOutputProfileForCamera(rig.regId, "240p30")
        compare(MainPageProbe.plugTestCameras("NOLT CAMERA|/dev/video7"), 1)
        // While a wireless camera is active only an explicit scan lists it.
        camera.refreshDevices(true)
        tryVerify(function() { return camera.devices.length === 1 }, 10000, "test camera listed")
        const d = camera.devices[0]
        wiredId = registry.registerWired(d.stableKey, "", d.id, "RKA310", "701")
        verify(wiredId !== "", registry.statusMessage)
        layout.setLayoutMode("dual")
        verify(layout.assignCamera("slot-2", wiredId))
        tryVerify(function() { const r = TestCameras.liveRow(wiredId); return r !== null && r.status === "streaming" },
                  15000, "wired streams")
        countingCamera.infoCalls = 0

        gate.requestRecording(TestCameras.liveRow(wiredId).id)
        gate.requestRecording(rig.liveId())
        tryVerify(function() { return TestCameras.recordingRuns(wiredId) && TestCameras.recordingRuns(rig.regId) },
                  20000, "both record")
        compare(camera.recordingInfo(rig.liveId()).recordingStreamCopy, false)
        TestCameras.stopAllRecordings(testCase)
        gate.requestBulkRecordToggle()
        compare(camera.statusMessage, "전체 녹화 시작: 2대")
        tryVerify(function() { return TestCameras.recordingRuns(wiredId) && TestCameras.recordingRuns(rig.regId) },
                  20000, "both record again")
        wait(0)
        compare(openedSpy.count, 0)
        // Availability is asked first; the requirement is never looked at.
        compare(countingCamera.infoCalls, 0)
    }

    function test_theEligibleWalkSkipsRecordingAndPendingWiredRows() {
        fakeCamera.calls = []
        fakeCamera.activeCameras = [
            { id: "w", type: "wired", status: "streaming", recording: true, recordingPending: false },
            { id: "p", type: "wired", status: "streaming", recording: false, recordingPending: true },
            { id: "r", type: "wireless", status: "streaming", recording: false, recordingPending: false },
        ]
        fakeGate.requestRecordingAllEligible()
        wait(0)
        compare(openedSpy.count, 0)
        compare(fakeCamera.calls, ["startAll"])
    }
}

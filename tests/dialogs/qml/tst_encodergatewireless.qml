import QtQuick
import QtQuick.Controls
import QtTest
import MAVOCameraManager

// The encoder check's walk over states that need a streaming wireless camera:
// a stream copy under "original", recording or starting without an encoder,
// a wireless and a wired camera streaming side by side. A wireless camera
// streams only over a Wi-Fi link to the camera's RTSP server, which these
// services do not have (its tile waits at "connecting"; the cases the real
// manager can reach run in tst_encodergate.qml of both runs). The camera
// manager's recording members are stood in for here by a fake that holds
// exactly the members the check reads and calls, and counts recordingInfo
// to show that availability is asked first.
TestCase {
    id: testCase
    name: "EncoderGateStreamingWireless"
    width: 800
    height: 600
    visible: true
    when: windowShown

    QtObject {
        id: fakeCamera
        property bool h264EncoderAvailable: false
        property string recordingOutputProfile: "1080p30"
        property var activeCameras: []
        property var calls: []
        property int infoCalls: 0
        function recordingInfo(id) {
            ++infoCalls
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

    EncoderUnavailableDialog {
        id: encoderDialog
    }

    RecordingRequestGate {
        id: gate
        cameraService: fakeCamera
        encoderDialog: encoderDialog
    }

    SignalSpy {
        id: openedSpy
        target: encoderDialog
        signalName: "opened"
    }

    function row(id, type, status, recording, pending) {
        return { id: id, type: type, status: status || "streaming", recording: !!recording,
                 recordingPending: !!pending }
    }

    function init() {
        fakeCamera.h264EncoderAvailable = false
        fakeCamera.recordingOutputProfile = "1080p30"
        fakeCamera.activeCameras = []
        fakeCamera.calls = []
        fakeCamera.infoCalls = 0
        openedSpy.clear()
    }

    function cleanup() {
        encoderDialog.close()
        tryCompare(encoderDialog, "visible", false)
    }

    // Without an encoder only a stream copy records, so a recording to stop
    // is a wireless camera's.
    function test_stoppingARunningRecordingNeedsNoEncoder_data() {
        return [
            { tag: "wireless copy", rows: [row("r", "wireless", "streaming", true)], profile: "original" },
            { tag: "under another profile now", rows: [row("r", "wireless", "streaming", true)], profile: "720p30" },
        ]
    }

    function test_stoppingARunningRecordingNeedsNoEncoder(data) {
        fakeCamera.activeCameras = data.rows
        fakeCamera.recordingOutputProfile = data.profile
        gate.requestRecording("r")
        wait(0)
        compare(openedSpy.count, 0)
        compare(fakeCamera.calls, ["toggle r"])
    }

    function test_aMixedBulkStartOpensOnceAndStartsNothing_data() {
        return [
            { tag: "wireless first", rows: [row("r", "wireless"), row("w", "wired")] },
            { tag: "wired first", rows: [row("w", "wired"), row("r", "wireless")] },
        ]
    }

    function test_aMixedBulkStartOpensOnceAndStartsNothing(data) {
        fakeCamera.recordingOutputProfile = "original"
        fakeCamera.activeCameras = data.rows
        compare(gate.bulkRecordStopCount, 0)
        gate.requestBulkRecordToggle()
        tryCompare(openedSpy, "count", 1)
        wait(0)
        compare(openedSpy.count, 1)
        compare(fakeCamera.calls, [])
    }

    function test_bulkStartOfWirelessCopiesGoesToTheManager() {
        fakeCamera.recordingOutputProfile = "original"
        fakeCamera.activeCameras = [row("r", "wireless"), row("w", "wired", "connecting"), row("e", "wired", "error")]
        gate.requestBulkRecordToggle()
        wait(0)
        compare(openedSpy.count, 0)
        compare(fakeCamera.calls, ["startAll"])
    }

    function test_theEligibleWalkSkipsRecordingAndPendingRows() {
        fakeCamera.recordingOutputProfile = "original"
        fakeCamera.activeCameras = [row("w", "wired", "streaming", true), row("p", "wired", "streaming", false, true),
                                    row("r", "wireless")]
        gate.requestRecordingAllEligible()
        wait(0)
        compare(openedSpy.count, 0)
        compare(fakeCamera.calls, ["startAll"])
    }

    function test_bulkWhileRecordingTakesTheStopBranch() {
        fakeCamera.activeCameras = [row("w", "wired", "streaming", true), row("v", "wired")]
        compare(gate.bulkRecordStopCount, 1)
        gate.requestBulkRecordToggle()
        fakeCamera.activeCameras = [row("w", "wired", "streaming", false, true), row("v", "wired")]
        compare(gate.bulkRecordStopCount, 1)
        gate.requestBulkRecordToggle()
        wait(0)
        compare(openedSpy.count, 0)
        compare(fakeCamera.calls, ["stopAll", "stopAll"])
    }

    function test_withAnEncoderTheDialogNeverOpens() {
        fakeCamera.h264EncoderAvailable = true
        fakeCamera.activeCameras = [row("w", "wired"), row("r", "wireless")]
        gate.requestRecording("w")
        gate.requestRecording("r")
        gate.requestBulkRecordToggle()
        wait(0)
        compare(openedSpy.count, 0)
        compare(fakeCamera.calls, ["toggle w", "toggle r", "startAll"])
        // Availability is asked first; the requirement is never looked at.
        compare(fakeCamera.infoCalls, 0)
    }
}

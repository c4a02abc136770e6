import QtQuick
import QtQuick.Controls
import QtTest
import MAVOCameraManager
import "../../controls/qml/helpers.js" as Helpers

// The encoder check of the recording requests and the dialog it opens. The
// camera manager's recording members are stood in for by a fake that holds
// exactly the members the check reads and calls.
TestCase {
    id: testCase
    name: "EncoderUnavailable"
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
            // The camera's own profile, as the manager reports it; a row may
            // carry one that differs from the selected slot's.
            return { recording: !!(row && row.recording),
                     recordingOutputProfile: row && row.ownProfile ? row.ownProfile : recordingOutputProfile }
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
        if (settingsStore.language !== "ko")
            verify(settingsStore.setLanguageAndRetranslate("ko"))
    }

    function test_aWiredRecordOpensTheDialogEveryTime() {
        fakeCamera.activeCameras = [row("wired1", "wired")]
        gate.requestRecording("wired1")
        tryCompare(openedSpy, "count", 1)
        compare(fakeCamera.calls, [])
        encoderDialog.close()
        tryCompare(encoderDialog, "visible", false)
        gate.requestRecording("wired1")
        tryCompare(openedSpy, "count", 2)
        compare(fakeCamera.calls, [])
    }

    function test_singleRequests_data() {
        return [
            { tag: "stop of a running recording", rows: [row("w", "wired", "streaming", true)], id: "w",
              profile: "1080p30", opens: false },
            { tag: "wireless copy", rows: [row("r", "wireless")], id: "r", profile: "original", opens: false },
            { tag: "wireless re-encode", rows: [row("r", "wireless")], id: "r", profile: "720p30", opens: true },
            { tag: "no active row", rows: [], id: "x", profile: "original", opens: true },
            { tag: "empty id", rows: [], id: "", profile: "1080p30", opens: false, none: true },
        ]
    }

    function test_singleRequests(data) {
        fakeCamera.activeCameras = data.rows
        fakeCamera.recordingOutputProfile = data.profile
        gate.requestRecording(data.id)
        wait(0)
        compare(openedSpy.count, data.opens ? 1 : 0)
        compare(fakeCamera.calls, data.opens || data.none ? [] : ["toggle " + data.id])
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

    function test_theCameraOwnProfileDecidesNotTheSlots() {
        const copied = row("r", "wireless")
        copied.ownProfile = "original"
        fakeCamera.recordingOutputProfile = "1080p30"
        fakeCamera.activeCameras = [copied]
        gate.requestRecording("r")
        wait(0)
        compare(openedSpy.count, 0)
        compare(fakeCamera.calls, ["toggle r"])

        const encoded = row("s", "wireless")
        encoded.ownProfile = "1080p30"
        fakeCamera.recordingOutputProfile = "original"
        fakeCamera.activeCameras = [encoded]
        gate.requestRecording("s")
        tryCompare(openedSpy, "count", 1)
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

    function test_theDialog() {
        encoderDialog.open()
        tryCompare(encoderDialog, "opened", true)
        compare(encoderDialog.width, 420)
        const body = Helpers.findChild(encoderDialog.contentItem, "encoderUnavailableBodyLabel")
        const lines = body.text.split("\n")
        compare(lines.length, 7)
        compare(lines[1], "")
        compare(lines[3], "· 그래픽 드라이버를 최신 버전으로 업데이트")
        verify(body.lineCount >= 7)
        compare(body.lineHeightMode, Text.FixedHeight)
        compare(body.lineHeight, 18)
        compare(encoderDialog.encBodyHeight, body.implicitHeight + 32)
        compare(encoderDialog.height, 52 + body.implicitHeight + 32 + 68)
        // Every further laid-out line adds its fixed 18 pixels.
        const koLines = body.lineCount
        const koRest = encoderDialog.height - 18 * koLines
        compare(Helpers.findChild(encoderDialog.header, "headerTitle").text, "녹화를 시작할 수 없습니다")
        const ok = Helpers.findChild(encoderDialog.footer, "encoderUnavailableOkButton")
        compare(ok.width, 96)
        compare(ok.text, "확인")

        verify(settingsStore.setLanguageAndRetranslate("en"))
        compare(Helpers.findChild(encoderDialog.header, "headerTitle").text, "Cannot start recording")
        compare(body.text.split("\n")[2], "Please try the following:")
        compare(encoderDialog.width, 420)
        compare(encoderDialog.height - 18 * body.lineCount, koRest)
    }

    function test_everyClosingPathJustCloses_data() {
        return [
            { tag: "ok", how: "encoderUnavailableOkButton" },
            { tag: "close button", how: "encoderUnavailableCloseButton" },
            { tag: "escape", how: "escape" },
            { tag: "outside", how: "outside" },
        ]
    }

    function test_everyClosingPathJustCloses(data) {
        encoderDialog.open()
        tryCompare(encoderDialog, "opened", true)
        if (data.how === "escape")
            keyClick(Qt.Key_Escape)
        else if (data.how === "outside")
            mouseClick(testCase, 5, 5)
        else
            mouseClick(Helpers.findChild(encoderDialog.footer, data.how)
                       || Helpers.findChild(encoderDialog.header, data.how))
        tryCompare(encoderDialog, "visible", false)
        compare(fakeCamera.calls, [])
    }
}

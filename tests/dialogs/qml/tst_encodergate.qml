import QtQuick
import QtQuick.Controls
import QtTest
import MAVOCameraManager
import MainPageTest
import "../../controls/qml/helpers.js" as Helpers
import "../testcameras.js" as TestCameras

// The encoder-unavailable dialog, and the recording requests on the real
// camera manager of a PC with an H.264 encoder, where the dialog never opens.
TestCase {
    id: testCase
    name: "EncoderUnavailable"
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

    function init() {
        openedSpy.clear()
    }

    function cleanup() {
        encoderDialog.close()
        tryCompare(encoderDialog, "visible", false)
        if (settingsStore.language !== "ko")
            verify(settingsStore.setLanguageAndRetranslate("ko"))
    }

    function cleanupTestCase() {
        TestCameras.clearAll(testCase, MainPageProbe)
    }

    function test_withAnEncoderRequestsGoToTheManager() {
        TestCameras.clearAll(testCase, MainPageProbe)
        verify(camera.h264EncoderAvailable)
        const wired = TestCameras.registerStreamingCameras(testCase, MainPageProbe, "NOLT CAMERA|/dev/video7")[0]
        const wiredLive = TestCameras.streamInSlots(testCase, [wired])[0]
        const wireless = registry.registerWireless("555", "", "", "", "RKA510", "NOLT_AB12CD")
        verify(wireless !== "", registry.statusMessage)
        layout.setLayoutMode("dual")
        verify(layout.assignCamera("slot-2", wireless))
        tryVerify(function() { return TestCameras.liveRow(wireless) !== null }, 10000)
        settingsStore.setRecordingOutputProfileForCamera(wireless, "720p30")
        const wirelessLive = TestCameras.liveRow(wireless).id

        gate.requestRecording(wiredLive)
        tryVerify(function() { return TestCameras.recordingRuns(wired) }, 20000)
        // A re-encode of a wireless tile that does not stream yet: the
        // manager, not the dialog, says no.
        ignoreWarning(new RegExp("^recording-start-failed cameraId= " + wirelessLive + " reason="))
        gate.requestRecording(wirelessLive)
        compare(camera.statusMessage, "녹화할 카메라가 없습니다")

        // While one records the bulk button stops.
        compare(gate.bulkRecordStopCount, 1)
        gate.requestBulkRecordToggle()
        tryVerify(function() { return camera.activeRecordingCount() === 0 }, 20000)
        verify(!TestCameras.liveRow(wired).recording)
        // And then starts every streaming camera.
        gate.requestBulkRecordToggle()
        tryVerify(function() { return TestCameras.recordingRuns(wired) }, 20000)
        compare(openedSpy.count, 0)
        TestCameras.stopAllRecordings(testCase)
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
    }
}

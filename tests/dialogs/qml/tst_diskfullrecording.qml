import QtQuick
import QtTest
import MAVOCameraManager
import MainPageTest
import "../../controls/qml/helpers.js" as Helpers
import "../testcameras.js" as TestCameras
import "DiskFullBlocks.js" as DiskFullBlocks

// A full disk under two recording test cameras, on the real camera manager
// and the main page that opens the dialog: MAVO_RECORDING_DISK_LOW makes the
// recordings' disk check find the volume full, as it reads the variable on
// every check.
TestCase {
    id: testCase
    name: "DiskFullRecording"
    width: 1280
    height: 800
    visible: true
    when: windowShown

    Component {
        id: mainComponent
        Main {}
    }

    function cleanup() {
        MainPageProbe.setEnvironmentValue("MAVO_RECORDING_DISK_LOW", "")
    }

    function cleanupTestCase() {
        TestCameras.clearAll(testCase, MainPageProbe)
    }

    function test_aFullDiskStopsBothAndOpensTheDialogWithBothRows() {
        TestCameras.clearAll(testCase, MainPageProbe)
        const ids = TestCameras.registerStreamingCameras(testCase, MainPageProbe,
                                                         "NOLT CAMERA|/dev/video7;AV.IO HD|/dev/video8",
                                                         ["Cam A", "Cam B"])
        const page = createTemporaryObject(mainComponent, testCase)
        verify(page)
        TestCameras.streamInSlots(testCase, ids)
        const base = camera.recordingBasePath
        const before = MainPageProbe.filesBelow(base, ".mp4")

        page.requestBulkRecordToggle()
        tryVerify(function() { return TestCameras.recordingRuns(ids[0]) && TestCameras.recordingRuns(ids[1]) },
                  20000, "both record")
        // Enough of both recordings on disk (their staging files until the
        // end) to be worth salvaging.
        tryVerify(function() {
            return testFiles.filesBelow(base, ".part").reduce(function(sum, f) { return sum + testFiles.sizeOf(f) }, 0)
                > 256 * 1024
        }, 15000, "recorded bytes")

        MainPageProbe.startLogCapture()
        MainPageProbe.clearOpenedUrls()
        // The first camera whose check finds the disk full says so; the
        // manager stops the other at once, before its own check.
        ignoreWarning(new RegExp("^recording disk-low camera=(" + TestCameras.liveRow(ids[0]).id + "|"
                                 + TestCameras.liveRow(ids[1]).id + ") "))
        MainPageProbe.setEnvironmentValue("MAVO_RECORDING_DISK_LOW", "salvage")
        const dialog = Helpers.findChild(page, "diskFullDialog")
        tryCompare(dialog, "opened", true, 20000)
        MainPageProbe.setEnvironmentValue("MAVO_RECORDING_DISK_LOW", "")
        tryVerify(function() { return camera.activeRecordingCount() === 0 }, 20000, "both stopped")

        const column = Helpers.findChild(dialog.contentItem, "diskFullBodyColumn")
        tryCompare(dialog.rows, "length", 2, 5000)
        waitForItemPolished(column)
        compare(Helpers.findChild(column, "diskFullMessageLabel").text, "저장 공간이 부족해 녹화를 멈췄습니다.")
        const shown = DiskFullBlocks.blocks(column)
        compare(shown.length, 2)
        compare(shown[0].caption, "슬롯 1 · Cam A")
        compare(shown[1].caption, "슬롯 2 · Cam B")
        const made = MainPageProbe.filesBelow(base, ".mp4").filter(function(f) { return before.indexOf(f) < 0 })
        compare(made.length, 2)
        for (let i = 0; i < 2; ++i) {
            verify(shown[i].file !== null, "file line under slot " + (i + 1))
            verify(made.some(function(f) { return f.endsWith("/" + shown[i].file) }), shown[i].file)
        }
        compare(dialog.height, 52 + column.implicitHeight + 32 + 68)

        // One file URL, the manager's salvage folder; the dialog stays.
        const folder = Helpers.findChild(dialog.footer, "diskFullFolderButton")
        verify(folder.visible)
        compare(folder.text, "폴더 열기")
        mouseClick(folder)
        compare(MainPageProbe.openedUrls.length, 1)
        const url = String(MainPageProbe.openedUrls[0])
        verify(url.startsWith("file:///"), url)
        compare(decodeURIComponent(url.substring("file://".length)), dialog.folderPath)
        verify(made.some(function(f) { return f.startsWith(dialog.folderPath + "/") }))
        verify(dialog.opened)
        compare(MainPageProbe.countLogLines("disk-full-dialog-acknowledged"), 0)

        keyClick(Qt.Key_Escape)
        tryCompare(dialog, "visible", false)
        wait(0)
        compare(MainPageProbe.countLogLines("disk-full-dialog-acknowledged"), 1)
        // The manager forgot its folder.
        camera.openDiskFullSalvageFolder()
        compare(MainPageProbe.openedUrls.length, 1)
    }
}

import QtQuick
import QtTest
import MAVOCameraManager
import MainPageTest
import "../../controls/qml/helpers.js" as Helpers

// The main page on a PC without an H.264 encoder: a wired camera's record
// request opens the explanation and writes nothing.
TestCase {
    id: testCase
    name: "MainPageWithoutEncoder"
    width: 1280
    height: 800
    visible: true
    when: windowShown

    Component {
        id: mainComponent
        Main {}
    }

    function test_recordRequestOpensTheEncoderDialog() {
        const page = createTemporaryObject(mainComponent, testCase)
        verify(page)
        compare(camera.h264EncoderAvailable, false)
        MainPageProbe.plugTestCameras("NOLT CAMERA|/dev/video7")
        tryCompare(camera.devices, "length", 1, 5000)
        const id = registry.registerWired(camera.devices[0].stableKey, "", camera.devices[0].id, "RKA310", "11")
        verify(id !== "", registry.statusMessage)
        verify(layout.assignCamera("slot-1", id))
        tryVerify(function() {
            const row = page.activeCameraByRegisteredId(id)
            return row !== null && row.status === "streaming"
        }, 10000)
        const liveId = page.activeCameraByRegisteredId(id).id
        verify(page.recordingRequiresH264Encoder(liveId))
        page.requestRecording(liveId)
        const dialog = Helpers.findChild(page, "encoderUnavailableDialog")
        tryCompare(dialog, "opened", true)
        wait(500)
        const base = camera.recordingBasePath
        compare(MainPageProbe.filesBelow(base, ".part"), [])
        compare(MainPageProbe.filesBelow(base, ".mp4"), [])
        compare(page.activeCameraByRegisteredId(id).recording, false)
        dialog.close()
        tryCompare(dialog, "visible", false)
        verify(layout.clearSlot("slot-1"))
        registry.unregisterCamera(id)
    }
}

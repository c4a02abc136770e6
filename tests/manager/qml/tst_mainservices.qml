import QtQuick
import QtTest
import MAVOCameraManager

// The main page on the real services: every context property is set while
// it is created, and the camera manager lists the test cameras.
TestCase {
    name: "MainOnRealServices"
    when: windowShown

    Component {
        id: mainComponent
        Main {
            property var seenAtCreation: [settingsStore, registry, camera, layout, cameraSettings,
                                          wifiConnect, wifiChannelSurvey, digitOnlyIme]
        }
    }

    function test_servicesArePublishedBeforeTheMainPage() {
        const page = createTemporaryObject(mainComponent, this)
        verify(page)
        compare(page.seenAtCreation.length, 8)
        for (let i = 0; i < page.seenAtCreation.length; ++i)
            verify(page.seenAtCreation[i] !== null && page.seenAtCreation[i] !== undefined, "property " + i)
    }

    function test_cameraListsTheTestCameras() {
        tryVerify(function() { return camera.devices.length === 2 }, 5000)
        const names = camera.devices.map(function(d) { return d.name }).sort()
        compare(names, ["AV.IO HD", "NOLT CAMERA"])
        const nolt = camera.devices.filter(function(d) { return d.name === "NOLT CAMERA" })[0]
        compare(nolt.id, "cam_7037daa196b3")
        compare(nolt.discoveryOrdinal, 1)
        compare(camera.stableKeyForDevice(nolt.id), "/dev/video7")
        verify(!camera.refreshing)
        compare(registry.count, 0)
    }
}

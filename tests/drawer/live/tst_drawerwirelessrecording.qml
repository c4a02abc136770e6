import QtQuick
import QtTest
import MAVOCameraManager
import "../qml"
import "../../support/qml"

// A wireless camera that streams and records on the real camera manager:
// the migration of its stream-copy profile, and what its recording locks in
// the drawer (the channel, both recording pickers; not the network name).
TestCase {
    id: testCase
    name: "DrawerWirelessRecording"
    when: windowShown
    visible: true
    width: 1000
    height: 700

    WirelessCameraRig {
        id: rig
    }

    Component {
        id: hostComponent
        DrawerHost {}
    }

    property var host: null
    property var drawer: null

    function initTestCase() {
        compare(rig.start(), "")
        tryVerify(function() { return rig.streaming() }, 30000)
    }

    function cleanupTestCase() {
        rig.stop()
    }

    function openDrawer() {
        host = createTemporaryObject(hostComponent, testCase)
        drawer = host.drawer
        host.requestSettingsDrawer(rig.liveId(), "slot-1")
        verify(drawer.open)
        verify(drawer.isWireless)
        tryVerify(function() { return !cameraSettings.busy && cameraSettings.wifiSsidKnown
                               && cameraSettings.wifiChannelKnown }, 5000)
    }

    function cleanup() {
        if (drawer)
            drawer.open = false
        tryVerify(function() { return camera.activeRecordingCount() === 0 }, 15000)
    }

    function test_streamCopyProfileIsMigrated() {
        // Left from older settings: the stream stored as received.
        settingsStore.setRecordingOutputProfileForCamera(rig.regId, "original")
        compare(settingsStore.recordingOutputProfileForCamera(rig.regId), "original")
        openDrawer()
        // The profile that matches the stream as it arrives, 640×360 at 30.
        compare(settingsStore.recordingOutputProfileForCamera(rig.regId), "360p30")
        drawer.tabIndex = 1
        compare(findChild(drawer, "outputProfileCombo").displayText, "360p 30fps")
        verify(!drawer.usesStreamCopyRecording)
        verify(drawer.encodingQualitySelectable)
        verify(findChild(drawer, "encodingQualityCombo").enabled)
        verify(camera.recordingReencodeAvailable())
        verify(findChild(drawer, "outputProfileCombo").profileEnabled("720p30"))
    }

    function test_recordingLocksTheChannelAndThePickers() {
        // The smallest profile keeps the re-encoding cheap.
        settingsStore.setRecordingOutputProfileForCamera(rig.regId, "240p30")
        openDrawer()
        const channel = findChild(drawer, "wifiChannelCombo")
        const apply = findChild(drawer, "applyWifiChannelButton")
        const lock = findChild(drawer, "wifiChannelRecordingLock")
        channel.currentIndex = 3
        channel.activated(3)
        verify(apply.enabled)
        verify(!lock.visible)

        const live = rig.liveId()
        const before = testFiles.filesBelow(camera.recordingBasePath, ".mp4")
        camera.startRecording(live)
        tryVerify(function() { return drawer.cameraRecording }, 15000)
        verify(lock.visible)
        compare(lock.text, "녹화 중에는 채널을 변경할 수 없습니다.")
        verify(!channel.enabled)
        verify(!apply.enabled)
        compare(drawer.draftWifiChannel, 3, "the draft survives the lock")
        verify(findChild(drawer, "ssidField").enabled, "a recording does not lock the name")
        drawer.tabIndex = 1
        verify(!findChild(drawer, "outputProfileCombo").enabled)
        verify(!findChild(drawer, "encodingQualityCombo").enabled)
        drawer.tabIndex = 0

        const ticks = camera.frameTicks[live] || 0
        tryVerify(function() { return (camera.frameTicks[live] || 0) >= ticks + 20 }, 15000)
        camera.stopRecording(live)
        tryVerify(function() { return !drawer.cameraRecording && !drawer.recordingPending }, 20000)
        verify(!lock.visible)
        verify(channel.enabled)
        verify(apply.enabled)
        compare(drawer.draftWifiChannel, 3)

        let made = []
        tryVerify(function() {
            made = testFiles.filesBelow(camera.recordingBasePath, ".mp4").filter(function(p) { return before.indexOf(p) < 0 })
            return made.length === 1
        }, 20000)
        const facts = wirelessPeers.recordingFileFacts(made[0])
        verify(facts.readable, made[0])
        compare(facts.width, 426)
        compare(facts.height, 240)
    }
}

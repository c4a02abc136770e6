import QtQuick
import QtTest
import MAVOCameraManager
import "../qml"

// The Recording tab on the real camera manager and settings store, with
// streaming test cameras in both slots: which scope it reads and writes, the
// migration of older profiles, the lock while the camera records and the
// profile the next recording uses.
TestCase {
    id: testCase
    name: "DrawerRecording"
    when: windowShown
    visible: true
    width: 1000
    height: 700

    Component {
        id: hostComponent
        DrawerHost {}
    }

    property var host: null
    property var drawer: null
    // Registrations of the slot cameras: A (640×360 at 30) in slot 1, B
    // (1920×1080 at 15) in slot 2.
    property string regA: ""
    property string regB: ""

    function deviceNamed(name) {
        const list = camera.devices || []
        for (let i = 0; i < list.length; ++i) {
            if (list[i].name === name)
                return list[i]
        }
        return null
    }

    function liveRow(regId) {
        const rows = camera.activeCameras || []
        for (let i = 0; i < rows.length; ++i) {
            if (rows[i].registeredCameraId === regId)
                return rows[i]
        }
        return null
    }

    function streaming(row) {
        return row !== null && row.status === "streaming"
    }

    function initTestCase() {
        compare(drawerPeers.plugTestCameras(
                    "Cam A|/dev/video7|video/x-raw,format=YUY2,width=640,height=360,framerate=30/1;"
                    + "Cam B|/dev/video8|video/x-raw,format=YUY2,width=1920,height=1080,framerate=15/1"), 2)
        camera.refreshDevices(true)
        tryVerify(function() { return deviceNamed("Cam A") && deviceNamed("Cam B") }, 10000)
        const a = deviceNamed("Cam A")
        const b = deviceNamed("Cam B")
        regA = registry.registerWired(a.stableKey, "", a.id, "RKA510", "601")
        regB = registry.registerWired(b.stableKey, "", b.id, "RKA510", "602")
        verify(regA !== "" && regB !== "", registry.statusMessage)
        layout.setLayoutMode("dual")
        verify(layout.assignCamera("slot-1", regA))
        verify(layout.assignCamera("slot-2", regB))
        tryVerify(function() { return streaming(liveRow(regA)) && streaming(liveRow(regB)) }, 20000)
    }

    function cleanupTestCase() {
        layout.clearSlot("slot-1")
        layout.clearSlot("slot-2")
        drawerPeers.unplugTestCameras()
    }

    function openFor(cameraId, slot) {
        host = createTemporaryObject(hostComponent, testCase)
        drawer = host.drawer
        host.requestSettingsDrawer(cameraId, slot)
        verify(drawer.open)
        drawer.tabIndex = 1
        // The page's layout settles on the next frame.
        waitForRendering(drawer)
    }

    function cleanup() {
        if (drawer)
            drawer.open = false
        tryVerify(function() { return camera.activeRecordingCount() === 0 }, 15000)
    }

    function labels(combo) {
        const out = []
        for (let i = 0; i < combo.count; ++i)
            out.push(combo.textAt(i))
        return out
    }

    function chooseRow(combo, index) {
        mouseClick(combo)
        tryVerify(function() { return combo.popup.opened }, 2000)
        const rowItem = findChild(combo.popup.contentItem, "outputProfileRow" + index)
        if (rowItem)
            mouseClick(rowItem)
        else
            combo.activated(index)
        tryVerify(function() { return !combo.popup.visible }, 2000)
    }

    function test_rows() {
        openFor(liveRow(regA).id, "slot-1")
        compare(labels(findChild(drawer, "outputProfileCombo")),
                ["1080p 30fps", "1080p 15fps", "720p 30fps", "540p 30fps", "360p 30fps", "480p 30fps", "240p 30fps"])
        compare(labels(findChild(drawer, "encodingQualityCombo")), ["표준", "고품질 (고용량)", "절약"])
        compare(drawer.encodingQualityModel[1].dangerSuffixAfter, " (")
        verify(!findChild(drawer, "drawerStatusLine").visible)
        verify(!findChild(drawer, "recordingQueueDropWarning").visible, "a camera that never recorded dropped nothing")
    }

    // The camera in slot 2: the manager gave it the profile that matches its
    // mode when it was assigned; the drawer's choice is the camera's alone,
    // and its next recording is made in that profile, locked while it runs.
    function test_slotTwoCameraChoiceAppliesToItsNextRecording() {
        settingsStore.setRecordingOutputProfileForSlot(2, "1080p15")
        settingsStore.setRecordingEncodingQualityForSlot(2, "lossless")
        const live = liveRow(regB).id
        openFor(live, "slot-2")
        const combo = findChild(drawer, "outputProfileCombo")
        const quality = findChild(drawer, "encodingQualityCombo")
        compare(drawer.recSlotIndex, 2)
        compare(drawer.recordingPrefsSlotIndex, 2)
        compare(combo.displayText, "1080p 15fps")
        compare(quality.displayText, "표준", "a registered camera without its own quality shows standard")

        chooseRow(combo, 2)
        compare(combo.displayText, "720p 30fps")
        compare(settingsStore.recordingOutputProfileForCamera(regB), "720p30")
        const jsonText = JSON.stringify(JSON.parse(drawerPeers.settingsJsonText()))
        verify(jsonText.indexOf("\"" + regB + "\":\"720p30\"") >= 0, jsonText)
        compare(drawerPeers.nativeSetting("recording/cameraOutputProfiles")[regB], "720p30")
        compare(drawerPeers.nativeSetting("recording/slot/2/outputProfile"), "1080p15")
        compare(settingsStore.recordingOutputProfileForSlot(2), "1080p15")
        compare(settingsStore.recordingEncodingQualityForSlot(2), "lossless")

        const before = testFiles.filesBelow(camera.recordingBasePath, ".mp4")
        verify(combo.enabled && quality.enabled)
        camera.startRecording(live)
        verify(drawer.recordingPending || drawer.cameraRecording)
        verify(!combo.enabled, "locked from the start request on")
        verify(!quality.enabled)
        tryVerify(function() { return drawer.cameraRecording }, 15000)
        verify(!combo.enabled)
        verify(!quality.enabled)
        // Some frames into the file.
        const ticks = camera.frameTicks[live] || 0
        tryVerify(function() { return (camera.frameTicks[live] || 0) >= ticks + 20 }, 15000)
        camera.stopRecording(live)
        verify(!combo.enabled, "still locked while the stop runs")
        tryVerify(function() { return !drawer.cameraRecording && !drawer.recordingPending }, 20000)
        verify(combo.enabled)
        verify(quality.enabled)

        let made = []
        tryVerify(function() {
            made = testFiles.filesBelow(camera.recordingBasePath, ".mp4").filter(function(p) { return before.indexOf(p) < 0 })
            return made.length === 1
        }, 20000)
        const facts = wirelessPeers.recordingFileFacts(made[0])
        verify(facts.readable, made[0])
        compare(facts.width, 1280)
        compare(facts.height, 720)
    }

    function test_olderWiredProfilesAreMigrated() {
        for (const old of ["source", "original", "auto"]) {
            // Stored while no drawer exists, as in older settings.
            settingsStore.setRecordingOutputProfileForCamera(regA, old)
            compare(settingsStore.recordingOutputProfileForCamera(regA), "original", old)
            openFor(liveRow(regA).id, "slot-1")
            // The camera's mode, 640×360 at 30, gives its profile.
            compare(settingsStore.recordingOutputProfileForCamera(regA), "360p30", old)
            compare(findChild(drawer, "outputProfileCombo").displayText, "360p 30fps")
            drawer.open = false
            host.destroy()
            tryVerify(function() { return host === null }, 2000)
        }
    }
}

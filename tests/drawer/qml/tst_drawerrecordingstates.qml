import QtQuick
import QtTest
import MAVOCameraManager

// The Recording tab over the real settings store in the states of a camera
// that the real camera manager does not hold long enough to test (its tests
// on the real manager are in the recording test area): a registered camera
// in slot 2 without a profile of its own (the manager stores the profile
// that matches its mode when it is assigned, so only older settings have
// one), a live camera without a registration (the next slot sync, at the
// latest after the periodic device listing, stops it), frames dropped by the
// recording queue (a stalled encoder), and a wired camera whose mode is
// unknown (a listed device always reports its modes).
TestCase {
    id: testCase
    name: "DrawerRecordingStates"
    when: windowShown
    visible: true
    width: 1000
    height: 700

    FakeCamera {
        id: fakeCamera
    }

    Component {
        id: hostComponent
        DrawerHost {}
    }

    property var host: null
    property var drawer: null

    function initTestCase() {
        verify(wirelessPeers.startHttp())
        drawerPeers.publishCamera(fakeCamera)
    }

    function cleanupTestCase() {
        drawerPeers.restoreCamera()
    }

    function openFor(row, slot) {
        fakeCamera.activeCameras = [row]
        fakeCamera.selectedCameraId = ""
        host = createTemporaryObject(hostComponent, testCase)
        drawer = host.drawer
        host.requestSettingsDrawer(row.id, slot)
        drawer.tabIndex = 1
        // The page's layout settles on the next frame.
        waitForRendering(drawer)
    }

    function cleanup() {
        if (drawer)
            drawer.open = false
        fakeCamera.infos = ({})
        fakeCamera.currentFormats = ({})
        fakeCamera.reencodeAvailable = true
    }

    function wired(id, reg) {
        return { id: id, name: "Wired " + id, type: "wired", status: "streaming", registeredCameraId: reg,
                 cameraModel: "RKA510" }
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

    function test_cameraInSlotTwoFollowsItsSlotUntilItHasItsOwn() {
        settingsStore.setRecordingOutputProfileForSlot(2, "1080p15")
        settingsStore.setRecordingEncodingQualityForSlot(2, "lossless")
        fakeCamera.setInfo("camS", { slotIndex: 2 })
        openFor(wired("camS", "reg-slot2"), "slot-2")
        const combo = findChild(drawer, "outputProfileCombo")
        compare(drawer.recordingPrefsSlotIndex, 2)
        compare(combo.displayText, "1080p 15fps")
        verify(!settingsStore.hasRecordingOutputProfileForCamera("reg-slot2"), "showing stores nothing")
        compare(findChild(drawer, "encodingQualityCombo").displayText, "표준",
                "a registered camera without its own quality shows standard")

        chooseRow(combo, 2)
        compare(settingsStore.recordingOutputProfileForCamera("reg-slot2"), "720p30")
        const json = JSON.parse(drawerPeers.settingsJsonText())
        const jsonText = JSON.stringify(json)
        verify(/"reg-slot2":"720p30"/.test(jsonText), jsonText)
        compare(drawerPeers.nativeSetting("recording/cameraOutputProfiles")["reg-slot2"], "720p30")
        compare(drawerPeers.nativeSetting("recording/slot/2/outputProfile"), "1080p15")
        compare(settingsStore.recordingOutputProfileForSlot(2), "1080p15")
        compare(combo.displayText, "720p 30fps")
    }

    // The manager reports slot 1 for a camera in no slot, and a camera
    // without a registration is in none: its choices are slot 1's, whatever
    // slot the drawer was opened for.
    function test_unregisteredCameraWritesTheSlotItReports() {
        fakeCamera.setInfo("camU", { slotIndex: 1 })
        const slotTwo = settingsStore.recordingEncodingQualityForSlot(2)
        openFor(wired("camU", ""), "slot-2")
        compare(drawer.recordingPrefsSlotIndex, 1)
        const quality = findChild(drawer, "encodingQualityCombo")
        mouseClick(quality)
        tryVerify(function() { return quality.popup.opened }, 2000)
        quality.currentIndex = 2
        quality.activated(2)
        quality.popup.close()
        compare(settingsStore.recordingEncodingQualityForSlot(1), "high_performance")
        compare(settingsStore.recordingEncodingQualityForSlot(2), slotTwo)
    }

    // A camera without a registration that the manager reports in slot 2,
    // whose slot keeps an older "source" profile: opened without a slot or
    // from the layout-zoom tile, the drawer takes the slot from the camera's
    // recording info and replaces the stored profile with the one matching
    // the camera's mode. The write comes back to the drawer as a change of
    // the stored preferences, while it is still taking in the info.
    function test_slotTwoSourceProfileOfACameraWithoutRegistration_data() {
        return [{ tag: "no slot", slot: "" }, { tag: "zoom", slot: "zoom" }]
    }

    function test_slotTwoSourceProfileOfACameraWithoutRegistration(data) {
        settingsStore.setRecordingOutputProfileForSlot(2, "source")
        fakeCamera.setInfo("camZ", { slotIndex: 2 })
        fakeCamera.currentFormats = { camZ: { width: 1280, height: 720, fps: 30 } }
        openFor(wired("camZ", ""), data.slot)
        compare(drawer.targetSlotId, data.slot)
        compare(drawer.recordingPrefsSlotIndex, 2)
        compare(settingsStore.recordingOutputProfileForSlot(2), "720p30")
        compare(findChild(drawer, "outputProfileCombo").displayText, "720p 30fps")
    }

    function test_queueDropsWarn() {
        openFor(wired("camQ", "reg-q"), "slot-1")
        const warning = findChild(drawer, "recordingQueueDropWarning")
        verify(!warning.visible)
        fakeCamera.setInfo("camQ", { recordingQueueDrops: 3 })
        verify(warning.visible)
        compare(warning.text, "녹화 큐 드롭: 3 — 영상 품질을 표준/절약으로 선택하세요.")
    }

    function test_unknownWiredSourceKeepsTheStoredValue() {
        settingsStore.setRecordingOutputProfileForCamera("reg-unknown", "auto")
        openFor(wired("camX", "reg-unknown"), "slot-1")
        compare(settingsStore.recordingOutputProfileForCamera("reg-unknown"), "original")
        compare(findChild(drawer, "outputProfileCombo").displayText, "1080p 30fps")
        // The format settles: the next sync migrates.
        fakeCamera.currentFormats = { camX: { width: 640, height: 360, fps: 30 } }
        fakeCamera.formatsChanged()
        compare(settingsStore.recordingOutputProfileForCamera("reg-unknown"), "360p30")
    }
}

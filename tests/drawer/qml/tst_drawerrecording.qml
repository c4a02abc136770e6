import QtQuick
import QtTest
import MAVOCameraManager

// The Recording tab over the real settings store: which scope it reads and
// writes, the migration of older profiles and the locks.
TestCase {
    id: testCase
    name: "DrawerRecording"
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
        verify(drawerPeers.startHttp())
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

    function wireless(id, reg) {
        return { id: id, name: "Wireless " + id, type: "wireless", status: "streaming", registeredCameraId: reg }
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
        openFor(wired("camR", "reg-rows"), "slot-1")
        compare(labels(findChild(drawer, "outputProfileCombo")),
                ["1080p 30fps", "1080p 15fps", "720p 30fps", "540p 30fps", "360p 30fps", "480p 30fps", "240p 30fps"])
        compare(labels(findChild(drawer, "encodingQualityCombo")), ["표준", "고품질 (고용량)", "절약"])
        compare(drawer.encodingQualityModel[1].dangerSuffixAfter, " (")
        verify(!findChild(drawer, "drawerStatusLine").visible)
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

    function test_unregisteredCameraWritesItsSlot() {
        fakeCamera.setInfo("camU", { slotIndex: 2 })
        openFor(wired("camU", ""), "slot-2")
        const quality = findChild(drawer, "encodingQualityCombo")
        mouseClick(quality)
        tryVerify(function() { return quality.popup.opened }, 2000)
        quality.currentIndex = 2
        quality.activated(2)
        quality.popup.close()
        compare(settingsStore.recordingEncodingQualityForSlot(2), "high_performance")
    }

    function test_queueDropsWarn() {
        openFor(wired("camQ", "reg-q"), "slot-1")
        const warning = findChild(drawer, "recordingQueueDropWarning")
        verify(!warning.visible)
        fakeCamera.setInfo("camQ", { recordingQueueDrops: 3 })
        verify(warning.visible)
        compare(warning.text, "녹화 큐 드롭: 3 — 영상 품질을 표준/절약으로 선택하세요.")
    }

    function test_lockedWhileRecording() {
        openFor(wired("camK", "reg-k"), "slot-1")
        const profile = findChild(drawer, "outputProfileCombo")
        const quality = findChild(drawer, "encodingQualityCombo")
        verify(profile.enabled)
        verify(quality.enabled)
        fakeCamera.setRow("camK", { recording: true })
        verify(!profile.enabled)
        verify(!quality.enabled)
        fakeCamera.setRow("camK", { recording: false, recordingPending: true })
        verify(!profile.enabled)
        fakeCamera.setRow("camK", { recordingPending: false })
        verify(profile.enabled)
    }

    function test_wirelessWithoutReencodeIsLocked() {
        fakeCamera.reencodeAvailable = false
        openFor(wireless("camN", "reg-n"), "slot-1")
        const profile = findChild(drawer, "outputProfileCombo")
        const quality = findChild(drawer, "encodingQualityCombo")
        verify(profile.enabled, "the picker stays open; its rows are locked")
        verify(!profile.profileEnabled("720p30"))
        verify(!quality.enabled)
        const holder = findChild(drawer, "outputProfileHolder")
        mouseMove(holder, holder.width / 2, holder.height / 2)
        wait(200)
        verify(!holder.ToolTip.visible, "the tip waits its delay")
        tryVerify(function() { return holder.ToolTip.toolTip.visible }, 2000)
        compare(holder.ToolTip.text, "무선 재인코딩에 필요한 디코더/인코더가 없습니다.")

        // A keyboard choice of a locked row changes nothing stored.
        const before = drawer.drawerRecordingOutputProfile
        profile.currentIndex = 3
        profile.activated(3)
        compare(drawer.drawerRecordingOutputProfile, before)
        compare(profile.currentIndex, 0)
    }

    function test_olderProfilesAreMigrated() {
        settingsStore.setRecordingOutputProfileForCamera("reg-old", "original")
        compare(settingsStore.recordingOutputProfileForCamera("reg-old"), "original")
        openFor(wireless("camO", "reg-old"), "slot-1")
        compare(settingsStore.recordingOutputProfileForCamera("reg-old"), "1080p30")
        compare(findChild(drawer, "outputProfileCombo").displayText, "1080p 30fps")

        settingsStore.setRecordingOutputProfileForCamera("reg-src", "source")
        fakeCamera.currentFormats = { camF: { width: 1280, height: 720, fps: 60 } }
        openFor(wired("camF", "reg-src"), "slot-1")
        compare(settingsStore.recordingOutputProfileForCamera("reg-src"), "720p30")
        compare(findChild(drawer, "outputProfileCombo").displayText, "720p 30fps")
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

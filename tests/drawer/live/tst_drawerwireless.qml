import QtQuick
import QtTest
import MAVOCameraManager
import "../qml"
import "../../support/qml"

// A streaming wireless camera's image settings in the drawer, written
// through to the HTTP camera simulator.
TestCase {
    id: testCase
    name: "DrawerWireless"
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
    }

    function cleanupTestCase() {
        rig.stop()
    }

    function init() {
        wirelessPeers.clearHttpScripts()
        wirelessPeers.setDisplaySettings({ flip: 1, mirror: 0, showgrid: 0, shading: 0, sense: 3 })
        tryVerify(function() { return rig.streaming() }, 30000)
        host = createTemporaryObject(hostComponent, testCase)
        drawer = host.drawer
        host.requestSettingsDrawer(rig.liveId(), "slot-1")
        tryVerify(function() { return cameraSettings.settingsReady && !cameraSettings.busy && !drawer.syncingDraft }, 5000)
        wirelessPeers.clearHttpRequests()
    }

    function cleanup() {
        drawer.open = false
    }

    function dispPosts() {
        return wirelessPeers.httpPostBodies("/httpapi/disp").map(function(body) { return JSON.parse(body) })
    }

    // Drags the handle across the track step by step, noting the readouts.
    function dragShadingTo(fraction) {
        const slider = findChild(drawer, "shadingSlider")
        const readout = findChild(drawer, "shadingReadout")
        const handle = slider.handle
        const y = slider.height / 2
        let x = handle.x + handle.width / 2
        const target = slider.leftPadding + 8 + fraction * (slider.availableWidth - 16)
        const seen = []
        mousePress(slider, x, y)
        const steps = 24
        const dx = (target - x) / steps
        for (let i = 1; i <= steps; ++i) {
            mouseMove(slider, x + dx * i, y)
            verify(Number.isInteger(slider.value), "value " + slider.value)
            seen.push(readout.text)
        }
        compare(dispPosts().length, 0, "nothing is sent while dragging")
        mouseRelease(slider, target, y)
        return seen
    }

    function test_rowsOfAWirelessCamera() {
        compare(findChild(drawer, "focusWirelessTitle").text, "그리드 표시 (Show Grid)")
        verify(findChild(drawer, "flipSwitch").checked)
        verify(!findChild(drawer, "mirrorSwitch").checked)
        compare(findChild(drawer, "senseReadout").text, "3")
        verify(!findChild(drawer, "flipWiredRow").visible)
        verify(!findChild(drawer, "wiredApplyButton").visible)
        verify(!findChild(drawer, "wiredSelectionHint").visible)
        verify(!findChild(drawer, "settingsPortSection").visible)
        verify(findChild(drawer, "reloadButton").visible)
    }

    function test_dragWritesOnceOnRelease() {
        const seen = dragShadingTo(1.0)
        for (const text of seen)
            verify(/^\d$/.test(text), "readout " + text)
        compare(seen[seen.length - 1], "9")
        tryVerify(function() { return !cameraSettings.busy && dispPosts().length === 1 }, 5000)
        wait(100)
        const posts = dispPosts()
        compare(posts.length, 1)
        compare(posts[0].shading, 9)
        compare(cameraSettings.statusMessage, "설정 저장 완료")
        compare(findChild(drawer, "shadingReadout").text, "9")
        compare(drawer.draftShading, 9)
    }

    function test_failedWriteKeepsTheAttempt() {
        wirelessPeers.setHttpPostReply("/httpapi/disp", 500, "")
        dragShadingTo(4 / 9)
        tryVerify(function() { return !cameraSettings.busy && cameraSettings.lastError !== "" }, 5000)
        const status = findChild(drawer, "drawerStatusLine")
        verify(status.visible)
        compare(status.text, "설정을 저장하지 못했습니다. 카메라 HTTP 상태 500")
        verify(Qt.colorEqual(status.color, "#FF6F6F"))
        compare(findChild(drawer, "shadingReadout").text, "4")
        compare(findChild(drawer, "shadingSlider").value, 4)
        compare(drawer.draftShading, 4)
    }

    function test_switchWritesThrough() {
        const sw = findChild(drawer, "mirrorSwitch")
        mouseClick(sw)
        compare(drawer.draftMirror, 1)
        verify(cameraSettings.busy)
        verify(!sw.enabled)
        tryVerify(function() { return !cameraSettings.busy }, 5000)
        const posts = dispPosts()
        compare(posts.length, 1)
        compare(posts[0].mirror, 1)
        verify(sw.checked)
    }

    function test_reloadReadsAgain() {
        wirelessPeers.setDisplaySettings({ flip: 0, mirror: 1, showgrid: 1, shading: 6, sense: 10 })
        mouseClick(findChild(drawer, "reloadButton"))
        tryVerify(function() { return cameraSettings.settingsReady && !cameraSettings.busy && !drawer.syncingDraft }, 5000)
        verify(!findChild(drawer, "flipSwitch").checked)
        verify(findChild(drawer, "focusSwitch").checked)
        compare(findChild(drawer, "shadingReadout").text, "6")
        compare(findChild(drawer, "senseReadout").text, "10")
    }
}

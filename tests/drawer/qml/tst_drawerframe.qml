import QtQuick
import QtTest
import MAVOCameraManager

// The drawer's frame on the real camera settings service, with two wireless
// cameras answered by the HTTP camera simulator.
TestCase {
    id: testCase
    name: "DrawerFrame"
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

    SignalSpy {
        id: bindSpy
        target: cameraSettings
        // Every bind announces the cleared wired capability once; a wireless
        // camera's reads never touch it.
        signalName: "wiredCapabilityChanged"
    }

    property var host: null
    property var drawer: null
    property var clearOrder: []

    Connections {
        target: cameraSettings
        function onWifiSsidApplyStateChanged() { testCase.clearOrder.push("ssid:" + cameraSettings.wifiSsidApplyState) }
        function onWifiChannelApplyStateChanged() { testCase.clearOrder.push("channel:" + cameraSettings.wifiChannelApplyState) }
    }

    function row(id, name, status) {
        return { id: id, name: name, type: "wireless", status: status, registeredCameraId: "reg-" + id }
    }

    function initTestCase() {
        verify(drawerPeers.startHttp())
        drawerPeers.publishCamera(fakeCamera)
    }

    function cleanupTestCase() {
        drawerPeers.restoreCamera()
    }

    function init() {
        drawerPeers.clearHttpScripts()
        fakeCamera.activeCameras = [row("camA", "Cam A", "streaming"), row("camB", "Cam B", "streaming")]
        fakeCamera.selectedCameraId = ""
        host = createTemporaryObject(hostComponent, testCase)
        verify(host)
        drawer = host.drawer
        bindSpy.clear()
    }

    function settle() {
        tryVerify(function() { return cameraSettings.settingsReady && !cameraSettings.busy }, 5000)
    }

    function test_oneBindPerRequest() {
        host.requestSettingsDrawer("camA", "slot-1")
        compare(bindSpy.count, 1)
        verify(drawer.open)
        compare(cameraSettings.cameraId, "camA")
        compare(findChild(drawer, "drawerTitle").text, "설정 · Cam A")
        compare(findChild(drawer, "drawerPanel").x, drawer.width - 360)
        compare(drawer.contentColumnWidth, 318)
        compare(findChild(drawer, "imageCol").width, 318)

        host.requestSettingsDrawer("camB", "slot-1")
        compare(bindSpy.count, 2)
        compare(cameraSettings.cameraId, "camB")
        compare(findChild(drawer, "drawerTitle").text, "설정 · Cam B")

        host.requestSettingsDrawer("camA", "slot-1")
        compare(bindSpy.count, 3)
        host.requestSettingsDrawer("camA", "zoom")
        compare(bindSpy.count, 4)
        compare(drawer.targetSlotId, "zoom")

        host.requestSettingsDrawer("camA", "zoom")
        compare(bindSpy.count, 4)
        verify(!drawer.open)
        compare(drawer.targetCameraId, "")
        compare(drawer.boundCameraId, "")
        compare(findChild(drawer, "drawerPanel").x, drawer.width)
        compare(cameraSettings.cameraId, "camA", "closing leaves the service bound")
    }

    function test_scrimClosesWithoutReachingBeneath() {
        host.requestSettingsDrawer("camA", "slot-1")
        const scrim = findChild(drawer, "drawerScrim")
        verify(scrim.visible)
        compare(scrim.width, drawer.width - 360)
        mouseClick(findChild(drawer, "drawerPanel"), 100, 600)
        verify(drawer.open, "a click on the panel's empty area does nothing")
        mouseClick(scrim, 50, 50)
        verify(!drawer.open)
        verify(!scrim.visible)
    }

    function test_connectionNoticeLocksPages() {
        host.requestSettingsDrawer("camA", "slot-1")
        const notice = findChild(drawer, "drawerConnectionNotice")
        const page = findChild(drawer, "devicePage")
        verify(!notice.visible)
        compare(page.opacity, 1.0)

        fakeCamera.setRow("camA", { status: "connecting" })
        verify(notice.visible)
        compare(notice.text, "연결 중…")
        verify(!page.enabled)
        compare(page.opacity, 0.55)
        compare(findChild(drawer, "recordingPage").opacity, 0.55)

        fakeCamera.setRow("camA", { status: "error" })
        compare(notice.text, "연결이 끊겼습니다")
        drawer.tabIndex = 1
        verify(notice.visible, "the notice shows on both tabs")
        drawer.tabIndex = 0

        fakeCamera.setRow("camA", { status: "streaming" })
        verify(!notice.visible)
        verify(page.enabled)
        compare(page.opacity, 1.0)
    }

    function test_statusLine() {
        host.requestSettingsDrawer("camA", "slot-1")
        settle()
        const status = findChild(drawer, "drawerStatusLine")

        cameraSettings.setFlip(true)
        settle()
        compare(cameraSettings.statusMessage, "설정 저장 완료")
        verify(status.visible)
        compare(status.text, "설정 저장 완료")
        verify(Qt.colorEqual(status.color, Theme.textSecondary))
        drawer.tabIndex = 1
        verify(!status.visible, "the service's status belongs to the Device tab")
        drawer.tabIndex = 0
        verify(status.visible)

        drawerPeers.setHttpPostReply("/httpapi/disp", 500, "")
        cameraSettings.setFlip(false)
        tryVerify(function() { return !cameraSettings.busy && cameraSettings.lastError !== "" }, 5000)
        verify(status.visible)
        verify(Qt.colorEqual(status.color, "#FF6F6F"))

        drawerPeers.clearHttpScripts()
        cameraSettings.rebootWireless()
        tryVerify(function() { return cameraSettings.statusTrSource === "카메라 재시작 중…" }, 5000)
        verify(!status.visible)
    }

    function test_leavingTheDeviceTabClearsApplyStates() {
        host.requestSettingsDrawer("camA", "slot-1")
        settle()
        tryVerify(function() { return cameraSettings.wifiChannelKnown && cameraSettings.wifiSsidKnown }, 5000)
        drawer.tabIndex = 1
        drawer.tabIndex = 0
        cameraSettings.applyWifiChannel(cameraSettings.wifiChannel)
        compare(cameraSettings.wifiChannelApplyState, "failed")
        cameraSettings.applyWifiSsid("NOLT_x")
        compare(cameraSettings.wifiSsidApplyState, "failed")

        clearOrder = []
        drawer.tabIndex = 1
        compare(clearOrder, ["ssid:", "channel:"])
        compare(cameraSettings.wifiSsidApplyState, "")
        compare(cameraSettings.wifiChannelApplyState, "")

        cameraSettings.applyWifiChannel(cameraSettings.wifiChannel)
        clearOrder = []
        drawer.tabIndex = 0
        compare(clearOrder, [], "coming back to the Device tab calls nothing")
        compare(cameraSettings.wifiChannelApplyState, "failed")
    }

    function test_reopensOnTheLastTab() {
        host.requestSettingsDrawer("camA", "slot-1")
        drawer.tabIndex = 1
        host.requestSettingsDrawer("camA", "slot-1")
        verify(!drawer.open)
        host.requestSettingsDrawer("camB", "slot-2")
        verify(drawer.open)
        compare(drawer.tabIndex, 1)
        compare(findChild(drawer, "drawerPages").currentIndex, 1)
    }

    function test_languageChangeRelabelsAtOnce() {
        host.requestSettingsDrawer("camA", "slot-1")
        compare(findChild(drawer, "drawerTab0").children[0].text, "장치")
        verify(settingsStore.setLanguageAndRetranslate("en"))
        compare(findChild(drawer, "drawerTab0").children[0].text, "Device")
        compare(findChild(drawer, "drawerTab1").children[0].text, "Recording")
        compare(findChild(drawer, "drawerTitle").text, "Settings · Cam A")
        compare(findChild(drawer, "focusWirelessTitle").text, "Show Grid")
        compare(findChild(drawer, "currentSsidLabel").text.indexOf("SSID: "), 0)
        verify(settingsStore.setLanguageAndRetranslate("ja"))
        compare(findChild(drawer, "drawerTab0").children[0].text, "デバイス")
        compare(findChild(drawer, "shadingTitle").text, "明るさ")
        verify(settingsStore.setLanguageAndRetranslate("ko"))
        compare(findChild(drawer, "drawerTab1").children[0].text, "녹화")
    }

    function test_onTheCameraManagerAsItIs() {
        // The real manager: the drawer opens, unbinds and warns about
        // nothing; the recording info of an unknown camera reports slot 1.
        drawerPeers.restoreCamera()
        const plain = createTemporaryObject(hostComponent, testCase)
        plain.requestSettingsDrawer("no-such-camera", "slot-2")
        verify(plain.drawer.open)
        compare(cameraSettings.cameraId, "")
        compare(plain.drawer.recordingPrefsSlotIndex, 1)
        plain.drawer.tabIndex = 1
        plain.drawer.open = false
        plain.destroy()
        drawerPeers.publishCamera(fakeCamera)
    }

    function test_noCameraRow() {
        host.requestSettingsDrawer("gone", "slot-1")
        compare(bindSpy.count, 1)
        compare(cameraSettings.cameraId, "")
        compare(findChild(drawer, "drawerTitle").text, "설정")
        verify(findChild(drawer, "drawerNoCameraHint").visible)
        verify(!findChild(drawer, "drawerTabRow").visible)
        verify(!findChild(drawer, "drawerPages").visible)
        verify(!findChild(drawer, "drawerStatusLine").visible)
    }
}

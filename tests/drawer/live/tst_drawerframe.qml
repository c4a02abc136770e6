import QtQuick
import QtTest
import MAVOCameraManager
import "../qml"
import "../../support/qml"

// The drawer's frame over the live rows of the real camera manager: a wired
// test camera "Cam A" in slot 1 and a wireless camera, answered by the HTTP
// camera simulator, in slot 2.
TestCase {
    id: testCase
    name: "DrawerFrame"
    when: windowShown
    visible: true
    width: 1000
    height: 700

    WirelessCameraRig {
        id: rig
        slotId: "slot-2"
        layoutMode: "dual"
    }

    Component {
        id: hostComponent
        DrawerHost {}
    }

    SignalSpy {
        id: bindSpy
        target: cameraSettings
        // Every bind announces the cleared wired capability, a wired camera's
        // identity once more (bindUnits).
        signalName: "wiredCapabilityChanged"
    }

    property var host: null
    property var drawer: null
    property var clearOrder: []
    property string regA: ""

    Connections {
        target: cameraSettings
        // Each entry notes whether a confirmation dialog was still open.
        function onWifiSsidApplyStateChanged() { testCase.clearOrder.push("ssid:" + cameraSettings.wifiSsidApplyState + testCase.dialogsOpen()) }
        function onWifiChannelApplyStateChanged() { testCase.clearOrder.push("channel:" + cameraSettings.wifiChannelApplyState + testCase.dialogsOpen()) }
    }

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

    function streaming(regId) {
        const row = liveRow(regId)
        return row !== null && row.status === "streaming"
    }

    // The live ids of the two cameras.
    function idA() { return liveRow(regA).id }

    function dialogsOpen() {
        if (!drawer)
            return ""
        const open = findChild(drawer, "wifiChannelConfirmDialog").opened || findChild(drawer, "wifiSsidConfirmDialog").opened
        return open ? " (dialog open)" : ""
    }
    function idW() { return rig.liveId() }

    function initTestCase() {
        compare(drawerPeers.plugTestCameras("Cam A|/dev/video7"), 1)
        camera.refreshDevices(true)
        tryVerify(function() { return deviceNamed("Cam A") !== null }, 10000)
        const a = deviceNamed("Cam A")
        regA = registry.registerWired(a.stableKey, "Cam A", a.id, "RKA510", "801", "", 0, "", "Cam A")
        verify(regA !== "", registry.statusMessage)
        compare(rig.start(), "")
        verify(layout.assignCamera("slot-1", regA))
        tryVerify(function() { return streaming(regA) && rig.streaming() }, 30000)
    }

    function cleanupTestCase() {
        rig.stop()
        layout.clearSlot("slot-1")
        drawerPeers.unplugTestCameras()
    }

    function init() {
        wirelessPeers.clearHttpScripts()
        tryVerify(function() { return streaming(regA) && rig.streaming() }, 20000)
        host = createTemporaryObject(hostComponent, testCase)
        verify(host)
        drawer = host.drawer
        bindSpy.clear()
    }

    function settle() {
        tryVerify(function() { return cameraSettings.settingsReady && !cameraSettings.busy }, 5000)
    }

    // How many times one bind of each camera, made directly, emits the spied
    // signal.
    function bindUnits() {
        const units = {}
        for (const id of [idA(), idW()]) {
            const row = drawer.cameraById(id)
            bindSpy.clear()
            cameraSettings.bindCamera(row.id, row.type, drawer.identityFor(row))
            units[id] = bindSpy.count
            verify(units[id] > 0)
        }
        cameraSettings.bindCamera("", "", ({}))
        bindSpy.clear()
        return units
    }

    function test_oneBindPerRequest() {
        const unit = bindUnits()
        const a = unit[idA()]
        const w = unit[idW()]
        host.requestSettingsDrawer(idA(), "slot-1")
        compare(bindSpy.count, a)
        verify(drawer.open)
        compare(cameraSettings.cameraId, idA())
        compare(findChild(drawer, "drawerTitle").text, "설정 · Cam A")
        compare(findChild(drawer, "drawerPanel").x, drawer.width - 360)
        compare(drawer.contentColumnWidth, 318)
        compare(findChild(drawer, "imageCol").width, 318)

        host.requestSettingsDrawer(idW(), "slot-2")
        compare(bindSpy.count, a + w)
        compare(cameraSettings.cameraId, idW())
        compare(findChild(drawer, "drawerTitle").text, "설정 · " + rig.liveRow().name)

        host.requestSettingsDrawer(idA(), "slot-1")
        compare(bindSpy.count, 2 * a + w)
        host.requestSettingsDrawer(idA(), "zoom")
        compare(bindSpy.count, 3 * a + w)
        compare(drawer.targetSlotId, "zoom")

        host.requestSettingsDrawer(idA(), "zoom")
        compare(bindSpy.count, 3 * a + w)
        verify(!drawer.open)
        compare(drawer.targetCameraId, "")
        compare(drawer.boundCameraId, "")
        compare(findChild(drawer, "drawerPanel").x, drawer.width)
        compare(cameraSettings.cameraId, idA(), "closing leaves the service bound")
    }

    function test_scrimClosesWithoutReachingBeneath() {
        host.requestSettingsDrawer(idA(), "slot-1")
        const scrim = findChild(drawer, "drawerScrim")
        verify(scrim.visible)
        compare(scrim.width, drawer.width - 360)
        mouseClick(findChild(drawer, "drawerPanel"), 100, 600)
        verify(drawer.open, "a click on the panel's empty area does nothing")
        mouseClick(scrim, 50, 50)
        verify(!drawer.open)
        verify(!scrim.visible)
    }

    // The PC loses the camera's network and gets it back: the wireless row
    // goes to "error", through "connecting" back to "streaming".
    function test_connectionNoticeLocksPages() {
        host.requestSettingsDrawer(idW(), "slot-2")
        const notice = findChild(drawer, "drawerConnectionNotice")
        const page = findChild(drawer, "devicePage")
        verify(!notice.visible)
        compare(page.opacity, 1.0)

        wirelessPeers.leaveCameraNetwork()
        tryVerify(function() { return rig.liveRow() && rig.liveRow().status === "error" }, 10000)
        verify(notice.visible)
        compare(notice.text, "연결이 끊겼습니다")
        verify(!page.enabled)
        compare(page.opacity, 0.55)
        compare(findChild(drawer, "recordingPage").opacity, 0.55)
        drawer.tabIndex = 1
        verify(notice.visible, "the notice shows on both tabs")
        drawer.tabIndex = 0

        verify(wirelessPeers.rejoinCameraNetwork())
        tryVerify(function() { return rig.liveRow() && rig.liveRow().status === "connecting" }, 10000)
        verify(notice.visible)
        compare(notice.text, "연결 중…")
        verify(!page.enabled)
        compare(page.opacity, 0.55)

        // The drawer shows the manager's selection: it stayed on this camera
        // while its tile was rebuilt.
        tryVerify(function() { return rig.streaming() }, 20000)
        compare(camera.selectedCameraId, idW())
        compare(findChild(drawer, "drawerTitle").text, "설정 · " + rig.liveRow().name)
        verify(!notice.visible)
        verify(page.enabled)
        compare(page.opacity, 1.0)
    }

    function test_statusLine() {
        host.requestSettingsDrawer(idW(), "slot-2")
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

        wirelessPeers.setHttpPostReply("/httpapi/disp", 500, "")
        cameraSettings.setFlip(false)
        tryVerify(function() { return !cameraSettings.busy && cameraSettings.lastError !== "" }, 5000)
        verify(status.visible)
        verify(Qt.colorEqual(status.color, "#FF6F6F"))

        wirelessPeers.clearHttpScripts()
        cameraSettings.rebootWireless()
        tryVerify(function() { return cameraSettings.statusTrSource === "카메라 재시작 중…" }, 5000)
        verify(!status.visible)
    }

    function test_leavingTheDeviceTabClearsApplyStates() {
        host.requestSettingsDrawer(idW(), "slot-2")
        settle()
        tryVerify(function() { return cameraSettings.wifiChannelKnown && cameraSettings.wifiSsidKnown }, 5000)
        drawer.tabIndex = 1
        drawer.tabIndex = 0
        cameraSettings.applyWifiChannel(cameraSettings.wifiChannel)
        compare(cameraSettings.wifiChannelApplyState, "failed")
        cameraSettings.applyWifiSsid("NOLT_x")
        compare(cameraSettings.wifiSsidApplyState, "failed")

        // Both confirmation dialogs close first.
        const channelDialog = findChild(drawer, "wifiChannelConfirmDialog")
        const ssidDialog = findChild(drawer, "wifiSsidConfirmDialog")
        channelDialog.open()
        ssidDialog.open()
        tryVerify(function() { return channelDialog.opened && ssidDialog.opened }, 2000)
        clearOrder = []
        drawer.tabIndex = 1
        verify(!channelDialog.opened && !ssidDialog.opened)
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
        host.requestSettingsDrawer(idA(), "slot-1")
        drawer.tabIndex = 1
        host.requestSettingsDrawer(idA(), "slot-1")
        verify(!drawer.open)
        host.requestSettingsDrawer(idW(), "slot-2")
        verify(drawer.open)
        compare(drawer.tabIndex, 1)
        compare(findChild(drawer, "drawerPages").currentIndex, 1)
    }

    function test_languageChangeRelabelsAtOnce() {
        host.requestSettingsDrawer(idW(), "slot-2")
        compare(findChild(drawer, "drawerTab0").children[0].text, "장치")
        verify(settingsStore.setLanguageAndRetranslate("en"))
        compare(findChild(drawer, "drawerTab0").children[0].text, "Device")
        compare(findChild(drawer, "drawerTab1").children[0].text, "Recording")
        compare(findChild(drawer, "drawerTitle").text, "Settings · " + rig.liveRow().name)
        compare(findChild(drawer, "focusWirelessTitle").text, "Show Grid")
        compare(findChild(drawer, "currentSsidLabel").text.indexOf("SSID: "), 0)
        verify(settingsStore.setLanguageAndRetranslate("ja"))
        compare(findChild(drawer, "drawerTab0").children[0].text, "デバイス")
        compare(findChild(drawer, "shadingTitle").text, "明るさ")
        verify(settingsStore.setLanguageAndRetranslate("ko"))
        compare(findChild(drawer, "drawerTab1").children[0].text, "녹화")
    }

    function test_noCameraRow() {
        host.requestSettingsDrawer("gone", "slot-2")
        compare(bindSpy.count, 1)
        compare(cameraSettings.cameraId, "")
        // The manager reports slot 1 for a camera it does not know.
        compare(drawer.recordingPrefsSlotIndex, 1)
        compare(findChild(drawer, "drawerTitle").text, "설정")
        verify(findChild(drawer, "drawerNoCameraHint").visible)
        verify(!findChild(drawer, "drawerTabRow").visible)
        verify(!findChild(drawer, "drawerPages").visible)
        verify(!findChild(drawer, "drawerStatusLine").visible)
    }
}

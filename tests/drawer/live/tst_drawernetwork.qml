import QtQuick
import QtQuick.Controls
import QtTest
import MAVOCameraManager
import "../qml"
import "../../support/qml"

// The network section of a streaming wireless camera's drawer against the
// HTTP camera simulator, and the congestion dialog over the channel survey
// service.
TestCase {
    id: testCase
    name: "DrawerNetwork"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    WirelessCameraRig {
        id: rig
    }

    Component {
        id: hostComponent
        DrawerHost {
            width: testCase.width
            height: testCase.height
        }
    }

    SignalSpy {
        id: surveySpy
        target: wifiChannelSurvey
        signalName: "refreshFinished"
    }

    SignalSpy {
        id: registryStatusSpy
        target: registry
        signalName: "statusChanged"
    }

    // What a user copies from elsewhere.
    TextInput {
        id: clipboardSource
        objectName: "clipboardSource"
        visible: false
    }

    property var host: null
    property var drawer: null

    function initTestCase() {
        compare(rig.start(), "")
    }

    function cleanupTestCase() {
        rig.stop()
    }

    function openDrawer(waitForName) {
        // The name change unregisters the camera.
        if (!rig.registered())
            compare(rig.register(), "")
        tryVerify(function() { return rig.streaming() }, 30000)
        host = createTemporaryObject(hostComponent, testCase)
        drawer = host.drawer
        host.requestSettingsDrawer(rig.liveId(), "slot-1")
        if (waitForName !== false)
            tryVerify(function() { return !cameraSettings.busy && cameraSettings.wifiSsidKnown
                                   && cameraSettings.wifiChannelKnown }, 5000)
    }

    function init() {
        wirelessPeers.clearHttpScripts()
        wirelessPeers.setWifiSettings("NOLT_Camera001", 6)
        wirelessPeers.clearHttpRequests()
    }

    function cleanup() {
        if (drawer) {
            findChild(drawer, "wifiChannelConfirmDialog").close()
            findChild(drawer, "wifiSsidConfirmDialog").close()
            findChild(drawer, "wifiCongestionDialog").close()
            drawer.open = false
        }
        tryVerify(function() { return !cameraSettings.busy }, 5000)
    }

    // Scrolls the Device page so that the item can be clicked.
    function reveal(item) {
        const page = findChild(drawer, "devicePage")
        const pos = item.mapToItem(page.contentItem, 0, 0)
        page.contentY = Math.max(0, Math.min(pos.y - 10, page.contentHeight - page.height))
        return item
    }

    // A named item of a dialog's header, body or footer.
    function part(dialog, name) {
        return findChild(dialog.header, name) || findChild(dialog.contentItem, name) || findChild(dialog.footer, name)
    }

    function wifiPosts() {
        return wirelessPeers.httpPostBodies("/wifi.esp")
    }

    function typeText(item, text) {
        item.forceActiveFocus()
        for (let i = 0; i < text.length; ++i)
            keyClick(text.charAt(i))
    }

    function test_currentNameLines() {
        openDrawer(false)
        const label = findChild(drawer, "currentSsidLabel")
        compare(label.text, "SSID: 조회 중…")
        tryCompare(label, "text", "SSID: NOLT_Camera001", 5000)
        compare(findChild(drawer, "ssidField").text, "Camera001")
        compare(drawer.draftSsid, "Camera001")
        drawer.open = false

        wirelessPeers.setHttpReply("/httpapi/wifi", 200, "{}")
        wirelessPeers.setHttpReply("/wifi.esp", 200, "<html><body></body></html>")
        host.requestSettingsDrawer(rig.liveId(), "slot-1")
        tryVerify(function() { return !cameraSettings.busy && cameraSettings.settingsReady }, 5000)
        compare(label.text, "SSID를 확인할 수 없습니다")
    }

    function test_suffixFieldRules() {
        openDrawer()
        const field = findChild(drawer, "ssidField")
        field.text = ""
        typeText(field, "NOLT_ABC12345")
        compare(field.text, "ABC12345")
        compare(drawer.draftSsid, "ABC12345")

        // Pasted from the clipboard.
        clipboardSource.text = "NOLT_ABC12345"
        clipboardSource.selectAll()
        clipboardSource.copy()
        field.text = ""
        field.forceActiveFocus()
        field.paste()
        compare(field.text, "ABC12345")
        compare(drawer.draftSsid, "ABC12345")
        // An input method's composition never reaches the field; what it
        // commits keeps only the characters of a network name.
        field.text = ""
        field.forceActiveFocus()
        drawerPeers.sendInputMethodText(field, "가", "")
        compare(field.preeditText, "")
        compare(field.text, "")
        drawerPeers.sendInputMethodText(field, "", "가AB 1")
        compare(field.text, "AB1")
        compare(drawer.draftSsid, "AB1")

        field.text = ""
        field.insert(0, "AB CD-가나_12!")
        compare(field.text, "ABCD-_12")
        compare(drawer.draftSsid, "ABCD-_12")

        const rows = [["ABCDEFG", false], ["ABCDEFGH", true], ["A234567890123456789B", true], ["Camera001", false]]
        for (const r of rows) {
            field.text = r[0]
            compare(drawer.draftSsid, r[0])
            compare(drawer.ssidApplyEnabled, r[1], r[0])
        }
        compare(findChild(drawer, "applySsidButton").enabled, false)
    }

    function test_nameChangeConfirmAndUnregister() {
        openDrawer()
        const field = findChild(drawer, "ssidField")
        field.text = "ABC12345"
        const dialog = findChild(drawer, "wifiSsidConfirmDialog")
        const apply = reveal(findChild(drawer, "applySsidButton"))

        // Every way out but OK sends nothing.
        const closers = [
            function() { mouseClick(part(dialog, "wifiSsidConfirmCancelButton")) },
            function() { keyClick(Qt.Key_Escape) },
            function() { mouseClick(part(dialog, "wifiSsidConfirmCloseButton")) },
            function() { mouseClick(testCase, 5, 5) }
        ]
        for (let i = 0; i < closers.length; ++i) {
            mouseClick(apply)
            tryVerify(function() { return dialog.opened }, 2000)
            closers[i]()
            tryVerify(function() { return !dialog.visible }, 2000)
            compare(wifiPosts().length, 0, "closer " + i)
            compare(field.text, "ABC12345")
        }

        registryStatusSpy.clear()
        const reboots = wirelessPeers.rebootCount()
        mouseClick(apply)
        tryVerify(function() { return dialog.opened }, 2000)
        compare(part(dialog, "wifiSsidConfirmBodyLabel").text,
                "SSID 변경 시 카메라가 자동으로 재시작됩니다.\n재시작 후 장치가 네트워크 목록에 나타나기까지 약 20–30초 걸릴 수 있습니다.")
        compare(dialog.height, 52 + part(dialog, "wifiSsidConfirmBodyLabel").implicitHeight + 32 + 68)
        mouseClick(part(dialog, "wifiSsidConfirmAcceptButton"))
        verify(!dialog.visible)
        verify(cameraSettings.wifiSsidApplying)
        verify(!drawer.panelControlsEnabled)
        compare(findChild(drawer, "devicePage").opacity, 0.55)
        tryVerify(function() { return wirelessPeers.rebootCount() === reboots + 1 }, 5000)
        const posts = wifiPosts()
        compare(posts.length, 1)
        verify(posts[0].indexOf("inputSsid=ABC12345") >= 0, posts[0])
        compare(wirelessPeers.simulatorWifiSsid(), "NOLT_ABC12345")
        // The name first, then the reboot.
        const log = wirelessPeers.httpRequestLog()
        const named = log.findIndex(function(line) { return line.indexOf("POST /wifi.esp ") === 0 })
        const rebooted = log.findIndex(function(line) {
            return line.indexOf("POST /httpapi/system ") === 0 && line.indexOf("reboot") >= 0 })
        verify(named >= 0 && rebooted > named, log.join("\n"))
        tryCompare(registry, "statusMessage", "카메라 등록이 해제되었습니다.", 3000)
        compare(registry.cameraById(rig.regId).registeredCameraId, undefined)
    }

    function test_failedNameChangeKeepsTheDraft() {
        openDrawer()
        wirelessPeers.setHttpPostReply("/wifi.esp", 500, "")
        const field = findChild(drawer, "ssidField")
        field.text = "ABC12345"
        mouseClick(reveal(findChild(drawer, "applySsidButton")))
        const dialog = findChild(drawer, "wifiSsidConfirmDialog")
        tryVerify(function() { return dialog.opened }, 2000)
        mouseClick(part(dialog, "wifiSsidConfirmAcceptButton"))
        tryCompare(cameraSettings, "wifiSsidApplyState", "failed", 5000)
        const result = findChild(drawer, "ssidResultLine")
        verify(result.visible)
        compare(result.text, "SSID 변경에 실패했습니다 (HTTP 500). 카메라가 응답하지 않았을 수 있습니다.")
        verify(Qt.colorEqual(result.color, "#FF6F6F"))
        compare(field.text, "ABC12345")
        compare(drawer.draftSsid, "ABC12345")
        verify(drawer.ssidApplyEnabled)
        field.text = "ABC123456"
        verify(!result.visible, "the next edit clears the result")
    }

    function test_unknownChannel() {
        wirelessPeers.setHttpReply("/httpapi/wifi", 200, "{\"ssid\":\"NOLT_Camera001\"}")
        wirelessPeers.setHttpReply("/wifi.esp", 200, "<html><body></body></html>")
        openDrawer(false)
        const combo = findChild(drawer, "wifiChannelCombo")
        const hint = findChild(drawer, "wifiChannelFirmwareHint")
        compare(combo.count, 1)
        compare(combo.displayText, "조회 불가")
        verify(!combo.enabled)
        verify(!hint.visible, "no hint while the read runs")
        tryVerify(function() { return !cameraSettings.busy && cameraSettings.settingsReady }, 5000)
        compare(combo.count, 1)
        verify(hint.visible)
        compare(hint.text, "채널 정보를 가져오지 못했습니다. 카메라 펌웨어를 업데이트하세요.")
        verify(!findChild(drawer, "applyWifiChannelButton").enabled)
    }

    function test_channelChangeKeepsTheRegistration() {
        openDrawer()
        const combo = findChild(drawer, "wifiChannelCombo")
        const apply = findChild(drawer, "applyWifiChannelButton")
        compare(combo.count, 12)
        const labels = []
        for (let i = 0; i < combo.count; ++i)
            labels.push(combo.textAt(i))
        compare(labels, ["AUTO", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"])
        compare(combo.displayText, "6")
        compare(drawer.draftWifiChannel, 6)
        verify(!apply.enabled)

        combo.currentIndex = 0
        combo.activated(0)
        compare(drawer.draftWifiChannel, 0)
        verify(apply.enabled)
        const dialog = findChild(drawer, "wifiChannelConfirmDialog")
        const reboots = wirelessPeers.rebootCount()
        mouseClick(reveal(apply))
        tryVerify(function() { return dialog.opened }, 2000)
        compare(dialog.pendingChannel, 0)
        mouseClick(part(dialog, "wifiChannelConfirmAcceptButton"))
        verify(!dialog.visible)
        compare(apply.text, "적용 중…")
        tryCompare(cameraSettings, "wifiChannelApplyState", "success", 5000)
        const result = findChild(drawer, "wifiChannelResultLine")
        verify(result.visible)
        compare(result.text, "채널이 적용되었습니다. 카메라를 재시작합니다.")
        verify(Qt.colorEqual(result.color, "#00B280"))
        verify(wifiPosts()[0].indexOf("input-channel=0") >= 0, wifiPosts()[0])
        compare(wirelessPeers.simulatorWifiChannel(), 0)
        tryVerify(function() { return wirelessPeers.rebootCount() === reboots + 1 }, 5000)
        compare(drawer.draftWifiChannel, 0)
        verify(registry.cameraById(rig.regId).registeredCameraId !== undefined, "the registration stays")
    }

    function test_channelChangeStall() {
        openDrawer()
        wirelessPeers.setHttpPostReply("/wifi.esp", 200, "", true)
        const combo = findChild(drawer, "wifiChannelCombo")
        combo.currentIndex = 1
        combo.activated(1)
        drawer.requestWifiChannelApply()
        const dialog = findChild(drawer, "wifiChannelConfirmDialog")
        tryVerify(function() { return dialog.opened }, 2000)
        const started = Date.now()
        mouseClick(part(dialog, "wifiChannelConfirmAcceptButton"))
        tryCompare(cameraSettings, "wifiChannelApplyState", "failed", 6000)
        // The transfer time-out is a coarse timer, which may end up to 5 % early.
        verify(Date.now() - started >= 2850, "after " + (Date.now() - started) + " ms")
        compare(findChild(drawer, "wifiChannelResultLine").text,
                "카메라에 연결할 수 없습니다. AP 연결과 네트워크 상태를 확인하세요.")
        compare(drawer.draftWifiChannel, 1, "a failure keeps the draft")
    }

    function test_draftsSurviveTabSwitches() {
        openDrawer()
        findChild(drawer, "ssidField").text = "Changed001"
        const combo = findChild(drawer, "wifiChannelCombo")
        combo.currentIndex = 2
        combo.activated(2)
        drawer.tabIndex = 1
        drawer.tabIndex = 0
        compare(findChild(drawer, "ssidField").text, "Changed001")
        compare(drawer.draftWifiChannel, 2)
        compare(combo.currentIndex, 2)
    }

    function test_congestionOfThreeCells() {
        drawerPeers.useSurveyCells([{ channel: 6, ssid: "A", bssid: "AA:00:00:00:00:01" },
                                    { channel: 6, ssid: "B", bssid: "AA:00:00:00:00:02" },
                                    { channel: 6, ssid: "B", bssid: "AA:00:00:00:00:03" }])
        openDrawer()
        mouseClick(reveal(findChild(drawer, "wifiCongestionOpenButton")))
        const dialog = findChild(drawer, "wifiCongestionDialog")
        tryVerify(function() { return dialog.opened }, 2000)
        compare(dialog.width, 680)
        compare(dialog.height, 604)
        compare(dialog.x, 300)
        compare(dialog.y, 98)
        tryVerify(function() { return !wifiChannelSurvey.refreshing && dialog.hasApRows() }, 5000)
        const row = part(dialog, "congestionRow5")
        verify(row)
        compare(findChild(row, "congestionChannel").text, "6")
        compare(findChild(row, "congestionApCount").text, "3")
        compare(findChild(row, "congestionLevel").text, "낮음")
        let filled = 0
        for (let i = 0; i < 5; ++i) {
            const dot = findChild(row, "congestionDot" + i)
            if (dot.filled) {
                ++filled
                verify(Qt.colorEqual(dot.color, "#65b950"))
            }
        }
        compare(filled, 2)
        compare(row.ToolTip.text, "A\nB (2)")
        verify(!part(dialog, "wifiCongestionErrorLine").visible)
    }

    function test_congestionNoAdapter() {
        drawerPeers.useNoSurveyAdapter()
        openDrawer()
        surveySpy.clear()
        const dialog = findChild(drawer, "wifiCongestionDialog")
        const started = Date.now()
        mouseClick(reveal(findChild(drawer, "wifiCongestionOpenButton")))
        tryVerify(function() { return dialog.opened }, 2000)
        compare(surveySpy.count, 1)
        const error = part(dialog, "wifiCongestionErrorLine")
        verify(error.visible)
        compare(error.text, "이 환경에서는 Wi-Fi 채널 혼잡도 조회를 지원하지 않습니다.")
        tryCompare(surveySpy, "count", 2, 3000)
        verify(Date.now() - started >= 1800, "retry after " + (Date.now() - started) + " ms")
        wait(2000)
        compare(surveySpy.count, 2)
        keyClick(Qt.Key_Escape)
        tryVerify(function() { return !dialog.visible }, 2000)
    }

    function test_congestionOverNetworkManager() {
        const aps = []
        for (let i = 0; i < 3; ++i)
            aps.push({ ssid: "Six", bssid: "00:11:22:33:44:1" + i, frequency: 2437 })
        aps.push({ ssid: "Five", bssid: "00:11:22:33:44:21", frequency: 5180 })
        verify(drawerPeers.useNetworkManagerSurvey(aps))
        openDrawer()
        const dialog = findChild(drawer, "wifiCongestionDialog")
        mouseClick(reveal(findChild(drawer, "wifiCongestionOpenButton")))
        tryVerify(function() { return dialog.opened }, 2000)
        tryVerify(function() { return !wifiChannelSurvey.refreshing
                               && findChild(dialog.contentItem, "congestionRow5")
                               && findChild(findChild(dialog.contentItem, "congestionRow5"), "congestionApCount").text === "4" }, 10000)
        // The camera's own network is on channel 6 as well.
        const row = findChild(dialog.contentItem, "congestionRow5")
        compare(findChild(row, "congestionLevel").text, "낮음")
        compare(row.ToolTip.text, "NOLT_Camera001\nSix (3)")
        verify(findChild(findChild(dialog.contentItem, "congestionRow0"), "congestionApCount").text === "0")
        keyClick(Qt.Key_Escape)
        tryVerify(function() { return !dialog.visible }, 2000)
    }
}

import QtQuick
import QtTest
import QtQuick.Controls
import MAVOCameraManager
import GlyphTest

// A wired RKA310 of the real camera manager in the drawer (a streaming test
// camera registered with that model): its settings port on a socat pair
// served by the serial register simulator, and the one-batch Apply of its
// drafts. An RKA510 beside it has no settings port.
TestCase {
    id: testCase
    name: "DrawerWired"
    when: windowShown
    visible: true
    width: 1000
    height: 700

    Component {
        id: hostComponent
        DrawerHost {}
    }

    SignalSpy {
        id: portsSpy
        target: cameraSettings
        signalName: "serialPortsChanged"
    }

    property var host: null
    property var drawer: null
    // Registration id by model.
    property var regs: ({})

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

    function initTestCase() {
        compare(drawerPeers.plugTestCameras("Cam W|/dev/video7;Cam V|/dev/video8"), 2)
        camera.refreshDevices(true)
        tryVerify(function() { return deviceNamed("Cam W") && deviceNamed("Cam V") }, 10000)
        const w = deviceNamed("Cam W")
        const v = deviceNamed("Cam V")
        const all = {}
        all.RKA310 = registry.registerWired(w.stableKey, "Cam W", w.id, "RKA310", "701")
        all.RKA510 = registry.registerWired(v.stableKey, "Cam V", v.id, "RKA510", "702")
        verify(all.RKA310 !== "" && all.RKA510 !== "", registry.statusMessage)
        regs = all
        layout.setLayoutMode("dual")
        verify(layout.assignCamera("slot-1", all.RKA310))
        verify(layout.assignCamera("slot-2", all.RKA510))
        tryVerify(function() { return streaming(all.RKA310) && streaming(all.RKA510) }, 20000)
    }

    function cleanupTestCase() {
        drawerPeers.stopSerialPeer()
        layout.clearSlot("slot-1")
        layout.clearSlot("slot-2")
        drawerPeers.unplugTestCameras()
    }

    function openFor(model) {
        const row = liveRow(regs[model])
        verify(row, model)
        compare(row.cameraModel, model)
        host = createTemporaryObject(hostComponent, testCase)
        verify(host)
        drawer = host.drawer
        host.requestSettingsDrawer(row.id, model === "RKA310" ? "slot-1" : "slot-2")
        verify(drawer.open)
        // The deferred control update of the first draft sync.
        tryVerify(function() { return !drawer.syncingDraft }, 1000)
    }

    function init() {
        verify(drawerPeers.startSerialPeer([]))
    }

    function cleanup() {
        drawerPeers.stopSerialPeer()
        if (host)
            host.drawer.open = false
        if (registry.displayNameForUiOf(regs.RKA510) !== "Cam V")
            verify(registry.renameCamera(regs.RKA510, "Cam V"))
        if (settingsStore.language !== "ko")
            verify(settingsStore.setLanguageAndRetranslate("ko"))
    }

    // The program's window, which lends its controls the font of the
    // interface language: the embedded family, borrowing no glyphs.
    Component {
        id: windowComponent
        ApplicationWindow {
            width: 1000
            height: 700
            visible: true
            font: AppFonts.fontForLanguage(settingsStore.language, Theme.fontSizeBody)
        }
    }

    function test_titleDrawsEveryGlyphOfTheName_data() {
        return [
            { tag: "korean name, english interface", language: "en", name: "거실 카메라" },
            { tag: "japanese name, english interface", language: "en", name: "リビングのカメラ" },
            { tag: "english name, japanese interface", language: "ja", name: "Hall camera" },
        ]
    }

    // The title names the camera, in any script whatever the interface language.
    function test_titleDrawsEveryGlyphOfTheName(data) {
        verify(settingsStore.setLanguageAndRetranslate(data.language))
        verify(registry.renameCamera(regs.RKA510, data.name))
        const window = createTemporaryObject(windowComponent, testCase)
        verify(window)
        const row = liveRow(regs.RKA510)
        const windowHost = createTemporaryObject(hostComponent, window.contentItem)
        verify(windowHost)
        windowHost.requestSettingsDrawer(row.id, "slot-2")
        const title = findChild(windowHost.drawer, "drawerTitle")
        tryVerify(function() { return title.text.endsWith(data.name) }, 2000, title.text)
        compare(GlyphProbe.missingGlyphs(title), "", "characters without a glyph in " + title.text)
        windowHost.drawer.open = false
        windowHost.destroy()
    }

    // Scrolls the Device page so that the item can be clicked.
    function reveal(item) {
        const page = findChild(drawer, "devicePage")
        const pos = item.mapToItem(page.contentItem, 0, 0)
        page.contentY = Math.max(0, Math.min(pos.y - 10, page.contentHeight - page.height))
        return item
    }

    function segment(name, index) {
        return findChild(findChild(drawer, name), "segment" + index)
    }

    function test_theOnlyPortIsChosen() {
        openFor("RKA310")
        const combo = findChild(drawer, "comCombo")
        verify(findChild(drawer, "settingsPortSection").visible)
        verify(combo.visible)
        compare(combo.count, 1)
        compare(combo.currentIndex, 0)
        compare(cameraSettings.selectedSerialPort, drawerPeers.serialPortPath)
        const status = findChild(drawer, "drawerStatusLine")
        verify(status.visible)
        compare(status.text, "설정 포트가 선택되었습니다 — 설정을 변경할 수 있습니다")
        verify(findChild(drawer, "settingsPortExplanation").visible)
        verify(!findChild(drawer, "settingsPortPermissionNotice").visible)
        verify(!findChild(drawer, "emptyPortPicker").visible)
        compare(findChild(drawer, "focusWiredTitle").text, "포커스 어시스트 (Focus Assist)")
        verify(!findChild(drawer, "focusWirelessRow").visible)
        verify(!findChild(drawer, "reloadButton").visible)
    }

    function test_heldPortAsksForPermission() {
        openFor("RKA310")
        verify(drawerPeers.holdSerialPort())
        // A fresh probe of the selected port finds it held.
        cameraSettings.refreshSerialPorts(false)
        tryVerify(function() { return cameraSettings.serialAccessDenied }, 3000)
        const notice = findChild(drawer, "settingsPortPermissionNotice")
        verify(notice.visible)
        compare(notice.text, "이 포트를 사용하려면 권한이 필요합니다. 아래 버튼을 눌러 설정하세요.")
        verify(!findChild(drawer, "settingsPortExplanation").visible)
        verify(!findChild(drawer, "flipWiredRow").visible, "the image rows go with an inaccessible port")
        verify(!findChild(drawer, "wiredApplyButton").visible)
        const button = findChild(drawer, "serialUdevSetupButton")
        verify(button.visible)
        compare(button.text, "포트 사용 권한 설정")
        drawerPeers.useRecordingUdevLauncher()
        mouseClick(button)
        tryVerify(function() { return drawerPeers.udevLauncherRuns() === 1 }, 10000)
        drawerPeers.releaseSerialPort()
    }

    // The user's refresh finds the chosen port taken by another program: the
    // status line says what choosing the port would, and says it is ready
    // again after the next refresh once the port is free.
    function test_refreshedHeldPortShowsOnTheStatusLine() {
        openFor("RKA310")
        const status = findChild(drawer, "drawerStatusLine")
        const refresh = findChild(drawer, "refreshComButton")
        compare(status.text, "설정 포트가 선택되었습니다 — 설정을 변경할 수 있습니다")
        verify(drawerPeers.holdSerialPort())
        mouseClick(refresh)
        verify(cameraSettings.serialAccessDenied)
        verify(findChild(drawer, "settingsPortPermissionNotice").visible)
        verify(!findChild(drawer, "flipWiredRow").visible)
        compare(status.text, "이 포트를 열 수 없습니다. 다른 프로그램이 사용 중인지, USB 드라이버를 확인하세요.")
        drawerPeers.releaseSerialPort()
        tryVerify(function() { return refresh.enabled }, 3000)
        mouseClick(refresh)
        verify(!cameraSettings.serialAccessDenied)
        compare(status.text, "설정 포트가 선택되었습니다 — 설정을 변경할 수 있습니다")
        verify(findChild(drawer, "flipWiredRow").visible)
    }

    function test_noPortListed() {
        drawerPeers.stopSerialPeer()
        openFor("RKA310")
        verify(!findChild(drawer, "comCombo").visible)
        const empty = findChild(drawer, "emptyPortPicker")
        verify(empty.visible)
        compare(findChild(drawer, "emptyPortPickerText").text, "연결된 설정 포트가 없습니다")
        verify(findChild(drawer, "settingsPortEmptyGuidance").visible)
        compare(cameraSettings.selectedSerialPort, "")
        verify(findChild(drawer, "refreshComButton").enabled)
        verify(!findChild(drawer, "wiredApplyButton").enabled)
    }

    function test_quickRefreshClicksRefreshOnce() {
        openFor("RKA310")
        const button = findChild(drawer, "refreshComButton")
        compare(button.text, "포트 새로고침")
        portsSpy.clear()
        const started = Date.now()
        mouseClick(button)
        mouseClick(button)
        compare(portsSpy.count, 1)
        compare(button.text, "새로고침 중…")
        verify(!button.enabled)
        compare(button.Accessible.name, "포트 새로고침")
        tryVerify(function() { return button.text === "포트 새로고침" }, 3000)
        verify(Date.now() - started >= 500, "shown for " + (Date.now() - started) + " ms")
        compare(portsSpy.count, 1)
    }

    // The first shown row of a page: at or below the page's top when the
    // page is at its top.
    function firstRowTop(page) {
        const rows = page.column.children
        for (let i = 0; i < rows.length; ++i) {
            if (rows[i].visible && rows[i].height > 0)
                return rows[i].mapToItem(page, 0, 0).y
        }
        return NaN
    }

    function scrollDown(page) {
        tryVerify(function() { return page.contentHeight > page.height + 100 }, 3000,
                  page.objectName + " " + page.contentHeight + " in " + page.height)
        mouseWheel(page, page.width / 2, page.height / 2, 0, -3 * 120)
        verify(page.contentY > 100, String(page.contentY))
        verify(firstRowTop(page) < 0)
    }

    // A page scrolled for one camera opens at its top for the next, whether
    // the drawer moves to the other camera while open or opens again for it.
    function test_anotherCameraOpensAtTheTopOfItsPages() {
        openFor("RKA310")
        host.height = 320
        const devicePage = findChild(drawer, "devicePage")
        const recordingPage = findChild(drawer, "recordingPage")
        scrollDown(devicePage)
        // The RKA510's Device page has no rows of a settings port.
        host.requestSettingsDrawer(liveRow(regs.RKA510).id, "slot-2")
        verify(drawer.open)
        tryCompare(drawer, "selectedCameraId", liveRow(regs.RKA510).id)
        compare(devicePage.contentY, 0)

        mouseClick(findChild(drawer, "drawerTab1"))
        compare(drawer.tabIndex, 1)
        scrollDown(recordingPage)
        drawer.open = false
        host.requestSettingsDrawer(liveRow(regs.RKA310).id, "slot-1")
        verify(drawer.open)
        tryCompare(drawer, "selectedCameraId", liveRow(regs.RKA310).id)
        compare(drawer.tabIndex, 1)
        compare(recordingPage.contentY, 0)
        waitForRendering(recordingPage)
        verify(firstRowTop(recordingPage) >= 0, String(firstRowTop(recordingPage)))
        mouseClick(findChild(drawer, "drawerTab0"))
        compare(devicePage.contentY, 0)
        waitForRendering(devicePage)
        verify(firstRowTop(devicePage) >= 0, String(firstRowTop(devicePage)))
    }

    function test_otherModelsShowNoPortSection() {
        openFor("RKA510")
        verify(!findChild(drawer, "settingsPortSection").visible)
        verify(!findChild(drawer, "flipWiredRow").visible)
        verify(!findChild(drawer, "shadingSlider").visible)
        compare(cameraSettings.statusMessage, "이 모델은 유선 설정 변경을 지원하지 않습니다. 무선으로 연결하세요.")
    }

    function test_draftsAppliedInOneBatch() {
        openFor("RKA310")
        drawerPeers.clearSerialFrames()
        for (const name of ["flipSegments", "mirrorSegments", "focusSegments"]) {
            verify(findChild(drawer, name).visible)
            compare(findChild(drawer, name).currentId, "", name)
        }
        compare(findChild(drawer, "shadingReadout").text, "0")
        compare(findChild(drawer, "senseReadout").text, "0")
        const hint = findChild(drawer, "wiredSelectionHint")
        verify(hint.visible)
        compare(hint.text, "상하 반전·좌우 반전·포커스 어시스트를 모두 선택하면 적용할 수 있습니다.")
        const apply = findChild(drawer, "wiredApplyButton")
        verify(!apply.enabled)
        compare(apply.text, "적용")

        mouseClick(segment("flipSegments", 1))
        mouseClick(segment("mirrorSegments", 0))
        verify(!apply.enabled, "two of three choices do not enable Apply")
        drawer.applyWiredDraft()
        verify(!cameraSettings.busy)
        mouseClick(segment("focusSegments", 1))
        compare(drawer.draftFlip, 1)
        compare(drawer.draftMirror, 0)
        compare(drawer.draftFocus, 1)
        compare(findChild(drawer, "flipSegments").currentId, "1")
        verify(!hint.visible)
        verify(apply.enabled)
        wait(200)
        compare(drawerPeers.serialFrames(), [], "choices alone send nothing")

        // Three clicks queued in one go.
        reveal(apply)
        mousePress(apply)
        mouseRelease(apply)
        mousePress(apply)
        mouseRelease(apply)
        mousePress(apply)
        mouseRelease(apply)
        verify(cameraSettings.busy, cameraSettings.statusMessage)
        compare(apply.text, "적용 중…")
        tryVerify(function() { return !cameraSettings.busy }, 8000)
        compare(cameraSettings.statusMessage, "설정 저장 완료")
        // Shading and sense are known to be 0 and stay: the switch word and
        // the save go, once.
        const writes = drawerPeers.serialWriteFrames()
        compare(writes.length, 2, writes.join(" | "))
        verify(writes[0].indexOf("80 18") >= 0, writes[0])
        verify(writes[1].indexOf("80 1F") >= 0, writes[1])
        tryVerify(function() { return apply.enabled }, 1000)
        compare(findChild(drawer, "flipSegments").currentId, "1")

        // A brightness change alone writes its register and the save.
        drawerPeers.clearSerialFrames()
        const slider = reveal(findChild(drawer, "shadingSlider"))
        mouseClick(slider, slider.width - 2, slider.height / 2)
        compare(drawer.draftShading, 9)
        compare(findChild(drawer, "shadingReadout").text, "9")
        mouseClick(reveal(apply))
        tryVerify(function() { return !cameraSettings.busy }, 8000)
        const second = drawerPeers.serialWriteFrames()
        compare(second.length, 2, second.join(" | "))
        verify(second[0].indexOf("80 11") >= 0, second[0])
        verify(second[1].indexOf("80 1F") >= 0, second[1])
    }
}

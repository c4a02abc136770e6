import QtQuick
import QtQuick.Controls
import QtTest
import MAVOCameraManager
import MainPageTest
import "../../controls/qml/helpers.js" as Helpers

// The real main page on the real services: its frame on the hosting window,
// the settings drawer rules, the guidance of the preview area, the device
// panel with its header, list and pull tab, the header bar and the language
// selector.
TestCase {
    id: testCase
    name: "MainPage"
    width: 1280
    height: 800
    visible: true
    when: windowShown

    Component {
        id: mainComponent
        Main {}
    }

    SignalSpy {
        id: languageSpy
        target: settingsStore
        signalName: "languageChanged"
    }

    property var page: null

    function find(name) {
        const item = Helpers.findChild(testCase.page, name)
        verify(item, "no item named " + name)
        return item
    }

    function unregisterAll() {
        const ids = registry.cameras.map(function(c) { return c.registeredCameraId })
        for (let i = 0; i < ids.length; ++i)
            registry.unregisterCamera(ids[i])
        compare(registry.count, 0)
    }

    function init() {
        unregisterAll()
        MainPageProbe.unplugTestCameras()
        tryCompare(camera.devices, "length", 0, 5000)
        settingsStore.leftPanelCollapsed = false
        layout.setLayoutMode("single")
        testCase.page = createTemporaryObject(mainComponent, testCase)
        verify(testCase.page)
        languageSpy.clear()
    }

    function cleanup() {
        if (testCase.page && testCase.page.settingsDrawer)
            testCase.page.settingsDrawer.open = false
        testCase.page = null
        if (settingsStore.language !== "ko")
            verify(settingsStore.setLanguageAndRetranslate("ko"))
        unregisterAll()
    }

    Component {
        id: shellComponent
        AppShell {}
    }

    // In the program's own window, which lends its font to every control.
    function test_frameOnTheHostingWindow() {
        const shell = createTemporaryObject(shellComponent, testCase)
        shell.loadMain()
        tryCompare(shell, "mainLoaded", true, 5000)
        const loader = Helpers.findChild(shell.contentItem, "mainLoader")
        compare(loader.item.objectName, "mainPage")
        compare(loader.item.width, shell.width)
        compare(shell.title, "MAVO Camera Manager")
        verify(Qt.colorEqual(shell.color, "#1f2327"))
        compare(loader.item.padding, 0)
        compare(shell.font.family, AppFonts.fontForLanguage("ko", 16).family)
        verify(settingsStore.setLanguageAndRetranslate("ja"))
        const expected = AppFonts.fontForLanguage("ja", 16)
        tryCompare(shell.font, "family", expected.family)
        compare(shell.font.pixelSize, 16)
        compare(shell.title, "MAVO Camera Manager")
    }

    function test_drawerRequestTogglesAndRebinds() {
        const drawer = testCase.page.settingsDrawer
        const panel = find("devicePanel")
        testCase.page.requestSettingsDrawer("camA", "slot-1")
        compare(drawer.open, true)
        compare(drawer.targetCameraId, "camA")
        compare(drawer.targetSlotId, "slot-1")
        compare(camera.selectedCameraId, "camA")
        compare(testCase.page.devicePanelLayoutWidth, 0)
        tryCompare(panel, "width", 0, 1000)

        testCase.page.requestSettingsDrawer("camA", "zoom")
        compare(drawer.open, true)
        compare(drawer.targetSlotId, "zoom")
        compare(drawer.boundCameraId, "camA")

        testCase.page.requestSettingsDrawer("camA", "zoom")
        compare(drawer.open, false)
        compare(drawer.targetCameraId, "")
        compare(drawer.targetSlotId, "")

        testCase.page.requestSettingsDrawer("", "slot-1")
        testCase.page.requestSettingsDrawer(undefined, "slot-1")
        compare(drawer.open, false)
        tryCompare(panel, "width", 300, 1000)
    }

    function test_drawerMovesGridHostAndPanelAtOnce() {
        const drawer = testCase.page.settingsDrawer
        const host = find("gridHost")
        const panel = find("devicePanel")
        const content = find("devicePanelContent")
        const border = find("devicePanelBorder")
        const tab = find("devicePanelPullTab")
        compare(panel.width, 300)
        compare(content.width, 268)

        testCase.page.requestSettingsDrawer("camA", "slot-1")
        compare(host.anchors.rightMargin, 360)
        compare(content.visible, false)
        compare(border.visible, false)
        compare(tab.visible, false)
        verify(panel.width > 0, "the width animates")
        wait(260)
        compare(panel.width, 0)

        drawer.open = false
        compare(host.anchors.rightMargin, 0)
        compare(content.visible, true)
        verify(content.opacity < 1, "the content fades in")
        wait(80)
        verify(content.opacity > 0 && content.opacity < 1)
        tryCompare(content, "opacity", 1, 300)
        tryCompare(panel, "width", 300, 300)
        compare(settingsStore.leftPanelCollapsed, false)
    }

    function test_guidanceUntilTheFirstRegistration() {
        const guidance = find("previewGuidance")
        const grid = find("videoGridPlaceholder")
        const headline = find("previewGuidanceHeadline")
        compare(guidance.visible, true)
        compare(grid.visible, false)
        compare(headline.text, "연결된 카메라가 없습니다")
        compare(find("previewGuidanceHint").text, "왼쪽 [등록]에서 연결 방식과 모델을 선택하세요.")

        MainPageProbe.plugTestCameras("NOLT CAMERA|/dev/video7")
        tryCompare(headline, "text", "탐색된 장치를 등록하세요", 5000)
        compare(guidance.visible, true)

        const regId = registry.registerWired("/dev/video7", "", camera.devices[0].id, "RKA310", "1001")
        verify(regId !== "", registry.statusMessage)
        compare(guidance.visible, false)
        compare(grid.visible, true)
        unregisterAll()
        compare(guidance.visible, true)
    }

    function test_wiredReconnectButtonWithoutCandidates() {
        const button = find("wiredReconnectHeaderButton")
        compare(button.enabled, false)
        verify(Qt.colorEqual(button.contentItem.color, "#6E7681"))
        compare(button.ToolTip.text, "재연결할 카메라가 없습니다")
        mouseMove(button, button.width / 2, button.height / 2)
        tryCompare(button.ToolTip, "visible", true, 1500)
        verify(Qt.colorEqual(button.background.color, Theme.controlHover))
        mouseMove(testCase, 5, testCase.height - 5)
    }

    function test_registerButtonOpensTheWizard() {
        const button = find("registerCameraButton")
        compare(button.text, "등록")
        compare(button.Accessible.name, "카메라 등록")
        mouseClick(button)
        const wizard = find("registerWizardDialog")
        tryCompare(wizard, "opened", true)
        wizard.close()
        tryCompare(wizard, "visible", false)
    }

    function test_wiredDeviceOrdinal() {
        MainPageProbe.plugTestCameras("NOLT CAMERA|/dev/video7;AV.IO HD|/dev/video8")
        tryCompare(camera.devices, "length", 2, 5000)
        const keys = camera.devices.map(function(d) { return d.stableKey })
        for (let i = 0; i < keys.length; ++i)
            verify(testCase.page.wiredDeviceOrdinal(keys[i]) > 0)
        compare(testCase.page.wiredDeviceOrdinal("/dev/none"), 0)
    }
}

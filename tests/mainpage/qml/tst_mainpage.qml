import QtQuick
import QtQuick.Controls
import QtTest
import MAVOCameraManager
import MainPageTest
import GlyphTest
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

    property string savedRecordingBasePath: ""
    property var windowedPage: null

    function cleanup() {
        if (testCase.savedRecordingBasePath !== "") {
            camera.setRecordingBasePath(testCase.savedRecordingBasePath)
            testCase.savedRecordingBasePath = ""
        }
        if (testCase.page && testCase.page.settingsDrawer)
            testCase.page.settingsDrawer.open = false
        // A prompt of the manager's own may have opened the reconnect dialog;
        // the page goes away with it, so its request is acknowledged here.
        camera.acknowledgeWiredReconnectDialog()
        testCase.page = null
        // A page in a window of its own goes before that window, so that no
        // binding of it outlives the window.
        if (testCase.windowedPage) {
            testCase.windowedPage.destroy()
            testCase.windowedPage = null
            wait(0)
        }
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
        // The animation (220 ms) ends with the frame after it, which a busy
        // machine draws late.
        tryCompare(panel, "width", 0, 1000)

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
        const grid = find("videoGrid")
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

    // A seeded camera has no device; the manager says so once.
    function seedDummyWired() {
        ignoreWarning(new RegExp("wired-registry-miss"))
        verify(registry.seedDummyCameras(1) > 0)
    }

    function cardOf(regId) {
        const list = find("regList")
        list.forceLayout()
        return Helpers.findChild(list, "regRow_" + regId)
    }

    function test_splitButtonsFollowTheLayout() {
        const one = find("splitModeButton_single")
        const two = find("splitModeButton_dual")
        compare(one.checked, true)
        compare(two.checked, false)
        verify(Qt.colorEqual(one.background.color, Theme.primary))
        compare(one.Accessible.name, "1분할")
        compare(two.ToolTip.text, "2분할")
        mouseClick(two)
        compare(layout.layoutMode, "dual")
        compare(one.checked, false)
        compare(two.checked, true)
        mouseClick(two)
        compare(layout.layoutMode, "dual")
        mouseClick(one)
        compare(layout.layoutMode, "single")
        const confirm = find("layoutModeConfirmDialog")
        compare(confirm.visible, false)
    }

    function test_headerScrimOnlyClosesTheDrawer() {
        const scrim = find("settingsChromeScrim")
        const logo = find("headerLogo")
        compare(logo.width, 90)
        compare(logo.height, 17)
        compare(scrim.visible, false)
        testCase.page.requestSettingsDrawer("camA", "slot-1")
        compare(scrim.visible, true)
        compare(find("headerContentRow").enabled, false)
        mouseClick(find("splitModeButton_dual"))
        compare(testCase.page.settingsDrawer.open, false)
        compare(layout.layoutMode, "single")
        compare(scrim.visible, false)
        compare(find("headerContentRow").enabled, true)
    }

    function test_layoutConfirmDialogFrame() {
        const dialog = find("layoutModeConfirmDialog")
        dialog.open()
        tryCompare(dialog, "opened", true)
        compare(dialog.width, 420)
        compare(dialog.confirmHeaderHeight, 52)
        compare(dialog.header.height, 52)
        compare(dialog.x, Math.round(dialog.x))
        compare(dialog.y, Math.round(dialog.y))
        compare(dialog.height, 52 + dialog.confirmBodyHeight + dialog.confirmFooterHeight)
        keyClick(Qt.Key_Escape)
        tryCompare(dialog, "visible", false)
        layout.setLayoutMode("dual")
        dialog.open()
        tryCompare(dialog, "opened", true)
        mouseClick(Helpers.findChild(dialog.footer, "layoutModeConfirmAcceptButton"))
        tryCompare(dialog, "visible", false)
        compare(layout.layoutMode, "single")
    }

    function test_languageSwitchToEnglish() {
        const combo = find("langCombo")
        const width = combo.width
        compare(combo.currentIndex, 0)
        compare(combo.ToolTip.text, "언어 선택")
        mouseClick(combo)
        const popup = combo.popup
        tryCompare(popup, "opened", true)
        compare(popup.height, 104)
        compare(popup.y, combo.height + 6)
        compare(popup.width, combo.width)
        tryVerify(function() { return popup.contentItem.itemAtIndex(1) !== null })
        const row = popup.contentItem.itemAtIndex(1)
        compare(row.objectName, "langDelegate_1")
        mouseClick(row)
        tryCompare(popup, "visible", false)
        compare(settingsStore.language, "en")
        compare(languageSpy.count, 1)
        compare(MainPageProbe.iniValue("ui/language"), "en")
        compare(MainPageProbe.settingsJsonValue("uiLanguage"), "en")
        compare(combo.ToolTip.text, "Select language")
        compare(combo.Accessible.name, "Select language")
        compare(combo.displayText, "English")
        compare(combo.width, width)
        compare(find("devicePanelTitle").text, "Cameras")
        compare(find("registerCameraButton").text, "Register")
        compare(find("previewGuidanceHeadline").text, "No cameras connected")
        compare(find("recordingFolderCaption").text, "Recording folder")
        compare(find("devicePanelPullTab").actionName, "Collapse device panel")
        compare(find("splitModeButton_single").Accessible.name, "Single view")
        compare(find("wiredReconnectHeaderButton").ToolTip.text, "No cameras available to reconnect")

        // The same language again reloads and saves, and announces nothing.
        MainPageProbe.startLogCapture()
        combo.activated(1)
        compare(MainPageProbe.countLogLines("translation-load language=en"), 1)
        compare(languageSpy.count, 1)
        compare(combo.currentIndex, 1)
    }

    // The open list lies right below the selector, where its tooltip shows.
    function test_languageTooltipHidesWhileTheListIsOpen() {
        const combo = find("langCombo")
        mouseMove(combo, combo.width / 2, combo.height / 2)
        const tip = combo.ToolTip.toolTip
        tryCompare(tip, "visible", true, 1500)
        compare(tip.text, "언어 선택")
        mouseClick(combo)
        tryCompare(combo.popup, "opened", true)
        tryCompare(tip, "visible", false, 1000)
        wait(700)
        compare(tip.visible, false)
        keyClick(Qt.Key_Escape)
        tryCompare(combo.popup, "visible", false)
        compare(settingsStore.language, "ko")
    }

    // WCAG's contrast ratio of two colours.
    function contrast(a, b) {
        function channel(c) { return c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4) }
        function luminance(c) { return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b) }
        const la = luminance(a)
        const lb = luminance(b)
        return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
    }

    // "폴더 변경" opens Qt's own folder dialog (there is no platform dialog
    // here) on a recording folder with two subfolders; the first is selected.
    function openFolderDialog() {
        const base = MainPageProbe.homePath() + "/folder-dialog-test"
        verify(MainPageProbe.makeFolder(base + "/Alpha"))
        verify(MainPageProbe.makeFolder(base + "/Beta"))
        testCase.savedRecordingBasePath = camera.recordingBasePath
        verify(camera.setRecordingBasePath(base))
        mouseClick(find("changePathButton"))
        let row = null
        tryVerify(function() {
            row = Helpers.findChild(testCase.Overlay.overlay, "folderDialogDelegate0")
            return row !== null && row.dialog.opened && row.fileName === "Alpha"
        }, 5000, "the folder dialog lists the recording folder's subfolders")
        return row
    }

    // Its buttons, dates and colours follow the interface language and the
    // program's dark look; the pictures stay in the test's build folder.
    function test_folderDialogSpeaksTheLanguageInTheProgramsColours_data() {
        return [
            { tag: "ko", accept: "열기", cancel: "취소", locale: "ko_KR" },
            { tag: "en", accept: "Open", cancel: "Cancel", locale: "en_US" },
            { tag: "ja", accept: "開く", cancel: "キャンセル", locale: "ja_JP" },
        ]
    }

    function test_folderDialogSpeaksTheLanguageInTheProgramsColours(data) {
        verify(settingsStore.setLanguageAndRetranslate(data.tag))
        const row = openFolderDialog()
        const dialog = row.dialog
        compare(dialog.title, qsTranslate("Main", "녹화 저장 폴더 선택"))
        compare(dialog.footer.standardButton(Dialog.Open).text, data.accept)
        compare(dialog.footer.standardButton(Dialog.Cancel).text, data.cancel)
        compare(Qt.locale().name, data.locale)
        const dateLabel = row.contentItem.children[0].children[1]
        compare(dateLabel.text, row.fileModified.toLocaleString(Qt.locale(data.locale), Locale.ShortFormat))

        verify(Qt.colorEqual(dialog.background.color, Theme.surface), String(dialog.background.color))
        verify(row.highlighted, "the first folder is the selected one")
        verify(row.background.visible)
        const selectedText = row.icon.color
        const selectedFill = row.background.color
        verify(contrast(selectedText, selectedFill) >= 4.5,
               "selected row " + selectedText + " on " + selectedFill + ": " + contrast(selectedText, selectedFill))
        // The path bar's folder names on the bar's own field.
        const bar = testCase.page.folderPathBarBelow(dialog.header)
        verify(bar, "the folder dialog has its path bar")
        tryVerify(function() { return contrast(bar.palette.windowText, bar.background.color) >= 4.5 }, 1000,
                  "path bar " + bar.palette.windowText + " on " + bar.background.color)
        const other = Helpers.findChild(testCase.Overlay.overlay, "folderDialogDelegate1")
        verify(other && !other.highlighted)
        verify(contrast(other.icon.color, dialog.background.color) >= 4.5,
               "row " + other.icon.color + " on " + dialog.background.color)

        let saved = false
        verify(testCase.Window.contentItem.grabToImage(function(result) {
            saved = result.saveToFile("folder-dialog-" + data.tag + ".png")
        }))
        tryVerify(function() { return saved }, 5000)
        mouseClick(dialog.footer.standardButton(Dialog.Cancel))
        tryCompare(dialog, "visible", false)
    }

    // A switch while the dialog shows a folder rewrites its dates at once.
    function test_folderDialogDatesFollowASwitch_data() {
        return [
            { tag: "ko to ja", from: "ko", to: "ja", locale: "ja_JP" },
            { tag: "ja to en", from: "ja", to: "en", locale: "en_US" },
            { tag: "en to ko", from: "en", to: "ko", locale: "ko_KR" },
        ]
    }

    function test_folderDialogDatesFollowASwitch(data) {
        verify(settingsStore.setLanguageAndRetranslate(data.from))
        const dialog = openFolderDialog().dialog
        verify(settingsStore.setLanguageAndRetranslate(data.to))
        const row = Helpers.findChild(testCase.Overlay.overlay, "folderDialogDelegate0")
        verify(row)
        compare(row.fileName, "Alpha")
        const dateLabel = row.contentItem.children[0].children[1]
        compare(dateLabel.text, row.fileModified.toLocaleString(Qt.locale(data.locale), Locale.ShortFormat))
        verify(row.highlighted, "the first folder is still the selected one")
        mouseClick(dialog.footer.standardButton(Dialog.Cancel))
        tryCompare(dialog, "visible", false)
    }

    // An existing folder whose name ends in a blank, chosen in the dialog,
    // is the recording folder; no look-alike folder is made beside it.
    function test_chosenFolderEndingInABlankIsTheRecordingFolder() {
        const base = MainPageProbe.homePath() + "/folder-dialog-blank"
        verify(MainPageProbe.makeFolder(base + "/trail "))
        testCase.savedRecordingBasePath = camera.recordingBasePath
        verify(camera.setRecordingBasePath(base))
        mouseClick(find("changePathButton"))
        let row = null
        tryVerify(function() {
            row = Helpers.findChild(testCase.Overlay.overlay, "folderDialogDelegate0")
            return row !== null && row.dialog.opened && row.fileName === "trail "
        }, 5000, "the folder dialog lists the folder")
        verify(row.highlighted)
        const dialog = row.dialog
        mouseClick(dialog.footer.standardButton(Dialog.Open))
        tryCompare(dialog, "visible", false)
        tryCompare(camera, "recordingBasePath", base + "/trail ")
        compare(find("recordingFolderPathLabel").text, base + "/trail ")
        verify(!MainPageProbe.folderExists(base + "/trail"), "no folder without the blank")
    }

    function test_namesFromOutsideDrawEveryGlyph_data() {
        return [
            { tag: "korean name, english interface", language: "en", name: "거실 카메라" },
            { tag: "japanese name, english interface", language: "en", name: "リビングのカメラ" },
            { tag: "english name, japanese interface", language: "ja", name: "Hall camera" },
        ]
    }

    // The program's window, whose font the page binds to the interface
    // language's: the embedded family, borrowing no glyphs.
    Component {
        id: programWindowComponent
        ApplicationWindow {
            width: 1280
            height: 800
            visible: true
        }
    }

    // Names of cameras and folders may be in any script, whatever the
    // interface language: the camera list, the recording folder and the
    // folder dialog's rows and path draw every glyph of them.
    function test_namesFromOutsideDrawEveryGlyph(data) {
        verify(settingsStore.setLanguageAndRetranslate(data.language))
        const programWindow = createTemporaryObject(programWindowComponent, testCase)
        verify(programWindow)
        testCase.windowedPage = mainComponent.createObject(programWindow.contentItem)
        testCase.page = testCase.windowedPage
        verify(testCase.page)
        compare(programWindow.font.family, AppFonts.fontForLanguage(data.language, Theme.fontSizeBody).family)
        seedDummyWired()
        const dummy = registry.cameras.filter(function(c) { return c.type === "wired" })[0]
        verify(registry.renameCamera(dummy.registeredCameraId, data.name))
        let card = null
        tryVerify(function() {
            card = cardOf(dummy.registeredCameraId)
            return card !== null && Helpers.findChild(card, "registryNameLabel").text === data.name
        }, 2000)
        compare(GlyphProbe.missingGlyphs(Helpers.findChild(card, "registryNameLabel")), "", "camera list")

        const base = MainPageProbe.homePath() + "/folder-dialog-names/" + data.name
        verify(MainPageProbe.makeFolder(base + "/" + data.name))
        testCase.savedRecordingBasePath = camera.recordingBasePath
        verify(camera.setRecordingBasePath(base))
        const pathLabel = find("recordingFolderPathLabel")
        verify(pathLabel.text.endsWith(data.name), pathLabel.text)
        compare(GlyphProbe.missingGlyphs(pathLabel), "", "recording folder")

        mouseClick(find("changePathButton"))
        let row = null
        tryVerify(function() {
            row = Helpers.findChild(programWindow.contentItem.parent, "folderDialogDelegate0")
            return row !== null && row.dialog.opened && row.fileName === data.name
        }, 5000, "the folder dialog lists the folder")
        compare(GlyphProbe.missingGlyphs(row.contentItem.children[0].children[0].children[1]), "", "folder dialog row")
        const bar = testCase.page.folderPathBarBelow(row.dialog.header)
        verify(bar)
        const crumb = testCase.page.folderDialogPartBelow(bar, function(item) { return item.text === data.name })
        verify(crumb, "the path bar names the folder")
        compare(GlyphProbe.missingGlyphs(crumb.contentItem), "", "folder dialog path")
        mouseClick(row.dialog.footer.standardButton(Dialog.Cancel))
        tryCompare(row.dialog, "visible", false)
    }

    function test_comboWidthFitsTheWidestLabel() {
        const widest = Math.max(
            testCase.page.langComboWidth - 37, 0)
        verify(widest > 0)
        compare(find("langCombo").width, testCase.page.langComboWidth)
        compare(testCase.page.langIndexForCode("ja"), 2)
        compare(testCase.page.langIndexForCode("JA"), 0)
        compare(testCase.page.langIndexForCode(""), 0)
    }

    function test_cameraListLines() {
        seedDummyWired()
        const dummy = registry.cameras.filter(function(c) { return c.type === "wired" })[0]
        let card = cardOf(dummy.registeredCameraId)
        verify(card)
        verify(Qt.colorEqual(Helpers.findChild(card, "registryStatusDot").color, "#E5484D"))

        MainPageProbe.plugTestCameras("NOLT CAMERA|/dev/video7;AV.IO HD|/dev/video8")
        tryCompare(camera.devices, "length", 2, 5000)
        const a = registry.registerWired(camera.devices[0].stableKey, "", camera.devices[0].id, "RL9+", "12")
        verify(a !== "", registry.statusMessage)
        const b = registry.registerWired(camera.devices[1].stableKey, "", camera.devices[1].id, "RKA510", "34")
        verify(b !== "", registry.statusMessage)
        verify(registry.renameCamera(a, "Desk"), registry.statusMessage)
        // The registry refuses a name that differs only in case, so duplicates
        // come only from older settings; the line's rule is tested on its own.
        verify(!registry.renameCamera(b, "desk"))
        const ca = cardOf(a)
        const cb = cardOf(b)
        verify(ca && cb)
        compare(Helpers.findChild(ca, "registrySerialLine").text, "S/N 12")
        compare(Helpers.findChild(ca, "registryModelLine").text, "RL9+")
        compare(Helpers.findChild(cb, "registrySerialLine").text, "S/N 34")
        compare(Helpers.findChild(cb, "registryModelLine").text, "RKA510")
        const rowA = registry.cameras.filter(function(c) { return c.registeredCameraId === a })[0]
        compare(rowA.nameDuplicated, false)
        verify(rowA.shortId !== "")
        compare(Helpers.findChild(ca, "registryShortIdLine").visible, false)
        compare(Helpers.findChild(ca, "registryNameLabel").text, "Desk")
        compare(Helpers.findChild(cb, "registryNameLabel").text, "유선 카메라 2")
        compare(Helpers.findChild(ca, "registryNameLabel").textFormat, Text.PlainText)
    }

    function test_serialLineRules() {
        const page = testCase.page
        const cases = [
            [{ serialNumber: "  AB12 " }, "S/N AB12"],
            [{ serialNumber: "   " }, ""],
            [{ serialNumber: "" }, ""],
            [{}, ""],
            [{ serialNumber: null }, ""]
        ]
        for (let i = 0; i < cases.length; ++i)
            compare(page.registrySerialLine(cases[i][0]), cases[i][1], "case " + i)
        compare(page.registryModelLine({ cameraModel: "unknown" }), "")
        compare(page.registryModelLine({ cameraModel: "" }), "")
        compare(page.registryModelLine({ cameraModel: "RL9+" }), "RL9+")
        compare(page.registryShortIdLine({ nameDuplicated: false, shortId: "X" }), "")
        compare(page.registryShortIdLine({ nameDuplicated: true, shortId: "" }), "")
        compare(page.registryShortIdLine({ nameDuplicated: true, shortId: "VIDEO7" }), "VIDEO7")
    }

    function test_renamePrefillsTheDefaultName() {
        MainPageProbe.plugTestCameras("NOLT CAMERA|/dev/video7")
        tryCompare(camera.devices, "length", 1, 5000)
        const id = registry.registerWired(camera.devices[0].stableKey, "", camera.devices[0].id, "RKA310", "56")
        verify(id !== "", registry.statusMessage)
        const card = cardOf(id)
        mouseClick(Helpers.findChild(card, "renameBtn"))
        const dialog = find("renameDialog")
        tryCompare(dialog, "opened", true)
        compare(dialog.targetId, id)
        compare(dialog.wirelessTarget, false)
        compare(dialog.renameField.text, "유선 카메라 1")
        compare(dialog.originalName, "유선 카메라 1")
        dialog.close()
        tryCompare(dialog, "visible", false)

        mouseClick(Helpers.findChild(card, "unregBtn"))
        const unreg = find("unregisterConfirmDialog")
        tryCompare(unreg, "opened", true)
        compare(unreg.targetId, id)
        unreg.close()
        tryCompare(unreg, "visible", false)
    }

    function test_pullTabCollapsesAndRemembers() {
        const tab = find("devicePanelPullTab")
        compare(tab.x, 300)
        compare(tab.width, 24)
        compare(tab.height, 56)
        compare(tab.Accessible.name, "장치 패널 접기")
        verify(String(find("pullTabChevron").source).indexOf("chevron-left") >= 0)
        mouseClick(tab)
        compare(settingsStore.leftPanelCollapsed, true)
        compare(tab.Accessible.name, "장치 패널 펼치기")
        compare(tab.ToolTip.text, "장치 패널 펼치기")
        verify(String(find("pullTabChevron").source).indexOf("chevron-right") >= 0)
        compare(MainPageProbe.iniValue("ui/leftPanelCollapsed"), true)
        tryCompare(tab, "x", 0, 1000)
        tryCompare(find("devicePanel"), "width", 0, 1000)
        compare(find("devicePanelContent").visible, false)

        testCase.page.requestSettingsDrawer("camA", "slot-1")
        compare(tab.visible, false)
        testCase.page.settingsDrawer.open = false
        compare(settingsStore.leftPanelCollapsed, true)
        compare(testCase.page.devicePanelLayoutWidth, 0)
        mouseClick(tab)
        compare(settingsStore.leftPanelCollapsed, false)
        tryCompare(tab, "x", 300, 1000)
    }

    // Renders the page with one registered test camera and keeps the picture
    // in the test's build folder for a look by eye.
    function test_screenshotWithOneCamera() {
        MainPageProbe.plugTestCameras("NOLT CAMERA|/dev/video7")
        tryCompare(camera.devices, "length", 1, 5000)
        const id = registry.registerWired(camera.devices[0].stableKey, "", camera.devices[0].id, "RKA310", "77")
        verify(id !== "", registry.statusMessage)
        verify(layout.assignCamera("slot-1", id))
        wait(1500)
        let saved = false
        verify(testCase.page.grabToImage(function(result) {
            saved = result.saveToFile("mainpage-one-camera.png")
        }))
        tryVerify(function() { return saved }, 5000)
    }

    function test_streamingCameraHasAGreenDot() {
        MainPageProbe.plugTestCameras("NOLT CAMERA|/dev/video7")
        tryCompare(camera.devices, "length", 1, 5000)
        const id = registry.registerWired(camera.devices[0].stableKey, "", camera.devices[0].id, "RKA310", "88")
        verify(id !== "", registry.statusMessage)
        verify(layout.assignCamera("slot-1", id))
        tryVerify(function() {
            const row = testCase.page.activeCameraByRegisteredId(id)
            return row !== null && row.status === "streaming"
        }, 10000)
        compare(testCase.page.registryConnectionStatus(id, true, "wired"), "streaming")
        tryVerify(function() {
            return Qt.colorEqual(Helpers.findChild(cardOf(id), "registryStatusDot").color, "#00B280")
        }, 2000)
        verify(layout.clearSlot("slot-1"))
    }

    // A page made while the stored choice is "collapsed", as after a restart,
    // starts there without animating.
    function test_pageStartsCollapsedFromTheStoredChoice() {
        settingsStore.leftPanelCollapsed = true
        const fresh = createTemporaryObject(mainComponent, testCase)
        const tab = Helpers.findChild(fresh, "devicePanelPullTab")
        compare(tab.x, 0)
        compare(Helpers.findChild(fresh, "devicePanel").width, 0)
        compare(tab.Accessible.name, "장치 패널 펼치기")
        verify(String(Helpers.findChild(fresh, "pullTabChevron").source).indexOf("chevron-right") >= 0)
        compare(MainPageProbe.iniValue("ui/leftPanelCollapsed"), true)
        compare(MainPageProbe.settingsJsonValue("leftPanelCollapsed"), true)
    }

    function test_drawerClosesWhenItsWiredCameraLeaves() {
        MainPageProbe.plugTestCameras("NOLT CAMERA|/dev/video7")
        tryCompare(camera.devices, "length", 1, 5000)
        const id = registry.registerWired(camera.devices[0].stableKey, "", camera.devices[0].id, "RKA310", "99")
        verify(id !== "", registry.statusMessage)
        verify(layout.assignCamera("slot-1", id))
        tryVerify(function() { return testCase.page.activeCameraByRegisteredId(id) !== null }, 5000)
        const liveId = testCase.page.activeCameraByRegisteredId(id).id
        testCase.page.requestSettingsDrawer(liveId, "slot-1")
        const drawer = testCase.page.settingsDrawer
        compare(drawer.open, true)
        compare(drawer.targetCameraId, liveId)
        verify(!testCase.page.shouldCloseSettingsDrawerForWirelessLoss())
        verify(layout.clearSlot("slot-1"))
        tryCompare(drawer, "open", false, 5000)
        compare(drawer.targetCameraId, "")
    }

    // A registration whose camera comes back under another device path is
    // offered for reconnection; the header button asks once per dialog.
    function test_wiredReconnectButtonWithACandidate() {
        MainPageProbe.plugTestCameras("UVC Camera|/dev/video2")
        tryCompare(camera.devices, "length", 1, 5000)
        const id = registry.registerWired(camera.devices[0].stableKey, "", camera.devices[0].id, "RKA310", "1234")
        verify(id !== "", registry.statusMessage)
        ignoreWarning(new RegExp("wired-registry-miss"))
        MainPageProbe.unplugTestCameras()
        tryCompare(camera.devices, "length", 0, 5000)
        MainPageProbe.plugTestCameras("UVC Camera|/dev/video3")
        const button = find("wiredReconnectHeaderButton")
        tryCompare(camera, "wiredReconnectCandidatesAvailable", true, 8000)
        compare(button.enabled, true)
        compare(button.ToolTip.text, "인식된 USB 카메라를 S/N로 재연결")
        const dialog = find("wiredReconnectDialog")
        // The manager may have prompted on its own; that dialog is closed first.
        wait(300)
        if (dialog.visible) {
            dialog.close()
            tryCompare(dialog, "visible", false)
        }
        MainPageProbe.startLogCapture()
        mouseClick(button)
        tryCompare(dialog, "opened", true)
        compare(MainPageProbe.countLogLines("mavo.camera.manager: wired-reconnect-manual-prompt"), 1)
        camera.openWiredReconnectDialog()
        compare(MainPageProbe.countLogLines("mavo.camera.manager: wired-reconnect-manual-prompt"), 1)
        dialog.close()
        tryCompare(dialog, "visible", false)
    }

    function test_gridRequestsReachTheServices() {
        MainPageProbe.plugTestCameras("NOLT CAMERA|/dev/video7")
        tryCompare(camera.devices, "length", 1, 5000)
        const id = registry.registerWired(camera.devices[0].stableKey, "", camera.devices[0].id, "RKA310", "66")
        verify(id !== "", registry.statusMessage)
        const grid = find("videoGrid")
        grid.assignRequested("slot-1", id)
        compare(layout.registeredCameraIdInSlot("slot-1"), id)
        tryVerify(function() { return testCase.page.activeCameraByRegisteredId(id) !== null }, 5000)
        const liveId = testCase.page.activeCameraByRegisteredId(id).id

        grid.tileSettings(liveId, "slot-1")
        compare(testCase.page.settingsDrawer.open, true)
        compare(grid.settingsOpen, true)
        compare(grid.settingsTargetCameraId, liveId)
        compare(grid.settingsTargetSlotId, "slot-1")
        compare(find("gridHost").anchors.rightMargin, 360)
        grid.tileSettings(liveId, "slot-1")
        compare(grid.settingsOpen, false)
        compare(grid.settingsTargetCameraId, "")
        compare(grid.settingsTargetSlotId, "")

        grid.tileClicked("other")
        compare(camera.selectedCameraId, "other")
        grid.tileZoom(liveId)
        compare(layout.zoomedCameraId, liveId)
        grid.tileZoom(liveId)
        compare(layout.zoomedCameraId, "")
        grid.clearSlotRequested("slot-1")
        compare(layout.registeredCameraIdInSlot("slot-1"), "")
    }
}

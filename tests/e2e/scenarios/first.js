// The first run: a person registers both cameras, watches them, changes an
// image setting of each, picks a recording folder, records both, tries the languages, folds the
// device panel away and closes the window. Paths come from tst_endtoend.sh.
const shots = driver.env("MAVO_E2E_SCREENSHOTS")

driver.include("pages.js")

driver.waitForShown("mainPage", 30000)
driver.waitForGone("splashLayer", 30000)

// ---- a wired RKA310 through the wizard ----
openWizard("connectionTypeControl/segment0", "RKA310")
driver.waitForProperty("deviceCombo", "enabled", true, 15000)
// The one test camera is the only device on offer.
chooseRow("deviceCombo", 0)
driver.typeText("registerNameField", "Bench")
submitWizard("31001", 1)

// ---- the wireless camera through scan, pass phrase and camera check ----
openWizard("connectionTypeControl/segment1", "RKA510")
driver.waitForProperty("wifiNetworkCombo", "enabled", true, 20000)
chooseText("wifiNetworkCombo", driver.env("MAVO_E2E_SSID"))
driver.typeText("wifiPasswordField", "e2e-pass-phrase")
driver.click("wifiConnectButton")
driver.waitForProperty("wifiStatusLine", "text", "카메라에 연결되었습니다. 등록을 진행할 수 있습니다.", 30000)
driver.screenshot(shots + "/wizard-wireless.png")
submitWizard("31002", 2)

// ---- both in the dual grid, both streaming ----
driver.click("splitModeButton_dual")
driver.waitForProperty("splitModeButton_dual", "checked", true)
chooseText("slotCell_slot-1/slotPicker", "Bench")
chooseText("slotCell_slot-2/slotPicker", "NOLT")
driver.waitForProperty("slotCell_slot-1/slotTile", "cameraType", "wired")
driver.waitForProperty("slotCell_slot-2/slotTile", "cameraType", "wireless")
driver.waitForProperty("slotCell_slot-1/slotTile", "cameraStatus", "streaming", 20000)
driver.waitForProperty("slotCell_slot-2/slotTile", "cameraStatus", "streaming", 40000)

// ---- a wired image setting through the drawer: frames on the settings port ----
openDrawer("slot-1")
driver.waitForShown("flipSegments", 10000)
driver.waitForProperty("comCombo", "enabled", true, 10000)
driver.click("flipSegments/segment1")
driver.click("mirrorSegments/segment0")
driver.click("focusSegments/segment1")
driver.waitForProperty("wiredApplyButton", "enabled", true, 10000)
driver.screenshot(shots + "/drawer-device.png")
driver.scrollTo("wiredApplyButton")
driver.click("wiredApplyButton")
driver.waitFor(function() {
    return /^02 10 /m.test(peerRecord("settings-port-frames.txt"))
}, 10000, "a register write on the settings port")
driver.waitForProperty("wiredApplyButton", "enabled", true, 10000)
closeDrawer()

// ---- a wireless image setting: a POST to the camera ----
openDrawer("slot-2")
driver.waitForShown("mirrorSwitch", 10000)
driver.waitForProperty("mirrorSwitch", "enabled", true, 10000)
const mirrored = driver.property("mirrorSwitch", "checked")
driver.click("mirrorSwitch")
driver.waitForProperty("mirrorSwitch", "checked", !mirrored)
driver.waitFor(function() {
    return /^POST \/httpapi\/disp /m.test(peerRecord("camera-requests.log"))
}, 10000, "an image-setting POST at the camera")
closeDrawer()

// ---- the recording folder, changed through the folder dialog ----
// The test made the folder "Clips" inside the default recording folder.
driver.click("changePathButton")
driver.waitForShown("folderDialogDelegate0", 10000)
driver.click("folderDialogDelegate0")
// Qt's own dialog speaks the interface language: its accept button is Qt's
// "Open" in Korean. The closed drawer's network section shows "열기" as well,
// before the dialog; each button is found with the label inside it.
driver.click("text=열기[" + (driver.count("text=열기") - 2) + "]")
driver.waitFor(function() { return /\/Clips$/.test(driver.property("recordingFolderPathLabel", "text")) }, 10000,
               "the chosen folder on the page")

// ---- record both, stop, two files ----
toggleRecording("slot-1", true)
toggleRecording("slot-2", true)
// The recordings get a few seconds of picture.
driver.wait(3000)
toggleRecording("slot-1", false)
toggleRecording("slot-2", false)
const folder = driver.property("recordingFolderPathLabel", "text")
driver.log("recording-folder=" + folder)
driver.waitFor(function() { return driver.listFiles(folder, "*.mp4").length === 2 }, 15000, "two recordings")

// ---- the languages ----
driver.waitForProperty("devicePanelTitle", "text", "카메라")
driver.click("langCombo")
driver.click("langCombo/langDelegate_1")
driver.waitForProperty("devicePanelTitle", "text", "Cameras")
driver.waitForProperty("registerCameraButton", "text", "Register")
driver.screenshot(shots + "/main-dual.png")
driver.click("langCombo")
driver.click("langCombo/langDelegate_2")
driver.waitForProperty("devicePanelTitle", "text", "カメラ")

// ---- the device panel folded away, then the window's close ----
driver.click("devicePanelPullTab")
driver.waitForProperty("devicePanel", "width", 0, 3000)
driver.closeWindow()

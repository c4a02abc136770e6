// The second run, on the settings the first one left: the language, the
// folded device panel, the dual layout with both registrations and the
// recording folder are as they were. Then a recording on a full disk (the
// program is started with MAVO_RECORDING_DISK_LOW=fail) shows the disk-full
// dialog, and the window's close ends the program.
const shots = driver.env("MAVO_E2E_SCREENSHOTS")

driver.include("pages.js")

driver.waitForShown("mainPage", 30000)
driver.waitForGone("splashLayer", 30000)

// Japanese, as chosen last.
driver.waitForProperty("devicePanelTitle", "text", "カメラ")
driver.waitForProperty("langCombo", "displayText", "日本語")

// The device panel starts folded, without sliding there.
if (driver.property("devicePanel", "width") !== 0 || driver.property("devicePanelPullTab", "x") !== 0)
    driver.fail("the device panel does not start folded")
const settings = driver.listFiles(driver.env("MAVO_TEST_SETTINGS_DIR"), "*.ini")
    .map(function(file) { return driver.readFile(file) }).join("\n")
if (!/^leftPanelCollapsed=true$/m.test(settings))
    driver.fail("leftPanelCollapsed is not stored as true")

// The wired registration waits to be paired with its device again: the
// program offers it, and the person pairs it.
driver.waitForProperty("wiredReconnectDialog", "opened", true, 20000)
chooseText("pairRow0/wiredReconnectUsbCombo", "AV.IO")
driver.click("wiredReconnectOkButton")
driver.waitForGone("wiredReconnectDialog", 10000)

// The dual layout with both cameras in their slots, streaming.
driver.waitForProperty("splitModeButton_dual", "checked", true)
driver.waitForProperty("slotCell_slot-1/slotTile", "cameraType", "wired", 10000)
driver.waitForProperty("slotCell_slot-2/slotTile", "cameraType", "wireless", 10000)
if (driver.property("slotCell_slot-1", "regId") === "" || driver.property("slotCell_slot-2", "regId") === "")
    driver.fail("a slot lost its camera")
driver.waitForProperty("slotCell_slot-1/slotTile", "cameraStatus", "streaming", 20000)
driver.waitForProperty("slotCell_slot-2/slotTile", "cameraStatus", "streaming", 40000)

// Both registrations in the panel once it is unfolded.
driver.click("devicePanelPullTab")
driver.waitForProperty("devicePanel", "width", 300, 3000)
driver.waitFor(function() { return driver.count("regRow_*") === 2 }, 5000, "two registered cameras")
driver.waitForProperty("recordingFolderPathLabel", "text", driver.env("MAVO_E2E_FOLDER"))

// A recording on a full disk.
driver.hover("slotCell_slot-2/slotTile")
driver.click("slotCell_slot-2/recordButton")
driver.waitForShown("diskFullDialog", 20000)
driver.waitForProperty("diskFullDialog", "opened", true)
driver.screenshot(shots + "/disk-full.png")
driver.click("diskFullOkButton")
driver.waitForGone("diskFullDialog", 5000)

driver.closeWindow()

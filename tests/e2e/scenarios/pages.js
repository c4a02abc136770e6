// What the scenarios do on this program's pages more than once; loaded with
// driver.include("pages.js").

// Opens a combo box and picks the row whose text holds the given text.
function chooseText(combo, text) {
    driver.click(combo)
    driver.waitForShown(combo + "/comboPopup", 3000)
    for (let i = 0; i < 8; ++i) {
        const row = combo + "/comboRow" + i
        if (!driver.exists(row))
            break
        if (String(driver.property(row, "rowText")).indexOf(text) >= 0) {
            driver.click(row)
            driver.waitForGone(combo + "/comboPopup", 3000)
            return
        }
    }
    driver.fail(combo + " has no row with " + text)
}

// Opens a combo box and picks its row at the index.
function chooseRow(combo, index) {
    driver.click(combo)
    driver.click(combo + "/comboRow" + index)
    driver.waitForGone(combo + "/comboPopup", 3000)
}

// Opens the settings drawer of a slot's camera on its device tab.
function openDrawer(slot) {
    driver.hover("slotCell_" + slot + "/slotTile")
    driver.click("slotCell_" + slot + "/settingsButton")
    driver.waitForProperty("settingsDrawer", "open", true)
    driver.click("drawerTab0")
}

// The drawer slides out; until it is gone its panel takes the clicks on
// what lies below it.
function closeDrawer() {
    driver.click("drawerCloseButton")
    driver.waitForProperty("settingsDrawer", "open", false)
    driver.waitFor(function() {
        return driver.property("drawerPanel", "x") >= driver.property("settingsDrawer", "width")
    }, 3000, "the drawer out of the way")
}

// Presses a slot's record button and waits until the tile says recording
// (or not).
function toggleRecording(slot, recording) {
    driver.hover("slotCell_" + slot + "/slotTile")
    driver.click("slotCell_" + slot + "/recordButton")
    driver.waitForProperty("slotCell_" + slot + "/slotTile", "recording", recording, 15000)
}

// The text of a file the test's peers write, in the test's folder.
function peerRecord(name) {
    return driver.readFile(driver.env("MAVO_E2E_WORK") + "/" + name)
}

// The wizard on a connection type, showing the model it proposes for it.
function openWizard(connectionSegment, model) {
    driver.click("registerCameraButton")
    driver.waitForProperty("registerWizardDialog", "opened", true)
    driver.click(connectionSegment)
    driver.waitForProperty("modelControl", "currentId", model)
}

// The serial number, Register, and the list grown to the given count.
function submitWizard(serial, registered) {
    driver.typeText("serialNumberField", serial)
    driver.click("wizardSubmitButton")
    driver.waitForGone("registerWizardDialog", 15000)
    driver.waitFor(function() { return driver.count("regRow_*") === registered }, 5000, registered + " registered")
}

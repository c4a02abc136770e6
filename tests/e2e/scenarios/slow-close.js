// Two wired test cameras recording when the disk turns slow: a person
// registers both, watches them in the dual grid and records them; once the
// test holds the disk's writes (it writes the file "stop-recordings" into
// MAVO_E2E_WORK), the person stops both recordings and closes the window
// while their files are still being saved.
driver.include("pages.js")

function registerWired(name, serial, registered) {
    openWizard("connectionTypeControl/segment0", "RKA310")
    driver.waitForProperty("deviceCombo", "enabled", true, 15000)
    // The cameras registered already are not offered again.
    chooseRow("deviceCombo", 0)
    driver.typeText("registerNameField", name)
    submitWizard(serial, registered)
}

driver.waitForShown("mainPage", 30000)
driver.waitForGone("splashLayer", 30000)
registerWired("First", "41001", 1)
registerWired("Second", "41002", 2)

driver.click("splitModeButton_dual")
driver.waitForProperty("splitModeButton_dual", "checked", true)
chooseText("slotCell_slot-1/slotPicker", "First")
chooseText("slotCell_slot-2/slotPicker", "Second")
const slots = ["slot-1", "slot-2"]
slots.forEach(function(slot) {
    driver.waitForProperty("slotCell_" + slot + "/slotTile", "cameraStatus", "streaming", 30000)
})
// Each file is named after the second its recording starts in, and its
// metadata document after the file's name alone: the second camera starts
// in a later second than the first, so that each has a document of its own.
toggleRecording("slot-1", true)
const firstSecond = Math.floor(Date.now() / 1000)
driver.waitFor(function() { return Math.floor(Date.now() / 1000) > firstSecond }, 3000, "the next second")
toggleRecording("slot-2", true)
driver.log("recordings-started")

driver.waitFor(function() {
    return driver.listFiles(driver.env("MAVO_E2E_WORK"), "stop-recordings").length > 0
}, 120000, "the test's word to stop")
// The person stops both and, unless MAVO_E2E_CLOSE_AT_ONCE is set, waits
// until the tiles no longer show them recording, which on a disk that holds
// every write takes until their closes ran out of time.
slots.forEach(function(slot) {
    driver.hover("slotCell_" + slot + "/slotTile")
    driver.click("slotCell_" + slot + "/recordButton")
})
if (driver.env("MAVO_E2E_CLOSE_AT_ONCE") === "") {
    slots.forEach(function(slot) {
        driver.waitForProperty("slotCell_" + slot + "/slotTile", "recording", false, 120000)
    })
}
driver.log("recordings-stopped")
driver.closeWindow()

// Pairs registered USB cameras in the reconnect prompt with test cameras, as
// a person would, then waits for the slots to stream and takes a picture of
// the page.
//
// MAVO_PAIR_DEVICES: "serial=device name;…": the prompt's row whose camera
// label carries the serial gets the device whose label starts with the name.
// MAVO_PAIR_WIRED_SETTINGS names a slot whose wired camera's image settings
// the drawer then shows, with the settings port ready to be written to
// (MAVO_PAIR_WIRED_SETTINGS_SCREENSHOT: a picture of that page).
driver.include("pages.js")

driver.waitForShown("mainPage", 30000)
driver.waitForShown("wiredReconnectDialog", 30000)

function rowFor(serial) {
    for (let row = 0; row < 8; ++row) {
        const label = "wiredReconnectDialog/pairRow" + row + "/pairCameraLabel"
        if (driver.isShown(label) && String(driver.property(label, "text")).indexOf(serial) >= 0)
            return row
    }
    driver.fail("no row of the prompt names S/N " + serial)
}

const pairs = driver.env("MAVO_PAIR_DEVICES").split(";").filter(function(p) { return p !== "" })
for (let i = 0; i < pairs.length; ++i) {
    const serial = pairs[i].split("=")[0]
    const device = pairs[i].split("=")[1]
    driver.click("wiredReconnectDialog/pairRow" + rowFor(serial) + "/wiredReconnectUsbCombo")
    driver.waitForShown("comboRow1", 5000)
    let picked = false
    for (let row = 1; row < 8 && !picked; ++row) {
        const name = "comboRow" + row
        if (driver.isShown(name) && String(driver.property(name, "rowText")).indexOf(device) === 0) {
            driver.click(name)
            picked = true
        }
    }
    if (!picked)
        driver.fail("no row for " + device + " in the prompt's list")
    driver.waitForGone("comboPopup", 5000)
}
driver.click("wiredReconnectOkButton")
driver.waitForGone("wiredReconnectDialog", 10000)

const slots = driver.env("MAVO_PAIR_STREAMING_SLOTS").split(",")
for (let i = 0; i < slots.length; ++i)
    driver.waitForShown("slotCell_" + slots[i] + "/videoImage", 20000)
driver.wait(1500)
driver.screenshot(driver.env("MAVO_UI_DRIVER_OUT") + "/" + driver.env("MAVO_PAIR_SCREENSHOT"))
// The program's first tooltip, in the program's style.
driver.hover("langCombo")
driver.waitForShown("toolTipText", 5000)
const settingsSlot = driver.env("MAVO_PAIR_WIRED_SETTINGS")
if (settingsSlot !== "") {
    openDrawer(settingsSlot)
    driver.waitForShown("flipSegments", 10000)
    driver.waitForProperty("comCombo", "enabled", true, 10000)
    if (driver.env("MAVO_PAIR_WIRED_SETTINGS_SCREENSHOT") !== "")
        driver.screenshot(driver.env("MAVO_UI_DRIVER_OUT") + "/" + driver.env("MAVO_PAIR_WIRED_SETTINGS_SCREENSHOT"))
    closeDrawer()
}
if (driver.env("MAVO_PAIR_CLOSE") === "1")
    driver.closeWindow()

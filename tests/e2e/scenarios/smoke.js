// The smallest scenario: the main page comes up, a screenshot is taken and
// the window is closed as a window manager closes it.
driver.waitForShown("mainPage", 30000)
driver.waitForGone("splashLayer", 30000)
if (driver.count("mainPage") !== 1)
    driver.fail("one main page expected, found " + driver.count("mainPage"))
driver.screenshot(driver.env("MAVO_UI_DRIVER_OUT") + "/smoke.png")
driver.closeWindow()

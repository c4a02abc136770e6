// The window's close ends the program while the next step waits: the
// scenario ends with that step, and the program at once.
driver.waitForShown("mainPage", 30000)
driver.waitForGone("splashLayer", 30000)
driver.closeWindow()
driver.waitForShown("noSuchItemAnywhere", 90000)
driver.log("not reached")

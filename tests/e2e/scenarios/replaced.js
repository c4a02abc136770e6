// A click waits for an item that is made anew meanwhile (Replaced.qml): it
// lands on the new one.
driver.waitForShown("reborn", 10000)
driver.click("reborn")
driver.waitForProperty("clicks", "text", "clicked 1", 5000)
driver.closeWindow()

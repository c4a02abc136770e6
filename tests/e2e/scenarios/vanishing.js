// A click waits for an item that is destroyed meanwhile (Replaced.qml).
driver.waitForShown("doomed", 10000)
driver.click("doomed")
driver.log("not reached")
